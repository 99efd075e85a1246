#pragma once
// The injectable clock and timer source.
//
// Everything that reads the time or waits goes through a Clock, so tests drive
// time with FakeClock (tests/support) instead of sleeping. The application uses
// systemClock(); code that has no constructor argument for a clock uses
// appClock(), which tests may replace with setAppClock().

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <functional>

namespace hc {

class Clock {
 public:
  using TimerId = std::uint64_t;

  virtual ~Clock() = default;

  // Wall-clock time, UTC.
  virtual QDateTime now() const = 0;
  qint64 nowMs() const { return now().toMSecsSinceEpoch(); }

  // Runs `fn` once after `delay` in the main thread. When `context` is given
  // and destroyed first, `fn` never runs. Returns an id for cancel().
  virtual TimerId schedule(std::chrono::milliseconds delay, const QObject* context,
                           std::function<void()> fn) = 0;
  // Cancels a scheduled call; unknown or fired ids are ignored.
  virtual void cancel(TimerId id) = 0;
};

// The real clock (QDateTime + QTimer).
Clock& systemClock();

// The process-wide clock for code without an injected one.
Clock& appClock();
// Replaces appClock(); pass nullptr to restore the system clock. Tests only.
void setAppClock(Clock* clock);

// Awaitable pause on a clock: co_await sleepFor(clock, 200ms).
class SleepAwaiter {
 public:
  SleepAwaiter(Clock& clock, std::chrono::milliseconds delay) : clock_(clock), delay_(delay) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) {
    clock_.schedule(delay_, nullptr, [handle] { handle.resume(); });
  }
  void await_resume() const noexcept {}

 private:
  Clock& clock_;
  std::chrono::milliseconds delay_;
};

inline SleepAwaiter sleepFor(Clock& clock, std::chrono::milliseconds delay) {
  return SleepAwaiter(clock, delay);
}

// A restartable single-shot or repeating timer on a Clock, for debounce and
// poll timers whose interval comes from a constructor argument.
class ClockTimer : public QObject {
  Q_OBJECT
 public:
  ClockTimer(Clock& clock, std::chrono::milliseconds interval, bool repeating,
             QObject* parent = nullptr);
  ~ClockTimer() override;

  void start();  // (re)starts from now
  void stop();
  bool isActive() const { return active_; }
  std::chrono::milliseconds interval() const { return interval_; }
  void setInterval(std::chrono::milliseconds interval) { interval_ = interval; }

 Q_SIGNALS:
  // Fires when the interval has elapsed (each interval when repeating).
  void timeout();

 private:
  void arm();

  Clock& clock_;
  std::chrono::milliseconds interval_;
  bool repeating_;
  bool active_ = false;
  Clock::TimerId id_ = 0;
};

}  // namespace hc
