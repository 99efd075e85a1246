#pragma once
// The doctor group's four figures on the role home, from the practice
// notifier: the day's total, the waiting patients ("pending_count"), the
// completed visits and the incoming referrals ("pending_referrals_count").
//
// figures() reads the notifier in use (zeros while there is none); refresh()
// takes the notifier (building it when needed) and starts loadDashboard() for
// the selected day and then, without waiting for it, loadReferrals().
// figuresChanged() fires when a new state changes the four values, and when
// the notifier is replaced (a new role).

#include "shell/home/home_figures.h"

#include <QMetaObject>
#include <QPointer>

namespace hc {

class DoctorDashboardProvider;
class DoctorDashboardNotifier;
struct DoctorDayStats;

// The figures of a day's totals, in the order of the doctor group's cards.
HomeFigureValues doctorHomeFigureValues(const DoctorDayStats& stats);

class DoctorHomeFigures final : public HomeFigureSource {
  Q_OBJECT
 public:
  // `provider` must outlive the source.
  explicit DoctorHomeFigures(DoctorDashboardProvider& provider, QObject* parent = nullptr);

  HomeFigureValues figures() const override;
  void refresh() override;

 private:
  // Follows the state changes of `notifier` (once per notifier).
  void follow(DoctorDashboardNotifier& notifier);

  DoctorDashboardProvider& provider_;
  QPointer<DoctorDashboardNotifier> followed_;
  HomeFigureValues last_;
};

// The application's doctor figures, over doctorDashboardProvider() (owned by
// it): what the practice area registers for HomeRoleGroup::doctor.
HomeFigureSource& doctorHomeFigures();

}  // namespace hc
