/*
 * Tests the spools tab controller on the fixture's database. The tests cover the card texts and
 * colours its list model gives per role, naming and search, creating and editing through form
 * values, weighings, status actions, error reporting, staleness after outside writes, and batched
 * reading of remaining grams. The test class builds the controller lazily: it gives it the
 * fixture's materials and reloads it on first use. Spools added before that first call are in its
 * first read. Spools added later need an explicit reload(). Model rows are looked up by spool id,
 * because the list runs newest first.
 */
#include "ui/screens/spools/spool_tab_controller.h"

#include "core/stock/stock_service.h"
#include "data/database/sqlite_database.h"
#include "spool_fixture.h"
#include "ui/screens/spools/spool_list_model.h"
#include "ui/theme/app_theme.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace plivan::test {
namespace {

class SpoolTabControllerTest : public SpoolFixture {
 protected:
  // Built lazily so that a test can add materials and spools first. After this the controller does
  // not see fixture writes until reload() is called.
  SpoolTabController& controller() {
    if (!controller_) {
      controller_ = std::make_unique<SpoolTabController>(database(), clock_);
      controller_->setMaterials(materials());
      controller_->reload();
    }
    return *controller_;
  }
  // A spool that is not listed fails the row check, reports its id, and lets the test go on.
  QVariant role(const QString& spoolId, int role) {
    SpoolListModel* model = controller().model();
    const int row = model->rowOf(spoolId);
    EXPECT_GE(row, 0) << spoolId.toStdString();
    return model->index(row).data(role);
  }
  QStringList listedNames() {
    QStringList names;
    SpoolListModel* model = controller().model();
    // Column 0 with the default role gives each card's listed name.
    for (int row = 0; row < model->rowCount(); ++row) names << model->index(row).data().toString();
    return names;
  }

