/*
 * Loads the printer catalog JSON, checks it and caches it, then answers brand lists and searches
 * from the cache only. Checks run root object, schema version, the printer list, then ids; any
 * broken rule throws FormatError and leaves the cache as it was. load() reads the file on a worker
 * thread and makes concurrent callers wait on one load through the loading_ flag; the query
 * methods return empty results until some load has succeeded.
 */
#include "core/catalog/printer_catalog_service.h"

#include "base/errors.h"
#include "base/program_instance.h"

#include <QFile>
#include <QFuture>
#include <QRegularExpression>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <utility>

namespace plivan {

namespace {

using Json = nlohmann::json;

// The highest sema_surumu accepted; a file with a larger version is refused.
constexpr long long kSchemaVersion = 1;

QString q(const std::string& text) {
  return QString::fromStdString(text);
}

// A value as the validation messages show it: texts without quotes, anything else as JSON.
QString shown(const Json* value) {
  if (value == nullptr) return QStringLiteral("null");
  if (value->is_string()) return q(value->get<std::string>());
  return q(value->dump());
}

// The pointer points into object, so it is valid only while that JSON lives; nullptr means the key
// is absent.
const Json* find(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Typed reads of one catalog entry; a wrong kind fails naming the key and the entry.
class ItemReader {
 public:
  // Keeps a reference to the entry, so the reader must not outlive it; index is the zero-based
  // position in the file's list.
  ItemReader(const Json& object, size_t index) : object_(object), index_(index) {}

  QString text(const char* key) const {
    const Json* value = find(object_, key);
    // Required text: a missing key, a null or any non-string fails.
    if (value == nullptr || !value->is_string()) fail(key, "metin");
    return q(value->get<std::string>());
  }
  std::optional<QString> optionalText(const char* key) const {
    const Json* value = find(object_, key);
    // Missing and null both read as absent; any other non-string still fails.
    if (value == nullptr || value->is_null()) return std::nullopt;
    if (!value->is_string()) fail(key, "metin");
    return q(value->get<std::string>());
  }
  // Takes its object so it can read inside yapi_hacmi too; JSON integers are accepted and read as
  // double.
  double number(const Json& object, const char* key) const {
    const Json* value = find(object, key);
    if (value == nullptr || !value->is_number()) fail(key, "sayi");
    return value->get<double>();
  }
  std::optional<double> optionalNumber(const char* key) const {
    const Json* value = find(object_, key);
    if (value == nullptr || value->is_null()) return std::nullopt;
    if (!value->is_number()) fail(key, "sayi");
    return value->get<double>();
  }

  // Keys are read in this order, so the first bad key in it decides the error message.
  PrinterCatalogItem read() const {
    PrinterCatalogItem item;
    item.id = text("id");
    item.marka = text("marka");
    item.model = text("model");
    item.seri = optionalText("seri");
    item.tip = text("tip");
    const Json* volume = find(object_, "yapi_hacmi");
    if (volume == nullptr || !volume->is_object()) {
      // This message names no entry, and a missing volume shows as null.
      throw FormatError(QStringLiteral("Gecersiz yapi hacmi: ") + shown(volume));
    }
    item.yapiHacmi = {number(*volume, "x"), number(*volume, "y"), number(*volume, "z")};
    item.varsayilanNozulMm = number(object_, "varsayilan_nozul_mm");
    item.maksimumGucW = optionalNumber("maksimum_guc_w");
    item.gucTuru = optionalText("guc_turu").value_or(QStringLiteral("bilinmiyor"));
    item.dogrulama = optionalText("dogrulama").value_or(QStringLiteral("dogrulanamadi"));
    item.onerilenOrtalamaGucW = optionalNumber("onerilen_ortalama_guc_w");
    item.gucKaynakAdresi = optionalText("guc_kaynak_adresi");
    item.ortalamaGucKaynakAdresi = optionalText("ortalama_guc_kaynak_adresi");
    item.kaynakAdresi = text("kaynak_adresi");
    item.kaynakTarihi = text("kaynak_tarihi");
    return item;
  }

 private:
  [[noreturn]] void fail(const char* key, const char* kind) const {
    throw FormatError(QStringLiteral("Katalogdaki %1. yazicinin '%2' alani %3 olmalidir")
                          .arg(index_ + 1)
                          .arg(QString::fromLatin1(key), QString::fromLatin1(kind)));
  }

  const Json& object_;
  size_t index_;
};

void checkSchemaVersion(const Json& root) {
  const Json* version = find(root, "sema_surumu");
  // Positive integers decode as unsigned, negative ones as signed.
  const bool below = version == nullptr || !version->is_number_integer() ||
                     (!version->is_number_unsigned() && version->get<long long>() < 1) ||
                     (version->is_number_unsigned() && version->get<unsigned long long>() < 1);
  // Rejects a missing version, a non-integer such as 1.5 or "1", and zero or negatives.
  if (below) throw FormatError(QStringLiteral("Gecersiz sema surumu: ") + shown(version));
  // Only integers of at least 1 reach here; with kSchemaVersion 1, a version of 2 is refused as
  // unsupported.
  if (version->get<unsigned long long>() > static_cast<unsigned long long>(kSchemaVersion)) {
    throw FormatError(QStringLiteral("Desteklenmeyen sema surumu: %1 (En fazla %2 destekleniyor)")
                          .arg(shown(version))
                          .arg(kSchemaVersion));
  }
}

std::vector<PrinterCatalogItem> readItems(const Json& root) {
  const Json* date = find(root, "guncelleme_tarihi");
  if (date != nullptr && !date->is_null() && !date->is_string()) {
    throw FormatError(QStringLiteral("Katalogdaki 'guncelleme_tarihi' alani metin olmalidir"));
  }
  std::vector<PrinterCatalogItem> items;
  const Json* list = find(root, "yazicilar");
  // A missing or null list gives an empty catalog rather than an error.
  if (list == nullptr || list->is_null()) return items;
  if (!list->is_array()) throw FormatError(QStringLiteral("Katalogdaki 'yazicilar' alani liste olmalidir"));
  for (size_t i = 0; i < list->size(); ++i) {
    const Json& element = (*list)[i];
    // Non-object elements are skipped silently, but i still counts them, so in [5, {bad}] the bad
    // entry is reported as the 2nd.
    if (element.is_object()) items.push_back(ItemReader(element, i).read());
  }
  return items;
}

void checkIds(const std::vector<PrinterCatalogItem>& items) {
  QSet<QString> seen;
  for (const PrinterCatalogItem& item : items) {
    if (item.id.trimmed().isEmpty())
      throw FormatError(QStringLiteral("Katalogdaki bir yazicinin ID alani bos"));
    // Ids are compared exactly as written, so "a" and "A" are different ids; the first repeat
    // throws.
    if (seen.contains(item.id))
      throw FormatError(QStringLiteral("Mukerrer yazici ID tespit edildi: ") + item.id);
    seen.insert(item.id);
  }
}

struct FileText {
  QByteArray bytes;
  QString error;
};

// Returns failures as text instead of throwing; load turns a non-empty error into a FormatError
// once the worker has finished.
FileText readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return {{}, QStringLiteral("Katalog dosyasi okunamadi: %1 (%2)").arg(path, file.errorString())};
  }
  return {file.readAll(), {}};
}

}  // namespace

