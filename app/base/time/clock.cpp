#include "base/time/clock.h"

namespace plivan {

long long Clock::epochMilliseconds() const {
  const long long micros = epochMicroseconds();
  // Rounded down also before the epoch, as the system clock's own milliseconds are.
  return micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
}

LocalDateTime Clock::now() const {
  return LocalDateTime::fromEpochMicroseconds(epochMicroseconds());
}

QDate Clock::today() const {
  return now().date();
}

QDateTime Clock::currentDateTime() const {
  return QDateTime::fromMSecsSinceEpoch(epochMilliseconds());
}

}  // namespace plivan
