#pragma once

#include "server/storage/sql_store.h"

#include <cstdint>
#include <optional>
#include <string>

namespace plivan::server {

// At most `maxHits` requests per fixed window of `windowMs`.
struct RateRule {
  std::int64_t maxHits = 0;
  std::int64_t windowMs = 0;
};

// Counts requests per bucket ("giris:eposta:ali@example.com") in the account_rate_limits table,
// inside the caller's transaction, so every server process sharing the database counts together.
class RateLimiter {
 public:
  // Counts one request. Absent when it is allowed; otherwise the whole seconds (at least 1) until
  // the bucket's window ends, for the Retry-After header.
  static std::optional<std::int64_t> hit(SqlSession& session, const std::string& bucket, RateRule rule,
                                         std::int64_t nowMs);
  // Drops buckets whose window has ended.
  static void purgeEnded(SqlSession& session, std::int64_t nowMs);
};

}  // namespace plivan::server