PrinterCatalogService& PrinterCatalogService::instance() {
  return ProgramInstance<PrinterCatalogService>::get();
}

PrinterCatalogService::PrinterCatalogService(QString sourcePath) : sourcePath_(std::move(sourcePath)) {}

QCoro::Task<PrinterCatalogData> PrinterCatalogService::load() {
  // A cached catalog is returned at once; the copy shares the loaded list.
  if (cache_) co_return *cache_;
  while (loading_) co_await QCoro::sleepFor(std::chrono::milliseconds(20));
  // Waiters poll every 20 ms and check again, since the load they waited for may have filled the
  // cache; if it failed, this caller starts its own read.
  if (cache_) co_return *cache_;
  // Set before the first co_await, so every caller arriving during the read sees it.
  loading_ = true;
  ++fileReads_;
  // Read off the UI thread, so a second caller really does arrive while this load runs.
  const FileText file = co_await QtConcurrent::run(readFile, sourcePath_);
  try {
    // The worker's read error becomes a FormatError, so it reaches the same cleanup as a parse
    // failure.
    if (!file.error.isEmpty()) throw FormatError(file.error);
    PrinterCatalogData data = loadFromJsonString(QString::fromUtf8(file.bytes));
    loading_ = false;
    co_return data;
  } catch (...) {
    // Cleared on failure too; otherwise every later caller would poll forever.
    loading_ = false;
    throw;
  }
}

