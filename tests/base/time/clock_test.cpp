/*
 * Tests a TestClock, which holds one instant in microseconds since the epoch, and the readings it
 * derives from that instant: milliseconds, LocalDateTime, QDate and QDateTime. The ClockTimer
 * objects it creates fire only when advance() moves the clock past their due times. The timer
 * tests check the order of timeouts, restarting and stopping, changes made from inside a timeout
 * handler, and a timer that outlives its clock. The last test checks that SystemClock timers fire
 * through the real Qt event loop.
 */
#include "base/time/clock.h"
#include "base/time/system_clock.h"
#include "support/test_clock.h"

#include <QDateTime>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace plivan::test {
namespace {

using namespace std::chrono_literals;

// The local wall-clock reading of an instant, as Qt converts it (milliseconds only).
QString qtLocalText(long long epochMillis) {
  // The pattern yields exactly 23 characters, the same length as the prefix of
  // LocalDateTime::toString that the test below compares against.
  return QDateTime::fromMSecsSinceEpoch(epochMillis).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// Every reading truncates toward negative infinity: -1 µs gives -1 ms, and -1500000 µs (-1.5 s)
// gives -1500 ms with a microsecond field of 500000, counted up from -2 s.
TEST(ClockTest, EveryReadingComesFromTheOneInstant) {
  const struct {
    long long micros;
    long long millis;
    QString localMillis;  // the first 23 characters of the stored form
    int microsecond;
  } cases[] = {
      {1741946400123456, 1741946400123, qtLocalText(1741946400123), 123456},
      {1741946400000999, 1741946400000, qtLocalText(1741946400000), 999},
      {0, 0, qtLocalText(0), 0},
      // Before the epoch the fraction still counts forward from the whole second below.
      {-1, -1, qtLocalText(-1), 999999},
      {-1500000, -1500, qtLocalText(-1500), 500000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.micros);
    // A fresh clock per case, built straight from the microsecond count, so no case depends on
    // another.
    const TestClock clock(c.micros);
    EXPECT_EQ(clock.epochMicroseconds(), c.micros);
    EXPECT_EQ(clock.epochMilliseconds(), c.millis);
    // Only the millisecond part of the stored form is compared here; the microsecond digits are
    // checked through microsecond() on the next line.
    EXPECT_EQ(clock.now().toString().left(23), c.localMillis);
    EXPECT_EQ(clock.now().microsecond(), c.microsecond);
    EXPECT_EQ(clock.now(), LocalDateTime::fromEpochMicroseconds(c.micros));
    // The Qt readings are built from the millisecond value, so they drop any sub-millisecond part
    // of the instant.
    EXPECT_EQ(clock.today(), QDateTime::fromMSecsSinceEpoch(c.millis).date());
    EXPECT_EQ(clock.currentDateTime(), QDateTime::fromMSecsSinceEpoch(c.millis));
  }
}

// Advancing 36 hours from noon crosses two midnights and keeps the 250 µs fraction, and
// setEpochMilliseconds scales by 1000, so 5 ms reads back as 5000 µs.
TEST(ClockTest, TestClockIsSetByLocalTimeAndAdvances) {
  TestClock clock;
  EXPECT_EQ(clock.epochMicroseconds(), TestClock::kDefaultStart);
  const LocalDateTime noon(2025, 3, 20, 12, 0, 0, 250);
  clock.setNow(noon);
  EXPECT_EQ(clock.now(), noon);
  clock.advance(36h);
  EXPECT_EQ(clock.now(), LocalDateTime(2025, 3, 22, 0, 0, 0, 250));
  clock.setEpochMilliseconds(5);
  EXPECT_EQ(clock.epochMicroseconds(), 5000);
}

// Each handler records the clock reading it sees, so the expected lists show both the delivery
// order and that the clock stands at each due time while its handler runs, not at the end of
// advance().
TEST(ClockTest, TestTimersFireInTimeOrderAtTheirDueTimes) {
  TestClock clock;
  QObject owner;
  const long long start = clock.epochMilliseconds();
  std::vector<std::pair<char, long long>> fired;  // timer, clock reading at the time it fired
  const auto timer = [&](char name, int ms, bool singleShot) {
    ClockTimer* t = clock.createTimer(&owner);
    t->setSingleShot(singleShot);
    QObject::connect(t, &ClockTimer::timeout, &owner,
                     [&, name] { fired.emplace_back(name, clock.epochMilliseconds() - start); });
    t->start(ms);
    return t;
  };
  ClockTimer* once = timer('a', 250, true);
  timer('b', 100, false);
  // By 249 ms the repeating timer has come due at 100 and 200; the single-shot timer due at 250
  // has not.
  clock.advance(249ms);
  EXPECT_EQ(fired, (std::vector<std::pair<char, long long>>{{'b', 100}, {'b', 200}}));
  EXPECT_TRUE(once->isActive());
  clock.advance(101ms);
  // Advancing from 249 to 350 passes 250 and 300, and the two timers fire in that order, not in
  // the order they were created.
  EXPECT_EQ(fired, (std::vector<std::pair<char, long long>>{{'b', 100}, {'b', 200}, {'a', 250}, {'b', 300}}));
  EXPECT_FALSE(once->isActive());
  EXPECT_EQ(clock.epochMilliseconds() - start, 350);
  EXPECT_EQ(clock.activeTimers(), 1);
}

// Each restart without an argument reuses the 400 ms interval counted from the current reading, so
// five 300 ms gaps (1500 ms in all) never let it fire. It then fires only once a full 400 ms
// passes: 399 ms is not enough.
TEST(ClockTest, RestartingPushesATimerBackAndStoppingSilencesIt) {
  TestClock clock;
  QObject owner;
  ClockTimer* debounce = clock.createTimer(&owner);
  debounce->setSingleShot(true);
  int fired = 0;
  QObject::connect(debounce, &ClockTimer::timeout, &owner, [&] { ++fired; });
  debounce->start(400);
  for (int i = 0; i < 5; ++i) {
    clock.advance(300ms);
    debounce->start();  // still busy: count again from now
  }
  EXPECT_EQ(fired, 0);
  clock.advance(399ms);
  EXPECT_EQ(fired, 0);
  clock.advance(1ms);
  EXPECT_EQ(fired, 1);
  debounce->start(10);
  // Stopping after a restart cancels the pending 10 ms timeout, so a whole second passes with no
  // further firing.
  debounce->stop();
  clock.advance(1s);
  EXPECT_EQ(fired, 1);
}

// Both timers are due at 10 ms; the test relies on first running before second at that shared
// instant, so second is deleted before its turn and never fires. The restart puts first's second
// firing at 60 ms.
TEST(ClockTest, ATimerMayRestartOrDeleteTimersWhileFiring) {
  TestClock clock;
  QObject owner;
  ClockTimer* first = clock.createTimer(&owner);
  ClockTimer* second = clock.createTimer(&owner);
  first->setSingleShot(true);
  second->setSingleShot(true);
  int secondFired = 0;
  int firstFired = 0;
  QObject::connect(first, &ClockTimer::timeout, &owner, [&] {
    if (++firstFired == 1) first->start(50);  // once more, counted from its own due time
    // On the second firing, second is already null, and deleting a null pointer does nothing.
    delete second;
    second = nullptr;
  });
  QObject::connect(second, &ClockTimer::timeout, &owner, [&] { ++secondFired; });
  first->start(10);
  second->start(10);
  clock.advance(100ms);
  EXPECT_EQ(firstFired, 2);
  EXPECT_EQ(secondFired, 0);
  EXPECT_EQ(clock.activeTimers(), 0);
}

// The timer belongs to owner, not to the clock, so it survives the clock's scope; it then reports
// inactive, and start() leaves it inactive.
TEST(ClockTest, TimersOutliveTheirTestClockHarmlessly) {
  QObject owner;
  ClockTimer* timer = nullptr;
  {
    TestClock clock;
    timer = clock.createTimer(&owner);
    timer->start(5);
  }
  EXPECT_FALSE(timer->isActive());
  timer->start(5);  // no clock any more: nothing to run on
  EXPECT_FALSE(timer->isActive());
  delete timer;
}

// QSignalSpy::wait runs the event loop for up to 5 s; a 1 ms single-shot timer should fire well
// within that and then be inactive.
TEST(ClockTest, SystemClockTimersRunOnTheEventLoop) {
  const SystemClock clock;
  QObject owner;
  ClockTimer* timer = clock.createTimer(&owner);
  timer->setSingleShot(true);
  QSignalSpy fired(timer, &ClockTimer::timeout);
  timer->start(1);
  EXPECT_TRUE(timer->isActive());
  ASSERT_TRUE(fired.wait(5000));
  EXPECT_FALSE(timer->isActive());
  EXPECT_EQ(fired.count(), 1);
}

}  // namespace
}  // namespace plivan::test
