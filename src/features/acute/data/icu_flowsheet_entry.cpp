/*
 * Converts ICU flowsheet rows between JSON and IcuFlowsheetEntry, fetches and posts them, and
 * turns the texts of the two entry sheets into request bodies. Reading is lenient about single
 * values but strict about the shape of a fetched list. Absent readings stay absent in an entry,
 * yet toJson fills several of them with defaults, so writing a row and reading it back does not
 * restore which values were missing. The sheets take another path: their texts are range-checked
 * by ReadingsBody, and the payload goes to postIcuFlowsheetEntry without passing through an entry.
 */
#include "features/acute/data/icu_flowsheet_entry.h"

#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"
#include "features/acute/data/row_readers.h"

#include <utility>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// The first of the two members that holds a non-null value (null when none does).
const Json& firstPresent(const Json& object, std::string_view first, std::string_view second) {
  // Only null or a missing key moves on to the second name; a 0 under the first one counts as
  // present. The result refers into `object`, so it must not outlive it.
  const Json& value = member(object, first);
  return value.is_null() ? member(object, second) : value;
}

// The text form read as a whole number: 120.0 ("120.0") is unreadable.
std::optional<qint64> wholeAt(const Json& value) {
  const auto read = readIntegerText(value);
  if (!read) return std::nullopt;
  return static_cast<qint64>(*read);
}

std::optional<double> realAt(const Json& value) {
  return readNumber(value);
}

std::optional<QString> textAt(const Json& value) {
  // Null has to be told apart before the text form is taken, so that it means "absent". Other
  // values are accepted whatever their JSON type: a patient sent as the number 42 reads as "42".
  if (value.is_null()) return std::nullopt;
  return textFormQ(value);
}

// Rounds by way of the decimal text, so 93.3333 becomes "93.3" and then the double nearest to
// 93.3.
double oneDecimal(double value) {
  return QString::number(value, 'f', 1).toDouble();
}

// Absent readings become null rather than 0, which would look like a measured value.
Json orNull(const std::optional<qint64>& value) {
  return value ? Json(*value) : Json(nullptr);
}
Json orNull(const std::optional<double>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// A text, because a JSON number would lose the trailing zero: 0.05 is written as "0.050".
std::string threeDecimals(double value) {
  return toStd(QString::number(value, 'f', 3));
}

}  // namespace

// Fields are read independently, so one unreadable value costs only itself. Ids and hourly volumes
// fall back to 0, where "not sent" and a real 0 can no longer be told apart; most measurements
// stay optional to keep that difference.
IcuFlowsheetEntry icuFlowsheetEntryFromJson(const Json& object) {
  IcuFlowsheetEntry entry;
  entry.id = wholeAt(member(object, "id")).value_or(0);
  entry.admission = wholeAt(firstPresent(object, "admission", "admission_id")).value_or(0);
  entry.patient = textAt(firstPresent(object, "patient", "patient_id")).value_or(QString());
  entry.patientName = textAt(member(object, "patient_name")).value_or(QString());
  entry.timestamp = localTimeOf(member(object, "timestamp"));
  entry.loggedByName = textAt(member(object, "logged_by_name")).value_or(u"ICU Nurse"_s);
  entry.arterialLineSbp = wholeAt(member(object, "arterial_line_sbp"));
  entry.arterialLineDbp = wholeAt(member(object, "arterial_line_dbp"));
  // The key is chosen before its value is parsed: a first key that is non-null but unreadable
  // leaves the pressure absent without trying the second. The computation below may still fill it
  // in.
  entry.meanArterialPressure =
      realAt(firstPresent(object, "mean_arterial_pressure", "mean_arterial_pressure_map"));
  // Needs both pressures, so it must follow their reading above. With 120 over 80 it gives (120 +
  // 160) / 3 = 93.33; a pressure of 0 or less gives no mean at all.
  if (!entry.meanArterialPressure && entry.arterialLineSbp && entry.arterialLineDbp &&
      *entry.arterialLineSbp > 0 && *entry.arterialLineDbp > 0) {
    entry.meanArterialPressure =
        static_cast<double>(*entry.arterialLineSbp + 2 * *entry.arterialLineDbp) / 3.0;
  }
  // Applies to the stored value as well, so a server value of 93.333 also shows as 93.3.
  if (entry.meanArterialPressure) {
    entry.meanArterialPressure = oneDecimal(*entry.meanArterialPressure);
  }
  entry.centralVenousPressureCvp = realAt(member(object, "central_venous_pressure_cvp"));
  entry.vasopressorNoradrenalineMcgKgMin =
      realAt(member(object, "vasopressor_noradrenaline_mcg_kg_min"));
  // Unlike noradrenaline, dopamine does not keep its absence: a missing dose reads as 0.0.
  entry.vasopressorDopamineMcgKgMin =
      realAt(member(object, "vasopressor_dopamine_mcg_kg_min")).value_or(0.0);
  entry.ventilatorMode = textAt(member(object, "ventilator_mode"));
  entry.fio2Percentage = wholeAt(member(object, "fio2_percentage"));
  entry.peepCmh2o = wholeAt(member(object, "peep_cmh2o"));
  entry.tidalVolumeSetMl = wholeAt(member(object, "tidal_volume_set_ml"));
  entry.plateauPressureCmh2o = wholeAt(member(object, "plateau_pressure_cmh2o"));
  entry.gcsScore = wholeAt(member(object, "gcs_score"));
  entry.qsofaSepsisScore = wholeAt(firstPresent(object, "qsofa_sepsis_score", "qsofa_score"));
  entry.hourlyIvFluidsInMl = wholeAt(member(object, "hourly_iv_fluids_in_ml")).value_or(0);
  entry.hourlyUrineOutputMl = wholeAt(member(object, "hourly_urine_output_ml")).value_or(0);
  entry.nursingObservations =
      textAt(firstPresent(object, "nursing_observations", "clinical_notes"));
  return entry;
}

