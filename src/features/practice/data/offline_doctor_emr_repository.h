#pragma once
// The application's DoctorEmrRepository: the server through the shared
// client, the outbox for writes the server did not take, and the practice's
// copies in "emr_offline_cache".
//
// Reading a day (fetchTodayAppointments):
//  1. The cached reply of the day ("today_appointments_<date>", else
//     "appointments_payload") and the cached rows ("appointments") are read
//     first.
//  2. GET "doctor/appointments/today/?date=<date>" (15 s to send, 20 s to
//     receive). The reply's day is the body itself when it holds "kpis",
//     else its "data" map; a body whose "status" says other than "success"
//     has none.
//  3. A day whose "appointments" is a list keeps its map rows only (others
//     are dropped), is stored under "today_appointments_<date>", and its rows
//     replace "appointments"; the day is the answer. A day whose
//     "appointments" is there but not a list is not taken.
//  4. Otherwise ("getTodayAppointments network sync skipped: <error>" is
//     logged for a failure) the cached reply of step 1, else a reply built
//     from the cached rows: total = the rows, completed = "completed" rows,
//     pending = "waiting" and "scheduled" rows, revenue 0.0.
//
// A local booking (bookAppointmentLocalFirst) writes its row into
// "appointments" and its placeholder into "offline_clinical_records" before
// anything is sent, so the desk's queue and the doctor's workspace show it
// at once, with the network or without.
//
// A status change matches the first cached row whose "id" or
// "appointment_id" is that number (a row holding it as text does not match).

#include "features/practice/data/doctor_emr_repository.h"

#include "core/storage/json_box.h"

#include <functional>

namespace hc {

class Clock;

class OfflineDoctorEmrRepository final : public DoctorEmrRepository {
 public:
  struct Dependencies {
    // The server client, the outbox, the session and the connectivity check
    // of every write.
    WriteChannel channel;
    // "emr_offline_cache"; coreBox of the application's storage when empty.
    std::function<JsonBox()> cache = {};
    // "offline_clinical_records"; coreBox of the application's storage when
    // empty.
    std::function<JsonBox()> clinicalRecords = {};
    // Dates and numbers local bookings; appClock() when null.
    Clock* clock = nullptr;
  };

  explicit OfflineDoctorEmrRepository(Dependencies deps);

  QCoro::Task<Json> fetchTodayAppointments(QString date) override;
  QCoro::Task<WriteOutcome> updateAppointmentStatus(qint64 appointmentId, QString status) override;
  QCoro::Task<WriteOutcome> postOrQueue(QString path, Json body, int priority) override;
  QCoro::Task<Json> fetchReferrals() override;
  QCoro::Task<WriteOutcome> postCounterReport(qint64 referralId, QString text) override;
  QCoro::Task<Written<Json>> bookAppointmentLocalFirst(Json payload) override;
  QCoro::Task<ClinicalRecordSave> saveClinicalRecord(qint64 appointmentId, Json payload) override;
  QCoro::Task<Json> resetPatientPortalPassword(QString patientId,
                                               std::optional<QString> newPassword) override;
  // Patient search (emr_patient_search.cpp).
  QCoro::Task<std::vector<PatientRecord>> searchPatients(QString query,
                                                         PatientSearchFilters filters) override;
  QCoro::Task<std::vector<Json>> fetchCatalog(QString path, QueryParams query) override;
  // The referral network (network_doctors.cpp).
  QCoro::Task<std::vector<Json>> getNetworkDoctors(QString specialty) override;

 private:
  JsonBox cache() const;
  JsonBox clinicalRecords() const;
  Clock& clock() const;
  // postOrQueue with a step that undoes the caller's local copy (and, for
  // a longer write, time-outs of its own).
  QCoro::Task<WriteOutcome> send(QString path, Json body, int priority,
                                 std::function<void()> rollback,
                                 RequestOptions options = shortWriteOptions());
  static RequestOptions shortWriteOptions();

  Dependencies deps_;
  // Counts patient searches: a reply to an older one leaves the cache alone.
  quint64 patientSearches_ = 0;
};

}  // namespace hc