  std::unique_ptr<SpoolTabController> controller_;
};

// The fill colour the cases expect when neither the warning nor the success colour applies: more
// than the threshold left but under 30 %, or a finished or archived spool.
const QColor kOrange(0xEA, 0x58, 0x0C);

// What a card says about a spool, from its starting weight, what is left, its threshold, status
// and price.
TEST_F(SpoolTabControllerTest, CardsShowRemainingPercentBadgeColourAndPrice) {
  // Each case builds one spool. The string fields are the exact texts expected from the roles, and
  // an empty string means the role gives an empty text.
  struct Case {
    const char* why;
    double initial;
    double remaining;
    double threshold;
    SpoolStatus status;
    std::optional<double> price;
    const char* remainingLine;
    const char* percent;
    const char* badge;
    QColor color;
    const char* perKg;
    const char* purchase;
  };
  const QColor amber = AppTheme::warning();
  const QColor green = AppTheme::success();
  // Worked examples: 120 of 1000 is 12 %, under 30 % and above a 100 g threshold, so the bar is
  // orange with no badge. Under a 150 g threshold the same 120 g is low, so the bar is amber. 300
  // TL for 750 g is 300 / 0.75 = 400 TL per kg. 299.9 g shows as %30.0 but is still orange, so the
  // colour uses the unrounded share. -40 g shows %0.0. With no starting weight there is no price
  // line even at 100 TL.
  const Case cases[] = {
      {"120 of 1000 is orange",
       1000,
       120,
       100,
       SpoolStatus::active,
       {},
       "Kalan: 120.0 g / 1000 g",
       "%12.0",
       "",
       kOrange,
       "",
       ""},
      {"same spool under a 150 g threshold",
       1000,
       120,
       150,
       SpoolStatus::active,
       {},
       "Kalan: 120.0 g / 1000 g",
       "%12.0",
       "Düşük Stok!",
       amber,
       "",
       ""},
      {"overdrawn",
       1000,
       -40,
       100,
       SpoolStatus::active,
       {},
       "Kalan: -40.0 g / 1000 g",
       "%0.0",
       "Düşük Stok!",
       amber,
       "",
       ""},
      {"bought for 650 TL", 1000, 1000, 100, SpoolStatus::active, 650.0, "Kalan: 1000.0 g / 1000 g", "%100.0",
       "", green, "650,00 TL/kg", "Alış: 650,00 TL"},
      {"750 g for 300 TL", 750, 750, 100, SpoolStatus::active, 300.0, "Kalan: 750.0 g / 750 g", "%100.0", "",
       green, "400,00 TL/kg", "Alış: 300,00 TL"},
      {"price 0 has no price line", 1000, 500, 100, SpoolStatus::active, 0.0, "Kalan: 500.0 g / 1000 g",
       "%50.0", "", green, "", ""},
      {"exactly at the threshold is low",
       1000,
       100,
       100,
       SpoolStatus::active,
       {},
       "Kalan: 100.0 g / 1000 g",
       "%10.0",
       "Düşük Stok!",
       amber,
       "",
       ""},
      {"a step above the threshold is not low",
       1000,
       100.1,
       100,
       SpoolStatus::active,
       {},
       "Kalan: 100.1 g / 1000 g",
       "%10.0",
       "",
       kOrange,
       "",
       ""},
      {"a step below the threshold is low",
       1000,
       99.9,
       100,
       SpoolStatus::active,
       {},
       "Kalan: 99.9 g / 1000 g",
       "%10.0",
       "Düşük Stok!",
       amber,
       "",
       ""},
      {"30 % is green",
       1000,
       300,
       100,
       SpoolStatus::active,
       {},
       "Kalan: 300.0 g / 1000 g",
       "%30.0",
       "",
       green,
       "",
       ""},
      {"just under 30 % is orange",
       1000,
       299.9,
       100,
       SpoolStatus::active,
       {},
       "Kalan: 299.9 g / 1000 g",
       "%30.0",
       "",
       kOrange,
       "",
       ""},
      {"a finished spool is never low",
       1000,
       5,
       100,
       SpoolStatus::finished,
       {},
       "Kalan: 5.0 g / 1000 g",
       "%0.5",
       "Bitti",
       kOrange,
       "",
       ""},
      {"an archived spool says so",
       1000,
       5,
       100,
       SpoolStatus::archived,
       {},
       "Kalan: 5.0 g / 1000 g",
       "%0.5",
       "Arşivde",
       kOrange,
       "",
       ""},
      {"no starting weight: 0 % and no price line", 0, 0, 100, SpoolStatus::active, 100.0,
       "Kalan: 0.0 g / 0 g", "%0.0", "Düşük Stok!", amber, "", ""},
  };
  // All the spools share one material, so only the weights, threshold, status and price differ
  // from card to card.
  addMaterial(QStringLiteral("m1"), QStringLiteral("PLA Siyah"));
  std::vector<QString> ids;
  StockService stock(database(), clock_);
  for (const Case& c : cases) {
    const SpoolWithStock spool =
        addSpool(QStringLiteral("m1"), c.initial, std::nullopt, c.price, c.threshold);
    // A weighing is booked only when the amount left differs from the start, so full spools keep
    // just their opening movement.
    if (c.remaining != c.initial) setRemaining(spool.spool.id, c.remaining);
    // Finished and archived spools keep 5 g. That is under the threshold, yet the badge shows the
    // status instead of low stock.
    if (c.status == SpoolStatus::finished) stock.finishSpool(spool.spool.id);
    if (c.status == SpoolStatus::archived) stock.archiveSpool(spool.spool.id);
    ids.push_back(spool.spool.id);
  }
  // The controller is first built here, after every case spool exists. Archived spools are hidden
  // by default, so the switch is turned on to list the archived case too.
  controller().setShowArchived(true);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.why);
    // Each role is read by spool id, so the newest-first order of the list does not matter here.
    EXPECT_EQ(role(ids[i], SpoolListModel::remainingLineRole).toString(), QString::fromUtf8(c.remainingLine));
    EXPECT_EQ(role(ids[i], SpoolListModel::percentTextRole).toString(), QString::fromUtf8(c.percent));
    EXPECT_EQ(role(ids[i], SpoolListModel::badgeRole).toString(), QString::fromUtf8(c.badge));
    EXPECT_EQ(role(ids[i], SpoolListModel::fillColorRole).value<QColor>(), c.color);
    EXPECT_EQ(role(ids[i], SpoolListModel::pricePerKgRole).toString(), QString::fromUtf8(c.perKg));
    EXPECT_EQ(role(ids[i], SpoolListModel::purchaseRole).toString(), QString::fromUtf8(c.purchase));
  }
}

