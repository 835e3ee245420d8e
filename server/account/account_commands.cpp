/*
 * Marks an account's address verified from the command line: normalizes the address, migrates the
 * account schema, then in one transaction sets email_verified and deletes any email code still
 * pending for that account. Exit code 2 covers both an empty address and an unknown one.
 */
#include "server/account/account_commands.h"

#include "server/account/account_schema.h"

#include <algorithm>

namespace plivan::server {

int runAccountVerifyCommand(SqlStore& store, const std::string& email, std::ostream& out, std::ostream& err) {
  // The same normal form the service stores: trimmed, ASCII letters in lower case.
  std::string address = email;
  const auto first = address.find_first_not_of(" \t\r\n");
  const auto last = address.find_last_not_of(" \t\r\n");
  address = first == std::string::npos ? std::string() : address.substr(first, last - first + 1);
  std::transform(address.begin(), address.end(), address.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  if (address.empty()) {
    err << "Bir e-posta adresi verilmelidir.\n";
    return 2;
  }

  // Migration runs first so the tables exist even on a fresh store.
  store.migrate("account", accountMigrations());
  std::int64_t changed = 0;
  store.transaction([&](SqlSession& session) {
    changed = session.execute("UPDATE accounts SET email_verified = 1 WHERE email = $1", {address});
    // A code still waiting for this address has nothing left to confirm.
    session.execute(
        "DELETE FROM account_codes WHERE purpose = 'eposta' AND account_id IN "
        "(SELECT id FROM accounts WHERE email = $1)",
        {address});
  });
  // changed is the count the UPDATE reported; when it is zero the DELETE also matched nothing, and
  // the command fails.
  if (changed == 0) {
    err << "Bu e-posta adresiyle kayıtlı bir hesap yok: " << address << "\n";
    return 2;
  }
  out << "E-posta adresi doğrulandı: " << address << "\n";
  return 0;
}

}  // namespace plivan::server
