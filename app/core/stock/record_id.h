#pragma once

#include <QString>

namespace plivan {

// "<prefix>_<epoch microseconds>_<random below 999999>", drawn from one random source that lives
// as long as the process.
QString makeRecordId(const QString& prefix);

// A random integer in [0, bound) from the same process-wide source.
int randomBelow(int bound);

}  // namespace plivan
