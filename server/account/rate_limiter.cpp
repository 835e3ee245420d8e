#include "server/account/rate_limiter.h"

#include <algorithm>

namespace plivan::server {

std::optional<std::int64_t> RateLimiter::hit(SqlSession& session, const std::string& bucket, RateRule rule,
                                             std::int64_t nowMs) {
  // Both dialects know ON CONFLICT; two processes inserting the same bucket then meet in the update.
  session.execute(
      "INSERT INTO account_rate_limits (bucket, window_end_ms, hits) VALUES ($1, $2, 0) "
      "ON CONFLICT (bucket) DO NOTHING",
      {bucket, nowMs + rule.windowMs});
  // A window that has ended starts again with this request.
  session.execute(
      "UPDATE account_rate_limits SET "
      "hits = CASE WHEN window_end_ms <= $2 THEN 1 ELSE hits + 1 END, "
      "window_end_ms = CASE WHEN window_end_ms <= $2 THEN $3 ELSE window_end_ms END "
      "WHERE bucket = $1",
      {bucket, nowMs, nowMs + rule.windowMs});
  const SqlRows rows =
      session.query("SELECT hits, window_end_ms FROM account_rate_limits WHERE bucket = $1", {bucket});
  if (rows.empty() || rows[0].integer(0) <= rule.maxHits) return std::nullopt;
  const std::int64_t remainingMs = rows[0].integer(1) - nowMs;
  return std::max<std::int64_t>(1, (remainingMs + 999) / 1000);
}

void RateLimiter::purgeEnded(SqlSession& session, std::int64_t nowMs) {
  session.execute("DELETE FROM account_rate_limits WHERE window_end_ms <= $1", {nowMs});
}

}  // namespace plivan::server
