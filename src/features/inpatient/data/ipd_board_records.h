#pragma once
// The other records of the inpatient board: the ward summaries and the
// hospital statistics they come in, an emergency case as the board lists it,
// a bedside vitals round, and the reply check of every board call.
//
// Beds are in bed.h. The emergency case and the round are read strictly: a
// value of the wrong type throws FormatError, and the list readers below skip
// (and log) such a row instead of failing the whole list.

#include "core/json.h"
#include "core/offline/patient_record.h"

#include <QString>

#include <vector>

namespace hc {

// --- ward summaries and hospital statistics ------------------------------------
// A ward summary is the map of one ward, kept whole as the server sent it.
// The board reads four things from it; the ward map reads more keys itself.

QString wardSummaryName(const Json& ward);         // "name"
QString wardSummaryTypeDisplay(const Json& ward);  // "ward_type_display", else "ward_type"
qint64 wardSummaryTotalBeds(const Json& ward);     // "total_beds", 0 when unreadable
qint64 wardSummaryOccupied(const Json& ward);      // "occupied", else "occupied_beds"

// The hospital statistics of a reply's "data": {"beds": [...], "wards": [...]}
// with a missing list as an empty one and other keys left out. Throws
// FormatError when `data` is not a map or either list is present but not a
// list, so a malformed reply never replaces a good cached copy.
Json hospitalStatsFrom(const Json& data);

// --- emergency cases -----------------------------------------------------------

struct ErCaseSummary {
  qint64 id = 0;
  PatientRecord patient = patientFromJson(Json::object());  // full name "Unknown"
  QString triageLevel = QStringLiteral("yellow");
  QString chiefComplaint;
  QString status = QStringLiteral("waiting");

  bool operator==(const ErCaseSummary&) const = default;
};

// Reads one case. Null counts as missing; otherwise "id" must be an integer,
// "patient" a map, "triage_level", "chief_complaint", "status" and
// "arrival_time" texts, "vitals_bp" a text, "vitals_hr" and "vitals_spo2"
// integers, and "vitals_temp" a number or a numeric text. The vitals and the
// arrival time are checked and dropped. Throws FormatError on a wrong type.
ErCaseSummary erCaseSummaryFromJson(const Json& map);

// --- bedside vitals rounds -----------------------------------------------------

struct WardRound {
  qint64 id = 0;

  bool operator==(const WardRound&) const = default;
};

// Reads one round. Null counts as missing; otherwise "id", "systolic_bp",
// "diastolic_bp", "pulse_rate", "resp_rate" and "oxygen_saturation" must be
// integers, "temperature" a number or a numeric text, and "clinical_notes",
// "recorded_by_name" and "recorded_at" texts. Throws FormatError on a wrong
// type.
WardRound wardRoundFromJson(const Json& map);

// --- lists that skip what does not read ----------------------------------------

// The elements of `list` (anything but a list gives none) that are maps and
// read with the case or round reader, in order; every other element is left
// out and logged at warning level under `context`.
std::vector<Json> readableErCaseRows(const Json& list, const QString& context);
std::vector<Json> readableWardRoundRows(const Json& list, const QString& context);

// --- the reply check -----------------------------------------------------------

// Returns when the reply body's "status" is "success"; otherwise throws
// ApiReplyError (core/network/api_response.h) with the body's "message", or
// "IPD API Error" when it has none.
void checkIpdReply(const Json& body);

}  // namespace hc
