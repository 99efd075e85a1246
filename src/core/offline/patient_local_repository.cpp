#include "core/offline/patient_local_repository.h"

#include "core/app_logger.h"
#include "core/offline/outbox_boxes.h"
#include "core/offline/outbox_values.h"
#include "core/offline/sync_engine.h"

#include "store/zorel.h"

namespace hc {

namespace {
const QString kPatientsBox = QStringLiteral("patients_ssot");
}

BoxLocalPatientStore::BoxLocalPatientStore(std::shared_ptr<OutboxBoxes> boxes)
    : boxes_(std::move(boxes)) {}

QCoro::Task<> BoxLocalPatientStore::upsertLocal(QString patientId, Json patient) {
  std::shared_ptr<OutboxBoxes> boxes = boxes_;
  OutboxBox box = co_await boxes->openOutboxBox(kPatientsBox);
  box->put(patientId.toStdString(), outbox_values::fromJson(patient));
  logInfo(QStringLiteral("[%1] Local SSOT Upsert committed: %2").arg(kPatientsBox, patientId));
}

PatientLocalRepository::PatientLocalRepository(std::shared_ptr<SyncEngine> engine,
                                               UuidGenerator uuids,
                                               std::shared_ptr<LocalPatientStore> store)
    : engine_(std::move(engine)), uuids_(std::move(uuids)), store_(std::move(store)) {}

QCoro::Task<QString> PatientLocalRepository::insertPatient(Json patient, QString patientId) {
  std::shared_ptr<LocalPatientStore> store = store_;
  std::shared_ptr<SyncEngine> engine = engine_;
  co_await store->upsertLocal(patientId, patient);
  const QString mutationId = co_await engine->queuePatientInsert(std::move(patient), patientId);
  co_return mutationId;
}

}  // namespace hc