// Checks how names are built. An unlabelled spool shows its material name plus "#" and the short
// id. A labelled spool shows its label. A spool whose material is not among the materials given
// shows a generic name and material line.
TEST_F(SpoolTabControllerTest, NamesAndMaterialLinesFollowTheMaterialsHandedIn) {
  addMaterial(QStringLiteral("m1"), QStringLiteral("PLA Siyah"), QStringLiteral("PLA"),
              QStringLiteral("Siyah"));
  const SpoolWithStock plain = addSpool(QStringLiteral("m1"), 1000);
  const SpoolWithStock labelled = addSpool(QStringLiteral("m1"), 1000, QStringLiteral("Açık Kutu #1"));
  // "gone" is not among the materials given to the controller, so this spool has no material to
  // show.
  const SpoolWithStock orphan = addSpool(QStringLiteral("gone"), 1000);
  const QString shortPlain = plain.spool.shortId();
  // Newest first: the orphan was added last, then the labelled spool, then the plain one.
  EXPECT_EQ(listedNames(),
            (QStringList{QStringLiteral("Makara #") + orphan.spool.shortId(), QStringLiteral("Açık Kutu #1"),
                         QStringLiteral("PLA Siyah #") + shortPlain}));
  EXPECT_EQ(role(plain.spool.id, SpoolListModel::materialLineRole).toString(),
            QStringLiteral("PLA Siyah (PLA • Siyah)"));
  EXPECT_EQ(role(orphan.spool.id, SpoolListModel::materialLineRole).toString(),
            QStringLiteral("Bilinmeyen Filament"));
  // The accessible text joins the listed name, the material line, the remaining line and the
  // percent with commas.
  EXPECT_EQ(role(labelled.spool.id, Qt::AccessibleTextRole).toString(),
            QStringLiteral("Açık Kutu #1, PLA Siyah (PLA • Siyah), Kalan: 1000.0 g / 1000 g, %100.0"));
  // The profiles screen renames the material: the cards follow without a reload.
  MaterialEntity renamed = materials_.front();
  renamed.name = QStringLiteral("PLA Gece");
  controller().setMaterials({renamed});
  // No reload() happens between the rename and this read.
  EXPECT_EQ(role(plain.spool.id, Qt::DisplayRole).toString(), QStringLiteral("PLA Gece #") + shortPlain);
}

