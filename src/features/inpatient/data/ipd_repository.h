#pragma once
// The data access of the inpatient board: hospital statistics (beds and
// wards), admissions, the emergency list, transfers, bedside vitals rounds
// and discharges.
//
// Reads go to the server unless the device is offline and keep what they
// read in the cache box "ipd_offline_cache" (under the active tenant); when
// offline, or when the call fails, they answer from that copy:
//
//   "hospital_stats"          {"beds": [...], "wards": [...]}, replaced only
//                             by a reply whose two lists are lists
//   "er_triage_list"          the emergency cases that read
//   "ward_rounds_<ward id>"   the ward's rounds that read, newest local row
//                             first
//
// Writes carry a new "offline_id" and go through sendOrQueue
// (core/offline/write_outcome.h): posted, queued in the outbox when the
// server did not answer or said "try later" (admission at priority 100, the
// others at 90), or refused by the server (nothing queued). An admission
// first marks its bed occupied in the cached statistics, and a round first
// puts a local row at the head of the ward's cached rounds, so an offline
// board shows them at once; a refused write takes that change back.
//
// Created once by the service locator (registerInpatientRepositories). Main
// thread only; calls may overlap.

#include "core/clock.h"
#include "core/json.h"
#include "core/offline/write_outcome.h"
#include "features/inpatient/data/ipd_board_records.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace hc {

namespace ipd_cache {
inline const QString box = QStringLiteral("ipd_offline_cache");
inline const QString hospitalStatsKey = QStringLiteral("hospital_stats");
inline const QString erTriageKey = QStringLiteral("er_triage_list");
// "ward_rounds_" followed by the ward identifier.
QString wardRoundsKey(qint64 wardId);
}  // namespace ipd_cache

// One bedside vitals round as the nurse enters it.
struct BedsideVitals {
  qint64 wardId = 0;
  qint64 patientId = 0;
  double temperature = 0.0;
  int systolicBp = 0;
  int diastolicBp = 0;
  int pulseRate = 0;
  int respRate = 0;
  int oxygenSaturation = 0;
  QString notes;
};

// What became of a round: the write's outcome, and the round to show (the
// server's when it was posted and its reply reads, else the local row).
struct RoundWrite {
  WriteOutcome outcome;
  WardRound round;
};

class IpdRepository {
 public:
  // `channel`: the server client, the outbox, the offline check and the
  // "offline_id" generator; `clock`: the time of a round.
  explicit IpdRepository(WriteChannel channel, Clock& clock = appClock());

  // GET "hospital-stats/": the statistics map with "beds" and "wards"; from
  // the cache when offline or on failure (a warning is logged); both lists
  // empty when nothing is cached.
  QCoro::Task<Json> fetchHospitalStats();

  // POST "hospital/admit/" {"offline_id", "patient_id" (text), "bed_id",
  // "admission_reason"}, after marking the bed occupied in the cache.
  QCoro::Task<WriteOutcome> admitPatient(QString patientId, qint64 bedId, QString reason);

  // Sets "status" "occupied" and "patient_name" "Admitted Patient" on every
  // cached bed map whose "id" equals `bedId` (a text "5" is not 5). Nothing
  // happens without cached statistics; failures are logged and ignored.
  // Returns what puts the cached statistics back as they were, as long as
  // nothing has replaced them since (empty when nothing changed).
  std::function<void()> markBedOccupiedInCache(qint64 bedId);

  // GET "hospital/er/triage/": the case maps that read as emergency cases.
  QCoro::Task<std::vector<Json>> fetchErTriage();

  // POST "hospital/beds/transfer-patient/" {"offline_id", "admission_id",
  // "target_bed_id"}.
  QCoro::Task<WriteOutcome> requestBedTransfer(qint64 admissionId, qint64 targetBedId);

  // GET "hospital/ward/<id>/rounds/": the ward's rounds.
  QCoro::Task<std::vector<WardRound>> fetchWardRounds(qint64 wardId);

  // POST "hospital/ward/<id>/rounds/" {"offline_id", "patient_id", "notes",
  // "temperature", "systolic_bp", "diastolic_bp", "pulse_rate", "resp_rate",
  // "oxygen_saturation", "recorded_at"} after the local row (recorded by
  // "Nurse", "_is_offline" true) is put first in the ward's cached rounds.
  QCoro::Task<RoundWrite> recordWardRound(BedsideVitals vitals);

  // POST "hospital/discharge/<admission id>/" {"discharge_notes", "offline_id"}.
  QCoro::Task<WriteOutcome> requestDischarge(qint64 admissionId, QString notes);

 private:
  bool offline() const;
  QString newOfflineId() const;
  QCoro::Task<WriteOutcome> write(QString endpoint, Json payload, int priority,
                                  std::function<void()> rollback = {});

  WriteChannel channel_;
  Clock& clock_;
};

}  // namespace hc
