#pragma once

#include "base/time/clock.h"

#include <chrono>
#include <vector>

namespace plivan::test {

class TestClockTimer;

// A clock that stands still until the test moves it. Advancing fires, in time order, every timer
// of this clock that falls due on the way, each at its own due time; nothing waits for real time.
class TestClock final : public Clock {
 public:
  // Friday 14 March 2025, 10:00:00 UTC: a fixed start, so runs do not depend on the day.
  static constexpr long long kDefaultStart = 1741946400000000;

  explicit TestClock(long long epochMicroseconds = kDefaultStart) : micros_(epochMicroseconds) {}
  ~TestClock() override;
  TestClock(const TestClock&) = delete;
  TestClock& operator=(const TestClock&) = delete;

  long long epochMicroseconds() const override { return micros_; }
  ClockTimer* createTimer(QObject* parent) const override;

  void setEpochMicroseconds(long long micros) { micros_ = micros; }
  void setEpochMilliseconds(long long millis) { micros_ = millis * 1000; }
  // Sets the clock to a local wall-clock time.
  void setNow(const LocalDateTime& local);
  void advance(std::chrono::microseconds step);
  // Advances in steps of `step` until `condition` holds or `limit` has passed; whether it held.
  template <typename Condition>
  bool advanceUntil(Condition condition, std::chrono::milliseconds limit,
                    std::chrono::milliseconds step = std::chrono::milliseconds(50)) {
    for (auto passed = std::chrono::milliseconds(0); !condition(); passed += step) {
      if (passed >= limit) return false;
      advance(step);
    }
    return true;
  }
  // Timers of this clock that are running.
  int activeTimers() const;

 private:
  friend class TestClockTimer;

  long long micros_;
  long long nextSequence_ = 0;
  mutable std::vector<TestClockTimer*> timers_;
};

}  // namespace plivan::test
