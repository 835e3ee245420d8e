/*
 * Checks how AppServices is wired. While an AppServices object lives, each service's instance()
 * returns the member it built, and after the object is destroyed instance() throws StateError. Its
 * database opens lazily at the path given in PLIVAN_DB_PATH and stamps rows with the injected
 * clock. ProgramInstance registrations nest: an inner one shadows the outer one until its scope
 * ends.
 */
#include "core/app_services.h"

#include "base/errors.h"
#include "base/program_instance.h"
#include "data/database/row.h"
#include "support/test_clock.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace plivan::test {
namespace {

class AppServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    // Points the database at a file in the temporary folder; TearDown removes the variable so it
    // does not carry into later tests.
    qputenv("PLIVAN_DB_PATH", QFile::encodeName(databasePath()));
  }
  void TearDown() override { qunsetenv("PLIVAN_DB_PATH"); }
  QString databasePath() const { return folder_.filePath(QStringLiteral("plivan.db")); }

  QTemporaryDir folder_;
  TestClock clock_;
};

TEST_F(AppServicesTest, TheNamedObjectsAreTheOnesStartUpBuiltAndOnlyWhileTheyLive) {
  auto services = std::make_unique<AppServices>(clock_);
  // Each named object must be that very member of services, compared by address.
  EXPECT_EQ(&AppDatabase::instance(), &services->database);
  EXPECT_EQ(&SyncUpdateNotifier::instance(), &services->syncNotifier);
  EXPECT_EQ(&PrinterCatalogService::instance(), &services->printerCatalog);
  EXPECT_EQ(&UpdateService::instance(), &services->updates);
  EXPECT_EQ(&UpdateManager::instance(), &services->updateManager);
  EXPECT_EQ(&SlicerWatcherService::instance(), &services->slicerWatcher);
  EXPECT_EQ(&services->clock, &clock_);

  services.reset();
  // Destroying the services unregisters each object, so a later instance() call throws instead of
  // returning the destroyed object.
  EXPECT_THROW(AppDatabase::instance(), StateError);
  EXPECT_THROW(SyncUpdateNotifier::instance(), StateError);
  EXPECT_THROW(PrinterCatalogService::instance(), StateError);
  EXPECT_THROW(UpdateService::instance(), StateError);
  EXPECT_THROW(UpdateManager::instance(), StateError);
  EXPECT_THROW(SlicerWatcherService::instance(), StateError);
}

TEST_F(AppServicesTest, TheDatabaseOpensOnFirstUseAndStampsWithTheGivenClock) {
  clock_.setNow(LocalDateTime(2025, 6, 1, 8, 30, 0, 123456));
  AppServices services(clock_);
  // Constructing the services must not create the file; only the first database() call does.
  EXPECT_FALSE(QFile::exists(databasePath())) << "building the objects opened the file";

  SqliteDatabase& database = services.database.database();
  EXPECT_EQ(database.path(), databasePath());
  const auto rows = database.query(QStringLiteral("app_settings"));
  ASSERT_EQ(rows.size(), 1u);
  // The row is stamped from clock_, in ISO form with microseconds.
  EXPECT_EQ(rows.front().value(QStringLiteral("updated_at")).toText(),
            QStringLiteral("2025-06-01T08:30:00.123456"));
  // A second call returns the same database rather than opening a new one.
  EXPECT_EQ(&services.database.database(), &database);
}

TEST(ProgramInstanceTest, AnInnerObjectStandsInUntilItGoes) {
  SyncUpdateNotifier outer;
  SyncUpdateNotifier inner;
  // With nothing registered, get() throws StateError.
  EXPECT_THROW(ProgramInstance<SyncUpdateNotifier>::get(), StateError);
  {
    const ProgramInstance<SyncUpdateNotifier> first(outer);
    {
      const ProgramInstance<SyncUpdateNotifier> second(inner);
      EXPECT_EQ(&SyncUpdateNotifier::instance(), &inner);
    }
    // Leaving the inner scope restores the outer registration.
    EXPECT_EQ(&SyncUpdateNotifier::instance(), &outer);
  }
  EXPECT_THROW(SyncUpdateNotifier::instance(), StateError);
}

}  // namespace
}  // namespace plivan::test