// Two kinds of absence meet here. Pressures, tidal volume, plateau pressure, notes and timestamp
// are written as null, while the ventilator basics and the scores get a default. An entry without
// a GCS is therefore written with 15 and reads back as if 15 had been measured.
Json IcuFlowsheetEntry::toJson() const {
  Json row = Json::object();
  row["id"] = id;
  row["admission"] = admission;
  row["patient"] = toStd(patient);
  // Converted to local time first because the text carries no zone; a UTC time written as it
  // stands would be read back shifted by the offset.
  row["timestamp"] =
      timestamp ? Json(toStd(timestamp->toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s)))
                : Json(nullptr);
  row["logged_by_name"] = toStd(loggedByName);
  row["arterial_line_sbp"] = orNull(arterialLineSbp);
  row["arterial_line_dbp"] = orNull(arterialLineDbp);
  row["mean_arterial_pressure"] = orNull(meanArterialPressure);
  row["central_venous_pressure_cvp"] = orNull(centralVenousPressureCvp);
  row["vasopressor_noradrenaline_mcg_kg_min"] =
      threeDecimals(vasopressorNoradrenalineMcgKgMin.value_or(0.0));
  row["vasopressor_dopamine_mcg_kg_min"] = threeDecimals(vasopressorDopamineMcgKgMin);
  row["ventilator_mode"] = toStd(ventilatorMode.value_or(u"spontaneous"_s));
  row["fio2_percentage"] = fio2Percentage.value_or(21);
  row["peep_cmh2o"] = peepCmh2o.value_or(5);
  row["tidal_volume_set_ml"] = orNull(tidalVolumeSetMl);
  row["plateau_pressure_cmh2o"] = orNull(plateauPressureCmh2o);
  row["gcs_score"] = gcsScore.value_or(15);
  row["qsofa_sepsis_score"] = qsofaSepsisScore.value_or(0);
  row["hourly_iv_fluids_in_ml"] = hourlyIvFluidsInMl;
  row["hourly_urine_output_ml"] = hourlyUrineOutputMl;
  row["nursing_observations"] =
      nursingObservations ? Json(toStd(*nursingObservations)) : Json(nullptr);
  return row;
}

QString icuFlowsheetPath(qint64 admissionId) {
  return u"hospital/inpatient/"_s + pathSegment(QString::number(admissionId)) +
         u"/icu-flowsheet/"_s;
}

