/*
 * Converts beds between JSON maps and the Bed struct, and answers single fields by key. Reading
 * runs each value through a small helper that yields none or zero for what it cannot read, and
 * bedFromJson then fills in the default. Writing runs through fieldByKey, which bedToJson calls
 * for every field key except the rate. The order of kBedLookupKeys and the branches of fieldByKey
 * therefore have to be kept in step.
 */
#include "features/inpatient/data/bed.h"

#include "core/number_format.h"

#include <array>
#include <cmath>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// The value under `key`, else under `alias`, when the first is missing or
// null; null when neither holds one.
const Json& bedValue(const Json& map, std::string_view key, std::string_view alias = {}) {
  // Only absence leads to the alias, not unreadable content: with "ward_id" as "x" and "ward" as 4
  // this returns "x", which bedInteger rejects, so the ward id ends as 0 and not 4.
  const Json& first = member(map, key);
  if (!first.is_null() || alias.empty()) return first;
  return member(map, alias);
}

std::optional<QString> bedText(const Json& value) {
  // Null alone gives none, so a caller's value_or default replaces missing and null values but not
  // other content.
  if (value.is_null()) return std::nullopt;
  return textFormQ(value);
}

std::optional<qint64> bedInteger(const Json& value) {
  if (value.is_null()) return std::nullopt;
  bool ok = false;
  // The whole trimmed text has to be one integer: " 12 " gives 12, while "12.5" or a number too
  // large for 64 bits clears ok and gives none.
  const qint64 parsed = textFormQ(value).trimmed().toLongLong(&ok);
  return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

double bedReal(const Json& value) {
  if (value.is_null()) return 0.0;
  bool ok = false;
  const double parsed = textFormQ(value).trimmed().toDouble(&ok);
  return ok && std::isfinite(parsed) ? parsed : 0.0;
}

std::optional<QDateTime> bedInstant(const Json& value) {
  const std::optional<QString> text = bedText(value);
  if (!text) return std::nullopt;
  const QDateTime parsed = QDateTime::fromString(text->trimmed(), Qt::ISODateWithMs);
  if (!parsed.isValid()) return std::nullopt;
  // Text without an offset was already parsed as local time and stays as it is; 09:00 marked Z
  // becomes 12:00 on a machine at UTC+3.
  return parsed.toLocalTime();
}

// None is written as null rather than as empty text, so that bedText reads it back as none.
Json optionalJson(const std::optional<QString>& text) {
  return text ? Json(toStd(*text)) : Json();
}

// The 17 field keys, then the five aliases fieldByKey also answers.
constexpr std::array<std::string_view, 22> kBedLookupKeys{
    "id",
    "bed_number",
    "status",
    "status_display",
    "ward_id",
    "ward_name",
    "ward_type",
    "ward_type_display",
    "floor",
    "daily_rate",
    "active_patient_name",
    "active_patient_id",
    "active_admission_id",
    "admission_reason",
    "admitted_at",
    "attending_doctor_name",
    "nurse_station_extension",
    "patient_name",
    "patient_id",
    "admission_id",
    "doctor_name",
    "extension",
};

}  // namespace

QString bedStatusWord(BedOccupancyStatus status) {
  switch (status) {
    case BedOccupancyStatus::available: return u"available"_s;
    case BedOccupancyStatus::occupied: return u"occupied"_s;
    case BedOccupancyStatus::cleaning: return u"cleaning"_s;
    case BedOccupancyStatus::reserved: return u"reserved"_s;
    case BedOccupancyStatus::maintenance: return u"maintenance"_s;
  }
  // Reached only by a value outside the enum. The switch has no default, which lets compilers warn
  // when a new status lacks its case.
  return u"available"_s;
}

QString bedStatusText(BedOccupancyStatus status) {
  return u"BedOccupancyStatus."_s + bedStatusWord(status);
}

BedOccupancyStatus bedStatusFromText(const std::optional<QString>& text) {
  if (!text) return BedOccupancyStatus::available;
  const QString word = text->trimmed().toLower();
  if (word == u"occupied") return BedOccupancyStatus::occupied;
  // Two words fold into one status, so a bed read as "sanitizing" is written back as "cleaning".
  if (word == u"cleaning" || word == u"sanitizing") return BedOccupancyStatus::cleaning;
  if (word == u"reserved") return BedOccupancyStatus::reserved;
  if (word == u"maintenance") return BedOccupancyStatus::maintenance;
  // A status added to the enum needs its own test above, or its word would be read as available.
  return BedOccupancyStatus::available;
}

