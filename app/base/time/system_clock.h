#pragma once

#include "base/time/clock.h"

namespace plivan {

// The computer's clock; its timers are Qt's timers. The program makes one at start-up.
class SystemClock final : public Clock {
 public:
  long long epochMicroseconds() const override;
  ClockTimer* createTimer(QObject* parent) const override;
};

}  // namespace plivan
