// The patient search of DoctorDashboardNotifier, shared by the patient
// directory and the quick patient search.

#include "features/practice/state/doctor_dashboard_notifier.h"

#include "core/app_logger.h"

#include <QPointer>

namespace hc {

using namespace Qt::StringLiterals;

QCoro::Task<> DoctorDashboardNotifier::searchPatients(QString query, PatientSearchFilters filters) {
  QPointer<DoctorDashboardNotifier> self(this);
  if (disposed_) co_return;
  const quint64 generation = generation_;
  // Numbers this search: if search 1 answers after search 2 has started, 1 no longer equals
  // patientSearches_ and its result is dropped.
  const quint64 search = ++patientSearches_;
  setState(state_.copyWith({.isSearching = true}));
  const std::shared_ptr<DoctorEmrRepository> repository = deps_.repository;
  std::exception_ptr failure;
  try {
    std::vector<PatientRecord> found =
        co_await repository->searchPatients(std::move(query), std::move(filters));
    // A superseded search also leaves isSearching set, because the newer one is still running and
    // clears it itself.
    if (!self || disposed_ || generation != generation_ || search != patientSearches_) co_return;
    setState(state_.copyWith({.patientSearchResults = std::move(found), .isSearching = false}));
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  // Logged before the checks, so a failure is recorded even when the search is outdated or the
  // notifier is gone.
  logWarning(u"[DoctorDashboardNotifier] The patient search failed"_s, failure);
  if (!self || disposed_ || generation != generation_ || search != patientSearches_) co_return;
  setState(state_.copyWith({.isSearching = false}));
}

}  // namespace hc