QCoro::Task<ApiResponse<QList<IcuFlowsheetEntry>>> fetchIcuFlowsheet(
    std::shared_ptr<ApiClient> client, qint64 admissionId) {
  // `client` is a shared pointer taken by value, so the coroutine keeps the client alive while it
  // waits.
  const ApiReply reply = co_await client->get(icuFlowsheetPath(admissionId));
  co_return parseApiEnvelope(reply.body, [](const Json* data) {
    if (!data || !data->is_array()) throw FormatError("the ICU flowsheet is not a list");
    QList<IcuFlowsheetEntry> rows;
    rows.reserve(static_cast<qsizetype>(data->size()));
    for (const Json& row : *data) {
      // One malformed row fails the whole read instead of being skipped, as the triage list does
      // with its entries. A skipped row would silently falsify the fluid balance summed from the
      // list.
      if (!row.is_object()) throw FormatError("an ICU flowsheet row is not an object");
      rows.push_back(icuFlowsheetEntryFromJson(row));
    }
    return rows;
  });
}

QCoro::Task<ApiResponse<std::optional<IcuFlowsheetEntry>>> postIcuFlowsheetEntry(
    std::shared_ptr<ApiClient> client, qint64 admissionId, Json payload) {
  const ApiReply reply = co_await client->post(icuFlowsheetPath(admissionId), std::move(payload));
  co_return parseApiEnvelope(reply.body, [](const Json* data) -> std::optional<IcuFlowsheetEntry> {
    // Not an error: by now the server may have stored the row, and an exception would make a
    // successful entry look failed.
    if (!data || !data->is_object()) return std::nullopt;
    return icuFlowsheetEntryFromJson(*data);
  });
}

// Missing volumes were read as 0 and add nothing. Rows of 100 in, 60 out and 50 in, 120 out give
// 150 in, 180 out and a net of -30.
IcuFluidBalance icuFluidBalanceOf(const QList<IcuFlowsheetEntry>& rows) {
  IcuFluidBalance balance;
  for (const IcuFlowsheetEntry& row : rows) {
    balance.in += row.hourlyIvFluidsInMl;
    balance.out += row.hourlyUrineOutputMl;
  }
  return balance;
}

QString signedMillilitresText(qint64 net) {
  // Only the plus has to be added, since QString::number writes the minus itself: 40 gives "+40
  // mL", 0 gives "+0 mL" and -30 gives "-30 mL".
  return (net >= 0 ? u"+"_s : QString()) + QString::number(net) + u" mL"_s;
}

IcuPressurePreview icuPressurePreview(const QString& sbpText, const QString& dbpText) {
  // An empty or refused text yields no value, which keeps the figures that depend on it absent
  // while the nurse is still typing.
  const std::optional<qint64> sbp = readVitalEntry(VitalSign::systolicBp, sbpText).whole();
  const std::optional<qint64> dbp = readVitalEntry(VitalSign::diastolicBp, dbpText).whole();
  IcuPressurePreview preview;
  // Needs the systolic text alone, so it can appear before the mean does. 100 gives 1 and 101
  // gives 0; a 0 also gives 0, as it is not taken for low pressure.
  if (sbp) preview.qsofa = *sbp >= 1 && *sbp <= 100 ? 1 : 0;
  // The same formula and rounding as in icuFlowsheetEntryFromJson, so the preview agrees with the
  // mean computed for the row later; change both together. 120 over 80 shows 93.3.
  if (sbp && dbp) {
    preview.meanArterialPressure =
        *sbp > 0 && *dbp > 0 ? oneDecimal(static_cast<double>(*sbp + 2 * *dbp) / 3.0) : 0.0;
  }
  return preview;
}

const IcuFlowsheetForm& icuFlowsheetPlaceholders() {
  // Built on the first call and shared afterwards, so the reference stays valid. The ventilator
  // mode is not set here and keeps the form's default.
  static const IcuFlowsheetForm placeholders{.sbp = u"120"_s,
                                             .dbp = u"80"_s,
                                             .cvp = u"8.0"_s,
                                             .noradrenaline = u"0.050"_s,
                                             .fio2 = u"40"_s,
                                             .peep = u"5"_s,
                                             .gcs = u"15"_s,
                                             .ivFluidsIn = u"100"_s,
                                             .urineOut = u"60"_s,
                                             .notes = {}};
  return placeholders;
}