// Search matches case-insensitively against the material name or the listed name. That includes a
// label, and the "#" plus short id of an unlabelled spool. A blank search, empty or all spaces,
// lists every spool. "PETG" also finds the labelled box through its material, though its listed
// name is its label. "makara" finds only the orphan through its generic name.
TEST_F(SpoolTabControllerTest, SearchMatchesMaterialNameOrListedNameAsTyped) {
  addMaterial(QStringLiteral("pla"), QStringLiteral("PLA Siyah"));
  addMaterial(QStringLiteral("petg"), QStringLiteral("PETG Beyaz"), QStringLiteral("PETG"),
              QStringLiteral("Beyaz"));
  const SpoolWithStock pla = addSpool(QStringLiteral("pla"), 1000);
  const SpoolWithStock box = addSpool(QStringLiteral("petg"), 1000, QStringLiteral("Açık Kutu #1"));
  const SpoolWithStock petg = addSpool(QStringLiteral("petg"), 1000);
  const SpoolWithStock orphan = addSpool(QStringLiteral("gone"), 1000);
  const QString plaName = QStringLiteral("PLA Siyah #") + pla.spool.shortId();
  const QString petgName = QStringLiteral("PETG Beyaz #") + petg.spool.shortId();
  const QString orphanName = QStringLiteral("Makara #") + orphan.spool.shortId();
  const struct {
    QString search;
    QStringList listed;
  } cases[] = {
      {QString(), {orphanName, petgName, QStringLiteral("Açık Kutu #1"), plaName}},
      {QStringLiteral("   "), {orphanName, petgName, QStringLiteral("Açık Kutu #1"), plaName}},
      {QStringLiteral("pla"), {plaName}},
      {QStringLiteral("PETG"), {petgName, QStringLiteral("Açık Kutu #1")}},
      {QStringLiteral("kutu"), {QStringLiteral("Açık Kutu #1")}},
      {QStringLiteral("#") + pla.spool.shortId(), {plaName}},
      {QStringLiteral("makara"), {orphanName}},
      {QStringLiteral(" pla"), {}},  // the text is matched as typed, spaces included
      {QStringLiteral("xyz"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search.toStdString());
    // Each search text replaces the one before, and the list is filtered again without a reload.
    controller().setSearchText(c.search);
    EXPECT_EQ(listedNames(), c.listed);
  }
}

// Creating through the controller stores every form field and writes one opening movement for the
// full starting weight. The new row is listed at once, without a reload.
TEST_F(SpoolTabControllerTest, NewSpoolIsStoredWithItsOpeningMovement) {
  addMaterial(QStringLiteral("m1"), QStringLiteral("PLA Siyah"));
  // The spy is attached after the controller is built, so the one signal counted comes from
  // createSpool alone.
  QSignalSpy changed(&controller(), &SpoolTabController::changed);
  SpoolFormValues values;
  values.materialId = QStringLiteral("m1");
  values.label = QStringLiteral("Raf 2");
  values.initialWeightGrams = 750;
  values.spoolEmptyWeightGrams = 220;
  values.purchasePrice = 480.5;
  values.purchaseDate = clock_.now();
  values.lowStockThresholdGrams = 80;
  values.notes = QStringLiteral("Nem kutusunda");
  // No reload follows, so the controller's own list must already show the new spool.
  ASSERT_TRUE(controller().createSpool(values));
  EXPECT_EQ(changed.count(), 1);
  ASSERT_EQ(controller().model()->rowCount(), 1);
  const SpoolWithStock& listed = controller().model()->spoolAt(0);
  EXPECT_DOUBLE_EQ(listed.remainingGrams, 750);
  const auto spool = stored(listed.spool.id);
  ASSERT_TRUE(spool);
  EXPECT_EQ(spool->name, QStringLiteral("Raf 2"));
  EXPECT_EQ(spool->spoolEmptyWeightGrams, 220);
  EXPECT_EQ(spool->purchasePrice, 480.5);
  EXPECT_EQ(spool->purchaseDate, clock_.now());
  EXPECT_EQ(spool->lowStockThresholdGrams, 80);
  EXPECT_EQ(spool->notes, QStringLiteral("Nem kutusunda"));
  const auto movements = movementsOf(listed.spool.id);
  ASSERT_EQ(movements.size(), 1u);
  EXPECT_EQ(movements[0].type, StockMovementType::initial);
  EXPECT_DOUBLE_EQ(movements[0].grams, 750);
  // The opening movement carries this fixed note, whatever note the form gives.
  EXPECT_EQ(movements[0].notes, QStringLiteral("İlk makara girişi"));
}

// Emptying an optional field while editing empties it in the file; the fields left alone stay.
TEST_F(SpoolTabControllerTest, EditingWithABlankOptionalFieldClearsIt) {
  addMaterial(QStringLiteral("m1"), QStringLiteral("PLA Siyah"));
  // Each case empties one optional field while the other three keep their old values.
  enum Field { label, notes, tare, price };
  const struct {
    const char* field;
    Field cleared;
  } cases[] = {{"label", label}, {"notes", notes}, {"tare", tare}, {"price", price}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    // Each case starts from a new spool, so earlier cases leave nothing behind in the row it
    // checks.
    const SpoolWithStock spool = addSpool(QStringLiteral("m1"), 1000, QStringLiteral("Eski Etiket"), 650.0);
    SpoolEntity full = *stored(spool.spool.id);
    full.notes = QStringLiteral("Eski not");
    full.spoolEmptyWeightGrams = 220;
    // Notes and tare are not taken by addSpool, so they are written here. The row is then read
    // again so the form starts from exactly what was stored.
    StockService(database(), clock_).updateSpool(full);
    full = *stored(spool.spool.id);

    // The form values repeat every stored field, so only the one reset below differs from the
    // stored spool.
    SpoolFormValues values;
    values.materialId = full.materialId;
    values.label = QStringLiteral("Eski Etiket");
    values.notes = QStringLiteral("Eski not");
    values.spoolEmptyWeightGrams = 220;
    values.purchasePrice = 650;
    values.purchaseDate = full.purchaseDate;
    values.initialWeightGrams = 1000;
    values.lowStockThresholdGrams = 100;
    switch (c.cleared) {
      case label:
        values.label.reset();
        break;
      case notes:
        values.notes.reset();
        break;
      case tare:
        values.spoolEmptyWeightGrams.reset();
        break;
      case price:
        values.purchasePrice.reset();
        break;
    }
    // The controller was built, and last read, before this round's spool existed, so it reads
    // again first.
    controller().reload();
    ASSERT_TRUE(controller().updateSpool(full, values));
    const SpoolEntity after = *stored(spool.spool.id);
    // All four fields are checked in each case: only the emptied one is gone, and the rest are
    // kept.
    EXPECT_EQ(after.name.has_value(), c.cleared != label);
    EXPECT_EQ(after.notes.has_value(), c.cleared != notes);
    EXPECT_EQ(after.spoolEmptyWeightGrams.has_value(), c.cleared != tare);
    EXPECT_EQ(after.purchasePrice.has_value(), c.cleared != price);
  }
}

// Editing replaces the label (trimmed), the starting weight and the threshold. It keeps the
// material, the status and the creation time, and it moves the update time to now.
TEST_F(SpoolTabControllerTest, EditingReplacesWeightsAndThresholdAndKeepsTheRest) {
  addMaterial(QStringLiteral("m1"), QStringLiteral("PLA Siyah"));
  const SpoolWithStock spool = addSpool(QStringLiteral("m1"), 1000, QStringLiteral("A"));
  setRemaining(spool.spool.id, 400);
  // The spool is finished, so the test can check that the edit does not reset its status.
  StockService(database(), clock_).finishSpool(spool.spool.id);
  const SpoolEntity before = *stored(spool.spool.id);
  SpoolFormValues values;
  values.materialId = QStringLiteral("other");  // the form cannot change it; neither can a stray value
  values.label = QStringLiteral("  Yeni Ad  ");
  values.initialWeightGrams = 800;
  values.lowStockThresholdGrams = 450;
  values.purchaseDate = before.purchaseDate;
  // Five seconds later, so the new update time cannot equal the time of any earlier write.
  clock_.advance(std::chrono::seconds(5));
  ASSERT_TRUE(controller().updateSpool(before, values));
  const SpoolEntity after = *stored(spool.spool.id);
  EXPECT_EQ(after.name, QStringLiteral("Yeni Ad"));
  EXPECT_EQ(after.initialWeightGrams, 800);
  EXPECT_EQ(after.lowStockThresholdGrams, 450);
  EXPECT_EQ(after.materialId, QStringLiteral("m1"));
  EXPECT_EQ(after.status, SpoolStatus::finished);
  EXPECT_EQ(after.createdAt, before.createdAt);
  EXPECT_EQ(after.updatedAt, clock_.now());
  // The starting weight is only the 100 % mark: no movement, the same grams left.
  EXPECT_EQ(movementsOf(spool.spool.id).size(), 2u);
  EXPECT_DOUBLE_EQ(remainingOf(spool.spool.id), 400);
  // 400 g left of a new 800 g start is 50 %, where against the old 1000 g it was 40 %.
  EXPECT_EQ(role(spool.spool.id, SpoolListModel::percentTextRole).toString(), QStringLiteral("%50.0"));
}

// A weighing books the difference only when it is more than 0.0001 g either way.
TEST_F(SpoolTabControllerTest, WeighingBooksTheDifferenceBeyondTheTolerance) {
  addMaterial(QStringLiteral("m1"), QStringLiteral("PLA Siyah"));
  const struct {
    const char* why;
    double shown;
    double weighed;
    std::optional<double> booked;
  } cases[] = {
      {"970.00005 shown, 970 weighed", 970.00005, 970, std::nullopt},
      {"0.00009 under: within the tolerance", 970.00009, 970, std::nullopt},
      {"0.00011 under: beyond it", 970.00011, 970, -0.00011},
      {"0.00009 over: within the tolerance", 970, 970.00009, std::nullopt},
      {"0.00011 over: beyond it", 970, 970.00011, 0.00011},
      {"900 weighed on 970", 970, 900, -70},
      {"1000 weighed on 970", 970, 1000, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The spool starts at the shown amount, so the shown amount is its remaining grams.
    const SpoolWithStock spool = addSpool(QStringLiteral("m1"), c.shown);
    // The new spool must be in the controller's list before it is weighed.
    controller().reload();
    // A new spy each round, so the count belongs to this weighing alone.
    QSignalSpy changed(&controller(), &SpoolTabController::changed);
    ASSERT_TRUE(controller().adjustStock(spool.spool.id, c.weighed, QStringLiteral("Terazi")));
    // changed is emitted once even when the difference is within the tolerance and nothing is
    // booked.
    EXPECT_EQ(changed.count(), 1);
    const auto movements = movementsOf(spool.spool.id);
    ASSERT_EQ(movements.size(), c.booked ? 2u : 1u);
    if (c.booked) {
      EXPECT_EQ(movements[1].type, StockMovementType::manual);
      // The differences are not exact in double arithmetic, so they are compared within 1e-9.
      EXPECT_NEAR(movements[1].grams, *c.booked, 1e-9);
      EXPECT_EQ(movements[1].notes, QStringLiteral("Terazi"));
      EXPECT_NEAR(controller().spool(spool.spool.id)->remainingGrams, c.weighed, 1e-9);
    }
  }
}

// Finishing keeps a spool listed. Archiving hides it unless the switch is on. Unarchiving makes an
// archived or finished spool active again.
TEST_F(SpoolTabControllerTest, ArchiveSwitchAndStatusActions) {
  addMaterial(QStringLiteral("m1"), QStringLiteral("PLA Siyah"));
  const QString a = addSpool(QStringLiteral("m1"), 1000, QStringLiteral("A")).spool.id;
  const QString b = addSpool(QStringLiteral("m1"), 1000, QStringLiteral("B")).spool.id;
  const QString c = addSpool(QStringLiteral("m1"), 1000, QStringLiteral("C")).spool.id;
  QSignalSpy changed(&controller(), &SpoolTabController::changed);
  ASSERT_TRUE(controller().finishSpool(b));
  ASSERT_TRUE(controller().archiveSpool(c));
  // Newest first, with C hidden while archived spools are not shown.
  EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
  EXPECT_EQ(role(b, SpoolListModel::badgeRole).toString(), QStringLiteral("Bitti"));

  controller().setShowArchived(true);
  EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
  ASSERT_TRUE(controller().unarchiveSpool(c));
  // b was finished and never archived, yet unarchiving it leaves it active, as the stored status
  // shows below.
  ASSERT_TRUE(controller().unarchiveSpool(b));
  ASSERT_TRUE(controller().archiveSpool(a));
  controller().setShowArchived(false);
  EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("C"), QStringLiteral("B")}));
  EXPECT_EQ(stored(b)->status, SpoolStatus::active);
  EXPECT_EQ(stored(a)->status, SpoolStatus::archived);
  // Five changes from finish, archive, two unarchives and one archive. Turning the switch emits no
  // changed.
  EXPECT_EQ(changed.count(), 5);
  // Status changes write no movement.
  EXPECT_EQ(movementsOf(a).size(), 1u);
}

