/*
 * Finds a patient's name by searching the ward board's beds for the admission, with an empty name
 * for every miss.
 */
#include "features/acute/state/admission_patient.h"

#include "core/service_locator.h"
#include "features/inpatient/data/ipd_repository.h"
#include "features/inpatient/state/ipd_notifier.h"

namespace hc {

IpdNotifier* admissionPatientNames() {
  if (!serviceLocator().isRegistered<IpdRepository>()) return nullptr;
  return &ipdProvider();
}

QString admissionPatientName(qint64 admissionId) {
  // Zero and negative numbers stop here, before the board is created or searched.
  if (admissionId <= 0) return {};
  const IpdNotifier* board = admissionPatientNames();
  if (!board) return {};
  for (const Bed& bed : board->state().beds) {
    if (bed.activeAdmissionId == admissionId) return bed.activePatientName.value_or(QString());
  }
  return {};
}

}  // namespace hc
