/*
 * Gives milliseconds since the epoch, either from the system clock cut to whole milliseconds or
 * from an atomic value that tests set.
 */
#include "server/storage/server_clock.h"

#include <chrono>

namespace plivan::server {

std::int64_t SystemServerClock::nowMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

ManualServerClock::ManualServerClock(std::int64_t startMs) : nowMs_(startMs) {}

std::int64_t ManualServerClock::nowMs() const {
  return nowMs_.load();
}

void ManualServerClock::advanceMs(std::int64_t ms) {
  // A negative ms moves the clock back.
  nowMs_ += ms;
}

}  // namespace plivan::server
