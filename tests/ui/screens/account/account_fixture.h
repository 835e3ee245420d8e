#pragma once

#include "account_test_server.h"
#include "core/account/account_manager.h"
#include "core/platform/secure_key_storage.h"
#include "core/sync/sync_update_notifier.h"
#include "support/test_clock.h"

#include <QNetworkAccessManager>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace plivan::test {

// A device talking to the loopback account service: one key store (the process-wide memory map),
// a test clock, and account managers made on demand, so a test can "restart" the program by
// making a new manager and card over the same store.
class AccountFixture : public ::testing::Test {
 protected:
  const QString email = QStringLiteral("usta@atolye.com");
  const QString password = QStringLiteral("Guclu-Parola-1");

  void SetUp() override;
  void TearDown() override;

  // Forgets every account entry of the key store: a fresh device.
  void freshDevice();
  // A new manager for the loopback service (or for `baseUrl`, e.g. an address where nothing listens).
  AccountManager& newManager(const QString& baseUrl = {});
  AccountManager& manager() { return *manager_; }
  std::optional<QString> stored(const QString& name);
  // A loopback address where nothing answers.
  static QString deadAddress();

  TestClock clock_;
  SecureKeyStorage store_;
  SyncUpdateNotifier notifier_;
  int notifications_ = 0;
  QNetworkAccessManager network_;
  AccountTestServer server_;
  std::unique_ptr<AccountManager> manager_;
};

}  // namespace plivan::test
