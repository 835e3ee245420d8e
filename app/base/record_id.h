#pragma once

#include <QString>

namespace plivan {

class Clock;

// "<prefix>_<epoch microseconds>_<random below 999999>", the time from `clock` and the number drawn
// from one random source that lives as long as the process.
QString makeRecordId(const Clock& clock, const QString& prefix);

// A random integer in [0, bound) from the same process-wide source.
int randomBelow(int bound);

}  // namespace plivan
