/*
 * Registers patients on this machine and answers lookups from the local store. A new patient is
 * written to the local store first and then queued for the server; if queueing fails, the local
 * row is taken back, so a row does not pass for a saved patient. Searches read the local rows
 * alone, while the question which registrations still wait goes to the sync engine.
 */
#include "core/offline/patient_local_repository.h"

#include "core/app_logger.h"
#include "core/offline/sync_engine.h"

#include <exception>

namespace hc {

SsotRepository<PatientRecord> patientSsotRepository() {
  return SsotRepository<PatientRecord>(QStringLiteral("patients_ssot"), &patientFromJson,
                                       &patientToJson);
}

// None stands for a blank id, an unknown patient, a blank name and a failed read alike; only the
// failed read leaves a trace, in the log.
std::optional<QString> storedPatientName(const QString& patientId) {
  if (patientId.trimmed().isEmpty()) return std::nullopt;
  try {
    if (const std::optional<PatientRecord> record = patientSsotRepository().find(patientId)) {
      const QString name = record->fullName.trimmed();
      if (!name.isEmpty()) return name;
    }
  } catch (const std::exception& e) {
    logWarning(QStringLiteral("The local patient store could not be read: ") +
               QString::fromUtf8(e.what()));
  }
  return std::nullopt;
}

namespace {

// A whole number of years written in decimal digits, else none.
std::optional<int> ageFromText(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  const QString digits = text->trimmed();
  if (digits.isEmpty()) return std::nullopt;
  for (const QChar c : digits) {
    // Only ASCII digits pass, so "-3", "3.5" and "30 y" give none, while " 30 " was trimmed and
    // gives 30.
    if (c < u'0' || c > u'9') return std::nullopt;
  }
  bool ok = false;
  // Digits alone can still overflow: "99999999999" does not fit an int, ok stays false and the age
  // is left out.
  const int age = digits.toInt(&ok);
  return ok ? std::optional<int>(age) : std::nullopt;
}

}  // namespace

// Leaves patientId unset; registerPatient assigns it.
PatientRecord registrationDraft(const PatientRegistration& form) {
  PatientRecord record;
  record.fullName = form.fullName;
  record.phone = form.phone;
  record.gender = form.gender;
  record.genderDisplay.clear();
  record.age = ageFromText(form.age);
  record.nationalId = form.nationalId;
  record.address = form.address;
  record.governorate = form.governorate;
  return record;
}

PatientLocalRepository::PatientLocalRepository(std::shared_ptr<SyncEngine> engine,
                                               UuidGenerator uuids,
                                               SsotRepository<PatientRecord> patients)
    : engine_(std::move(engine)), uuids_(std::move(uuids)), patients_(std::move(patients)) {}

QCoro::Task<PatientRecord> PatientLocalRepository::registerPatient(PatientRecord draft) {
  PatientRecord record = std::move(draft);
  // Replaces any id the draft brought, so registering the same draft twice makes two patients.
  record.patientId = uuids_();
  patients_.upsertLocal(record.patientId, record);

  // The local copy of the pointer holds the engine across the wait. The repository itself must
  // also outlive the task, as patients_ is used afterwards when queueing failed.
  const std::shared_ptr<SyncEngine> engine = engine_;
  std::exception_ptr failure;
  try {
    co_await engine->queuePatientInsert(patientToJson(record), record.patientId);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Not queued: the local copy must not stand for a saved patient.
    try {
      // If this removal fails too, that is only logged, and the caller still gets the original
      // queueing failure.
      patients_.remove(record.patientId);
    } catch (...) {
      logWarning(QStringLiteral("[patients_ssot] Unqueued patient could not be removed: ") +
                     record.patientId,
                 std::current_exception());
    }
    std::rethrow_exception(failure);
  }
  co_return record;
}

std::vector<PatientRecord> PatientLocalRepository::localPatients() const {
  return patients_.readAll();
}

// Scans all local rows. A blank query matches each of them; otherwise a part of the name, phone or
// national id is enough, ignoring case.
std::vector<PatientRecord> PatientLocalRepository::searchLocal(const QString& query) const {
  const QString needle = query.trimmed();
  std::vector<PatientRecord> found;
  for (PatientRecord& p : patients_.readAll()) {
    const bool match = needle.isEmpty() || p.fullName.contains(needle, Qt::CaseInsensitive) ||
                       p.phone.contains(needle, Qt::CaseInsensitive) ||
                       p.nationalId.value_or(QString()).contains(needle, Qt::CaseInsensitive);
    if (match) found.push_back(std::move(p));
  }
  return found;
}

QCoro::Task<QSet<QString>> PatientLocalRepository::queuedRegistrations() const {
  const std::shared_ptr<SyncEngine> engine = engine_;
  co_return co_await engine->queuedPatientInserts();
}

}  // namespace hc
