/*
 * Tests PrinterCatalogService: the validation messages of loadFromJsonString, defaults for missing
 * fields, skipping of non-object entries, power-source kinds, build-volume text and item equality,
 * brand listing and search, and one shared file read for concurrent asynchronous loads. The
 * helpers item and catalog build catalog JSON by text substitution, and failure turns a rejected
 * load into its error text. String loads use a service built with an empty path. File loads use a
 * temporary directory, and the last test uses the instance that AppServices sets up.
 */
#include "core/catalog/printer_catalog_service.h"

#include "base/errors.h"
#include "base/time/system_clock.h"
#include "core/app_services.h"
#include "support/run_task.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include <string>

namespace plivan::test {
namespace {

// Builds one printer entry with every required field. Extra is spliced in right after the
// kaynak_tarihi value and before the closing brace, so it must start with a comma, as in R"(,
// "seri": "P1")".
QString item(const char* id, const char* marka, const char* model, const char* extra = "") {
  return QString::fromUtf8(R"({"id": "%1", "marka": "%2", "model": "%3", "tip": "CoreXY",
      "yapi_hacmi": {"x": 256, "y": 256, "z": 256}, "varsayilan_nozul_mm": 0.4,
      "kaynak_adresi": "https://example.org", "kaynak_tarihi": "2026-12"%4})")
      .arg(QString::fromUtf8(id), QString::fromUtf8(marka), QString::fromUtf8(model),
           QString::fromUtf8(extra));
}

// Wraps the entries in a version-1 catalog root joined by commas. An empty list gives "yazicilar":
// [].
QString catalog(const QStringList& items) {
  return QStringLiteral(R"({"sema_surumu": 1, "guncelleme_tarihi": "2026-12-15", "yazicilar": [%1]})")
      .arg(items.join(QLatin1Char(',')));
}

// Returns the PlivanError text of a rejected load, or "(accepted)" when the text loads. Any other
// exception type propagates and fails the calling test.
std::string failure(const QString& text) {
  try {
    PrinterCatalogService(QString()).loadFromJsonString(text);
  } catch (const PlivanError& e) {
    return e.what();
  }
  return "(accepted)";
}

// Each case checks only a prefix, since the JSON decoder appends its own detail after the "bozuk"
// text. The version cases show that only a positive integer of at most 1 passes: a string, a real
// 1.0, zero, a negative value and null are all reported as invalid, and 2 is reported as
// unsupported.
TEST(PrinterCatalogServiceTest, ValidationMessages) {
  struct Case {
    const char* name;
    QString text;
    const char* message;  // a prefix for the decoder's own text
  } cases[] = {
      {"not json", QStringLiteral("{\"sema_surumu\": "), "Katalog JSON formati bozuk: "},
      {"array root", QStringLiteral("[]"), "Katalog JSON koku bir nesne (Map) olmalidir"},
      {"no version", QStringLiteral("{}"), "Gecersiz sema surumu: null"},
      {"text version", QStringLiteral("{\"sema_surumu\": \"1\"}"), "Gecersiz sema surumu: 1"},
      {"real version", QStringLiteral("{\"sema_surumu\": 1.0}"), "Gecersiz sema surumu: 1.0"},
      {"zero version", QStringLiteral("{\"sema_surumu\": 0}"), "Gecersiz sema surumu: 0"},
      {"negative version", QStringLiteral("{\"sema_surumu\": -3}"), "Gecersiz sema surumu: -3"},
      {"newer version", QStringLiteral("{\"sema_surumu\": 2}"),
       "Desteklenmeyen sema surumu: 2 (En fazla 1 destekleniyor)"},
      {"volume missing", catalog({QStringLiteral(R"({"id": "a", "marka": "M", "model": "X", "tip": "t"})")}),
       "Gecersiz yapi hacmi: null"},
      {"volume not object",
       catalog(
           {item("a", "M", "X")
                .replace(QStringLiteral("{\"x\": 256, \"y\": 256, \"z\": 256}"), QStringLiteral("[1,2,3]"))}),
       "Gecersiz yapi hacmi: [1,2,3]"},
      {"blank id", catalog({item("  ", "M", "X")}), "Katalogdaki bir yazicinin ID alani bos"},
      {"duplicate id", catalog({item("a", "M", "X"), item("b", "M", "Y"), item("a", "M", "Z")}),
       "Mukerrer yazici ID tespit edildi: a"},
      {"yazicilar not a list", QStringLiteral("{\"sema_surumu\": 1, \"yazicilar\": {}}"),
       "Katalogdaki 'yazicilar' alani liste olmalidir"},
      {"date not text", QStringLiteral("{\"sema_surumu\": 1, \"guncelleme_tarihi\": 5}"),
       "Katalogdaki 'guncelleme_tarihi' alani metin olmalidir"},
      {"model not text",
       catalog(
           {item("a", "M", "X").replace(QStringLiteral("\"model\": \"X\""), QStringLiteral("\"model\": 5"))}),
       "Katalogdaki 1. yazicinin 'model' alani metin olmalidir"},
      {"nozzle not number",
       catalog({item("a", "M", "X").replace(QStringLiteral("0.4"), QStringLiteral("\"0.4\""))}),
       "Katalogdaki 1. yazicinin 'varsayilan_nozul_mm' alani sayi olmalidir"},
      {"power source not text", catalog({item("a", "M", "X", R"(, "guc_kaynak_adresi": 5)")}),
       "Katalogdaki 1. yazicinin 'guc_kaynak_adresi' alani metin olmalidir"},
      {"average source not text", catalog({item("a", "M", "X", R"(, "ortalama_guc_kaynak_adresi": [])")}),
       "Katalogdaki 1. yazicinin 'ortalama_guc_kaynak_adresi' alani metin olmalidir"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // rfind(prefix, 0) only tries position 0, so it returns 0 exactly when the text starts with
    // the prefix and npos otherwise. The streamed text shows the full message when it does not.
    EXPECT_EQ(failure(c.text).rfind(c.message, 0), 0u) << failure(c.text);
  }
}

// Four entries go in, but only the two objects come out: the number 5 and the string "x" are
// skipped. The id " a" keeps its leading space, as toString shows. The later "a" is not reported
// as a duplicate of " a", so ids are compared as written, while the blank-id check treats "  " as
// empty.
TEST(PrinterCatalogServiceTest, ReadsItemsWithDefaultsAndSkipsNonObjects) {
  PrinterCatalogService service{QString()};
  // Before any load, the service reports no brands and an empty search result.
  EXPECT_TRUE(service.getMarkalar().isEmpty());
  EXPECT_TRUE(service.ara(QString()).empty());
  const auto data = service.loadFromJsonString(catalog(
      {item(
           " a", "Creality", "CR-10S",
           R"(, "seri": "CR-10", "maksimum_guc_w": 360, "guc_turu": "guc_kaynagi", "dogrulama": "ucuncu_taraf",
                       "bilinen_dilimleyiciler": ["OrcaSlicer"])"),
       QStringLiteral("5"), QStringLiteral("\"x\""), item("a", "Prusa Research", "MK4")}));
  ASSERT_EQ(data.size(), 2u);
  const PrinterCatalogItem& first = data.yazicilar()[0];
  EXPECT_EQ(first.toString(), QStringLiteral("Creality CR-10S ( a)"));
  EXPECT_EQ(first.maksimumGucW, 360.0);
  EXPECT_EQ(first.gucTuru, QStringLiteral("guc_kaynagi"));
  EXPECT_EQ(first.dogrulama, QStringLiteral("ucuncu_taraf"));
  const PrinterCatalogItem& second = data.yazicilar()[1];
  // A missing guc_turu falls back to bilinmiyor and a missing dogrulama to dogrulanamadi. Missing
  // optional text and numbers stay empty optionals.
  EXPECT_EQ(second.gucTuru, QStringLiteral("bilinmiyor"));
  EXPECT_EQ(second.dogrulama, QStringLiteral("dogrulanamadi"));
  EXPECT_FALSE(second.seri);
  EXPECT_FALSE(second.maksimumGucW);
  // A root holding only the version and no yazicilar list loads as an empty catalog rather than
  // failing.
  EXPECT_EQ(service.loadFromJsonString(QStringLiteral("{\"sema_surumu\": 1}")).size(), 0u);
}

// powerSource() follows dogrulama: uretici, kullanici_olcumu and ucuncu_taraf give maker,
// userMeasurement and thirdParty. The capitalised Uretici gives unverified. A JSON null source
// address reads as absent, not as an error.
TEST(PrinterCatalogServiceTest, ReadsThePowerSourcesAndTheirKind) {
  PrinterCatalogService service{QString()};
  const auto data = service.loadFromJsonString(catalog({
      item("sv08", "Sovol", "SV08",
           R"(, "maksimum_guc_w": 1200, "guc_turu": "nominal", "dogrulama": "uretici",
           "guc_kaynak_adresi": "https://example.org/etiket.pdf")"),
      item("p1s", "Bambu Lab", "P1S", R"(, "dogrulama": "kullanici_olcumu", "onerilen_ortalama_guc_w": 130,
           "ortalama_guc_kaynak_adresi": "https://example.org/olcum")"),
      item("mk3", "Prusa Research", "MK3S+", R"(, "maksimum_guc_w": 240, "guc_turu": "guc_kaynagi",
           "dogrulama": "ucuncu_taraf", "onerilen_ortalama_guc_w": 80, "guc_kaynak_adresi": "https://example.org/a",
           "ortalama_guc_kaynak_adresi": "https://example.org/c")"),
      item("odd", "M", "Y", R"(, "dogrulama": "Uretici", "guc_kaynak_adresi": null)"),
  }));
  struct Case {
    const char* id;
    PowerSource source;
    std::optional<QString> maximumSource;
    std::optional<QString> averageSource;
  } cases[] = {
      {"sv08", PowerSource::maker, QStringLiteral("https://example.org/etiket.pdf"), std::nullopt},
      {"p1s", PowerSource::userMeasurement, std::nullopt, QStringLiteral("https://example.org/olcum")},
      {"mk3", PowerSource::thirdParty, QStringLiteral("https://example.org/a"),
       QStringLiteral("https://example.org/c")},
      // The kind is matched as written; anything unknown is not vouched for.
      {"odd", PowerSource::unverified, std::nullopt, std::nullopt},
  };
  ASSERT_EQ(data.size(), std::size(cases));
  // Items are compared by position, so the loaded catalog must keep file order.
  for (size_t i = 0; i < data.size(); ++i) {
    const PrinterCatalogItem& printer = data.yazicilar()[i];
    SCOPED_TRACE(cases[i].id);
    EXPECT_EQ(printer.id, QString::fromUtf8(cases[i].id));
    EXPECT_EQ(printer.powerSource(), cases[i].source);
    EXPECT_EQ(printer.gucKaynakAdresi, cases[i].maximumSource);
    EXPECT_EQ(printer.ortalamaGucKaynakAdresi, cases[i].averageSource);
  }
  // p1s has an average figure but no maximum, and its guc_turu still takes the default when only
  // the average is given.
  EXPECT_EQ(data.yazicilar()[1].onerilenOrtalamaGucW, 130.0);
  EXPECT_FALSE(data.yazicilar()[1].maksimumGucW);
  EXPECT_EQ(data.yazicilar()[1].gucTuru, QStringLiteral("bilinmiyor"));
}

// Entries without the two power-source address fields still load. The kind comes from dogrulama
// alone, so cr10s is thirdParty with no addresses, and p1s, which has no power fields, is
// unverified.
TEST(PrinterCatalogServiceTest, ReadsACatalogWrittenBeforeThePowerSources) {
  // The shipped CR-10S row as it stood before the power figures carried their own sources.
  const QString older = QString::fromUtf8(R"({
    "sema_surumu": 1,
    "guncelleme_tarihi": "2026-12-15",
    "yazicilar": [
      {
        "id": "creality-cr-10s",
        "marka": "Creality",
        "model": "CR-10S",
        "seri": "CR-10",
        "tip": "Bed Slinger",
        "yapi_hacmi": {"x": 300, "y": 300, "z": 400},
        "varsayilan_nozul_mm": 0.4,
        "maksimum_guc_w": 360,
        "guc_turu": "guc_kaynagi",
        "dogrulama": "ucuncu_taraf",
        "kaynak_adresi": "https://github.com/prusa3d/PrusaSlicer/blob/master/resources/profiles/Creality.ini",
        "kaynak_tarihi": "2026-12"
      },
      {
        "id": "bambu-lab-p1s",
        "marka": "Bambu Lab",
        "model": "P1S",
        "tip": "CoreXY",
        "yapi_hacmi": {"x": 256, "y": 256, "z": 250},
        "varsayilan_nozul_mm": 0.4,
        "kaynak_adresi": "https://example.org/p1s",
        "kaynak_tarihi": "2026-12"
      }
    ]
  })");
  PrinterCatalogService service{QString()};
  const auto data = service.loadFromJsonString(older);
  ASSERT_EQ(data.size(), 2u);
  const PrinterCatalogItem& cr10s = data.yazicilar()[0];
  EXPECT_EQ(cr10s.maksimumGucW, 360.0);
  EXPECT_EQ(cr10s.powerSource(), PowerSource::thirdParty);
  EXPECT_FALSE(cr10s.gucKaynakAdresi);
  EXPECT_FALSE(cr10s.ortalamaGucKaynakAdresi);
  const PrinterCatalogItem& p1s = data.yazicilar()[1];
  EXPECT_EQ(p1s.powerSource(), PowerSource::unverified);
  EXPECT_FALSE(p1s.gucKaynakAdresi || p1s.ortalamaGucKaynakAdresi || p1s.onerilenOrtalamaGucW);
}

// description() and toString() give the same text. The numbers are printed without trailing zeros
// (220.5, 0.001) and joined by " × " with a " mm" suffix. Item equality follows id: a differing
// marka still compares equal, while a differing id does not.
TEST(PrinterCatalogServiceTest, BuildVolumeDescriptionAndEquality) {
  EXPECT_EQ((PrinterBuildVolume{256, 256, 256}).description(), QStringLiteral("256 × 256 × 256 mm"));
  EXPECT_EQ((PrinterBuildVolume{220.5, 220, 250}).toString(), QStringLiteral("220.5 × 220 × 250 mm"));
  EXPECT_EQ((PrinterBuildVolume{0.1, 1e-3, 300}).description(), QStringLiteral("0.1 × 0.001 × 300 mm"));
  EXPECT_EQ((PrinterBuildVolume{1, 2, 3}), (PrinterBuildVolume{1, 2, 3}));
  EXPECT_NE((PrinterBuildVolume{1, 2, 3}), (PrinterBuildVolume{1, 2, 4}));
  PrinterCatalogItem a;
  a.id = QStringLiteral("x");
  a.marka = QStringLiteral("A");
  PrinterCatalogItem b = a;
  b.marka = QStringLiteral("B");
  EXPECT_EQ(a, b);
  b.id = QStringLiteral("y");
  EXPECT_NE(a, b);
}

// getMarkalar lists Bambu Lab once even though it appears twice, and keeps zortrax and Zortrax as
// separate brands. getYazicilarByMarka matches "ZORTRAX" against both regardless of case.
TEST(PrinterCatalogServiceTest, BrandsAndSearch) {
  PrinterCatalogService service{QString()};
  service.loadFromJsonString(catalog({item("p1s", "Bambu Lab", "P1S", R"(, "seri": "P1")"),
                                      item("ist", "İstanbul Baskı", "IDEX 1"), item("z", "zortrax", "M200"),
                                      item("z2", "Zortrax", "M300"), item("a1", "Bambu Lab", "A1 mini")}));
  EXPECT_EQ(service.getMarkalar(), (QStringList{QStringLiteral("Bambu Lab"), QStringLiteral("İstanbul Baskı"),
                                                QStringLiteral("zortrax"), QStringLiteral("Zortrax")}));
  const auto ids = [](const std::vector<PrinterCatalogItem>& items) {
    QStringList list;
    for (const auto& i : items) list.append(i.id);
    return list.join(QLatin1Char(','));
  };
  EXPECT_EQ(ids(service.getYazicilarByMarka(QStringLiteral("ZORTRAX"))), QStringLiteral("z,z2"));
  // Query words are split on runs of whitespace and may come in any order, and every word must
  // match. A blank query returns every printer in catalog order. Case folding is Turkish: İSTANBUL
  // and istanbul both find İstanbul, ıdex finds IDEX while idex finds nothing, and m3 finds only
  // z2, whose model M300 contains it.
  struct Case {
    const char* query;
    const char* ids;
  } cases[] = {
      {"bambu p1", "p1s"}, {"  P1   BAMBU ", "p1s"},    {"   ", "p1s,ist,z,z2,a1"},
      {"İSTANBUL", "ist"}, {"istanbul", "ist"},         {"ıdex", "ist"},
      {"idex", ""},        {"bambu lab a1 mini", "a1"}, {"m3", "z2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(ids(service.ara(QString::fromUtf8(c.query))), QString::fromUtf8(c.ids));
  }
}

// Two load() tasks started before either is awaited must share one file read and yield the same
// data per isSameAs. A later load is served without a second read.
TEST(PrinterCatalogServiceTest, ConcurrentLoadsShareOneRead) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("yazicilar.json"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(catalog({item("a", "M", "X")}).toUtf8());
  file.close();

  PrinterCatalogService service(path);
  auto both = [&service]() -> QCoro::Task<bool> {
    auto first = service.load();
    auto second = service.load();
    const PrinterCatalogData a = co_await first;
    const PrinterCatalogData b = co_await second;
    co_return a.isSameAs(b) && a.size() == 1;
  };
  EXPECT_TRUE(runTask(both()));
  EXPECT_EQ(service.fileReads(), 1);
  EXPECT_EQ(runTask(service.load()).size(), 1u);
  EXPECT_EQ(service.fileReads(), 1);
}

// A failed read is not kept as the result. Once the file exists, the next load reads it, so
// fileReads counts both attempts.
TEST(PrinterCatalogServiceTest, FailedLoadLeavesItUnloaded) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("yazicilar.json"));
  PrinterCatalogService service(path);
  // Caught inside the coroutine: the failure must come out of the awaited task.
  auto failing = [&service]() -> QCoro::Task<std::string> {
    try {
      co_await service.load();
    } catch (const FormatError& e) {
      co_return e.what();
    }
    co_return "(loaded)";
  };
  // The missing file surfaces as a FormatError whose text starts with the read-failure prefix.
  EXPECT_EQ(runTask(failing()).rfind("Katalog dosyasi okunamadi: ", 0), 0u);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(catalog({item("a", "M", "X")}).toUtf8());
  file.close();
  EXPECT_EQ(runTask(service.load()).size(), 1u);
  EXPECT_EQ(service.fileReads(), 2);
}

