/*
 * Checks the database seeder. On a new app database it fills the settings, printer, material,
 * hardware preset and consumable tables with fixed example rows and leaves the other tables empty.
 * A second run refills only tables that have no rows. The count helpers run SELECT COUNT(*) with
 * the caller's table and filter text appended.
 */
#include "data/database/database_seeder.h"

#include "data/database/app_database.h"
#include "data/repositories/material_repository.h"
#include "data/repositories/printer_repository.h"
#include "data_test_support.h"

#include <gtest/gtest.h>

namespace plivan::test {
namespace {

class DatabaseSeederTest : public DataTest {
 protected:
  void SetUp() override { db_ = AppDatabase::openAt(filePath(), clock_); }
  // The caller's text follows FROM directly, so it can carry a WHERE clause.
  long long count(const QString& tableAndFilter) {
    return db_->rawQuery(QStringLiteral("SELECT COUNT(*) FROM ") + tableAndFilter).front().value(0).toInt();
  }
  long long count(const char* tableAndFilter) { return count(QString::fromUtf8(tableAndFilter)); }
  std::unique_ptr<SqliteDatabase> db_;
};

TEST_F(DatabaseSeederTest, NewDatabaseGetsTheExampleRows) {
  // Taken before seeding, so the stamp check below can show that every printer row was stamped at
  // seeding time or later.
  const long long before = clock_.epochMilliseconds();
  DatabaseSeeder::seedIfEmpty(*db_, clock_);
  const struct {
    const char* table;
    int rows;
  } counts[] = {{"app_settings", 1}, {"printers", 2}, {"materials", 3},  {"hardware_presets", 3},
                {"consumables", 2},  {"spools", 0},   {"print_jobs", 0}, {"customers", 0}};
  for (const auto& c : counts) EXPECT_EQ(count(c.table), c.rows) << c.table;

  const struct {
    const char* sql;
    const char* expected;
  } rows[] = {
      {"SELECT name || '|' || brand_model || '|' || power_watts || '|' || purchase_price || '|' || "
       "lifespan_hours"
       " || '|' || ifnull(hourly_depreciation, '-') || '|' || annual_maintenance_cost || '|' || "
       "annual_working_hours || '|' || notes FROM printers WHERE id = 'seed_printer_1'",
       "Bambu Lab P1S|Bambu Lab|200.0|28000.0|5000.0|-|1500.0|1200.0|Atölye ana yazıcısı"},
      {"SELECT name || '|' || hourly_depreciation || '|' || ifnull(annual_maintenance_cost, '-') || '|' || "
       "ifnull(notes, '-') FROM printers WHERE id = 'seed_printer_2'",
       "Creality Ender 3 V3|5.0|-|-"},
      {"SELECT group_concat(name || '/' || type || '/' || color || '/' || density || '/' || spool_price, "
       "';') "
       "FROM (SELECT * FROM materials ORDER BY id)",
       "eSUN PLA+ Siyah/PLA/Siyah/1.24/650.0;Porima PETG Beyaz/PETG/Beyaz/1.27/580.0;"
       "Bambu Lab PLA Kırmızı/PLA/Kırmızı/1.24/800.0"},
      {"SELECT group_concat(name || '/' || category || '/' || unit_price, ';') FROM "
       "(SELECT * FROM hardware_presets ORDER BY id)",
       "M3x10 İnbus Civata/Vida & Somun/0.75;6x3 Neodimyum Mıknatıs/Mıknatıs/2.5;"
       "M3 Pirinç Heat-Set Insert/Insert/1.5"},
      {"SELECT group_concat(name || '/' || price || '/' || lifespan_hours || '/' || used_hours || '/' || "
       "ifnull(warning_threshold_hours, '-') || '/' || ifnull(printer_id, '-'), ';') FROM "
       "(SELECT * FROM consumables ORDER BY id)",
       "Sertleştirilmiş Çelik Nozzle 0.4/350.0/500.0/65.0/450.0/-;PEI Dokulu Manyetik "
       "Tabla/600.0/1200.0/120.0/-/-"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(db_->rawQuery(QString::fromUtf8(r.sql)).front().value(0).toText(),
              QString::fromUtf8(r.expected));
  }
  EXPECT_EQ(count(QStringLiteral("printers WHERE guncelleme_zamani < ") + QString::number(before)), 0);
  // Each seeded material has the same created and updated time.
  EXPECT_EQ(count("materials WHERE created_at != updated_at"), 0);
}

TEST_F(DatabaseSeederTest, OnlyEmptyTablesAreFilledAgain) {
  DatabaseSeeder::seedIfEmpty(*db_, clock_);
  db_->execute(QStringLiteral("DELETE FROM materials"));
  PrinterRepository printers(*db_, clock_);
  PrinterEntity edited = printers.getAll().front();
  edited.name = QStringLiteral("Benim Yazıcım");
  // The renamed printer is inserted with its existing id, and the counts below show that the table
  // keeps 2 rows.
  printers.insert(edited);
  // Every preset is marked deleted and all but one are removed, leaving a single tombstoned row.
  db_->execute(QStringLiteral("UPDATE hardware_presets SET silindi = 1"));
  db_->execute(QStringLiteral("DELETE FROM hardware_presets WHERE id != 'seed_hw_1'"));

  DatabaseSeeder::seedIfEmpty(*db_, clock_);
  // The emptied materials table is the only one refilled, with its 3 example rows.
  EXPECT_EQ(count("materials"), 3);
  EXPECT_EQ(count("printers"), 2);
  EXPECT_EQ(count("printers WHERE name = 'Benim Yazıcım'"), 1);
  EXPECT_EQ(count("hardware_presets"), 1);  // a tombstone still counts as a row
}

}  // namespace
}  // namespace plivan::test
