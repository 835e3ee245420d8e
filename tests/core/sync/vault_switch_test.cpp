#include "account_test_server.h"
#include "core/account/account_manager.h"
#include "core/sync/sync_client_service.h"
#include "core/sync/sync_metadata.h"
#include "support/run_task.h"
#include "sync_test_rows.h"
#include "sync_test_server.h"

#include <QDateTime>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <string>

namespace plivan {

inline void PrintTo(const SyncResult& result, std::ostream* out) {
  *out << result.toJson().dump();
}

namespace {

using test::putPrinter;
using test::runTask;

QString q(const char* text) {
  return QString::fromUtf8(text);
}

std::string u8(const QString& text) {
  return text.toStdString();
}

// Ids and names of the printers, one per line; the columns that differ by maker are left out.
std::string printerNames(SqliteDatabase& db) {
  std::string text;
  for (const Row& row :
       db.rawQuery(QStringLiteral("SELECT id, name, guncelleme_zamani FROM printers ORDER BY id")))
    text += (row.value(0).toText() + QLatin1Char('=') + row.value(1).toText() + QLatin1Char('@') +
             QString::number(*row.value(2).integer()) + QLatin1Char('\n'))
                .toStdString();
  return text;
}

// How a device comes to hold the key of another vault than the one it synced with.
enum class Switch { login, serverCopyReset, phraseReset, newVaultReset };

std::string switchName(const ::testing::TestParamInfo<Switch>& info) {
  switch (info.param) {
    case Switch::login:
      return "Login";
    case Switch::serverCopyReset:
      return "ServerCopyReset";
    case Switch::phraseReset:
      return "PhraseReset";
    case Switch::newVaultReset:
      return "NewVaultReset";
  }
  return {};
}

// Two devices with one key store between them (the process has one): each step puts the key of
// the device that acts next in place, as that device's own store would hold it.
class TwoDevicesTest : public ::testing::Test {
 protected:
  const QString email = q("usta@atolye.com");
  const QString password = q("Guclu-Parola-1");
  const QString newPassword = q("Sifirlanmis-Parola-3");

  void SetUp() override {
    dropKey();
    runTask(store.deleteKey(AccountManager::kSessionKey));
  }

  void dropKey() { runTask(store.deleteKey(SyncClientService::kMasterKeyName)); }
  SyncClientService device(SqliteDatabase& db, const char* id) {
    auto service =
        SyncClientService::forTesting(db, clock_, QString::fromUtf8(id), syncServer.baseUrl(), &network);
    service.setTimeLimitsForTesting(std::chrono::milliseconds(3000), std::chrono::milliseconds(3000));
    return service;
  }
  std::unique_ptr<AccountManager> manager() {
    return std::make_unique<AccountManager>(clock_, AccountClientService(accountServer.baseUrl(), &network),
                                            q("https://fallback.invalid"));
  }
  SyncResult run(SyncClientService& service) { return runTask(service.sync()); }
  // The cursor the device asked the service for in its latest page request.
  QString lastPullQuery() const {
    for (auto it = syncServer.requests().crbegin(); it != syncServer.requests().crend(); ++it) {
      if (it->method == "GET") return it->query;
    }
    return {};
  }
  // The first page request of the latest run.
  QString firstPullQueryFrom(qsizetype requestsBefore) const {
    for (qsizetype i = requestsBefore; i < syncServer.requests().size(); ++i) {
      if (syncServer.requests()[i].method == "GET") return syncServer.requests()[i].query;
    }
    return {};
  }
  void resetPassword(AccountManager& resetting, const ResetPasswordSource& source) {
    runTask(resetting.sifreSifirlamaBaslat(email));
    runTask(resetting.kodDogrula(email, accountServer.resetCode(email)));
    if (std::holds_alternative<SunucuEmanetiSource>(source)) {
      ASSERT_TRUE(runTask(resetting.sifreSifirlaAnahtarAl()).has_value());
    }
    runTask(resetting.sifreSifirlamaTamamla(source, newPassword));
  }

