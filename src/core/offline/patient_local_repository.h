#pragma once
// The front desk's repository of patients created on this machine: the
// registration stores the new patient locally first and then queues it for
// the server.
//
//   auto repo = serviceLocator().get<PatientLocalRepository>();
//   Json patient = ...;  // the patient's map, with its new identifier
//   QString mutationId = co_await repo->insertPatient(patient, patientId);
//
// Where the local copy goes is behind LocalPatientStore, so the local record
// store of the "_ssot" boxes can take this place without touching callers.

#include "core/json.h"
#include "core/uuid.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace hc {

class OutboxBoxes;
class SyncEngine;

// Keeps a patient's map on this machine under its identifier.
class LocalPatientStore {
 public:
  virtual ~LocalPatientStore() = default;
  // Stores `patient` under `patientId`, replacing an earlier row. Failures throw.
  virtual QCoro::Task<> upsertLocal(QString patientId, Json patient) = 0;
};

// The "patients_ssot" box, opened like the outbox boxes (master key).
class BoxLocalPatientStore final : public LocalPatientStore {
 public:
  explicit BoxLocalPatientStore(std::shared_ptr<OutboxBoxes> boxes);
  // Logs "[patients_ssot] Local SSOT Upsert committed: <id>".
  QCoro::Task<> upsertLocal(QString patientId, Json patient) override;

 private:
  std::shared_ptr<OutboxBoxes> boxes_;
};

class PatientLocalRepository {
 public:
  PatientLocalRepository(std::shared_ptr<SyncEngine> engine, UuidGenerator uuids,
                         std::shared_ptr<LocalPatientStore> store);

  // A new patient identifier (a version-4 UUID).
  QString newPatientId() const { return uuids_(); }

  // Stores the patient locally, then queues its insert for the server.
  // Returns the mutation id. A failure of either step reaches the caller; when
  // the local store fails nothing is queued.
  QCoro::Task<QString> insertPatient(Json patient, QString patientId);

 private:
  std::shared_ptr<SyncEngine> engine_;
  UuidGenerator uuids_;
  std::shared_ptr<LocalPatientStore> store_;
};

}  // namespace hc
