#include "e2e_devices.h"
#include "fault_proxy.h"

namespace plivan {
namespace {

using test::printers;
using test::putPrinter;
using test::runTask;

// Two devices syncing through one plivan-server (SQLite) over HTTPS, through a relay that can break
// a connection at a chosen point.
class EndToEndSyncTest : public test::SyncDevicesTest {
 protected:
  void SetUp() override {
    SyncDevicesTest::SetUp();
    startServer();
    proxy_ = std::make_unique<test::FaultProxy>(server_->port());
  }
  void TearDown() override {
    SyncDevicesTest::TearDown();
    if (server_) server_->killHard();
  }

  void startServer() {
    server_ = startTlsServer({QStringLiteral("--data"), test::q((scratch_.path() / "veri").string())});
    ASSERT_TRUE(server_->started());
    if (proxy_) proxy_->setServerPort(server_->port());
  }

  SyncClientService device(SqliteDatabase& db, const char* id) {
    return SyncDevicesTest::device(db, id, proxy_->port());
  }
  std::map<std::string, int> vaultContents(const QString& key) {
    return SyncDevicesTest::vaultContents(key, server_->port());
  }

  static void putManyPrinters(SqliteDatabase& db, const char* prefix, int count, long long time) {
    db.executeScript(QStringLiteral("BEGIN"));
    for (int i = 0; i < count; ++i)
      putPrinter(db, {QStringLiteral("%1_%2").arg(QString::fromUtf8(prefix)).arg(i, 5, 10, QLatin1Char('0')),
                      QStringLiteral("Yazıcı %1 %2").arg(QString::fromUtf8(prefix)).arg(i), time + i});
    db.executeScript(QStringLiteral("COMMIT"));
  }

  std::unique_ptr<test::ServerProcess> server_;
  std::unique_ptr<test::FaultProxy> proxy_;
};

TEST_F(EndToEndSyncTest, TwoDevicesSetUpAVaultChangeRowsOnBothAndConverge) {
  SyncClientService a = device(*dbA_, "device_1");
  SyncClientService b = device(*dbB_, "device_2");
  const QString key = setUpChangeOnBothAndConverge(a, b);

  // The server keeps one record per row: the newest.
  const auto contents = vaultContents(key);
  EXPECT_EQ(contents.size(), 5u);
  for (const auto& [id, count] : contents) EXPECT_EQ(count, 1) << id;

  // Stopped with SIGTERM the server ends cleanly; started again on the same folder it has it all.
  EXPECT_EQ(server_->terminate(), 0) << server_->standardError().toStdString();
  startServer();
  EXPECT_EQ(vaultContents(key).size(), 5u);
  EXPECT_EQ(run(b), SyncResult::done(0, 0));
}

TEST_F(EndToEndSyncTest, AServerKilledInTheMiddleOfAPushLosesAndDoublesNothing) {
  const long long base = clock_.epochMilliseconds() - 100000;
  SyncClientService a = device(*dbA_, "device_1");
  const QString key = runTask(a.createNewVault()).masterKeyText;
  constexpr int kRows = 3000;  // about 2 MB pushed in one request
  putManyPrinters(*dbA_, "a", kRows, base);

  proxy_->onUploadOver(1 << 20, [this] { server_->killHard(); });
  const SyncResult broken = run(a);
  ASSERT_TRUE(proxy_->faulted());
  EXPECT_FALSE(broken.success) << broken.toJson().dump();
  EXPECT_TRUE(broken.offline) << broken.toJson().dump();
  EXPECT_EQ(SyncMetadata(*dbA_).readNumber(SyncMetadata::kLastSyncTime), 0);

  startServer();
  EXPECT_EQ(run(a), SyncResult::done(kRows, 0));
  const auto contents = vaultContents(key);
  EXPECT_EQ(contents.size(), static_cast<std::size_t>(kRows));
  for (const auto& [id, count] : contents) ASSERT_EQ(count, 1) << id;

  SyncClientService b = device(*dbB_, "device_2");
  runTask(b.connectWithKey(key));
  EXPECT_EQ(run(b), SyncResult::done(0, kRows));
  EXPECT_EQ(printers(*dbB_), printers(*dbA_));
}

TEST_F(EndToEndSyncTest, APushWhoseAnswerIsLostIsSentAgainWithoutDoublingAnything) {
  const long long base = clock_.epochMilliseconds() - 100000;
  SyncClientService a = device(*dbA_, "device_1");
  const QString key = runTask(a.createNewVault()).masterKeyText;
  constexpr int kRows = 2000;
  putManyPrinters(*dbA_, "a", kRows, base);

  // The server stores the push; its answer never reaches the device, so the same records arrive
  // again: Qt's HTTP client itself sends a PUT that got no answer once more, and a run that failed
  // would send them in its next run. The server already holds each version and gives none of them
  // a new number, so every record is read once.
  proxy_->swallowAnswerAfterUploadOver(300 * 1024);
  const SyncResult first = run(a);
  ASSERT_TRUE(proxy_->faulted());
  if (!first.success) {
    EXPECT_EQ(run(a), SyncResult::done(kRows, 0));
  } else {
    EXPECT_EQ(first, SyncResult::done(kRows, 0));
  }
  const auto contents = vaultContents(key);
  EXPECT_EQ(contents.size(), static_cast<std::size_t>(kRows));
  for (const auto& [id, count] : contents) ASSERT_EQ(count, 1) << id;
  EXPECT_EQ(SyncMetadata(*dbA_).readNumber(SyncMetadata::kServerCursor), kRows);

  SyncClientService b = device(*dbB_, "device_2");
  runTask(b.connectWithKey(key));
  EXPECT_EQ(run(b), SyncResult::done(0, kRows));
  EXPECT_EQ(printers(*dbB_), printers(*dbA_));
}

TEST_F(EndToEndSyncTest, ATruncatedAnswerFailsTheRunAndTheNextRunCompletes) {
  const long long base = clock_.epochMilliseconds() - 100000;
  SyncClientService a = device(*dbA_, "device_1");
  const QString key = runTask(a.createNewVault()).masterKeyText;
  constexpr int kRows = 1000;  // ten pages
  putManyPrinters(*dbA_, "a", kRows, base);
  ASSERT_EQ(run(a), SyncResult::done(kRows, 0));

  SyncClientService b = device(*dbB_, "device_2");
  runTask(b.connectWithKey(key));
  proxy_->cutAnswersAfter(40 * 1024);  // a page of 100 printers is larger
  const SyncResult broken = run(b);
  ASSERT_TRUE(proxy_->faulted());
  EXPECT_FALSE(broken.success) << broken.toJson().dump();
  EXPECT_EQ(SyncMetadata(*dbB_).readNumber(SyncMetadata::kServerCursor), 0);

  proxy_->cutAnswersAfter(-1);
  const SyncResult next = run(b);
  EXPECT_TRUE(next.success) << next.toJson().dump();
  EXPECT_EQ(printers(*dbB_), printers(*dbA_));
  EXPECT_EQ(test::countRows(*dbB_, QStringLiteral("printers")),
            test::countRows(*dbA_, QStringLiteral("printers")));
}

}  // namespace
}  // namespace plivan
