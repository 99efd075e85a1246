#pragma once
// A consultation's copies on this machine, in three core boxes:
//
//   "offline_clinical_records"  the workspace map of each visit ("record",
//                               "patient", "vitals", "macros" and the item
//                               lists) under its appointment id, an integer
//                               key; a save keeps the merged record under
//                               "record"
//   "emr_offline_cache"         "appointments": the cached rows of the
//                               practice; a saved visit's row is "completed"
//   "pos_revenue_ssot"          one ConsultationRevenueEntry per completed
//                               visit whose fee was collected, under its
//                               "revenue_id"
//
// The clinical workspace reads and writes the stored workspace with
// storedClinicalWorkspace and storeClinicalWorkspace;
// DoctorEmrRepository::saveClinicalRecord writes all three with
// storeConsultationLocally before it talks to the server, and hands the
// restore step to the write when the server refuses it.
//
// Every function here throws when a box cannot be used (not open, a failed
// write) and for an appointment id outside 0..4294967295 (ZorelError). Main
// thread only.

#include "core/json.h"
#include "core/storage/json_box.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace hc {

// True when `value` names appointment `id`: a JSON number equal to it (7 and
// 7.0 both name 7), or a value whose text form is its decimal text ("7").
bool namesAppointment(const Json& value, qint64 id);

// The workspace map stored for the visit, or nullopt when none is stored
// (a stored value of any other kind is returned as it is).
std::optional<Json> storedClinicalWorkspace(qint64 appointmentId);
void storeClinicalWorkspace(qint64 appointmentId, const Json& workspace);

// A ConsultationRevenueEntry: the map, in key order, that the point of sale
// and the finance screens read for one completed visit.
//   "id"              the time of the save in milliseconds since the epoch
//   "revenue_id"      a version-4 UUID; also its key in "pos_revenue_ssot"
//   "appointment_id"  the visit (integer)
//   "amount"          the fee (real)
//   "net_amount"      the same
//   "currency"        "YER"
//   "source_type"     "appointment"
//   "description"     "كشفية سريرية: <patient> - <diagnosis>", with
//                     "معاينة مكتملة" for a visit saved without a diagnosis
//   "created_at"      the local time of the save, ISO-8601
Json consultationRevenueEntry(const QString& revenueId, qint64 appointmentId, double fee,
                              const QString& patientName, const Json& diagnosis,
                              const QDateTime& now);

struct LocalConsultationSave {
  // The record now stored under "record" (the stored record with every
  // entry of the payload written over it).
  Json record;
  // Puts each of the three values written back as it was before, unless
  // something else changed it since. Never throws (a failure is logged).
  std::function<void()> restore;
};

// Writes a consultation into the three boxes:
//  1. The stored workspace S of the visit (an empty map when none): its
//     record R is S's "record", else S itself; the merged record is R with
//     every entry of `payload` written over it, and goes back under S's
//     "record".
//  2. The first cached row of `appointments` whose "id" or
//     "appointment_id" names the visit becomes "completed" and takes the
//     payload's "primary_diagnosis" when it has one. Rows that are not maps
//     are passed over; a cache whose "appointments" is not a list is left
//     as it is.
//  3. The revenue entry, only when the row's "fees_collected" reads as an
//     amount above 0 (a visit missing from the cache, or without a known
//     fee, books no revenue: nothing is made up); the patient is the row's
//     "patient_name", else its "patient" map's "full_name" (texts only),
//     else "Patient". An entry of the same visit already in the box is
//     replaced and keeps its "revenue_id"; otherwise the entry is new, under
//     `newRevenueId`.
// Throws FormatError, before anything is written, when S or its "record" is
// not a map; a write that fails undoes the earlier ones and is rethrown.
LocalConsultationSave storeConsultationLocally(qint64 appointmentId, const Json& payload,
                                               JsonBox appointmentsCache, const QDateTime& now,
                                               const QString& newRevenueId);

}  // namespace hc