// A failing read sets loadError with the database message and empties the list. A failing action
// returns false, emits failed instead of changed, and stores nothing.
TEST_F(SpoolTabControllerTest, AFailingReadOrWriteReportsItsMessageAndWritesNothing) {
  addMaterial(QStringLiteral("m1"), QStringLiteral("PLA Siyah"));
  const QString id = addSpool(QStringLiteral("m1"), 1000).spool.id;
  // The controller is built, and reads, while the table still exists, so the reload after the
  // rename is the read that fails.
  controller();
  // Renaming the table makes every query on spools fail until it is renamed back.
  database().execute(QStringLiteral("ALTER TABLE spools RENAME TO spools_away"));
  controller().reload();
  ASSERT_TRUE(controller().loadError().has_value());
  EXPECT_TRUE(controller().loadError()->contains(QStringLiteral("spools")))
      << controller().loadError()->toStdString();
  EXPECT_EQ(controller().model()->rowCount(), 0);

  QSignalSpy failed(&controller(), &SpoolTabController::failed);
  QSignalSpy changed(&controller(), &SpoolTabController::changed);
  EXPECT_FALSE(controller().finishSpool(id));
  EXPECT_EQ(failed.count(), 1);
  EXPECT_EQ(changed.count(), 0);

  database().execute(QStringLiteral("ALTER TABLE spools_away RENAME TO spools"));
  controller().reload();
  EXPECT_FALSE(controller().loadError().has_value());
  ASSERT_EQ(controller().model()->rowCount(), 1);
  // The spool is still active, so the failed finish wrote nothing.
  EXPECT_EQ(stored(id)->status, SpoolStatus::active);
}

