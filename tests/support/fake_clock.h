#pragma once
// A clock that only moves when a test advances it.

#include "core/clock.h"

#include <QPointer>
#include <QTimeZone>

#include <map>
#include <utility>

namespace hc::test {

class FakeClock final : public Clock {
 public:
  explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC));

  QDateTime now() const override { return now_; }
  TimerId schedule(std::chrono::milliseconds delay, const QObject* context,
                   std::function<void()> fn) override;
  void cancel(TimerId id) override;

  // Moves time forward, firing due calls in time order (calls scheduled while
  // advancing fire too when they fall inside the span).
  void advance(std::chrono::milliseconds span);
  void setNow(const QDateTime& now) { now_ = now; }
  std::size_t pendingCount() const { return pending_.size(); }
  // Whether a call is waiting to fire exactly `delay` from now.
  bool hasPendingIn(std::chrono::milliseconds delay) const;

 private:
  struct Pending {
    QDateTime due;
    QPointer<const QObject> context;
    bool hasContext;
    std::function<void()> fn;
  };
  QDateTime now_;
  TimerId next_ = 0;
  std::map<TimerId, Pending> pending_;
};

// Installs a FakeClock as appClock() for the lifetime of the object.
class ScopedAppClock {
 public:
  explicit ScopedAppClock(FakeClock& clock) { setAppClock(&clock); }
  ~ScopedAppClock() { setAppClock(nullptr); }
};

}  // namespace hc::test
