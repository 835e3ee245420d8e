#pragma once

#include "base/time/local_date_time.h"

#include <QDate>
#include <QDateTime>
#include <QObject>

namespace plivan {

// A timer that counts the time of the clock that made it: Qt's own timer on the system clock, the
// advances of a test clock in tests. The part of QTimer's interface the program uses.
class ClockTimer : public QObject {
  Q_OBJECT

 public:
  void setSingleShot(bool singleShot) { singleShot_ = singleShot; }
  bool isSingleShot() const { return singleShot_; }
  void setInterval(int milliseconds) { interval_ = milliseconds; }
  int interval() const { return interval_; }
  // Starts counting the interval from now; a running timer starts over.
  virtual void start() = 0;
  void start(int milliseconds) {
    setInterval(milliseconds);
    start();
  }
  virtual void stop() = 0;
  virtual bool isActive() const = 0;

 signals:
  void timeout();

 protected:
  explicit ClockTimer(QObject* parent) : QObject(parent) {}

 private:
  bool singleShot_ = false;
  int interval_ = 0;
};

// The one source of the current time. The program runs on SystemClock; tests set and advance a
// clock of their own, so no result depends on when or how fast a test runs.
class Clock {
 public:
  virtual ~Clock() = default;

  // The current instant as microseconds since the Unix epoch.
  virtual long long epochMicroseconds() const = 0;
  // A stopped timer that counts this clock's time, owned by `parent`.
  virtual ClockTimer* createTimer(QObject* parent) const = 0;

  // Milliseconds since the Unix epoch: the change stamp of synced rows, sync run times.
  long long epochMilliseconds() const;
  // The local wall-clock time to the microsecond.
  LocalDateTime now() const;
  QDate today() const;
  // The local time as a QDateTime (milliseconds), for the values stored in that form.
  QDateTime currentDateTime() const;
};

}  // namespace plivan
