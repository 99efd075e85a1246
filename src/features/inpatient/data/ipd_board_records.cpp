/*
 * Checks and reads the records behind the inpatient board, in two manners. Ward summaries are read
 * leniently, so an odd count becomes 0. Emergency cases and vitals rounds are read strictly, and a
 * wrong type throws FormatError. The list readers run the strict reader on each row as a test and
 * return the original maps, so callers can cache the rows with all their keys and read them again
 * later.
 */
#include "features/inpatient/data/ipd_board_records.h"

#include "core/app_logger.h"
#include "core/errors.h"
#include "core/network/api_response.h"

#include <functional>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

[[noreturn]] void wrongType(std::string_view key, const char* expected) {
  throw FormatError("\"" + std::string(key) + "\" is not " + expected);
}

// The member under `key` unless it is missing or null.
const Json* presentMember(const Json& map, std::string_view key) {
  const Json& value = member(map, key);
  return value.is_null() ? nullptr : &value;
}

// A missing or null value is no error and gives nullopt, leaving the default to the caller. The
// type must be an integer in the JSON itself: 98 passes, while 98.0 and "98" throw.
std::optional<qint64> strictInteger(const Json& map, std::string_view key) {
  const Json* value = presentMember(map, key);
  if (!value) return std::nullopt;
  if (!value->is_number_integer()) wrongType(key, "an integer");
  return value->get<qint64>();
}

std::optional<QString> strictText(const Json& map, std::string_view key) {
  const Json* value = presentMember(map, key);
  if (!value) return std::nullopt;
  if (!value->is_string()) wrongType(key, "a text");
  return fromStd(value->get_ref<const std::string&>());
}

// A value whose text form must read as a number (a number or a numeric text).
void strictNumberText(const Json& map, std::string_view key) {
  const Json* value = presentMember(map, key);
  if (!value) return;
  if (value->is_number()) return;
  // A string passes if it reads as a number, such as "37.5"; "warm" throws, and so do booleans,
  // lists and maps.
  if (!value->is_string() || !readNumber(*value)) wrongType(key, "a number");
}

// Text and numbers are parsed alike through their text form: " 12 " gives 12, while "12.5", "many"
// and null give 0.
qint64 lenientInteger(const Json& value) {
  bool ok = false;
  const qint64 parsed = value.is_null() ? 0 : textFormQ(value).trimmed().toLongLong(&ok);
  return ok ? parsed : 0;
}

const Json& firstPresent(const Json& map, std::string_view key, std::string_view alias) {
  const Json& value = member(map, key);
  return value.is_null() ? member(map, alias) : value;
}

// `read` is called only for its exceptions. The try sits inside the loop so that one bad row costs
// only itself, and the rows that pass are kept whole and in order.
std::vector<Json> readableRows(const Json& list, const QString& context,
                               const std::function<void(const Json&)>& read) {
  std::vector<Json> rows;
  if (!list.is_array()) return rows;
  rows.reserve(list.size());
  for (const Json& element : list) {
    try {
      if (!element.is_object()) throw FormatError("the row is not a map");
      read(element);
      rows.push_back(element);
    } catch (const std::exception& e) {
      logWarning(context + u": a row that does not read was skipped"_s, fromStd(e.what()));
    }
  }
  return rows;
}

}  // namespace

QString wardSummaryName(const Json& ward) {
  return textOr(ward, "name");
}

QString wardSummaryTypeDisplay(const Json& ward) {
  const Json& value = firstPresent(ward, "ward_type_display", "ward_type");
  return value.is_null() ? QString() : textFormQ(value);
}

qint64 wardSummaryTotalBeds(const Json& ward) {
  return lenientInteger(member(ward, "total_beds"));
}

qint64 wardSummaryOccupied(const Json& ward) {
  return lenientInteger(firstPresent(ward, "occupied", "occupied_beds"));
}

Json hospitalStatsFrom(const Json& data) {
  if (!data.is_object()) throw FormatError("the hospital statistics are not a map");
  Json stats = Json::object();
  for (const char* key : {"beds", "wards"}) {
    const Json& list = member(data, key);
    // Null is let through here and becomes an empty list below; only a present value of another
    // type rejects the statistics.
    if (!list.is_null() && !list.is_array()) wrongType(key, "a list");
    stats[key] = list.is_null() ? Json::array() : list;
  }
  return stats;
}

ErCaseSummary erCaseSummaryFromJson(const Json& map) {
  if (!map.is_object()) throw FormatError("an emergency case is not a map");
  ErCaseSummary summary;
  summary.id = strictInteger(map, "id").value_or(0);
  // Without a patient the summary keeps its default record, whose full name is "Unknown".
  if (const Json* patient = presentMember(map, "patient")) {
    if (!patient->is_object()) wrongType("patient", "a map");
    summary.patient = patientFromJson(*patient);
  }
  summary.triageLevel = strictText(map, "triage_level").value_or(u"yellow"_s);
  summary.chiefComplaint = strictText(map, "chief_complaint").value_or(QString());
  summary.status = strictText(map, "status").value_or(u"waiting"_s);
  // The results of these reads are dropped; the calls stay because a wrong type in a vital must
  // still reject the case, which makes the list reader skip its row.
  strictText(map, "vitals_bp");
  strictInteger(map, "vitals_hr");
  strictNumberText(map, "vitals_temp");
  strictInteger(map, "vitals_spo2");
  strictText(map, "arrival_time");
  return summary;
}

WardRound wardRoundFromJson(const Json& map) {
  if (!map.is_object()) throw FormatError("a ward round is not a map");
  WardRound round;
  round.id = strictInteger(map, "id").value_or(0);
  // As with the emergency case, the measurements and texts are only checked; the round keeps
  // nothing but its id.
  strictNumberText(map, "temperature");
  for (const char* key :
       {"systolic_bp", "diastolic_bp", "pulse_rate", "resp_rate", "oxygen_saturation"}) {
    strictInteger(map, key);
  }
  for (const char* key : {"clinical_notes", "recorded_by_name", "recorded_at"}) {
    strictText(map, key);
  }
  return round;
}

std::vector<Json> readableErCaseRows(const Json& list, const QString& context) {
  return readableRows(list, context, [](const Json& row) { erCaseSummaryFromJson(row); });
}

std::vector<Json> readableWardRoundRows(const Json& list, const QString& context) {
  return readableRows(list, context, [](const Json& row) { wardRoundFromJson(row); });
}

void checkIpdReply(const Json& body) {
  checkApiReply(body, u"IPD API Error"_s);
}

}  // namespace hc
