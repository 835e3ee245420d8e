#include "e2e_devices.h"
#include "tests/server/support/private_postgres.h"

namespace plivan {
namespace {

using server::testing::PrivatePostgres;
using test::putPrinter;
using test::runTask;

// Devices syncing through plivan-server processes that keep everything in one PostgreSQL database
// of a private cluster, as instances behind a load balancer share one.
class EndToEndPostgresTest : public test::SyncDevicesTest {
 protected:
  void SetUp() override {
    if (!PrivatePostgres::binaries())
      GTEST_SKIP() << "PostgreSQL is not installed (initdb, pg_ctl, postgres)";
    SyncDevicesTest::SetUp();
    uri_ = PrivatePostgres::shared().createDatabase();
  }

  // A server of its own data folder (downloads) on the shared database.
  std::unique_ptr<test::ServerProcess> startPostgresServer(const char* folder) {
    return startTlsServer({QStringLiteral("--data"), test::q((scratch_.path() / folder).string()),
                           QStringLiteral("--postgres"), test::q(uri_)});
  }

  std::string uri_;
};

TEST_F(EndToEndPostgresTest, TwoDevicesSetUpAVaultChangeRowsOnBothAndConverge) {
  const auto server = startPostgresServer("veri");
  ASSERT_TRUE(server->started());
  // Nothing went to a SQLite file: the data folder holds no database.
  EXPECT_FALSE(std::filesystem::exists(scratch_.path() / "veri" / "plivan-server.sqlite"));

  SyncClientService a = device(*dbA_, "device_1", server->port());
  SyncClientService b = device(*dbB_, "device_2", server->port());
  const QString key = setUpChangeOnBothAndConverge(a, b);
  expectOneRecordPerRow(key, server->port(), 5);

  // Stopped with SIGTERM and started again on the same database, the server has it all.
  EXPECT_EQ(server->terminate(), 0) << server->standardError().toStdString();
  const auto again = startPostgresServer("veri");
  ASSERT_TRUE(again->started());
  expectOneRecordPerRow(key, again->port(), 5);
  SyncClientService b2 = device(*dbB_, "device_2", again->port());
  EXPECT_EQ(run(b2), SyncResult::done(0, 0));
}

TEST_F(EndToEndPostgresTest, TwoServersOnOneDatabaseServeDevicesSplitBetweenThem) {
  // Both start at once: each migrates the schema on start, and neither may trip over the other.
  const auto first = startPostgresServer("veri_1");
  const auto second = startPostgresServer("veri_2");
  ASSERT_TRUE(first->started());
  ASSERT_TRUE(second->started());

  SyncClientService a = device(*dbA_, "device_1", first->port());
  SyncClientService b = device(*dbB_, "device_2", second->port());
  const QString key = setUpChangeOnBothAndConverge(a, b);
  // Either server reads the same vault.
  expectOneRecordPerRow(key, first->port(), 5);
  EXPECT_EQ(vaultContents(key, second->port()), vaultContents(key, first->port()));

  // One instance goes away; its device turns to the other and finds nothing left to do, and a
  // change made through the survivor reaches it.
  first->killHard();
  SyncClientService aOnSecond = device(*dbA_, "device_1", second->port());
  EXPECT_EQ(run(aOnSecond), SyncResult::done(0, 0));
  const long long later = SyncMetadata(*dbB_).readNumber(SyncMetadata::kLastSyncTime) + 1;
  putPrinter(*dbB_, {QStringLiteral("b_3"), QStringLiteral("B üç"), later});
  EXPECT_EQ(run(b), SyncResult::done(1, 0));
  EXPECT_EQ(run(aOnSecond), SyncResult::done(0, 1));
  EXPECT_EQ(test::printers(*dbA_), test::printers(*dbB_));
}

}  // namespace
}  // namespace plivan
