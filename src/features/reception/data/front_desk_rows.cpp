/*
 * Turns appointment maps into queue rows and patient records into search result rows, and looks up
 * bookings that exist only on this device. The functions keep no state.
 */
#include "features/reception/data/front_desk_rows.h"

#include "core/errors.h"

#include <algorithm>

namespace hc {

std::vector<QueueEntry> queueRowsFromJson(const Json& list) {
  std::vector<QueueEntry> rows;
  if (list.is_null()) return rows;
  if (!list.is_array()) throw FormatError("A queue list is not a list.");
  // An upper bound, as skipped elements add no row.
  rows.reserve(list.size());
  for (const Json& row : list) {
    if (row.is_object()) rows.push_back(queueEntryFromJson(row));
  }
  return rows;
}

bool holdsLocalBooking(const std::vector<QueueEntry>& rows, qint64 appointmentId) {
  return std::any_of(rows.begin(), rows.end(), [appointmentId](const QueueEntry& row) {
    // Both conditions must hold on the same row: a server row with this id does not count.
    return row.isOffline && row.appointmentId == appointmentId;
  });
}

Json registeredPatientRow(const PatientRecord& patient) {
  Json row = Json::object();
  row["id"] = toStd(patient.patientId);
  row["patient_id"] = toStd(patient.patientId);
  row["full_name"] = toStd(patient.fullName);
  row["phone"] = toStd(patient.phone);
  row["gender"] = toStd(patient.gender);
  return row;
}

Json patientSearchRow(const PatientRecord& patient) {
  // Starts from the registration row, so the keys the two share cannot drift apart.
  Json row = registeredPatientRow(patient);
  row["age"] = patient.age ? Json(*patient.age) : Json(nullptr);
  row["national_id"] = patient.nationalId ? Json(toStd(*patient.nationalId)) : Json(nullptr);
  return row;
}

}  // namespace hc
