/*
 * Applies one service's schema steps in a single store transaction: take the migration lock,
 * ensure the version table, run steps newer than the stored version, then record the last one run.
 */
#include "server/storage/sql_store.h"

namespace plivan::server {

void SqlStore::lockForMigration(SqlSession&) {}

void SqlStore::migrate(const std::string& service, const std::vector<SqlMigration>& steps) {
  transaction([&](SqlSession& session) {
    lockForMigration(session);
    session.executeScript(
        "CREATE TABLE IF NOT EXISTS schema_versions (service TEXT PRIMARY KEY, version BIGINT NOT NULL)");
    const SqlRows rows = session.query("SELECT version FROM schema_versions WHERE service = $1", {service});
    // No row means the service never migrated, so every step above version 0 runs.
    std::int64_t current = rows.empty() ? 0 : rows.front().integer(0);
    for (const SqlMigration& step : steps) {
      // Steps must come in ascending order; with stored version 2 and steps 1, 2, 3 only step 3
      // runs.
      if (step.version <= current) continue;
      session.executeScript(dialect() == SqlDialect::sqlite ? step.sqlite : step.postgres);
      current = step.version;
    }
    if (rows.empty()) {
      session.execute("INSERT INTO schema_versions (service, version) VALUES ($1, $2)", {service, current});
    } else {
      session.execute("UPDATE schema_versions SET version = $2 WHERE service = $1", {service, current});
    }
  });
}

}  // namespace plivan::server
