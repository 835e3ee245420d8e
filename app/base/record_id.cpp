/*
 * Builds record ids from a clock reading and a number drawn from one std::mt19937, seeded once
 * from std::random_device. A mutex serialises the draws because every thread shares that one
 * engine.
 */
#include "base/record_id.h"

#include "base/time/clock.h"

#include <mutex>
#include <random>

namespace plivan {
namespace {

std::mt19937& randomSource() {
  static std::mt19937 source{std::random_device{}()};
  return source;
}

std::mutex& randomMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

int randomBelow(int bound) {
  std::lock_guard lock(randomMutex());
  return std::uniform_int_distribution<int>(0, bound - 1)(randomSource());
}

QString makeRecordId(const Clock& clock, const QString& prefix) {
  return prefix + QLatin1Char('_') + QString::number(clock.epochMicroseconds()) + QLatin1Char('_') +
         QString::number(randomBelow(999999));
}

}  // namespace plivan
