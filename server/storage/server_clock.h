#pragma once

#include <atomic>
#include <cstdint>

namespace plivan::server {

// Every time the services read (code expiry, rate windows, session ages) comes from here, so tests
// move time instead of sleeping.
class ServerClock {
 public:
  virtual ~ServerClock() = default;
  // Milliseconds since the Unix epoch, UTC.
  virtual std::int64_t nowMs() const = 0;
};

class SystemServerClock final : public ServerClock {
 public:
  std::int64_t nowMs() const override;
};

// A clock tests set and advance; safe to read from the server's worker threads.
class ManualServerClock final : public ServerClock {
 public:
  explicit ManualServerClock(std::int64_t startMs = 1'767'225'600'000);  // 2026-01-01 00:00 UTC
  std::int64_t nowMs() const override;
  void advanceMs(std::int64_t ms);

 private:
  std::atomic<std::int64_t> nowMs_;
};

}  // namespace plivan::server
