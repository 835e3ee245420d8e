/*
 * Provides the account fixture's setup and teardown: SetUp wipes the session and master keys,
 * counts every notifier signal in notifications_, and builds a manager against the loopback
 * server, while TearDown wipes the same keys plus the per-account flags. newManager can be called
 * again mid-test to swap in a manager over the same store, and deadAddress supplies an address for
 * the failing-connection cases.
 */
#include "account_fixture.h"

#include "support/run_task.h"

#include <QTcpServer>

namespace plivan::test {

void AccountFixture::SetUp() {
  freshDevice();
  // notifications_ is raised once per signal and never reset by the fixture, so a test reads it as
  // a running total since SetUp.
  notifier_.addListener(&notifier_, [this] { ++notifications_; });
  newManager();
}

void AccountFixture::TearDown() {
  freshDevice();
  // The loopback service numbers its accounts from 1 in every test; their per-account flags go too.
  for (int n = 1; n <= 100; ++n) {
    const QString hesapId = QStringLiteral("hesap_%1_x").arg(n);
    runTask(store_.deleteKey(QStringLiteral("kurtarma_kopyasi_soruldu_") + hesapId));
    runTask(store_.deleteKey(QStringLiteral("recovery_created_") + hesapId));
  }
}

void AccountFixture::freshDevice() {
  runTask(store_.deleteKey(AccountManager::kSessionKey));
  runTask(store_.deleteKey(AccountManager::kMasterKeyKey));
}

AccountManager& AccountFixture::newManager(const QString& baseUrl) {
  // Assigning the unique_ptr destroys the previous manager, so a reference returned by an earlier
  // newManager or manager() call must not be used afterwards.
  manager_ = std::make_unique<AccountManager>(
      clock_, AccountClientService(baseUrl.isEmpty() ? server_.baseUrl() : baseUrl, &network_),
      QStringLiteral("https://fallback.invalid"));
  return *manager_;
}

std::optional<QString> AccountFixture::stored(const QString& name) {
  return runTask(store_.readKey(name));
}

QString AccountFixture::deadAddress() {
  // The probe binds a free loopback port only to learn its number and then closes it, so nothing
  // is listening there when the address is used.
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost);
  const quint16 port = probe.serverPort();
  probe.close();
  return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

}  // namespace plivan::test