  SystemClock clock_;
  SecureKeyStorage store;
  QNetworkAccessManager network;
  test::SyncTestServer syncServer;
  test::AccountTestServer accountServer;
  QTemporaryDir dir;
  std::unique_ptr<SqliteDatabase> dbA = test::openDatabase(dir, QStringLiteral("a.db"));
  std::unique_ptr<SqliteDatabase> dbB = test::openDatabase(dir, QStringLiteral("b.db"));
  SyncClientService a = device(*dbA, "device_1");
  SyncClientService b = device(*dbB, "device_2");
};

class VaultSwitchTest : public TwoDevicesTest, public ::testing::WithParamInterface<Switch> {};

// Device B synced for a while in a vault of its own, then takes the account's vault (where A
// works) through a login or a password reset. Its cursor and last-run time belong to the old
// vault: kept, the vault's earlier changes would never be pulled and B's older rows never pushed.
TEST_P(VaultSwitchTest, OneRunAfterTheSwitchBringsBothDevicesTheUnion) {
  const long long base = clock_.epochMilliseconds();
  // A opens the account's vault with its rows first, so they sit below B's cursor on the service.
  auto deviceA = manager();
  runTask(deviceA->registerAccount(email, password));
  const QString phrase = runTask(deviceA->kurtarmaAnahtariOlustur()).phrase;
  const QString accountKey = *runTask(store.readKey(SyncClientService::kMasterKeyName));
  putPrinter(*dbA, {q("a_1"), q("A bir"), base - 20});
  putPrinter(*dbA, {q("a_2"), q("A iki"), base - 19});
  ASSERT_EQ(run(a), SyncResult::done(2, 0));

  // B works in a vault of its own, with a record more than the account's vault holds.
  const auto own = runTask(b.createNewVault());
  putPrinter(*dbB, {q("b_1"), q("B bir"), base - 10});
  putPrinter(*dbB, {q("b_2"), q("B iki"), base - 9});
  putPrinter(*dbB, {q("b_3"), q("B üç"), base - 8});
  ASSERT_EQ(run(b), SyncResult::done(3, 0));
  ASSERT_EQ(u8(SyncMetadata(*dbB).read(SyncMetadata::kServerCursor).value_or(QString())), "5");

  auto deviceB = manager();
  switch (GetParam()) {
    case Switch::login:
      runTask(deviceB->login(email, password));  // replaces B's own key
      break;
    case Switch::serverCopyReset:
      dropKey();  // B lost its key (a store that kept it only in memory), not its database
      resetPassword(*deviceB, SunucuEmanetiSource{});
      break;
    case Switch::phraseReset:
      dropKey();
      resetPassword(*deviceB, KurtarmaKelimeleriSource{phrase});
      break;
    case Switch::newVaultReset:
      resetPassword(*deviceB, YeniKasaSource{});
      break;
  }
  const QString keyB = *runTask(store.readKey(SyncClientService::kMasterKeyName));
  const QString vaultB = SyncCrypto::deriveCredentials(keyB).vaultId;
  ASSERT_NE(vaultB, own.vaultId);
  const bool freshVault = GetParam() == Switch::newVaultReset;
  ASSERT_EQ(keyB == accountKey, !freshVault);

  // B's one run: everything of the vault comes in, every row of B goes out.
  qsizetype before = syncServer.requests().size();
  EXPECT_EQ(run(b), SyncResult::done(3, freshVault ? 0 : 2));
  EXPECT_EQ(firstPullQueryFrom(before), q("sonra=0&limit=100"));
  EXPECT_EQ(SyncMetadata(*dbB).read(SyncMetadata::kVaultId), vaultB);

  if (freshVault) {
    // The account now names the new vault: A follows it by logging in with the new password, and
    // its rows, older than its last run in the old vault, go out in its first run there.
    runTask(deviceA->login(email, newPassword));
    ASSERT_EQ(runTask(store.readKey(SyncClientService::kMasterKeyName)), keyB);
    before = syncServer.requests().size();
    EXPECT_EQ(run(a), SyncResult::done(2, 3));
    EXPECT_EQ(firstPullQueryFrom(before), q("sonra=0&limit=100"));
    EXPECT_EQ(run(b), SyncResult::done(0, 2));
  } else {
    runTask(store.writeKey(SyncClientService::kMasterKeyName, accountKey));
    EXPECT_EQ(run(a), SyncResult::done(0, 3));
  }

  const std::string expected = printerNames(*dbA);
  EXPECT_EQ(printerNames(*dbB), expected);
  for (const char* id : {"a_1", "a_2", "b_1", "b_2", "b_3"})
    EXPECT_NE(expected.find(id), std::string::npos) << id;
  // Nothing left over: the next runs of both move nothing.
  EXPECT_EQ(run(a), SyncResult::done(0, 0));
  EXPECT_EQ(run(b), SyncResult::done(0, 0));
  EXPECT_EQ(lastPullQuery(), QStringLiteral("sonra=%1&limit=100").arg(syncServer.entries().back().sequence));
}

INSTANTIATE_TEST_SUITE_P(EveryWay, VaultSwitchTest,
                         ::testing::Values(Switch::login, Switch::serverCopyReset, Switch::phraseReset,
                                           Switch::newVaultReset),
                         switchName);

// Taking the same vault's key again (a new login, a reset that keeps the device key) leaves the
// progress as it is: nothing is sent or fetched twice.
TEST_F(TwoDevicesTest, TheSameVaultKeepsItsProgress) {
  auto account = manager();
  runTask(account->registerAccount(email, password));
  putPrinter(*dbA, {q("a_1"), q("A bir"), clock_.epochMilliseconds() - 5});
  ASSERT_EQ(run(a), SyncResult::done(1, 0));
  const auto progress = [&] {
    SyncMetadata metadata(*dbA);
    return metadata.read(SyncMetadata::kServerCursor).value_or(QString()) + QLatin1Char('/') +
           metadata.read(SyncMetadata::kLastSyncTime).value_or(QString());
  };
  const QString after = progress();

  runTask(account->login(email, password));
  EXPECT_EQ(progress(), after);
  EXPECT_EQ(run(a), SyncResult::done(0, 0));
  EXPECT_EQ(lastPullQuery(), q("sonra=1&limit=100"));

  resetPassword(*account, CihazAnahtariSource{});
  EXPECT_EQ(run(a), SyncResult::done(0, 0));
  EXPECT_EQ(lastPullQuery(), q("sonra=1&limit=100"));
}

}  // namespace
}  // namespace plivan