// isStaleAfter is true when any of the given tables was written after the controller's last read.
TEST_F(SpoolTabControllerTest, OnlyWritesAfterTheLastReadMakeTheListStale) {
  addMaterial(QStringLiteral("m1"), QStringLiteral("PLA Siyah"));
  const QString id = addSpool(QStringLiteral("m1"), 1000).spool.id;
  const QStringList ledger{QStringLiteral("stock_movements")};
  // This first call builds the controller and reads, so nothing has been written after that read
  // yet.
  EXPECT_FALSE(controller().isStaleAfter(ledger));
  StockService(database(), clock_)
      .recordPrintJobUsage(QStringLiteral("Vazo"), QStringLiteral("job1"), {{id, 30.0}});
  EXPECT_TRUE(controller().isStaleAfter(ledger));
  EXPECT_TRUE(controller().isStaleAfter({QStringLiteral("print_jobs"), QStringLiteral("spools")}));
  // The usage write makes stock_movements stale, but a list naming only print_jobs stays fresh.
  EXPECT_FALSE(controller().isStaleAfter({QStringLiteral("print_jobs")}));
  controller().reload();
  EXPECT_FALSE(controller().isStaleAfter(ledger));
  // The reload makes the list fresh again and shows 1000 - 30 = 970.
  EXPECT_DOUBLE_EQ(controller().model()->spoolAt(0).remainingGrams, 970);
}