// Replaces any earlier cache, but only after every check has passed, since the assignment comes
// last.
PrinterCatalogData PrinterCatalogService::loadFromJsonString(const QString& text) {
  Json root;
  try {
    root = Json::parse(text.toStdString());
  } catch (const Json::parse_error& e) {
    throw FormatError(QStringLiteral("Katalog JSON formati bozuk: ") + QString::fromUtf8(e.what()));
  }
  if (!root.is_object()) throw FormatError(QStringLiteral("Katalog JSON koku bir nesne (Map) olmalidir"));
  checkSchemaVersion(root);
  std::vector<PrinterCatalogItem> items = readItems(root);
  checkIds(items);
  cache_ = PrinterCatalogData(std::move(items));
  return *cache_;
}

// Brands are deduplicated exactly as written, so "ABC" and "abc" both stay; the stable sort on
// toLower keeps such pairs in first-seen order.
QStringList PrinterCatalogService::getMarkalar() const {
  QStringList brands;
  if (!cache_) return brands;
  for (const PrinterCatalogItem& item : *cache_) {
    if (!brands.contains(item.marka)) brands.append(item.marka);
  }
  std::stable_sort(brands.begin(), brands.end(),
                   [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
  return brands;
}

std::vector<PrinterCatalogItem> PrinterCatalogService::getYazicilarByMarka(const QString& marka) const {
  std::vector<PrinterCatalogItem> result;
  if (!cache_) return result;
  // Both sides go through normalize, so an "İ" in the query matches an "i" in the file.
  const QString wanted = normalize(marka);
  for (const PrinterCatalogItem& item : *cache_) {
    if (normalize(item.marka) == wanted) result.push_back(item);
  }
  return result;
}

std::vector<PrinterCatalogItem> PrinterCatalogService::ara(const QString& query) const {
  std::vector<PrinterCatalogItem> result;
  if (!cache_) return result;
  const QString normalized = normalize(query.trimmed());
  // An empty or all-space query returns a copy of the whole catalog.
  if (normalized.isEmpty()) return cache_->yazicilar();
  static const QRegularExpression kWhiteSpace(QStringLiteral("\\s+"));
  const QStringList words = normalized.split(kWhiteSpace, Qt::SkipEmptyParts);
  for (const PrinterCatalogItem& item : *cache_) {
    // Each word is tested as a substring, so "pro" finds a "Pro 2" model, and different words may
    // hit different fields; tamAd repeats brand and model, and a missing seri adds nothing.
    const QString haystack = normalize(item.marka + QLatin1Char(' ') + item.model + QLatin1Char(' ') +
                                       item.seri.value_or(QString()) + QLatin1Char(' ') + item.tamAd());
    const bool all = std::all_of(words.begin(), words.end(),
                                 [&haystack](const QString& word) { return haystack.contains(word); });
    if (all) result.push_back(item);
  }
  return result;
}

QString PrinterCatalogService::normalize(const QString& text) {
  QString out = text;
  // Only the dotted and dotless I differ from plain lower-casing (Ğ, Ü, Ş, Ö, Ç lower-case as usual).
  out.replace(QChar(0x0130), QLatin1Char('i'));  // İ
  out.replace(QLatin1Char('I'), QChar(0x0131));  // ı
  return out.toLower();
}

}  // namespace plivan
