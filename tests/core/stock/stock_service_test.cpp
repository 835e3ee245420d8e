/*
 * Checks the stock service against a new SQLite database in a temporary directory. Each test
 * creates spools through the fixture, drives the service, then reads the movement ledger back
 * through the repository to see what was booked. The tests compare the remaining grams with the
 * individual movements: type, grams, note and print job. The fixture builds a new service or
 * repository object on every call over the same database and clock, so the database is the only
 * state the calls share.
 */
#include "core/stock/stock_service.h"

#include "base/time/system_clock.h"
#include "data/database/app_database.h"
#include "data/repositories/stock_movement_repository.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace plivan::test {
namespace {

class StockServiceTest : public ::testing::Test {
 protected:
  // Members are built in declaration order and destroyed in reverse. dir_ and clock_ therefore
  // exist before db_ is opened and outlive it, so the connection closes before its directory is
  // removed.
  void SetUp() override { db_ = AppDatabase::openAt(dir_.filePath(QStringLiteral("stok.db")), clock_); }

  // Every spool gets material "mat1", which the per-material listing test relies on. The threshold
  // defaults to 100 g, so with the defaults any spool holding 100 g or less counts as low.
  SpoolWithStock spool(double grams, double threshold = 100.0, std::optional<QString> name = {}) {
    // The created spool comes back already paired with its remaining grams. The tests use both its
    // entity and its computed stock.
    return service().createSpool({.materialId = QStringLiteral("mat1"),
                                  .name = std::move(name),
                                  .initialWeightGrams = grams,
                                  .lowStockThresholdGrams = threshold});
  }
  StockService service() { return StockService(*db_, clock_); }
  std::vector<StockMovementEntity> movements(const QString& spoolId) {
    return StockMovementRepository(*db_, clock_).getAllForSpool(spoolId);
  }
  double remaining(const QString& spoolId) {
    return StockMovementRepository(*db_, clock_).getRemainingGrams(spoolId);
  }

  QTemporaryDir dir_;
  SystemClock clock_;
  std::unique_ptr<SqliteDatabase> db_;
};

// The name "  Kırmızı  " is trimmed, and a name of only spaces becomes no name at all. The new
// spool's ledger starts with exactly one initial movement for the full weight.
TEST_F(StockServiceTest, NewSpoolOpensItsLedger) {
  const SpoolWithStock created = spool(1000, 100, QStringLiteral("  Kırmızı  "));
  EXPECT_TRUE(created.spool.id.startsWith(QStringLiteral("spool_")));
  // The ID has exactly three parts separated by underscores, with "spool_" as the first part.
  EXPECT_EQ(created.spool.id.split(QLatin1Char('_')).size(), 3);
  EXPECT_EQ(created.spool.name, QStringLiteral("Kırmızı"));
  EXPECT_EQ(created.remainingGrams, 1000);
  const auto ledger = movements(created.spool.id);
  ASSERT_EQ(ledger.size(), 1u);
  EXPECT_EQ(ledger[0].type, StockMovementType::initial);
  EXPECT_EQ(ledger[0].grams, 1000);
  EXPECT_EQ(ledger[0].notes, QStringLiteral("İlk makara girişi"));
  EXPECT_TRUE(ledger[0].id.startsWith(QStringLiteral("mov_")));
  EXPECT_FALSE(spool(500, 100, QStringLiteral("   ")).spool.name.has_value());
}

// Entries of zero or negative grams book nothing, and a spool named twice gets a movement for each
// positive entry. a: 1000 − 30 = 970 and b: 1000 − 12.75 = 987.25. A ledger size of 2 shows that
// the entries of 0 and −4 wrote no row.
TEST_F(StockServiceTest, UsageIsBookedPerSpoolWithItsNote) {
  const QString a = spool(1000).spool.id;
  const QString b = spool(1000).spool.id;
  service().recordPrintJobUsage(QStringLiteral("Vazo"), QStringLiteral("job1"),
                                {{a, 30}, {b, 12.75}, {a, 0}, {b, -4}});
  EXPECT_EQ(remaining(a), 970);
  EXPECT_EQ(remaining(b), 987.25);
  const auto ledgerA = movements(a);
  ASSERT_EQ(ledgerA.size(), 2u);
  EXPECT_EQ(ledgerA[1].type, StockMovementType::usage);
  EXPECT_EQ(ledgerA[1].printJobId, QStringLiteral("job1"));
  // The note always shows the grams with at least one decimal: 30 is written "30.0", while 12.75
  // keeps its two.
  EXPECT_EQ(ledgerA[1].notes, QStringLiteral("Baskı işi: Vazo (30.0 g)"));
  EXPECT_EQ(movements(b).at(1).notes, QStringLiteral("Baskı işi: Vazo (12.75 g)"));
  EXPECT_EQ(movements(b).size(), 2u);
}

// adjustStock returns the weighed value and books the difference as a manual movement only when it
// is real. 970.00005 against 970 falls inside the tolerance and books nothing. 900 books −70 with
// the default note. 1050 books +80 and keeps the given empty note instead of replacing it. 960
// books −10 with its note.
TEST_F(StockServiceTest, WeighingBooksOnlyARealDifference) {
  struct Case {
    double weighed;
    std::optional<QString> note;
    size_t movementsAfter;
    double bookedGrams;
    QString bookedNote;
  };
  const Case cases[] = {
      {970.00005, std::nullopt, 1, 0, {}},
      {900, std::nullopt, 2, -70, QStringLiteral("Elle stok düzeltmesi")},
      {1050, QStringLiteral(""), 2, 80, QStringLiteral("")},
      {960, QStringLiteral("Tartıldı"), 2, -10, QStringLiteral("Tartıldı")},
  };
  // Each case gets a new spool of 970 g, so earlier cases never shift its balance.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weighed);
    const QString id = spool(970).spool.id;
    EXPECT_EQ(service().adjustStock(id, c.weighed, c.note), c.weighed);
    const auto ledger = movements(id);
    ASSERT_EQ(ledger.size(), c.movementsAfter);
    if (c.movementsAfter == 2) {
      EXPECT_EQ(ledger[1].type, StockMovementType::manual);
      // The booked grams come from a floating-point subtraction, hence the near comparison.
      EXPECT_NEAR(ledger[1].grams, c.bookedGrams, 1e-9);
      EXPECT_EQ(ledger[1].notes, c.bookedNote);
    }
  }
}