// A long list shows its first cards (and the spool just changed) at once; the others' grams follow
// from the event loop, never as a wrong figure in the meantime.
TEST_F(SpoolTabControllerTest, ALongListReadsTheFirstSpoolsAtOnceAndTheRestInBatches) {
  addMaterial(QStringLiteral("m1"), QStringLiteral("PLA Siyah"));
  // Two full batches plus 5 more, so the rest takes three rounds after the first batch.
  const int count = SpoolTabController::kFirstBatch + 2 * SpoolTabController::kBatch + 5;
  std::vector<QString> ids;  // oldest first; the list runs the other way
  // Starting weights of 1000 + i give each spool its own expected total.
  for (int i = 0; i < count; ++i) ids.push_back(addSpool(QStringLiteral("m1"), 1000 + i).spool.id);
  const QString oldest = ids.front();
  // The oldest spool is listed last, outside the first batch, and its real amount of 42 g differs
  // from its start.
  setRemaining(oldest, 42);
  SpoolListModel* model = controller().model();
  ASSERT_EQ(model->rowCount(), count);
  const auto summedRows = [&] {
    int summed = 0;
    for (int row = 0; row < model->rowCount(); ++row)
      summed += model->index(row).data(SpoolListModel::summedRole).toBool();
    return summed;
  };
  EXPECT_EQ(summedRows(), SpoolTabController::kFirstBatch);
  EXPECT_TRUE(controller().sumsPending());
  // A spool still waiting shows an ellipsis in place of its grams and no badge, not a figure that
  // may be wrong.
  EXPECT_EQ(role(oldest, SpoolListModel::remainingLineRole).toString(),
            QStringLiteral("Kalan: … g / 1000 g"));
  EXPECT_EQ(role(oldest, SpoolListModel::badgeRole).toString(), QString());

  // Asked for, a spool still waiting is read at once.
  EXPECT_DOUBLE_EQ(controller().spool(oldest)->remainingGrams, 42);
  // 42 g is under the 100 g threshold, so once read the card gets the low stock badge.
  EXPECT_EQ(role(oldest, SpoolListModel::badgeRole).toString(), QStringLiteral("Düşük Stok!"));

  // The spool acted on comes first, wherever it is listed.
  const QString second = ids[1];
  // ids[1] is second to last in the list. It ends with 900 g of its 1001 g start.
  ASSERT_TRUE(controller().adjustStock(second, 900, QStringLiteral("Terazi")));
  EXPECT_EQ(role(second, SpoolListModel::remainingLineRole).toString(),
            QStringLiteral("Kalan: 900.0 g / 1001 g"));
  // The weighed spool fills one of the kFirstBatch places, so the count of summed rows stays the
  // same.
  EXPECT_EQ(summedRows(), SpoolTabController::kFirstBatch);  // it takes one of the first places

  QSignalSpy finished(&controller(), &SpoolTabController::sumsFinished);
  // Runs the event loop for at most two seconds until the last batch reports.
  EXPECT_TRUE(finished.wait(2000));
  EXPECT_FALSE(controller().sumsPending());
  EXPECT_EQ(summedRows(), count);
  // Starts at 2 to skip the oldest spool and the weighed one, whose amounts no longer equal 1000 +
  // i.
  for (int i = 2; i < count; ++i) {
    EXPECT_DOUBLE_EQ(controller().spool(ids[static_cast<size_t>(i)])->remainingGrams, 1000 + i);
  }
  EXPECT_EQ(role(oldest, SpoolListModel::remainingLineRole).toString(),
            QStringLiteral("Kalan: 42.0 g / 1000 g"));
}

}  // namespace
}  // namespace plivan::test
