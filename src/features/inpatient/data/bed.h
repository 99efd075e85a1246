#pragma once
// One bed of the inpatient board, as the server's hospital statistics send it
// ("hospital-stats/" -> data.beds) and as the board's cache keeps it.
//
// Every inpatient screen that shows beds reads them from the board's state
// (IpdNotifier, state/ipd_notifier.h); the emergency area reads them by key:
//
//   for (const Bed& bed : ipdProvider().state().beds)
//     if (bed.status == BedOccupancyStatus::available) offer(bed.id, bed.fieldByKey("ward_name"));
//
// The reader never fails: every value is taken through its text form (so 12
// and "12" read alike), and a value that does not read takes the field's
// default. Where a field has an alias key, the alias is read only when the
// first key is missing or null:
//
//   field                     key, then alias                          default
//   id                        "id"                      (integer)      0
//   bed_number                "bed_number"                             ""
//   status                    "status"                  (see below)    available
//   status_display            "status_display", "status" (as sent)     "Available"
//   ward_id                   "ward_id", "ward"         (integer)      0
//   ward_name                 "ward_name"                              "Ward"
//   ward_type                 "ward_type"                              "general"
//   ward_type_display         "ward_type_display", "ward_type"         "General Ward"
//   floor                     "floor"                                  "1st Floor"
//   daily_rate                "daily_rate"              (real)         0
//   active_patient_name       "active_patient_name", "patient_name"    none
//   active_patient_id         "active_patient_id", "patient_id"        none
//   active_admission_id       "active_admission_id", "admission_id"    none
//   admission_reason          "admission_reason"                       none
//   admitted_at               "admitted_at"             (ISO-8601)     none
//   attending_doctor_name     "attending_doctor_name", "doctor_name"   none
//   nurse_station_extension   "nurse_station_extension", "extension"   ""
//
// active_admission_id comes from the first of its two keys that is present;
// when that value is not an integer the field is none (the alias is not
// tried). admitted_at is read as local time (a UTC instant is converted).

#include "core/json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <string_view>

namespace hc {

// In this order; the word of a value is its name.
enum class BedOccupancyStatus { available, occupied, cleaning, reserved, maintenance };

// "available", "occupied" ...
QString bedStatusWord(BedOccupancyStatus status);
// "BedOccupancyStatus.available" ...
QString bedStatusText(BedOccupancyStatus status);
// The status of a status word, trimmed and lower-cased first: "occupied",
// "cleaning" or "sanitizing", "reserved", "maintenance"; any other word, and
// none, give available.
BedOccupancyStatus bedStatusFromText(const std::optional<QString>& text);

struct Bed {
  qint64 id = 0;
  QString bedNumber;
  BedOccupancyStatus status = BedOccupancyStatus::available;
  QString statusDisplay = QStringLiteral("Available");
  qint64 wardId = 0;
  QString wardName = QStringLiteral("Ward");
  QString wardType = QStringLiteral("general");
  QString wardTypeDisplay = QStringLiteral("General Ward");
  QString floor = QStringLiteral("1st Floor");
  double dailyRate = 0.0;
  std::optional<QString> activePatientName;
  std::optional<QString> activePatientId;
  std::optional<qint64> activeAdmissionId;
  std::optional<QString> admissionReason;
  std::optional<QDateTime> admittedAt;  // local time
  std::optional<QString> attendingDoctorName;
  QString nurseStationExtension;

  // The value of one field by its JSON key (the 17 keys of the table) or by
  // one of the aliases "patient_name", "patient_id", "admission_id",
  // "doctor_name" and "extension". Values as bedToJson writes them, but
  // daily_rate as its number. Any other key ("ward" included) gives null, as
  // does a field that is none.
  Json fieldByKey(std::string_view key) const;
  // True for exactly the 22 keys fieldByKey answers.
  static bool containsKey(std::string_view key);

  bool operator==(const Bed&) const = default;
};

// Reads a bed from a map (see above); never fails.
Bed bedFromJson(const Json& map);

// The 17 keys in field order: status as its word, daily_rate as text with two
// decimals ("150.00"), admitted_at as local ISO-8601 text without a zone
// ("2026-01-15T09:00:00.000"), none as null, every other field as held.
Json bedToJson(const Bed& bed);

// The local ISO-8601 text of an instant, without a zone designator.
QString localIsoText(const QDateTime& instant);

}  // namespace hc
