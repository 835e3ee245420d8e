/*
 * Runs the test clock's timers without real time. Each timer adds itself to the clock's shared
 * list when made and takes itself out when destroyed. start() stamps a due time in microseconds
 * and a start sequence. advance() keeps firing the earliest active timer due by the target, with
 * ties going to the timer started first. Before each timeout it moves the clock to that due time
 * and reschedules or stops the timer.
 */
#include "support/test_clock.h"

#include <QTime>

#include <algorithm>

namespace plivan::test {

class TestClockTimer final : public ClockTimer {
 public:
  TestClockTimer(TestClock* clock, QObject* parent) : ClockTimer(parent), clock_(clock) {
    clock_->timers_.push_back(this);
  }
  ~TestClockTimer() override {
    // clock_ is null once the clock is gone, and then there is no list left to leave.
    if (clock_ != nullptr) std::erase(clock_->timers_, this);
  }

  void start() override {
    if (clock_ == nullptr) return;
    active_ = true;
    // Due time counts from the clock's current time, e.g. a 250 ms interval at now 0 gives due
    // 250000.
    due_ = clock_->micros_ + step();
    // Orders timers that fall due at the same microsecond: the one started earlier fires first.
    sequence_ = clock_->nextSequence_++;
  }
  void stop() override { active_ = false; }
  bool isActive() const override { return active_; }

  // A repeating timer of 0 ms would fire forever within one advance: it counts as 1 ms.
  long long step() const { return std::max(interval(), isSingleShot() ? 0 : 1) * 1000LL; }

  TestClock* clock_;
  bool active_ = false;
  long long due_ = 0;
  long long sequence_ = 0;
};

// A timer left behind has no time to run on: it stays stopped.
TestClock::~TestClock() {
  for (TestClockTimer* timer : timers_) {
    timer->clock_ = nullptr;
    timer->active_ = false;
  }
}

ClockTimer* TestClock::createTimer(QObject* parent) const {
  return new TestClockTimer(const_cast<TestClock*>(this), parent);
}

void TestClock::setNow(const LocalDateTime& local) {
  const QDateTime time(local.date(), QTime(local.hour(), local.minute(), local.second()));
  micros_ = time.toMSecsSinceEpoch() * 1000 + local.microsecond();
}

void TestClock::advance(std::chrono::microseconds step) {
  const long long target = micros_ + step.count();
  for (;;) {
    TestClockTimer* next = nullptr;
    // Every pass scans all timers again, because the previous timeout may have changed any of
    // them.
    for (TestClockTimer* timer : timers_) {
      if (!timer->active_ || timer->due_ > target) continue;
      if (next == nullptr || timer->due_ < next->due_ ||
          (timer->due_ == next->due_ && timer->sequence_ < next->sequence_)) {
        next = timer;
      }
    }
    if (next == nullptr) break;
    // A due time already behind the clock does not move the clock backwards.
    micros_ = std::max(micros_, next->due_);
    if (next->isSingleShot()) {
      next->active_ = false;
    } else {
      // Rescheduled before the signal, so a handler's stop() or start() has the last word; 100 ms
      // due at 100000 becomes 200000.
      next->due_ += next->step();
    }
    emit next->timeout();  // may start, stop or delete any timer, this one included
  }
  // The clock ends exactly on the target even when nothing fell due.
  micros_ = target;
}

int TestClock::activeTimers() const {
  return static_cast<int>(std::count_if(timers_.begin(), timers_.end(), [](auto* t) { return t->active_; }));
}

}  // namespace plivan::test