// The warnings follow the order of the given map. A spool that stays above its threshold (1000 −
// 10) gets none, and so does an ID with no spool.
TEST_F(StockServiceTest, SufficiencyWarningsKeepMapOrderAndWording) {
  // 80 g against 120 needed gives a shortage. 100 − 100 = 0 and 150 − 60.3 = 89.7 both end at or
  // below the 100 g threshold, so each gets a low-stock warning.
  const QString shortage = spool(80).spool.id;
  const QString exact = spool(100, 100, QStringLiteral("Siyah PLA")).spool.id;
  const QString plenty = spool(1000).spool.id;
  const QString lowAfter = spool(150, 100).spool.id;
  const auto warnings = service().checkStockSufficiency(
      {{shortage, 120}, {exact, 100}, {plenty, 10}, {QStringLiteral("spool_gone"), 5}, {lowAfter, 60.3}});
  // An unnamed spool is labelled in the message by the last underscore-separated part of its ID.
  const QString shortId = shortage.section(QLatin1Char('_'), -1);
  const QString lowId = lowAfter.section(QLatin1Char('_'), -1);
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_EQ(warnings[0].message,
            QStringLiteral("Filament #") + shortId +
                QStringLiteral(" (Filament) için yetersiz stok! Gereken: 120.0 g, Kalan: 80.0 g."));
  EXPECT_EQ(warnings[1].message,
            QStringLiteral("Siyah PLA (Filament) bu baskı sonrası düşük stok seviyesine (0.0 g) inecek."));
  EXPECT_EQ(warnings[2].message,
            QStringLiteral("Filament #") + lowId +
                QStringLiteral(" (Filament) bu baskı sonrası düşük stok seviyesine (89.7 g) inecek."));
}

// 80 − 120 = −40. The ledger does not clamp at zero, and a negative balance still counts as low
// stock.
TEST_F(StockServiceTest, OverdrawnSpoolIsLow) {
  const QString id = spool(80).spool.id;
  service().recordPrintJobUsage(QStringLiteral("Büyük"), QStringLiteral("j"), {{id, 120}});
  const auto list = service().getAllSpoolsWithStock(false);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].remainingGrams, -40);
  EXPECT_TRUE(list[0].isLowStock());
}

