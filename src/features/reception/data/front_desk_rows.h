#pragma once
// The rows the front desk reads and shows: queue rows from any list of
// appointment maps (the server's live queue, the local hub's, the cached
// appointments) and the rows of the local patient search.
//
//   std::vector<QueueEntry> waiting = queueRowsFromJson(member(data, "waiting"));
//   state.searchResults.push_back(patientSearchRow(record));
//
// Free of widgets and of the desk's state: screens, dialogs and other areas
// may use them.

#include "core/json.h"
#include "core/offline/patient_record.h"
#include "features/practice/data/queue_entry.h"

#include <vector>

namespace hc {

// Queue rows from a list of appointment maps (queueEntryFromJson), in list
// order; an element that is not a map is skipped, and null (a missing list)
// gives no rows. Throws FormatError for anything else than a list or null.
std::vector<QueueEntry> queueRowsFromJson(const Json& list);

// The search result row of a patient: {"id", "patient_id", "full_name",
// "phone", "gender", "age", "national_id"}, "id" and "patient_id" both the
// patient's identifier, an absent age or national id as null.
Json patientSearchRow(const PatientRecord& patient);

// True when one of `rows` is the appointment (its appointmentId) and is a
// booking made on this device that the server has not taken yet.
bool holdsLocalBooking(const std::vector<QueueEntry>& rows, qint64 appointmentId);

// The row a registration puts first in the search results: {"id",
// "patient_id", "full_name", "phone", "gender"}.
Json registeredPatientRow(const PatientRecord& patient);

}  // namespace hc
