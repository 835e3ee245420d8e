#include "server/account/account_schema.h"

namespace plivan::server {

namespace {

// Same text for both dialects: TEXT and BIGINT mean the same to SQLite and PostgreSQL here, and no
// column holds bytes. Secrets the service hands out (session and reset tokens, codes) are stored
// only as SHA-256 digests; login secrets only as Argon2id strings.
const char* const kVersion1 = R"sql(
CREATE TABLE accounts (
  id TEXT PRIMARY KEY,
  email TEXT NOT NULL UNIQUE,
  login_hash TEXT NOT NULL,
  vault_id TEXT NOT NULL,
  vault_token_digest TEXT NOT NULL,
  wrapped_key TEXT NOT NULL,
  recovery_wrapped TEXT,
  recovery_secret_digest TEXT,
  escrow_key TEXT,
  email_verified BIGINT NOT NULL DEFAULT 0,
  created_ms BIGINT NOT NULL
);
CREATE INDEX accounts_vault_id ON accounts (vault_id);
CREATE INDEX accounts_vault_token_digest ON accounts (vault_token_digest);
CREATE TABLE account_sessions (
  token_digest TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
  created_ms BIGINT NOT NULL
);
CREATE INDEX account_sessions_account ON account_sessions (account_id);
CREATE TABLE account_codes (
  account_id TEXT NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
  purpose TEXT NOT NULL,
  code_digest TEXT NOT NULL,
  expires_ms BIGINT NOT NULL,
  wrong_tries BIGINT NOT NULL DEFAULT 0,
  used BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (account_id, purpose)
);
CREATE TABLE account_reset_tokens (
  token_digest TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts (id) ON DELETE CASCADE,
  expires_ms BIGINT NOT NULL
);
CREATE INDEX account_reset_tokens_account ON account_reset_tokens (account_id);
CREATE TABLE account_rate_limits (
  bucket TEXT PRIMARY KEY,
  window_end_ms BIGINT NOT NULL,
  hits BIGINT NOT NULL
);
CREATE INDEX account_rate_limits_end ON account_rate_limits (window_end_ms);
)sql";

}  // namespace

const std::vector<SqlMigration>& accountMigrations() {
  static const std::vector<SqlMigration> steps{{1, kVersion1, kVersion1}};
  return steps;
}

}  // namespace plivan::server
