/*
 * Reads slicer estimates from a 3MF ZIP archive through libzip. parseFileNow opens the file on
 * disk and parseBytes opens an in-memory buffer; both pass the archive to parseArchive.
 * parseArchive stats every entry, rejects path-traversal names and declared uncompressed sizes
 * over the limit, then prefers the slice_info summary, read with QXmlStreamReader. If the summary
 * is missing or fails, it falls back to a .gcode entry parsed by GcodeParser::parseContent. Every
 * failure returns an empty record with format bambu3mf.
 */
#include "core/file_import/parsers/three_mf_parser.h"

#include "core/file_import/parsers/duration_parser.h"
#include "core/file_import/parsers/gcode_parser.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <zip.h>

#include <memory>

namespace plivan {

namespace {

const QString kFallbackSlicer = QStringLiteral("Bambu Studio / OrcaSlicer");

ImportedPrintData failure(const QString& fileName, const QString& message) {
  return ImportedPrintData::empty(fileName, message, SlicerFormat::bambu3mf);
}

struct ArchiveCloser {
  // zip_discard closes the archive without writing anything back, which fits its read-only
  // opening.
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct FileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

struct Entry {
  zip_uint64_t index = 0;
  zip_uint64_t size = 0;
};

// Opens the ZIP directory of a buffer we own for the whole call; nothing is decompressed.
Archive openArchive(QByteArrayView bytes, QString& error) {
  zip_error_t zipError;
  zip_error_init(&zipError);
  // Flag 0 tells libzip not to free the buffer, so the bytes must outlive the archive. If opening
  // fails the source is freed here; on success the archive owns it.
  zip_source_t* source =
      zip_source_buffer_create(bytes.data(), static_cast<zip_uint64_t>(bytes.size()), 0, &zipError);
  if (source == nullptr) {
    error = QString::fromUtf8(zip_error_strerror(&zipError));
    zip_error_fini(&zipError);
    return nullptr;
  }
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &zipError);
  if (archive == nullptr) {
    error = QString::fromUtf8(zip_error_strerror(&zipError));
    zip_source_free(source);
  }
  zip_error_fini(&zipError);
  return Archive(archive);
}

QString entryName(zip_t* archive, zip_uint64_t index) {
  // A missing name becomes an empty string, which passes the traversal check.
  const char* name = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
  return name == nullptr ? QString() : QString::fromUtf8(name);
}

// Backslashes are turned into slashes first, so "a\..\b" becomes "a/../b" and is rejected, as is
// any name starting with '/'.
bool isTraversal(QString name) {
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return name.contains(QLatin1String("../")) || name.contains(QLatin1String("..\\")) ||
         name.startsWith(QLatin1Char('/'));
}

std::optional<QByteArray> extract(zip_t* archive, const Entry& entry) {
  std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive, entry.index, 0));
  if (!file) return std::nullopt;
  // Never more than the declared size that passed the safety check.
  QByteArray data(static_cast<qsizetype>(entry.size), Qt::Uninitialized);
  zip_uint64_t done = 0;
  while (done < entry.size) {
    const zip_int64_t n = zip_fread(file.get(), data.data() + done, entry.size - done);
    // A read error drops the entry; a zero-length read ends it early.
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    done += static_cast<zip_uint64_t>(n);
  }
  data.truncate(static_cast<qsizetype>(done));
  return data;
}

std::optional<QString> decodeUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8);
  // Any invalid UTF-8 rejects the whole entry.
  QString text = decoder(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

QString slicerNameOf(const QString& text) {
  // Checked in order over the whole text, so the first match wins. The first four checks ignore
  // case and the last two do not; text containing both "QIDI" and "BambuStudio" gives QIDI Studio.
  const QString lower = text.toLower();
  if (lower.contains(QLatin1String("qidi"))) return QStringLiteral("QIDI Studio");
  if (lower.contains(QLatin1String("elegoo"))) return QStringLiteral("Elegoo Slicer");
  if (lower.contains(QLatin1String("anycubic"))) return QStringLiteral("Anycubic Slicer Next");
  if (lower.contains(QLatin1String("snapmaker"))) return QStringLiteral("Snapmaker Orca");
  if (text.contains(QLatin1String("OrcaSlicer"))) return QStringLiteral("OrcaSlicer");
  if (text.contains(QLatin1String("BambuStudio"))) return QStringLiteral("Bambu Studio");
  return kFallbackSlicer;
}

std::optional<Decimal> positiveDecimal(QStringView text) {
  // Unparsable, zero and negative values all give nothing.
  auto value = Decimal::tryParse(text.trimmed().toUtf8().toStdString());
  if (value && value->sign() > 0) return value;
  return std::nullopt;
}

}  // namespace

