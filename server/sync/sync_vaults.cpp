/*
 * Keeps each vault's token digest and encrypted records in two tables and runs every operation in
 * one store transaction. access, push, changes and remove first go through check, which reads the
 * vault row, treats a removed vault as unknown and compares digests; writes lock that row on
 * PostgreSQL. Each vault numbers its stored records with a counter kept in
 * sync_vaults.last_sequence. push gives each record that changes a row the next number, and
 * changes pages through records in that order from a cursor.
 */
#include "server/sync/sync_vaults.h"

#include <cctype>

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

namespace plivan::server {

namespace {

// The records and the token go; the name stays with its last number (see open()).
void removeVault(SqlSession& session, const std::string& vaultId) {
  // last_sequence is left as it was, so a reopened vault keeps numbering from it.
  session.execute("DELETE FROM sync_records WHERE vault_id = $1", {vaultId});
  session.execute("UPDATE sync_vaults SET token_digest = '', removed = 1 WHERE vault_id = $1", {vaultId});
}

// A record that changes a row, new or winning, takes sequence $4; when the WHERE refuses an older
// or equal version, nothing is written and no row counts as changed. Example: stored changed_ms
// 100 from device "b"; a push at 100 from "c" wins, while one at 100 from "a" or at 99 is dropped.
const char* const kUpsert =
    "INSERT INTO sync_records (vault_id, type, record_id, sequence, changed_ms, device_id, deleted, "
    "ciphertext) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8) "
    "ON CONFLICT (vault_id, type, record_id) DO UPDATE SET sequence = excluded.sequence, "
    "changed_ms = excluded.changed_ms, device_id = excluded.device_id, deleted = excluded.deleted, "
    "ciphertext = excluded.ciphertext "
    // The devices' merge rule: the newer change wins, on equal times the greater device ID (compared
    // byte by byte; the column is "C" collated on PostgreSQL). An equal version is the same change
    // sent again (a device pushes back what it pulled) and keeps its number.
    "WHERE excluded.changed_ms > sync_records.changed_ms OR "
    "(excluded.changed_ms = sync_records.changed_ms AND excluded.device_id > sync_records.device_id)";

}  // namespace

bool sameDigest(const std::string& a, const std::string& b) {
  // Different lengths fail at once; equal lengths go through sodium_memcmp, which takes the same
  // time wherever the bytes differ.
  if (a.size() != b.size()) return false;
  return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

SyncVaults::SyncVaults(SqlStore& store, const ServerClock& clock, SyncLimits limits)
    : store_(store), clock_(clock), limits_(limits) {
  // libsodium is started before sodium_memcmp is ever used; the tables are then created through
  // the store's "sync" migrations.
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
  store_.migrate("sync", migrations());
}

const std::vector<SqlMigration>& SyncVaults::migrations() {
  // A single step, numbered 1, in two forms: the second uses BIGINT and a "C" collated device_id
  // so the byte-wise comparison in kUpsert holds there too. The unique (vault_id, sequence) index
  // forbids two records of one vault sharing a number.
  static const std::vector<SqlMigration> steps{
      {1,
       "CREATE TABLE sync_vaults (vault_id TEXT PRIMARY KEY, token_digest TEXT NOT NULL, "
       "last_sequence INTEGER NOT NULL DEFAULT 0, created_ms INTEGER NOT NULL, removed INTEGER NOT NULL "
       "DEFAULT 0);"
       "CREATE TABLE sync_records (vault_id TEXT NOT NULL, type TEXT NOT NULL, record_id TEXT NOT NULL, "
       "sequence INTEGER NOT NULL, changed_ms INTEGER NOT NULL, device_id TEXT NOT NULL, "
       "deleted INTEGER NOT NULL, ciphertext TEXT NOT NULL, PRIMARY KEY (vault_id, type, record_id));"
       "CREATE UNIQUE INDEX sync_records_by_sequence ON sync_records (vault_id, sequence);",
       "CREATE TABLE sync_vaults (vault_id TEXT PRIMARY KEY, token_digest TEXT NOT NULL, "
       "last_sequence BIGINT NOT NULL DEFAULT 0, created_ms BIGINT NOT NULL, removed BIGINT NOT NULL DEFAULT "
       "0);"
       "CREATE TABLE sync_records (vault_id TEXT NOT NULL, type TEXT NOT NULL, record_id TEXT NOT NULL, "
       "sequence BIGINT NOT NULL, changed_ms BIGINT NOT NULL, device_id TEXT COLLATE \"C\" NOT NULL, "
       "deleted BIGINT NOT NULL, ciphertext TEXT NOT NULL, PRIMARY KEY (vault_id, type, record_id));"
       "CREATE UNIQUE INDEX sync_records_by_sequence ON sync_records (vault_id, sequence);"},
  };
  return steps;
}

SyncVaults::Access SyncVaults::check(SqlSession& session, SqlDialect dialect, const std::string& vaultId,
                                     const std::string& tokenDigest, bool forWrite,
                                     std::int64_t* lastSequence) {
  // FOR UPDATE holds the vault row until commit, so two pushes on PostgreSQL cannot read the same
  // last_sequence; SQLite transactions already run one at a time.
  const bool lock = forWrite && dialect == SqlDialect::postgres;
  const SqlRows rows = session.query(
      lock ? "SELECT token_digest, last_sequence, removed FROM sync_vaults WHERE vault_id = $1 FOR UPDATE"
           : "SELECT token_digest, last_sequence, removed FROM sync_vaults WHERE vault_id = $1",
      {vaultId});
  // Columns are 0 token_digest, 1 last_sequence and 2 removed; a removed vault answers as unknown
  // before any digest comparison.
  if (rows.empty() || rows.front().integer(2) != 0) return Access::unknownVault;
  if (!sameDigest(rows.front().text(0), tokenDigest)) return Access::wrongToken;
  if (lastSequence != nullptr) *lastSequence = rows.front().integer(1);
  return Access::granted;
}

SyncVaults::Opened SyncVaults::open(const std::string& vaultId, const std::string& tokenDigest) {
  Opened result = Opened::refused;
  store_.transaction([&](SqlSession& session) {
    // The insert affects one row only when the name was free; a name already present, live or
    // removed, leaves 0.
    const std::int64_t inserted = session.execute(
        "INSERT INTO sync_vaults (vault_id, token_digest, last_sequence, created_ms) VALUES ($1, $2, 0, $3) "
        "ON CONFLICT (vault_id) DO NOTHING",
        {vaultId, tokenDigest, clock_.nowMs()});
    if (inserted == 1) {
      result = Opened::created;
      return;
    }
    const SqlRows rows =
        session.query("SELECT token_digest, removed FROM sync_vaults WHERE vault_id = $1", {vaultId});
    if (!rows.empty() && rows.front().integer(1) != 0) {
      // Opened again after a deletion: a new vault under the old name, numbered on from where the
      // old one stopped, so no device's cursor from the old vault passes over a new record.
      session.execute(
          "UPDATE sync_vaults SET token_digest = $2, created_ms = $3, removed = 0 WHERE vault_id = $1",
          {vaultId, tokenDigest, clock_.nowMs()});
      result = Opened::created;
      return;
    }
    // A live vault opened again with its own digest is existing; with another digest it is
    // refused, as is the case of no row at all.
    result =
        !rows.empty() && sameDigest(rows.front().text(0), tokenDigest) ? Opened::existing : Opened::refused;
  });
  return result;
}

SyncVaults::Access SyncVaults::access(const std::string& vaultId, const std::string& tokenDigest) {
  Access access = Access::unknownVault;
  const SqlDialect dialect = store_.dialect();
  store_.transaction([&](SqlSession& session) {
    access = check(session, dialect, vaultId, tokenDigest, /*forWrite=*/false, nullptr);
  });
  return access;
}

SyncVaults::Pushed SyncVaults::push(const std::string& vaultId, const std::string& tokenDigest,
                                    const std::vector<SyncRecord>& records) {
  Pushed result;
  const SqlDialect dialect = store_.dialect();
  store_.transaction([&](SqlSession& session) {
    result = {};
    std::int64_t sequence = 0;
    // sequence starts at the vault's last number and is advanced only for records the upsert
    // stored, so numbers stay consecutive: with last 7 and three records of which the second
    // loses, the others get 8 and 9 and last_sequence becomes 9.
    result.access = check(session, dialect, vaultId, tokenDigest, /*forWrite=*/true, &sequence);
    if (result.access != Access::granted) return;
    for (const SyncRecord& record : records) {
      const std::int64_t changed =
          session.execute(kUpsert, {vaultId, record.type, record.id, sequence + 1, record.changedAt,
                                    record.deviceId, record.deleted, record.ciphertext});
      if (changed > 0) {
        ++sequence;
        ++result.stored;
      }
    }
    // last_sequence is written once, and only when something was stored.
    if (result.stored > 0)
      session.execute("UPDATE sync_vaults SET last_sequence = $2 WHERE vault_id = $1", {vaultId, sequence});
  });
  return result;
}

SyncVaults::Page SyncVaults::changes(const std::string& vaultId, const std::string& tokenDigest,
                                     std::int64_t after, std::int64_t limit) {
  // Out-of-range limits are clamped, not refused: 0 becomes 1 and 500 becomes maxPageRecords.
  limit = std::clamp<std::int64_t>(limit, 1, limits_.maxPageRecords);
  Page page;
  const SqlDialect dialect = store_.dialect();
  store_.transaction([&](SqlSession& session) {
    page = {};
    std::int64_t last = 0;
    page.access = check(session, dialect, vaultId, tokenDigest, /*forWrite=*/false, &last);
    if (page.access != Access::granted) return;
    // A cursor beyond the vault's last number was not handed out by this store (the server was
    // restored from an older copy): the device reads the vault from the start rather than miss
    // whatever gets the numbers it believes it has seen.
    const std::int64_t from = after > last ? 0 : after;
    // With after 50 and a last number of 40, from is 0; the cursor starts at from, so when no rows
    // lie past it the page is empty and the cursor unchanged.
    page.cursor = from;
    // One row more than the limit is fetched only to learn that more remain; that extra row is
    // never returned.
    const SqlRows rows = session.query(
        "SELECT sequence, record_id, type, changed_ms, device_id, deleted, ciphertext FROM sync_records "
        "WHERE vault_id = $1 AND sequence > $2 ORDER BY sequence LIMIT $3",
        {vaultId, from, limit + 1});
    std::size_t bytes = 0;
    for (const SqlRow& row : rows) {
      if (static_cast<std::int64_t>(page.records.size()) == limit) {
        page.more = true;
        break;
      }
      SyncRecord record{row.text(1), row.text(2), row.integer(3), row.text(4), row.integer(5), row.text(6)};
      // An estimate of the record's size in the response, with 128 bytes for the names and numbers
      // around it; the first record is always taken even if it alone exceeds maxPageBytes, so a
      // page is never empty while records remain.
      const std::size_t size = record.ciphertext.size() + record.id.size() + record.deviceId.size() + 128;
      if (!page.records.empty() && bytes + size > limits_.maxPageBytes) {
        page.more = true;
        break;
      }
      bytes += size;
      // The cursor follows the last record put on the page, so the next page starts right after
      // it.
      page.cursor = row.integer(0);
      page.records.push_back(std::move(record));
    }
  });
  return page;
}

SyncVaults::Access SyncVaults::remove(const std::string& vaultId, const std::string& tokenDigest) {
  Access access = Access::unknownVault;
  const SqlDialect dialect = store_.dialect();
  store_.transaction([&](SqlSession& session) {
    access = check(session, dialect, vaultId, tokenDigest, /*forWrite=*/true, nullptr);
    if (access != Access::granted) return;
    removeVault(session, vaultId);
  });
  return access;
}

// Runs inside the caller's session and transaction. The digest is lowered to match how stored
// digests are kept, and every live vault holding it is removed.
void SyncVaults::removeWithin(SqlSession& session, const std::string& tokenDigest) {
  std::string digest = tokenDigest;
  for (char& c : digest) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (digest.empty()) return;  // a removed vault's token is '': never match it
  const SqlRows vaults =
      session.query("SELECT vault_id FROM sync_vaults WHERE token_digest = $1 AND removed = 0", {digest});
  for (const SqlRow& vault : vaults) removeVault(session, vault.text(0));
}

}  // namespace plivan::server
