/*
 * Turns the practice notifier's day totals into the home figures and signals when they change.
 * Reading and signalling are separate: figures() asks the provider for its current notifier each
 * time, while last_ only serves to tell whether a followed notifier's new state matters. A
 * replaced notifier is announced at once, and its successor is followed from the next refresh()
 * on.
 */
#include "features/practice/state/doctor_home_figures.h"

#include "core/async.h"
#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/practice/state/doctor_dashboard_provider.h"

namespace hc {

HomeFigureValues doctorHomeFigureValues(const DoctorDayStats& stats) {
  HomeFigureValues values;
  values.counts = {stats.totalForDay, stats.pendingCount, stats.completedCount,
                   stats.pendingReferralsCount};
  return values;
}

DoctorHomeFigures::DoctorHomeFigures(DoctorDashboardProvider& provider, QObject* parent)
    : HomeFigureSource(parent), provider_(provider) {
  connect(&provider_, &DoctorDashboardProvider::notifierReplaced, this,
          [this] { Q_EMIT figuresChanged(); });
  if (DoctorDashboardNotifier* notifier = provider_.peek()) follow(*notifier);
}

void DoctorHomeFigures::follow(DoctorDashboardNotifier& notifier) {
  // refresh() comes through here each time, and a second connection would signal twice. followed_
  // turns null when its notifier is destroyed, so a new one at the same address is not mistaken
  // for it.
  if (followed_ == &notifier) return;
  followed_ = &notifier;
  last_ = doctorHomeFigureValues(notifier.state().dayStats);
  connect(&notifier, &DoctorDashboardNotifier::stateChanged, this,
          [this](const DoctorDashboardState& state) {
            const HomeFigureValues values = doctorHomeFigureValues(state.dayStats);
            // A state in which only isSearching changed, say, gives equal figures and stops here.
            if (values == last_) return;
            last_ = values;
            Q_EMIT figuresChanged();
          });
  // Its first load may have ended while it was being built.
  Q_EMIT figuresChanged();
}

HomeFigureValues DoctorHomeFigures::figures() const {
  const DoctorDashboardNotifier* notifier = provider_.peek();
  return notifier ? doctorHomeFigureValues(notifier->state().dayStats) : HomeFigureValues{};
}

void DoctorHomeFigures::refresh() {
  DoctorDashboardNotifier& notifier = provider_.notifier();
  // Connected before the loads start, so that the changes they cause are seen.
  follow(notifier);
  fireAndForget(notifier.loadDashboard());
  fireAndForget(notifier.loadReferrals());
}

HomeFigureSource& doctorHomeFigures() {
  static QPointer<DoctorHomeFigures> source;
  DoctorDashboardProvider& provider = doctorDashboardProvider();
  // The source is the provider's child and goes with it; the QPointer then reads null and a new
  // source is built.
  if (!source || source->parent() != &provider) source = new DoctorHomeFigures(provider, &provider);
  return *source;
}

}  // namespace hc
