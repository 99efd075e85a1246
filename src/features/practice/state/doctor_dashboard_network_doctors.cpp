// The referral network's doctors of DoctorDashboardNotifier, shared by every
// referral sheet.

#include "features/practice/state/doctor_dashboard_notifier.h"

#include "core/app_logger.h"

#include <QPointer>

namespace hc {

using namespace Qt::StringLiterals;

QCoro::Task<> DoctorDashboardNotifier::loadNetworkDoctors(QString specialty) {
  QPointer<DoctorDashboardNotifier> self(this);
  if (disposed_) co_return;
  const quint64 generation = generation_;
  // Numbers this call so that the newest one wins: if call 1 is answered after call 2 has started,
  // 1 no longer equals the counter and its rows are dropped.
  const quint64 load = ++networkDoctorLoads_;
  const std::shared_ptr<DoctorEmrRepository> repository = deps_.repository;
  std::exception_ptr failure;
  try {
    const std::vector<Json> rows = co_await repository->getNetworkDoctors(std::move(specialty));
    // The pointer is tested first, because the other tests read members of a notifier that may
    // have been destroyed during the wait.
    if (!self || disposed_ || generation != generation_ || load != networkDoctorLoads_) co_return;
    std::vector<NetworkDoctor> doctors;
    doctors.reserve(rows.size());
    for (const Json& row : rows) doctors.push_back(NetworkDoctor::fromJson(row));
    setState(state_.copyWith({.networkDoctors = std::move(doctors)}));
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  // A failure is only logged; the doctors already in the state stay there.
  logWarning(u"[DoctorDashboardNotifier] The network doctors could not be read"_s, failure);
}

}  // namespace hc
