#pragma once

#include "server/storage/server_clock.h"
#include "server/storage/sql_store.h"
#include "server/sync/push_request.h"
#include "server/sync/sync_limits.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plivan::server {

// The vaults and their records in the store. A vault is named by the ID the devices derive from
// their key and holds only the SHA-256 digest of their token; records are kept one per row (type
// and id), the newest version by the devices' own merge rule, each under the vault's sequence
// number of its last change.
//
// Numbering: a push locks its vault's row (SELECT ... FOR UPDATE on PostgreSQL; SQLite runs one
// write transaction at a time), takes numbers from the vault's counter and writes the counter back
// in the same transaction. A second push to the vault waits for the first to commit before it can
// read the counter, so numbers become visible in the order they were handed out: once a reader has
// seen number N, every record with a smaller number is already committed and no later commit can
// bring one below N.
class SyncVaults {
 public:
  enum class Access { granted, unknownVault, wrongToken };
  enum class Opened { created, existing, refused };

  struct Pushed {
    Access access = Access::granted;
    std::size_t stored = 0;  // records that were newer than what the vault held
  };
  struct Page {
    Access access = Access::granted;
    std::vector<SyncRecord> records;
    std::int64_t cursor = 0;
    bool more = false;
  };

  SyncVaults(SqlStore& store, const ServerClock& clock, SyncLimits limits = {});

  static const std::vector<SqlMigration>& migrations();

  // tokenDigest: 64 lower-case hex digits.
  Access access(const std::string& vaultId, const std::string& tokenDigest);
  Opened open(const std::string& vaultId, const std::string& tokenDigest);
  Pushed push(const std::string& vaultId, const std::string& tokenDigest,
              const std::vector<SyncRecord>& records);
  // The records changed after `after`, in the order of their numbers, at most `limit` of them.
  Page changes(const std::string& vaultId, const std::string& tokenDigest, std::int64_t after,
               std::int64_t limit);
  // Removes the vault's records and its token. The vault's name keeps its last number: opened
  // again, it numbers on from there.
  Access remove(const std::string& vaultId, const std::string& tokenDigest);

  // Inside the caller's transaction, removes every vault bound to this token digest as remove() does
  // (a password reset that starts a new vault and asked for the old data to go).
  static void removeWithin(SqlSession& session, const std::string& tokenDigest);

  const SyncLimits& limits() const { return limits_; }

 private:
  // Reads the vault row (locking it when `forWrite`) and checks the token digest.
  static Access check(SqlSession& session, SqlDialect dialect, const std::string& vaultId,
                      const std::string& tokenDigest, bool forWrite, std::int64_t* lastSequence);

  SqlStore& store_;
  const ServerClock& clock_;
  SyncLimits limits_;
};

// True when both digests are equal, in time that does not depend on where they differ.
bool sameDigest(const std::string& a, const std::string& b);

}  // namespace plivan::server