// The return gives back 30 + 10 = 40 g across both spools and books a return movement with the
// given note. A second return of the same job finds nothing still due: it returns 0 and writes no
// row, so a's ledger stays at initial, usage and return. An unknown job also returns 0.
TEST_F(StockServiceTest, ReturnGivesBackOnlyWhatIsStillDue) {
  const QString a = spool(1000).spool.id;
  const QString b = spool(1000).spool.id;
  service().recordPrintJobUsage(QStringLiteral("İş"), QStringLiteral("job9"), {{a, 30}, {b, 10}});
  EXPECT_EQ(service().returnPrintJobUsage(QStringLiteral("job9"), QStringLiteral("Silindi")), 40);
  EXPECT_EQ(remaining(a), 1000);
  EXPECT_EQ(remaining(b), 1000);
  EXPECT_EQ(movements(a).back().type, StockMovementType::returnMovement);
  EXPECT_EQ(movements(a).back().notes, QStringLiteral("Silindi"));
  EXPECT_EQ(service().returnPrintJobUsage(QStringLiteral("job9"), QStringLiteral("x")), 0);
  EXPECT_EQ(movements(a).size(), 3u);
  EXPECT_EQ(service().returnPrintJobUsage(QStringLiteral("hiç"), QStringLiteral("x")), 0);
}

// With the default 100 g threshold, the active spool (50 g) is low. The finished spool (5 g) is
// listed but not flagged, and the archived one shows only when archived spools are asked for.
TEST_F(StockServiceTest, ListsFollowStatusAndIgnoreTombstones) {
  const QString active = spool(50).spool.id;
  const QString finished = spool(5).spool.id;
  const QString archived = spool(700).spool.id;
  service().finishSpool(finished);
  service().archiveSpool(archived);
  // The raw insert writes a −30 g usage row with silindi = 1 for the active spool. It bypasses the
  // repository, and the remaining 50 g shows that rows marked this way are left out of the
  // balance.
  db_->execute(
      QStringLiteral("INSERT INTO stock_movements (id, spool_id, type, grams, created_at, updated_at, "
                     "guncelleme_zamani, silindi, cihaz_id) VALUES ('tomb', ?, 'usage', -30, "
                     "'2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000', 1, 1, 'x')"),
      {active});

  auto visible = service().getAllSpoolsWithStock(false);
  ASSERT_EQ(visible.size(), 2u);
  EXPECT_EQ(service().getAllSpoolsWithStock(true).size(), 3u);
  for (const SpoolWithStock& s : visible) {
    if (s.spool.id == active) {
      EXPECT_EQ(s.remainingGrams, 50);
    }
    if (s.spool.id == finished) {
      EXPECT_FALSE(s.isLowStock());
    }
  }
  // The per-material list holds only active spools. The finished and archived spools of "mat1" are
  // left out.
  const auto forMaterial = service().getActiveSpoolsForMaterial(QStringLiteral("mat1"));
  ASSERT_EQ(forMaterial.size(), 1u);
  EXPECT_EQ(forMaterial[0].spool.id, active);
  EXPECT_TRUE(forMaterial[0].isLowStock());

  // Unarchiving the finished spool makes it active again, and from then on its 5 g is flagged as
  // low.
  service().unarchiveSpool(finished);
  for (const SpoolWithStock& s : service().getAllSpoolsWithStock(false)) {
    if (s.spool.id == finished) {
      EXPECT_TRUE(s.isLowStock());
    }
  }
}

// updateSpool trims the name, and a name of only spaces is stored as no name. The new initial
// weight of 750 only rewrites the field: no movement is booked, so the remaining stock stays 1000
// and the ledger keeps its single row.
TEST_F(StockServiceTest, UpdateTrimsLabelAndWritesNoMovement) {
  SpoolEntity edited = spool(1000, 100, QStringLiteral("Eski")).spool;
  edited.name = QStringLiteral("   ");
  edited.initialWeightGrams = 750;
  service().updateSpool(edited);
  const auto list = service().getAllSpoolsWithStock(false);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(list[0].spool.name.has_value());
  EXPECT_EQ(list[0].spool.initialWeightGrams, 750);
  EXPECT_EQ(list[0].remainingGrams, 1000);
  EXPECT_EQ(movements(edited.id).size(), 1u);
}

}  // namespace
}  // namespace plivan::test