// Each `put` pairs a key with the vital sign whose range judges the text. A new reading needs the
// matching sign, or it would be checked against the wrong limits.
ReadingsBody icuFlowsheetPayload(const IcuFlowsheetForm& form) {
  ReadingsBody out;
  out.put("arterial_line_sbp", VitalSign::systolicBp, form.sbp);
  out.put("arterial_line_dbp", VitalSign::diastolicBp, form.dbp);
  out.put("central_venous_pressure_cvp", VitalSign::cvp, form.cvp);
  out.put("vasopressor_noradrenaline_mcg_kg_min", VitalSign::noradrenaline, form.noradrenaline);
  // Written directly, as a choice has no range to check. It stands between the readings to keep
  // its place in the key order.
  out.body["ventilator_mode"] = toStd(form.ventilatorMode);
  out.put("fio2_percentage", VitalSign::fio2, form.fio2);
  out.put("peep_cmh2o", VitalSign::peep, form.peep);
  out.put("gcs_score", VitalSign::gcs, form.gcs);
  out.put("hourly_iv_fluids_in_ml", VitalSign::ivFluidsIn, form.ivFluidsIn);
  out.put("hourly_urine_output_ml", VitalSign::urineOut, form.urineOut);
  // Also bypasses `put`, so the key is in the body even when no notes were typed.
  out.body["nursing_observations"] = toStd(form.notes.trimmed());
  return out;
}

const IcuTelemetryForm& icuTelemetryPlaceholders() {
  static const IcuTelemetryForm placeholders{.sbp = u"120"_s,
                                             .dbp = u"80"_s,
                                             .cvp = u"8.0"_s,
                                             .gcs = u"15"_s,
                                             .fio2 = u"21"_s,
                                             .peep = u"5"_s,
                                             .ivFluidsIn = u"100"_s,
                                             .urineOut = u"60"_s};
  return placeholders;
}

// Much like icuFlowsheetPayload, but without noradrenaline and notes, and with the GCS and the
// mode at other places in the order. The two lists are kept separately for that reason.
ReadingsBody icuTelemetryPayload(const IcuTelemetryForm& form) {
  ReadingsBody out;
  out.put("arterial_line_sbp", VitalSign::systolicBp, form.sbp);
  out.put("arterial_line_dbp", VitalSign::diastolicBp, form.dbp);
  out.put("central_venous_pressure_cvp", VitalSign::cvp, form.cvp);
  out.put("gcs_score", VitalSign::gcs, form.gcs);
  out.put("fio2_percentage", VitalSign::fio2, form.fio2);
  out.put("peep_cmh2o", VitalSign::peep, form.peep);
  out.put("hourly_iv_fluids_in_ml", VitalSign::ivFluidsIn, form.ivFluidsIn);
  out.put("hourly_urine_output_ml", VitalSign::urineOut, form.urineOut);
  out.body["ventilator_mode"] = toStd(form.ventilatorMode);
  return out;
}

// The second text of a choice is what is sent, so "Spontaneous (Room Air)" goes out as
// "Spontaneous". "SIMV" must remain among the values, because a new IcuFlowsheetForm starts with
// it.
const QList<VentilatorModeChoice>& flowsheetVentilatorModes() {
  static const QList<VentilatorModeChoice> modes{
      {u"SIMV"_s, u"SIMV"_s, u"SIMV"_s},
      {u"PRVC"_s, u"PRVC"_s, u"PRVC"_s},
      {u"CPAP/PS"_s, u"CPAP/PS"_s, u"CPAP/PS"_s},
      {u"BiPAP"_s, u"BiPAP"_s, u"تهوية BiPAP"_s},
      {u"Spontaneous (Room Air)"_s, u"Spontaneous"_s, u"تنفس تلقائي (هواء الغرفة)"_s}};
  return modes;
}

// Here the same label sends "spontaneous" in lower case, which matches the default of
// IcuTelemetryForm and the one toJson writes. Code that compares modes from both sheets has to
// allow for the two spellings.
const QList<VentilatorModeChoice>& telemetryVentilatorModes() {
  static const QList<VentilatorModeChoice> modes{
      {u"Spontaneous (Room Air)"_s, u"spontaneous"_s, u"تنفس تلقائي (هواء الغرفة)"_s},
      {u"SIMV"_s, u"SIMV"_s, u"SIMV"_s},
      {u"PRVC"_s, u"PRVC"_s, u"PRVC"_s},
      {u"CPAP/PS"_s, u"CPAP/PS"_s, u"CPAP/PS"_s},
      {u"BiPAP"_s, u"BiPAP"_s, u"تهوية BiPAP"_s}};
  return modes;
}

}  // namespace hc
