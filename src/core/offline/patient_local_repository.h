#pragma once
// The front desk's repository of patients created on this machine: a
// registration is stored locally first, in "patients_ssot", and then queued
// for the server; searches read the same box, which also holds the patients
// that hydration and the delta pull brought in.
//
//   auto repo = serviceLocator().get<PatientLocalRepository>();
//   PatientRecord draft;
//   draft.fullName = name; draft.phone = phone; draft.age = age;
//   PatientRecord saved = co_await repo->registerPatient(draft);  // saved.patientId is new
//
// Main thread only.

#include "core/json.h"
#include "core/offline/patient_record.h"
#include "core/offline/ssot_repository.h"
#include "core/uuid.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace hc {

class SyncEngine;

// The local record store of patients: "patients_ssot" read and written with
// the patient record's JSON reader and writer.
SsotRepository<PatientRecord> patientSsotRepository();

class PatientLocalRepository {
 public:
  PatientLocalRepository(std::shared_ptr<SyncEngine> engine, UuidGenerator uuids,
                         SsotRepository<PatientRecord> patients);

  // Registers a patient created at this desk: `draft` gets a new identifier
  // (a version-4 UUID), is stored in "patients_ssot" and then queued for the
  // server (SyncEngine::queuePatientInsert with the record's map). Returns the
  // stored record. Failures reach the caller: when the local copy cannot be
  // stored nothing is queued, and when the insert cannot be queued the local
  // copy is removed again, so a patient is never shown as saved without
  // being on its way to the server.
  QCoro::Task<PatientRecord> registerPatient(PatientRecord draft);

  // Every patient of "patients_ssot", in identifier order.
  std::vector<PatientRecord> localPatients() const;
  // The patients whose name, phone, identifier or national identifier
  // contains `query` (ignoring case and surrounding blanks); all of them for
  // a blank query.
  std::vector<PatientRecord> searchLocal(const QString& query) const;

 private:
  std::shared_ptr<SyncEngine> engine_;
  UuidGenerator uuids_;
  SsotRepository<PatientRecord> patients_;
};

}  // namespace hc
