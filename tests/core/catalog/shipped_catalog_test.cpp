// The shipped catalog against the gathered power figures it was made from (yazici-guc.json),
// both read from the repository's assets.
#include "base/time/system_clock.h"
#include "core/app_services.h"
#include "core/catalog/printer_catalog_service.h"
#include "support/run_task.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <ostream>
#include <set>
#include <vector>

// Readable failure output for Qt text.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace plivan::test {
namespace {

using Json = nlohmann::json;

QString assetPath(const char* name) {
  return QStringLiteral(PLIVAN_CATALOG_DIR "/") + QString::fromUtf8(name);
}

QByteArray readAll(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

std::optional<double> number(const Json& entry, const char* key) {
  const Json& value = entry.at(key);
  if (value.is_null()) return std::nullopt;
  return value.get<double>();
}

std::optional<QString> text(const Json& entry, const char* key) {
  const Json& value = entry.at(key);
  if (value.is_null()) return std::nullopt;
  return QString::fromStdString(value.get<std::string>());
}

// The catalog knows two kinds of maximum: the printer's own rating ("nominal") and its power
// supply's. The printer's stated maximum draw is a rating of the printer.
QString catalogKind(const Json& entry) {
  const std::optional<QString> kind = text(entry, "guc_turu");
  if (!kind) return QStringLiteral("bilinmiyor");
  if (*kind == QStringLiteral("maksimum")) return QStringLiteral("nominal");
  return *kind;
}

class ShippedCatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    figures_ = Json::parse(readAll(assetPath("yazici-guc.json")).toStdString());
    catalog_ = service_.loadFromJsonString(QString::fromUtf8(readAll(assetPath("yazicilar.json"))));
  }

  Json figures_;
  PrinterCatalogService service_{assetPath("yazicilar.json")};
  PrinterCatalogData catalog_;
};

TEST_F(ShippedCatalogTest, HoldsEveryGatheredPowerFigure) {
  ASSERT_EQ(figures_.size(), 11u);
  std::set<QString> withFigures;
  for (const Json& entry : figures_) {
    const QString marka = QString::fromStdString(entry.at("marka").get<std::string>());
    const QString model = QString::fromStdString(entry.at("model").get<std::string>());
    SCOPED_TRACE((marka + QLatin1Char(' ') + model).toStdString());
    std::vector<PrinterCatalogItem> matches;
    for (const PrinterCatalogItem& item : catalog_) {
      if (item.marka == marka && item.model == model) matches.push_back(item);
    }
    ASSERT_EQ(matches.size(), 1u);
    const PrinterCatalogItem& item = matches.front();
    withFigures.insert(item.id);
    const std::optional<double> maximum = number(entry, "maksimum_guc_w");
    EXPECT_EQ(item.maksimumGucW, maximum);
    EXPECT_EQ(item.onerilenOrtalamaGucW, number(entry, "onerilen_ortalama_guc_w"));
    EXPECT_EQ(item.gucTuru, catalogKind(entry));
    EXPECT_EQ(item.dogrulama, *text(entry, "dogrulama"));
    EXPECT_NE(item.powerSource(), PowerSource::unverified);
    // A source address belongs to a figure: none without a maximum.
    EXPECT_EQ(item.gucKaynakAdresi, maximum ? text(entry, "kaynak_adresi") : std::nullopt);
    EXPECT_EQ(item.ortalamaGucKaynakAdresi, text(entry, "ortalama_kaynak_adresi"));
  }
  EXPECT_EQ(withFigures.size(), 11u);

  // No other printer claims a figure the gathered data does not hold.
  for (const PrinterCatalogItem& item : catalog_) {
    if (withFigures.count(item.id) != 0) continue;
    SCOPED_TRACE(item.id.toStdString());
    EXPECT_FALSE(item.maksimumGucW || item.onerilenOrtalamaGucW);
    EXPECT_FALSE(item.gucKaynakAdresi || item.ortalamaGucKaynakAdresi);
    EXPECT_EQ(item.gucTuru, QStringLiteral("bilinmiyor"));
    EXPECT_EQ(item.dogrulama, QStringLiteral("dogrulanamadi"));
  }
}

TEST_F(ShippedCatalogTest, SourcesListEveryPowerFigureWithItsQuote) {
  const QString sources = QString::fromUtf8(readAll(assetPath("SOURCES.md")));
  for (const Json& entry : figures_) {
    SCOPED_TRACE(entry.at("model").get<std::string>());
    for (const char* key : {"kaynak_adresi", "kaynak_basligi", "ortalama_kaynak_adresi"}) {
      if (const std::optional<QString> value = text(entry, key)) {
        EXPECT_TRUE(sources.contains(*value)) << key;
      }
    }
    // Quotes stand word for word in a block of their own.
    for (const char* key : {"alinti", "ortalama_alinti"}) {
      if (const std::optional<QString> quote = text(entry, key)) {
        EXPECT_TRUE(sources.contains(QStringLiteral("```text\n") + *quote + QStringLiteral("\n```\n")))
            << key;
      }
    }
  }
}

TEST_F(ShippedCatalogTest, TheProgramCarriesTheRepositoryCatalog) {
  const SystemClock clock;
  const AppServices services(clock);  // the program's catalog, as start-up builds it
  EXPECT_TRUE(readAll(QStringLiteral(":/katalog/yazicilar.json")) == readAll(assetPath("yazicilar.json")))
      << "the embedded catalog is not the one in assets/katalog";
  EXPECT_EQ(runTask(PrinterCatalogService::instance().load()).size(), catalog_.size());
}

}  // namespace
}  // namespace plivan::test