Bed bedFromJson(const Json& map) {
  Bed bed;
  bed.id = bedInteger(member(map, "id")).value_or(0);
  bed.bedNumber = bedText(member(map, "bed_number")).value_or(QString());
  bed.status = bedStatusFromText(bedText(member(map, "status")));
  // The fallback is the status text as sent, not the parsed word, so "sanitizing" without a
  // display text is kept here as "sanitizing".
  bed.statusDisplay = bedText(bedValue(map, "status_display", "status")).value_or(u"Available"_s);
  bed.wardId = bedInteger(bedValue(map, "ward_id", "ward")).value_or(0);
  bed.wardName = bedText(member(map, "ward_name")).value_or(u"Ward"_s);
  bed.wardType = bedText(member(map, "ward_type")).value_or(u"general"_s);
  bed.wardTypeDisplay =
      bedText(bedValue(map, "ward_type_display", "ward_type")).value_or(u"General Ward"_s);
  bed.floor = bedText(member(map, "floor")).value_or(u"1st Floor"_s);
  bed.dailyRate = bedReal(member(map, "daily_rate"));
  bed.activePatientName = bedText(bedValue(map, "active_patient_name", "patient_name"));
  bed.activePatientId = bedText(bedValue(map, "active_patient_id", "patient_id"));
  bed.activeAdmissionId = bedInteger(bedValue(map, "active_admission_id", "admission_id"));
  bed.admissionReason = bedText(member(map, "admission_reason"));
  bed.admittedAt = bedInstant(member(map, "admitted_at"));
  bed.attendingDoctorName = bedText(bedValue(map, "attending_doctor_name", "doctor_name"));
  bed.nurseStationExtension =
      bedText(bedValue(map, "nurse_station_extension", "extension")).value_or(QString());
  return bed;
}

QString localIsoText(const QDateTime& instant) {
  // Keeping the milliseconds and leaving out the zone lets bedInstant read the same local time
  // back, provided the machine's zone has not changed in between.
  return instant.toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
}

Json bedToJson(const Bed& bed) {
  Json map = Json::object();
  // Stops before the five aliases, which would repeat values under second names. A new field key
  // belongs ahead of them and raises both this bound and the array size.
  for (std::size_t i = 0; i < 17; ++i) {
    const std::string key(kBedLookupKeys[i]);
    // The rate leaves as text, 150 as "150.00", which bedReal parses back to 150; decimals past
    // the second are lost on the way.
    map[key] = key == "daily_rate" ? Json(formatFixed(bed.dailyRate, 2)) : bed.fieldByKey(key);
  }
  return map;
}

// A null answer can mean an unknown key or a field that is none; containsKey tells the two apart.
// Each alias shares the branch of its field, so both names give the same value.
Json Bed::fieldByKey(std::string_view key) const {
  if (key == "id") return id;
  if (key == "bed_number") return toStd(bedNumber);
  if (key == "status") return toStd(bedStatusWord(status));
  if (key == "status_display") return toStd(statusDisplay);
  if (key == "ward_id") return wardId;
  if (key == "ward_name") return toStd(wardName);
  if (key == "ward_type") return toStd(wardType);
  if (key == "ward_type_display") return toStd(wardTypeDisplay);
  if (key == "floor") return toStd(floor);
  if (key == "daily_rate") return dailyRate;
  if (key == "active_patient_name" || key == "patient_name") return optionalJson(activePatientName);
  if (key == "active_patient_id" || key == "patient_id") return optionalJson(activePatientId);
  if (key == "active_admission_id" || key == "admission_id") {
    return activeAdmissionId ? Json(*activeAdmissionId) : Json();
  }
  if (key == "admission_reason") return optionalJson(admissionReason);
  if (key == "admitted_at") return admittedAt ? Json(toStd(localIsoText(*admittedAt))) : Json();
  if (key == "attending_doctor_name" || key == "doctor_name") {
    return optionalJson(attendingDoctorName);
  }
  if (key == "nurse_station_extension" || key == "extension") {
    return toStd(nurseStationExtension);
  }
  return Json();
}

// Scans the same array bedToJson walks, so a key added there is reported here at once, yet it
// answers null until fieldByKey gets a branch for it.
bool Bed::containsKey(std::string_view key) {
  for (std::string_view known : kBedLookupKeys) {
    if (known == key) return true;
  }
  return false;
}

}  // namespace hc