TEST(PrinterCatalogServiceTest, ShippedCatalogLoadsRealPrinters) {
  // The program's catalog, as start-up builds it.
  const SystemClock clock;
  const AppServices services(clock);
  const PrinterCatalogData data = runTask(PrinterCatalogService::instance().load());
  // At least 40 printers, each with an https source address, a non-empty source date, x and z
  // build extents above 50 mm and a positive default nozzle.
  EXPECT_GE(data.size(), 40u);
  for (const PrinterCatalogItem& printer : data) {
    SCOPED_TRACE(printer.id.toStdString());
    EXPECT_TRUE(printer.kaynakAdresi.startsWith(QStringLiteral("https://")));
    EXPECT_FALSE(printer.kaynakTarihi.isEmpty());
    EXPECT_GT(printer.yapiHacmi.x, 50.0);
    EXPECT_GT(printer.yapiHacmi.z, 50.0);
    EXPECT_GT(printer.varsayilanNozulMm, 0.0);
  }
  const auto found = PrinterCatalogService::instance().ara(QStringLiteral("bambu p1"));
  ASSERT_FALSE(found.empty());
  // The first search hit for "bambu p1" must be a Bambu Lab printer.
  EXPECT_EQ(found.front().marka, QStringLiteral("Bambu Lab"));
}

}  // namespace
}  // namespace plivan::test
