#pragma once
// The front desk's repository of patients created on this machine: a
// registration is stored locally first, in "patients_ssot", and then queued
// for the server; searches read the same box, which also holds the patients
// that hydration and the delta pull brought in.
//
//   auto repo = serviceLocator().get<PatientLocalRepository>();
//   PatientRegistration form{.fullName = name, .phone = phone, .age = ageText};
//   PatientRecord saved = co_await repo->registerPatient(registrationDraft(form));
//   // saved.patientId is new; saved.age is none when ageText was no whole number
//
// Main thread only.

#include "core/json.h"
#include "core/offline/patient_record.h"
#include "core/offline/ssot_repository.h"
#include "core/uuid.h"

#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace hc {

class SyncEngine;

// The local record store of patients: "patients_ssot" read and written with
// the patient record's JSON reader and writer.
SsotRepository<PatientRecord> patientSsotRepository();

// The full name of the patient `patientId` in "patients_ssot" (hydration,
// the delta pull and this desk's registrations fill it), or nullopt when the
// store has no such patient, no name for it, or cannot be read. Screens use
// it to name a patient they only know by identifier.
std::optional<QString> storedPatientName(const QString& patientId);

// What a registration form gives for a new patient.
struct PatientRegistration {
  QString fullName{};
  QString phone{};
  QString gender = QStringLiteral("M");
  std::optional<QString> age{};  // the text typed
  std::optional<QString> nationalId{};
  std::optional<QString> address{};
  std::optional<QString> governorate{};
};

// The record a registration starts from: name, phone, gender, national id,
// address and governorate as given; the age read from its text (blanks
// around it ignored) when that is a whole number in decimal digits, else
// none ("42" gives 42; "abc", "4.5", "-3" and "" give none);
// allergies, chronic conditions, notes and the gender's display text empty;
// date of birth, job, marital status and children none. The identifier is
// left for registerPatient().
PatientRecord registrationDraft(const PatientRegistration& form);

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
  // The patients whose full name, phone or national identifier contains
  // `query` (ignoring case and surrounding blanks), in identifier order; all
  // of them for a blank query. Throws when the box cannot be read.
  std::vector<PatientRecord> searchLocal(const QString& query) const;
  // The identifiers of the patients registered here whose insert still
  // waits in the outbox (SyncEngine::queuedPatientInserts). Store failures
  // reach the caller.
  QCoro::Task<QSet<QString>> queuedRegistrations() const;

 private:
  std::shared_ptr<SyncEngine> engine_;
  UuidGenerator uuids_;
  SsotRepository<PatientRecord> patients_;
};

}  // namespace hc
