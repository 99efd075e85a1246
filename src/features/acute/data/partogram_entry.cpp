/*
 * Translates partogram observations between three shapes: JSON rows from the server or cache
 * become PartogramEntry values, the entry sheet's texts become a request body, and that body
 * becomes the row cached locally. Reading is strict for one row and lenient for a list:
 * partogramEntryFromJson throws, and readPartogramRows catches, logs and goes on with the next
 * row. The same JSON keys are spelled out in partogramEntryFromJson, partogramLocalRow and
 * partogramPayload, so renaming one means changing all three, or the value silently reads as
 * absent.
 */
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
  // Integers skip the conversion from double below and so keep their exact value. Reals lose their
  // fraction towards zero: 140.9 reads as 140 and -2.7 as -2.
  if (value.is_number_integer()) return value.get<qint64>();
  return static_cast<qint64>(std::trunc(value.get<double>()));
}

}  // namespace

QString partogram_cache::key(qint64 admissionId) {
  return u"partogram_"_s + QString::number(admissionId);
}

bool PartogramEntry::isDilatationAlert(qsizetype position) const {
  // At position 5 a dilatation of 3.5 cm is an alert and 4.0 cm is not; at position 4 neither is.
  // The optional is tested first because dereferencing an empty one is undefined.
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
  // Centimetres keep their fraction, so this one does not go through numberMember, which would
  // turn 4.5 into 4.
  entry.cervicalDilatationCm = readNumber(member(object, "cervical_dilatation_cm"));
  entry.fetalHeadDescentStation = numberMember(object, "fetal_head_descent_station");
  entry.contractionsPer10Mins = numberMember(object, "contractions_per_10_mins");
  entry.contractionDurationSeconds = numberMember(object, "contraction_duration_seconds");
  // Read for their form only: the chart shows none of them.
  for (const char* key : {"maternal_pulse_bpm", "maternal_bp_systolic", "maternal_bp_diastolic"}) {
    // The result is dropped on purpose: the call matters for its exception, which rejects a row
    // holding, say, a text in one of these keys.
    numberMember(object, key);
  }
  return entry;
}

PartogramRows readPartogramRows(const Json& list, const QString& from) {
  PartogramRows rows;
  if (!list.is_array()) return rows;
  for (const Json& row : list) {
    try {
      // Parsing comes before either list is extended, so a row that throws is added to neither,
      // and entries[i] always belongs to objects[i].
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
  // The text carries no zone, and Qt reads such a text as local time, so localTimeOf gives back
  // the same moment when the cached row is loaded on a device in the same zone.
  row["timestamp"] = toStd(now.toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s));
  for (const char* key :
       {"fetal_heart_rate_bpm", "cervical_dilatation_cm", "fetal_head_descent_station",
        "contractions_per_10_mins", "contraction_duration_seconds", "liquor_amniotic_fluid"}) {
    row[key] = member(payload, key);
  }
  return row;
}

const PartogramForm& partogramPlaceholders() {
  static const PartogramForm placeholders{.fetalHeartRate = u"140"_s,
                                          .dilatation = u"4.0"_s,
                                          .station = u"-2"_s,
                                          .contractions = u"3"_s,
                                          .contractionDuration = u"35"_s};
  return placeholders;
}

ReadingsBody partogramPayload(const PartogramForm& form) {
  ReadingsBody out;
  out.put("fetal_heart_rate_bpm", VitalSign::fetalHeartRate, form.fetalHeartRate, true);
  out.put("cervical_dilatation_cm", VitalSign::cervicalDilatation, form.dilatation, true);
  out.put("fetal_head_descent_station", VitalSign::fetalHeadStation, form.station, true);
  out.put("contractions_per_10_mins", VitalSign::contractions, form.contractions, true);
  out.put("contraction_duration_seconds", VitalSign::contractionSeconds, form.contractionDuration,
          true);
  // The liquor code is a choice and not a typed reading, so it skips the range check and can't add
  // a refusal.
  out.body["liquor_amniotic_fluid"] = toStd(form.liquor);
  return out;
}

const QList<LiquorChoice>& liquorChoices() {
  static const QList<LiquorChoice> choices{{u"C"_s, u"Clear"_s, u"صافٍ"_s},
                                           {u"I"_s, u"Intact membranes"_s, u"أغشية سليمة"_s},
                                           {u"M"_s, u"Meconium-stained"_s, u"ملوث بالعقي"_s},
                                           {u"B"_s, u"Blood-stained"_s, u"مدمّى"_s},
                                           {u"A"_s, u"Absent"_s, u"غائب"_s}};
  return choices;
}

}  // namespace hc
