/*
 * Keeps a hand-moved time and a map of pending calls; schedule() stamps each with an absolute due
 * time, and advance() runs those falling due.
 */
#include "support/fake_clock.h"

#include <QTimeZone>

namespace hc::test {

FakeClock::FakeClock(QDateTime start) : now_(std::move(start)) {}

Clock::TimerId FakeClock::schedule(std::chrono::milliseconds delay, const QObject* context,
                                   std::function<void()> fn) {
  const TimerId id = ++next_;
  pending_[id] = Pending{now_.addMSecs(delay.count()), QPointer<const QObject>(context),
                         context != nullptr, std::move(fn)};
  return id;
}

void FakeClock::cancel(TimerId id) {
  pending_.erase(id);
}

bool FakeClock::hasPendingIn(std::chrono::milliseconds delay) const {
  const QDateTime due = now_.addMSecs(delay.count());
  for (const auto& [id, call] : pending_) {
    if (call.due == due) return true;
  }
  return false;
}

void FakeClock::advance(std::chrono::milliseconds span) {
  const QDateTime end = now_.addMSecs(span.count());
  for (;;) {
    // The earliest due call (ties in scheduling order).
    auto best = pending_.end();
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
      if (it->second.due <= end && (best == pending_.end() || it->second.due < best->second.due))
        best = it;
    }
    if (best == pending_.end()) break;
    // Taken out of the map before it runs, so fn may schedule or cancel; the next pass scans the
    // map afresh.
    Pending call = std::move(best->second);
    pending_.erase(best);
    // At advance(10 ms), a call due at 5 ms that schedules another 5 ms on sees both fire. Overdue
    // calls don't turn time back.
    if (call.due > now_) now_ = call.due;
    if (call.hasContext && !call.context) continue;
    call.fn();
  }
  now_ = end;
}

}  // namespace hc::test
