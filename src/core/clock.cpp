/*
 * Runs delayed calls on Qt timers, and builds the restartable ClockTimer on any Clock. Each
 * SystemClock call owns a single-shot QTimer, found by id until it fires or is cancelled.
 * ClockTimer holds at most one pending id and schedules anew for each repeat.
 */
#include "core/clock.h"

#include <QTimer>

#include <unordered_map>

namespace hc {

namespace {

class SystemClock final : public Clock {
 public:
  QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }

  TimerId schedule(std::chrono::milliseconds delay, const QObject* context,
                   std::function<void()> fn) override {
    // Ids start at 1, which leaves 0 free for ClockTimer to mean that nothing is pending.
    const TimerId id = ++next_;
    auto* timer = new QTimer(&holder_);
    timer->setSingleShot(true);
    QPointer<const QObject> guard(context);
    // A null guard alone could not tell a destroyed context from one that was never given.
    const bool hasContext = context != nullptr;
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, guard, hasContext, fn] {
      // Removed before fn runs, so cancelling this id inside fn does nothing.
      timers_.erase(id);
      timer->deleteLater();
      if (hasContext && !guard) return;
      fn();
    });
    timers_[id] = timer;
    timer->start(delay);
    return id;
  }

  void cancel(TimerId id) override {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    if (it->second) {
      it->second->stop();
      it->second->deleteLater();
    }
    timers_.erase(it);
  }

 private:
  QObject holder_;
  TimerId next_ = 0;
  std::unordered_map<TimerId, QPointer<QTimer>> timers_;
};

Clock* g_appClock = nullptr;

}  // namespace

Clock& systemClock() {
  static SystemClock* clock = new SystemClock();  // lives until exit, timers may outlive statics
  return *clock;
}

Clock& appClock() { return g_appClock ? *g_appClock : systemClock(); }

void setAppClock(Clock* clock) { g_appClock = clock; }

ClockTimer::ClockTimer(Clock& clock, std::chrono::milliseconds interval, bool repeating,
                       QObject* parent)
    : QObject(parent), clock_(clock), interval_(interval), repeating_(repeating) {}

ClockTimer::~ClockTimer() { stop(); }

void ClockTimer::start() {
  // Without this a second start() would leave two calls pending.
  stop();
  active_ = true;
  arm();
}

void ClockTimer::stop() {
  if (id_ != 0) clock_.cancel(id_);
  id_ = 0;
  active_ = false;
}

void ClockTimer::arm() {
  id_ = clock_.schedule(interval_, this, [this] {
    // State is settled before the signal, so a slot may call stop() or start() and have it hold.
    id_ = 0;
    if (repeating_) {
      arm();
    } else {
      active_ = false;
    }
    Q_EMIT timeout();
  });
}

}  // namespace hc