std::optional<ImportedPrintData> ThreeMfParser::parseSliceSummary(const QString& xml,
                                                                  const QString& fileName) {
  std::optional<ParsedDuration> time;
  std::vector<Decimal> weights;
  Decimal total;
  std::optional<Decimal> metadataWeight;
  QXmlStreamReader reader(xml);
  while (!reader.atEnd()) {
    if (reader.readNext() != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes attributes = reader.attributes();
    if (reader.name() == QLatin1String("metadata")) {
      const QStringView key = attributes.value(QLatin1String("key"));
      // Only the first prediction that has a value attribute is used.
      if (!time && key == QLatin1String("prediction") && attributes.hasAttribute(QLatin1String("value"))) {
        time = DurationParser::parse(attributes.value(QLatin1String("value")).toString());
      } else if (!metadataWeight && key == QLatin1String("weight")) {
        // A weight value that is not positive leaves metadataWeight empty, so a later weight key
        // is still tried.
        metadataWeight = positiveDecimal(attributes.value(QLatin1String("value")));
      }
    } else if (reader.name() == QLatin1String("filament")) {
      // Each filament element with a positive used_g adds one weight to the list and to the total.
      if (auto grams = positiveDecimal(attributes.value(QLatin1String("used_g")))) {
        weights.push_back(*grams);
        total += *grams;
      }
    }
  }
  // Malformed XML yields nothing, so parseArchive falls back to G-code.
  if (reader.hasError()) return std::nullopt;
  // The metadata weight is used only when no filament element gave a positive weight, and then it
  // stands as the single listed weight.
  if (total.sign() == 0 && metadataWeight) {
    total = *metadataWeight;
    weights = {*metadataWeight};
  }
  ImportedPrintData::Fields f;
  f.fileName = fileName;
  f.format = SlicerFormat::bambu3mf;
  f.slicerName = slicerNameOf(xml);
  f.sourceLabel = PrintDataSourceLabel::slicerEstimate;
  f.verificationLevel = SlicerVerificationLevel::specBasedUnverified;
  f.totalWeightGrams = total;
  f.filamentWeights = std::move(weights);
  if (time) {
    f.duration = time->hours;
    f.estimatedSeconds = time->seconds;
  }
  // Missing weight or time only adds a warning; the record is still returned.
  if (total.sign() == 0) f.warnings << QStringLiteral("3MF dosyasından filament ağırlığı okunamadı.");
  if (!time) f.warnings << QStringLiteral("3MF dosyasından baskı süresi okunamadı.");
  return ImportedPrintData(std::move(f));
}

ImportedPrintData ThreeMfParser::parseBytes(QByteArrayView bytes, const QString& fileName) {
  if (bytes.size() < kMinArchiveSize)
    return failure(fileName, QStringLiteral("Geçersiz veya bozuk 3MF arşivi."));
  QString error;
  const Archive archive = openArchive(bytes, error);
  if (!archive) return failure(fileName, QStringLiteral("3MF arşivi açılamadı (bozuk ZIP): ") + error);
  return parseArchive(archive.get(), fileName);
}

ImportedPrintData ThreeMfParser::parseArchive(zip_t* zip, const QString& fileName) {
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  std::vector<std::pair<QString, Entry>> entries;
  // A negative count from libzip reserves nothing, and the loop below does not run.
  entries.reserve(static_cast<size_t>(std::max<zip_int64_t>(count, 0)));
  quint64 totalSize = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t stat;
    zip_stat_init(&stat);
    // An entry whose size cannot be read fails the whole archive.
    if (zip_stat_index(zip, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
      return failure(fileName, QStringLiteral("3MF arşivi açılamadı (bozuk ZIP): ") +
                                   QString::fromUtf8(zip_strerror(zip)));
    }
    const QString name = entryName(zip, index);
    if (isTraversal(name)) {
      return failure(
          fileName,
          QStringLiteral("Güvenlik uyarısı: 3MF arşivi geçersiz yol yapısı (path traversal) içeriyor."));
    }
    totalSize += stat.size;
    // The limit is checked for each entry and for the running total of declared uncompressed
    // sizes; extract never reads past a declared size.
    if (stat.size > kMaxUncompressedTotal || totalSize > kMaxUncompressedTotal) {
      return failure(
          fileName,
          QStringLiteral("Güvenlik uyarısı: 3MF arşiv açılım boyutu sınırı aşıyor (Zip bomb koruması)."));
    }
    // Names are stored in lower case so the suffix checks below ignore case.
    entries.push_back({name.toLower(), Entry{index, stat.size}});
  }

  std::optional<Entry> summary;
  std::optional<Entry> gcode;
  // The scan stops at the first summary, so the fallback G-code can only be the first .gcode entry
  // listed before it.
  for (const auto& [lowerName, entry] : entries) {
    if (lowerName.endsWith(QLatin1String("slice_info.config")) ||
        lowerName.endsWith(QLatin1String("slice_info.xml"))) {
      summary = entry;
      break;
    }
    if (!gcode && lowerName.endsWith(QLatin1String(".gcode"))) gcode = entry;
  }
  if (summary) {
    if (const auto data = extract(zip, *summary)) {
      if (const auto text = decodeUtf8(*data)) {
        // A failure at any step of the summary (extraction, decoding or XML) falls through to the
        // G-code.
        if (auto record = parseSliceSummary(*text, fileName)) return *record;
      }
    }
  }
  if (gcode) {
    const auto data = extract(zip, *gcode);
    if (const auto text = data ? decodeUtf8(*data) : std::nullopt) {
      const ImportedPrintData parsed = GcodeParser::parseContent(*text, fileName);
      // Keeps the G-code result but marks it as a 3MF and uses the fallback slicer name when the
      // G-code named none.
      return parsed.copyWith(
          {.format = SlicerFormat::bambu3mf,
           .slicerName = std::optional<QString>(parsed.slicerName().value_or(kFallbackSlicer))});
    }
  }
  return failure(fileName, QStringLiteral("3MF arşivinde dilimleme bilgisi (slice_info.config veya gcode) "
                                          "bulunamadı. Dilimlenmemiş model 3MF olabilir."));
}

ImportedPrintData ThreeMfParser::parseFileNow(const QString& path) {
  const QFileInfo info(path);
  const QString fileName = info.fileName().isEmpty() ? path : info.fileName();
  if (!info.exists()) return failure(fileName, QStringLiteral("Dosya bulunamadı: ") + path);
  if (info.size() > kMaxFileSize) {
    return failure(fileName, QStringLiteral("Dosya boyutu güvenlik sınırını aşıyor (Maks 150 MB)."));
  }
  // Files under the minimum archive size fail before libzip is called.
  if (info.size() < kMinArchiveSize)
    return failure(fileName, QStringLiteral("Geçersiz veya bozuk 3MF arşivi."));
  // libzip reads the directory and the chosen entries straight from the file: a big project
  // costs the same as a small one, and nothing is mapped that could vanish under us.
  int code = 0;
  // The path is converted with QFile::encodeName, the local 8-bit form that libzip expects.
  const Archive archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code));
  if (!archive) {
    zip_error_t zipError;
    // The numeric open error is turned into libzip's message text.
    zip_error_init_with_code(&zipError, code);
    const QString error = QString::fromUtf8(zip_error_strerror(&zipError));
    zip_error_fini(&zipError);
    return failure(fileName, QStringLiteral("3MF arşivi açılamadı (bozuk ZIP): ") + error);
  }
  return parseArchive(archive.get(), fileName);
}

QCoro::Task<ImportedPrintData> ThreeMfParser::parseFile(QString path) {
  // No await happens, so the parse runs synchronously when the task starts.
  co_return parseFileNow(path);
}

}  // namespace plivan
