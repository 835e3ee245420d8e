/*
 * Writes each entity type through its repository and reads it back, then checks how the fromMap
 * readers treat absent, null, wrongly typed and unknown column values. SetUp opens the database at
 * the fixture's file path with the fixture's clock before each test, and each repository is built
 * on that database and clock where it is used. The stored helper reads a raw row by id, so a test
 * can check the column form as well as the entity form. Later tests cover recreating the settings
 * row, partial settings copies, the sync columns set by profile writes, and list order.
 */
#include "base/errors.h"
#include "data/database/app_database.h"
#include "data/repositories/app_settings_repository.h"
#include "data/repositories/consumable_repository.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/hardware_preset_repository.h"
#include "data/repositories/material_repository.h"
#include "data/repositories/order_item_repository.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/print_job_repository.h"
#include "data/repositories/printer_repository.h"
#include "data/repositories/spool_repository.h"
#include "data/repositories/stock_movement_repository.h"
#include "data_test_support.h"

#include <gtest/gtest.h>

namespace plivan::test {
namespace {

// Both times carry a microsecond fraction, so each round trip also compares dates that are finer
// than milliseconds.
const LocalDateTime kT1(2025, 3, 1, 14, 5, 9, 123456);
const LocalDateTime kT2(2025, 3, 2, 8, 0, 0, 500000);

QString utf8(const char* text) {
  return QString::fromUtf8(text);
}

class RecordsTest : public DataTest {
 protected:
  void SetUp() override { db_ = AppDatabase::openAt(filePath(), clock_); }
  // Reads the raw row with the given id without any entity mapping; the row must exist, since
  // at(0) is taken on the result.
  Row stored(const char* table, const QString& id) {
    return db_->query(QString::fromLatin1(table), {QStringLiteral("id = ?"), {id}, {}, 1}).at(0);
  }
  std::unique_ptr<SqliteDatabase> db_;
};

// Every record written through its repository reads back to the same map form.
TEST_F(RecordsTest, EveryRecordRoundTripsThroughTheFile) {
  AppSettingsEntity settings;
  // Non-ASCII letters and an apostrophe check that text reaches the file and comes back unchanged.
  settings.profileName = utf8("Şükrü'nün Atölyesi");
  settings.isVatEnabled = true;
  settings.commissionBase = QStringLiteral("vatIncluded");
  settings.monthlyFixedExpenses = 1250.75;
  settings.businessEmail = QStringLiteral("a@b.c");
  settings.updatedAt = kT1;
  AppSettingsRepository(*db_, clock_).saveSettings(settings);
  EXPECT_EQ(AppSettingsRepository(*db_, clock_).getSettings().toMap(), settings.toMap());

  PrinterEntity printer;
  printer.id = QStringLiteral("1740000000000001");
  printer.name = utf8("Yazıcı Ğ");
  printer.powerWatts = 200;
  printer.purchasePrice = 28000.5;
  printer.lifespanHours = 5000;
  printer.annualWorkingHours = 1200;
  printer.createdAt = kT1;
  printer.updatedAt = kT2;
  PrinterRepository(*db_, clock_).insert(printer);
  EXPECT_EQ(PrinterRepository(*db_, clock_).getAll().at(0).toMap(), printer.toMap());

  MaterialEntity material;
  material.id = QStringLiteral("m");
  material.name = QStringLiteral("PETG");
  material.spoolEmptyWeightGrams = 210;
  material.spoolPrice = 580;
  material.createdAt = material.updatedAt = kT1;
  MaterialRepository(*db_, clock_).insert(material);
  EXPECT_EQ(MaterialRepository(*db_, clock_).getAll().at(0).toMap(), material.toMap());

  ConsumableEntity consumable;
  consumable.id = QStringLiteral("c");
  consumable.name = QStringLiteral("Nozzle");
  consumable.price = 350;
  consumable.lifespanHours = 500;
  consumable.printerId = printer.id;
  consumable.createdAt = consumable.updatedAt = kT1;
  ConsumableRepository(*db_, clock_).insert(consumable);
  EXPECT_EQ(ConsumableRepository(*db_, clock_).getAll().at(0).toMap(), consumable.toMap());

  HardwarePresetEntity preset;
  preset.id = QStringLiteral("h");
  preset.name = QStringLiteral("M3");
  preset.unitPrice = 0.75;
  preset.notes = utf8("çelik");
  preset.createdAt = preset.updatedAt = kT1;
  HardwarePresetRepository(*db_, clock_).insert(preset);
  EXPECT_EQ(HardwarePresetRepository(*db_, clock_).getAll().at(0).toMap(), preset.toMap());

  PrintJobEntity job;
  job.id = QStringLiteral("j");
  job.jobName = utf8("Vazo İşi");
  job.printerName = QStringLiteral("P");
  job.printTimeHours = 2.5;
  job.failureRate = 0.05;
  job.createdAt = kT1;
  job.inputSnapshotJson = QStringLiteral("{}");
  job.resultSnapshotJson = QStringLiteral("{\"netPrice\":\"1.00\"}");
  job.sellingPriceNet = 1.004;
  job.sourceType = QStringLiteral("gcode");
  PrintJobRepository(*db_, clock_).insert(job);
  EXPECT_EQ(PrintJobRepository(*db_, clock_).getById(job.id)->toMap(), job.toMap());
  // An unknown id gives an empty result instead of throwing.
  EXPECT_FALSE(PrintJobRepository(*db_, clock_).getById(QStringLiteral("none")));

  CustomerEntity customer;
  customer.id = QStringLiteral("cus_1_2");
  customer.name = utf8("Ayşe");
  customer.phone = QStringLiteral("0555");
  customer.createdAt = kT1;
  customer.updatedAt = kT2;
  customer.guncellemeZamani = 1234;  // came from sync: kept as it is
  customer.cihazId = QStringLiteral("cihaz-b");
  CustomerRepository(*db_, clock_).insert(customer);
  EXPECT_EQ(CustomerRepository(*db_, clock_).getById(customer.id)->toMap(), customer.toMap());

  OrderEntity order;
  order.id = QStringLiteral("ord_1_2");
  order.orderNumber = QStringLiteral("SIP-2025-0001");
  order.customerId = customer.id;
  order.title = QStringLiteral("Vazolar");
  order.totalPrice = 300;
  order.orderDate = kT1;
  order.deliveryDate = kT2;
  order.isArchived = true;
  order.createdAt = order.updatedAt = kT1;
  order.guncellemeZamani = 99;
  OrderRepository(*db_, clock_).insert(order);
  EXPECT_EQ(OrderRepository(*db_, clock_).getById(order.id)->toMap(), order.toMap());

  OrderItemEntity item = OrderItemEntity::make(clock_.now(), QStringLiteral("itm_1"), order.id,
                                               QStringLiteral("Vazo"), 3, 10.5, 4);
  // make stamps the clock's current time; fixed times replace it so the comparison does not depend
  // on when the test runs.
  item.createdAt = item.updatedAt = kT1;
  item.guncellemeZamani = 5;
  OrderItemRepository(*db_, clock_).insert(item);
  EXPECT_EQ(OrderItemRepository(*db_, clock_).getByOrderId(order.id).at(0).toMap(), item.toMap());
  // The quantity is kept as the integer 3 in the raw row, not as a real number.
  EXPECT_EQ(stored("order_items", item.id)[QStringLiteral("quantity")], Value(3LL));

  SpoolEntity spool;
  spool.id = QStringLiteral("spool_a_1");
  spool.materialId = material.id;
  spool.purchaseDate = kT2;
  spool.status = SpoolStatus::finished;
  spool.createdAt = spool.updatedAt = kT1;
  spool.guncellemeZamani = 7;
  SpoolRepository(*db_, clock_).insert(spool);
  EXPECT_EQ(SpoolRepository(*db_, clock_).getById(spool.id)->toMap(), spool.toMap());

  StockMovementEntity movement;
  movement.id = QStringLiteral("mov_1");
  movement.spoolId = spool.id;
  movement.type = StockMovementType::returnMovement;
  movement.grams = 12.5;
  movement.printJobId = job.id;
  movement.createdAt = movement.updatedAt = kT1;
  movement.guncellemeZamani = 8;
  StockMovementRepository(*db_, clock_).insert(movement);
  EXPECT_EQ(StockMovementRepository(*db_, clock_).getAll().at(0).toMap(), movement.toMap());
  // The returnMovement value is written to the type column as the text return.
  EXPECT_EQ(stored("stock_movements", movement.id)[QStringLiteral("type")].toText(),
            QStringLiteral("return"));
}

TEST_F(RecordsTest, MissingAndNullColumnsReadAsTheirDefaults) {
  const AppSettingsEntity settings =
      AppSettingsEntity::fromMap(Row{{QStringLiteral("is_vat_enabled"), Value()}}, kT1);
  // A row that holds only a null is_vat_enabled still yields all twenty fields, each with its
  // default.
  EXPECT_EQ(settings.toMap().values().size(), 20u);
  EXPECT_EQ(settings.electricityNote, utf8("Örnek Başlangıç Değeri (Düzenlenebilir)"));
  EXPECT_EQ(settings.vatRate, 0.2);
  EXPECT_FALSE(settings.isVatEnabled);

  const struct {
    Value stored;
    bool enabled;
  } flags[] = {
      {Value(1LL), true}, {Value(0LL), false}, {Value(), false}, {Value(2LL), false}, {Value(1.0), false}};
  // Only the integer 1 reads as true; 0, null, 2 and the real 1.0 all read as false, both for the
  // settings flag and for an order's is_archived.
  for (const auto& f : flags) {
    EXPECT_EQ(AppSettingsEntity::fromMap(Row{{QStringLiteral("is_vat_enabled"), f.stored}}, kT1).isVatEnabled,
              f.enabled);
    Row order{{QStringLiteral("id"), QStringLiteral("o")},    {QStringLiteral("title"), QStringLiteral("t")},
              {QStringLiteral("order_date"), kT1.toString()}, {QStringLiteral("created_at"), kT1.toString()},
              {QStringLiteral("updated_at"), kT1.toString()}, {QStringLiteral("is_archived"), f.stored}};
    EXPECT_EQ(OrderEntity::fromMap(order).isArchived, f.enabled);
  }

  const Row material{{QStringLiteral("id"), QStringLiteral("m")},
                     {QStringLiteral("name"), QStringLiteral("n")},
                     {QStringLiteral("color"), Value()},
                     {QStringLiteral("density"), Value()},
                     {QStringLiteral("spool_price"), Value(500LL)},
                     {QStringLiteral("created_at"), kT1.toString()},
                     {QStringLiteral("updated_at"), kT1.toString()}};
  const MaterialEntity m = MaterialEntity::fromMap(material);
  // Null color and density columns fall back to their defaults instead of staying empty.
  EXPECT_EQ(m.color, utf8("Varsayılan"));
  EXPECT_EQ(m.density, 1.24);
  EXPECT_EQ(m.spoolPrice, 500.0);  // an integer column value reads as a number

  const Row item{
      {QStringLiteral("id"), QStringLiteral("i")},          {QStringLiteral("order_id"), QStringLiteral("o")},
      {QStringLiteral("description"), QStringLiteral("d")}, {QStringLiteral("quantity"), Value(3LL)},
      {QStringLiteral("unit_price"), Value(10.0)},          {QStringLiteral("total_price"), Value()},
      {QStringLiteral("created_at"), kT1.toString()},       {QStringLiteral("updated_at"), kT1.toString()}};
  // A null total_price is derived from the other columns: 3 × 10.0 = 30.0.
  EXPECT_EQ(OrderItemEntity::fromMap(item).totalPrice, 30.0);

  Row spool{{QStringLiteral("id"), QStringLiteral("s")},
            {QStringLiteral("material_id"), QStringLiteral("m")},
            {QStringLiteral("purchase_date"), QStringLiteral("dün")},
            {QStringLiteral("status"), QStringLiteral("lost")},
            {QStringLiteral("created_at"), kT1.toString()},
            {QStringLiteral("updated_at"), kT1.toString()}};
  // An unreadable purchase date reads as absent and an unknown status as active, while the missing
  // sync and threshold columns take 0 and 100.
  const SpoolEntity s = SpoolEntity::fromMap(spool);
  EXPECT_FALSE(s.purchaseDate);
  EXPECT_EQ(s.status, SpoolStatus::active);
  EXPECT_EQ(s.guncellemeZamani, 0);
  EXPECT_EQ(s.lowStockThresholdGrams, 100.0);

  Row movement{
      {QStringLiteral("id"), QStringLiteral("x")},      {QStringLiteral("spool_id"), QStringLiteral("s")},
      {QStringLiteral("type"), QStringLiteral("gift")}, {QStringLiteral("grams"), Value(-5.0)},
      {QStringLiteral("created_at"), kT1.toString()},   {QStringLiteral("updated_at"), kT1.toString()}};
  // An unknown type text falls back to manual, and the negative grams do not make the read fail.
  EXPECT_EQ(StockMovementEntity::fromMap(movement).type, StockMovementType::manual);
}

TEST_F(RecordsTest, RequiredColumnsMustBePresentAndOfTheirKind) {
  const Row good{{QStringLiteral("id"), QStringLiteral("h")},
                 {QStringLiteral("name"), QStringLiteral("n")},
                 {QStringLiteral("unit_price"), Value(1.5)},
                 {QStringLiteral("created_at"), kT1.toString()},
                 {QStringLiteral("updated_at"), kT1.toString()}};
  ASSERT_NO_THROW(HardwarePresetEntity::fromMap(good));
  // Each fault breaks one column of an otherwise good row: a null name, a decimal comma, an
  // unreadable date, a null date, and a number where category text is expected.
  const struct {
    const char* column;
    Value value;
  } faults[] = {{"name", Value()},
                {"unit_price", Value(QStringLiteral("1,5"))},
                {"created_at", Value(QStringLiteral("dün"))},
                {"updated_at", Value()},
                {"category", Value(3LL)}};
  for (const auto& f : faults) {
    Row row = good;
    row.set(QString::fromLatin1(f.column), f.value);
    try {
      HardwarePresetEntity::fromMap(row);
      ADD_FAILURE() << f.column;
    } catch (const FormatError& e) {
      // The error names the broken column as table.column, for example
      // hardware_presets.unit_price.
      EXPECT_TRUE(e.message().contains(QStringLiteral("hardware_presets.") + QString::fromLatin1(f.column)))
          << e.what();
    }
  }
  // A required column that is missing altogether is rejected like a null one.
  Row missing = good;
  missing.remove(QStringLiteral("created_at"));
  EXPECT_THROW(HardwarePresetEntity::fromMap(missing), FormatError);
  // A damaged row fails the whole list instead of being skipped.
  db_->execute(
      QStringLiteral("INSERT INTO hardware_presets (id, name, unit_price, created_at, updated_at) "
                     "VALUES ('x', 'y', 'çok', '2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000')"));
  // The text in the real-number unit_price column makes getAll throw FormatError.
  EXPECT_THROW(HardwarePresetRepository(*db_, clock_).getAll(), FormatError);
}

TEST_F(RecordsTest, SettingsAreRecreatedWhenTheRowIsGone) {
  // With the only settings row deleted, getSettings has to write a new row of defaults.
  db_->execute(QStringLiteral("DELETE FROM app_settings"));
  AppSettingsRepository repository(*db_, clock_);
  const AppSettingsEntity first = repository.getSettings();
  EXPECT_EQ(first.profileName, utf8("Genel Atölye Ayarları"));
  // The second read finds the row written by the first, so updatedAt matches and exactly one row
  // exists.
  const AppSettingsEntity second = repository.getSettings();
  EXPECT_EQ(second.updatedAt, first.updatedAt);
  EXPECT_EQ(db_->query(QStringLiteral("app_settings")).size(), 1u);

  // copyWith changes vatRate alone and stamps the given time, which is never earlier than the
  // first read's.
  const AppSettingsEntity copy = first.copyWith({.vatRate = 0.1}, clock_.now());
  EXPECT_EQ(copy.vatRate, 0.1);
  EXPECT_EQ(copy.profileName, first.profileName);
  EXPECT_GE(copy.updatedAt, first.updatedAt);
}

TEST_F(RecordsTest, SettingsCopyClearsOnlyWhatItIsToldToClear) {
  AppSettingsEntity full;
  full.monthlyFixedExpenses = 12500;
  full.monthlyPrintHours = 320;
  full.businessName = QStringLiteral("Atölye");
  full.businessPhone = QStringLiteral("0555");
  full.businessEmail = QStringLiteral("a@b.com");
  AppSettingsEntity::Changes keep;
  // An empty Changes keeps every field as it was.
  const AppSettingsEntity kept = full.copyWith(keep, clock_.now());
  EXPECT_EQ(kept.monthlyFixedExpenses, full.monthlyFixedExpenses) << "an absent change keeps the value";
  EXPECT_EQ(kept.businessEmail, full.businessEmail);

  AppSettingsEntity::Changes clear;
  clear.monthlyPrintHours = 100.0;  // the clear wins over a value given beside it
  clear.clear.monthlyPrintHours = true;
  clear.clear.businessPhone = true;
  const AppSettingsEntity cleared = full.copyWith(clear, clock_.now());
  EXPECT_FALSE(cleared.monthlyPrintHours.has_value());
  EXPECT_FALSE(cleared.businessPhone.has_value());
  EXPECT_EQ(cleared.monthlyFixedExpenses, full.monthlyFixedExpenses);
  EXPECT_EQ(cleared.businessName, full.businessName);
  EXPECT_EQ(cleared.businessEmail, full.businessEmail);
}

TEST_F(RecordsTest, ProfileWritesStampAndClearTombstones) {
  PrinterRepository printers(*db_, clock_);
  PrinterEntity printer;
  printer.id = QStringLiteral("p");
  printer.name = QStringLiteral("P");
  printers.insert(printer);
  // Makes the stored printer look like a deleted row from another device with an old stamp.
  db_->execute(QStringLiteral("UPDATE printers SET silindi = 1, cihaz_id = 'other', guncelleme_zamani = 1"));
  const long long before = clock_.epochMilliseconds();
  // Inserting over that row revives it: the stamp becomes the clock's current milliseconds,
  // silindi returns to 0 and cihaz_id is reset.
  printers.insert(printer);
  const Row row = stored("printers", printer.id);
  EXPECT_GE(row[QStringLiteral("guncelleme_zamani")].toInt(), before);
  EXPECT_LE(row[QStringLiteral("guncelleme_zamani")].toInt(), clock_.epochMilliseconds());
  EXPECT_EQ(row[QStringLiteral("silindi")], Value(0LL));
  EXPECT_EQ(row[QStringLiteral("cihaz_id")], Value(QString()));
  // Removing the printer leaves getAll empty, and removing an id that does not exist does not
  // throw.
  printers.remove(printer.id);
  printers.remove(QStringLiteral("none"));
  EXPECT_TRUE(printers.getAll().empty());
}

TEST_F(RecordsTest, ProfileListsAreOrdered) {
  const struct {
    const char* id;
    const char* category;
    const char* name;
  } presets[] = {{"1", "Vida", "M4"}, {"2", "Insert", "Z"}, {"3", "Vida", "M3"}, {"4", "Genel", "A"}};
  for (const auto& p : presets) {
    HardwarePresetEntity e;
    e.id = QString::fromLatin1(p.id);
    e.category = QString::fromLatin1(p.category);
    e.name = QString::fromLatin1(p.name);
    HardwarePresetRepository(*db_, clock_).insert(e);
    ConsumableEntity c;
    c.id = e.id;
    c.name = e.name;
    c.createdAt = LocalDateTime(2025, 1, e.id.toInt());
    ConsumableRepository(*db_, clock_).insert(c);
  }
  QStringList ids;
  for (const auto& e : HardwarePresetRepository(*db_, clock_).getAll()) ids.append(e.id);
  // Presets sort by category, then name: Genel A (4), Insert Z (2), Vida M3 (3), Vida M4 (1).
  EXPECT_EQ(ids.join(QLatin1Char(',')), QStringLiteral("4,2,3,1"));
  ids.clear();
  for (const auto& e : ConsumableRepository(*db_, clock_).getAll()) ids.append(e.id);
  // Consumables are created on January 1 to 4 by id and are listed newest first.
  EXPECT_EQ(ids.join(QLatin1Char(',')), QStringLiteral("4,3,2,1"));

  ConsumableEntity worn;
  worn.lifespanHours = 500;
  worn.usedHours = 520;
  // The remaining hours stop at zero: 500 − 520 would be −20, but the result is 0.
  EXPECT_EQ(worn.remainingHours(), 0.0);
}

}  // namespace
}  // namespace plivan::test
