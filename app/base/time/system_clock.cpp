/*
 * Backs the Clock interface with std::chrono::system_clock, and implements ClockTimer with a
 * wrapped QTimer whose timeout is relayed as the ClockTimer's own signal.
 */
#include "base/time/system_clock.h"

#include <QTimer>

#include <chrono>

namespace plivan {

namespace {

class SystemClockTimer final : public ClockTimer {
 public:
  explicit SystemClockTimer(QObject* parent) : ClockTimer(parent) {
    connect(&timer_, &QTimer::timeout, this, &ClockTimer::timeout);
  }

  // The single-shot flag and the interval reach the QTimer only here, so changing them while it
  // runs takes effect at the next start.
  void start() override {
    timer_.setSingleShot(isSingleShot());
    timer_.start(interval());
  }
  void stop() override { timer_.stop(); }
  bool isActive() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

}  // namespace

long long SystemClock::epochMicroseconds() const {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

ClockTimer* SystemClock::createTimer(QObject* parent) const {
  return new SystemClockTimer(parent);
}

}  // namespace plivan
