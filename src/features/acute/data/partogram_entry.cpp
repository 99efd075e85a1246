#include "features/acute/data/partogram_entry.h"

#include "core/app_logger.h"
#include "core/errors.h"
#include "core/network/path_segment.h"
#include "features/acute/data/row_readers.h"

#include <cmath>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// A member that must hold a number or null: its whole value (a real is
// truncated), none for null or absent. Anything else fails the row.
std::optional<qint64> numberMember(const Json& object, const char* key) {
  const Json& value = member(object, key);
  if (value.is_null()) return std::nullopt;
  if (!value.is_number()) {
    throw FormatError(std::string("partogram entry: \"") + key + "\" is not a number");
  }
  if (value.is_number_integer()) return value.get<qint64>();
  return static_cast<qint64>(std::trunc(value.get<double>()));
}

// The payload's value of `key`, or the fallback when it has none.
Json payloadOr(const Json& payload, const char* key, Json fallback) {
  const Json& value = member(payload, key);
  return value.is_null() ? fallback : value;
}

}  // namespace

QString partogram_cache::key(qint64 admissionId) {
  return u"partogram_"_s + QString::number(admissionId);
}

bool PartogramEntry::isDilatationAlert(qsizetype position) const {
  return cervicalDilatationCm && *cervicalDilatationCm < 4.0 && position > 4;
}

PartogramEntry partogramEntryFromJson(const Json& object) {
  if (!object.is_object()) throw FormatError("partogram entry: not an object");
  PartogramEntry entry;
  entry.id = numberMember(object, "id").value_or(0);
  entry.timestamp = localTimeOf(member(object, "timestamp"));
  entry.fetalHeartRateBpm = numberMember(object, "fetal_heart_rate_bpm");
  const Json& liquor = member(object, "liquor_amniotic_fluid");
  if (!liquor.is_null()) entry.liquorAmnioticFluid = textFormQ(liquor);
  entry.cervicalDilatationCm = readNumber(member(object, "cervical_dilatation_cm"));
  entry.fetalHeadDescentStation = numberMember(object, "fetal_head_descent_station");
  entry.contractionsPer10Mins = numberMember(object, "contractions_per_10_mins");
  entry.contractionDurationSeconds = numberMember(object, "contraction_duration_seconds");
  // Read for their form only: the chart shows none of them.
  for (const char* key : {"maternal_pulse_bpm", "maternal_bp_systolic", "maternal_bp_diastolic"}) {
    numberMember(object, key);
  }
  return entry;
}

PartogramRows readPartogramRows(const Json& list, const QString& from) {
  PartogramRows rows;
  if (!list.is_array()) return rows;
  for (const Json& row : list) {
    try {
      rows.entries.push_back(partogramEntryFromJson(row));
      rows.objects.push_back(row);
    } catch (const FormatError& error) {
      logWarning(from + u": an unreadable partogram row was skipped ("_s +
                 QString::fromUtf8(error.what()) + u")"_s);
    }
  }
  return rows;
}

QString partogramPath(qint64 admissionId) {
  return u"specialties/partogram/"_s + pathSegment(QString::number(admissionId)) + u"/"_s;
}

Json partogramLocalRow(const Json& payload, const QDateTime& now) {
  Json row = Json::object();
  row["id"] = now.toSecsSinceEpoch();
  row["timestamp"] = toStd(now.toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s));
  row["fetal_heart_rate_bpm"] = payloadOr(payload, "fetal_heart_rate_bpm", 140);
  row["cervical_dilatation_cm"] = payloadOr(payload, "cervical_dilatation_cm", 4.0);
  row["fetal_head_descent_station"] = payloadOr(payload, "fetal_head_descent_station", -3);
  row["contractions_per_10_mins"] = payloadOr(payload, "contractions_per_10_mins", 3);
  row["contraction_duration_seconds"] = payloadOr(payload, "contraction_duration_seconds", 35);
  row["liquor_amniotic_fluid"] = payloadOr(payload, "liquor_amniotic_fluid", "C");
  return row;
}

Json partogramPayload(const PartogramForm& form) {
  Json body = Json::object();
  body["fetal_heart_rate_bpm"] = wholeNumberOfText(form.fetalHeartRate).value_or(140);
  body["cervical_dilatation_cm"] = decimalOfText(form.dilatation).value_or(0.0);
  body["fetal_head_descent_station"] = wholeNumberOfText(form.station).value_or(-3);
  body["contractions_per_10_mins"] = wholeNumberOfText(form.contractions).value_or(0);
  body["contraction_duration_seconds"] = wholeNumberOfText(form.contractionDuration).value_or(35);
  body["liquor_amniotic_fluid"] = toStd(form.liquor);
  return body;
}

const QList<LiquorChoice>& liquorChoices() {
  static const QList<LiquorChoice> choices{{u"C"_s, u"Clear"_s},
                                           {u"I"_s, u"Intact membranes"_s},
                                           {u"M"_s, u"Meconium-stained"_s},
                                           {u"B"_s, u"Blood-stained"_s},
                                           {u"A"_s, u"Absent"_s}};
  return choices;
}

}  // namespace hc
