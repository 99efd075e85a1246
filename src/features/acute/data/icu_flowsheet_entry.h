#pragma once
// The ICU flowsheet: one hourly bedside row of an admission in intensive
// care, the server calls that read and log rows (online only: no cache, no
// outbox), and the figures the screens derive from rows and typed texts.
//
// Reading a row (icuFlowsheetEntryFromJson) never fails on a value: each one
// is read through its text form, whole numbers with a whole-number parse (so
// 120.0 is unreadable), reals with a decimal parse; where two keys are named
// the first non-null one wins. Values the server did not send stay absent,
// so screens show "--" for them rather than a made-up default; the mean
// arterial pressure is the stored one, else (SBP + 2 x DBP) / 3 when both
// pressures are above 0, rounded to one decimal.

#include "core/json.h"
#include "core/network/api_response.h"
#include "features/acute/data/row_readers.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace hc {

class ApiClient;

struct IcuFlowsheetEntry {
  qint64 id = 0;
  qint64 admission = 0;                // "admission", else "admission_id"
  QString patient;                     // "patient", else "patient_id"
  QString patientName;                 // "" when absent; never written
  std::optional<QDateTime> timestamp;  // local time; none when absent or unreadable
  QString loggedByName;                // "ICU Nurse" when absent
  std::optional<qint64> arterialLineSbp;
  std::optional<qint64> arterialLineDbp;
  std::optional<double> meanArterialPressure;  // one decimal, stored or computed
  std::optional<double> centralVenousPressureCvp;
  std::optional<double> vasopressorNoradrenalineMcgKgMin;
  double vasopressorDopamineMcgKgMin = 0.0;
  std::optional<QString> ventilatorMode;
  std::optional<qint64> fio2Percentage;
  std::optional<qint64> peepCmh2o;
  std::optional<qint64> tidalVolumeSetMl;
  std::optional<qint64> plateauPressureCmh2o;
  std::optional<qint64> gcsScore;
  std::optional<qint64> qsofaSepsisScore;  // "qsofa_sepsis_score", else "qsofa_score"
  qint64 hourlyIvFluidsInMl = 0;
  qint64 hourlyUrineOutputMl = 0;
  std::optional<QString> nursingObservations;  // "nursing_observations", else "clinical_notes"

  // A qSOFA of 2 or more: the row is marked red.
  bool isSepsisAlert() const { return qsofaSepsisScore.value_or(0) >= 2; }
  qint64 hourlyNet() const { return hourlyIvFluidsInMl - hourlyUrineOutputMl; }

  // The row as the server writes it: 21 keys in a fixed order; the
  // timestamp as local ISO text with milliseconds and no zone (null without
  // one), the two vasopressors as texts with three decimals ("0.050").
  // Values not read are written as the server's defaults (noradrenaline
  // 0.000, mode "spontaneous", FiO2 21, PEEP 5, GCS 15, qSOFA 0).
  Json toJson() const;
};

IcuFlowsheetEntry icuFlowsheetEntryFromJson(const Json& object);

// "hospital/inpatient/<admissionId>/icu-flowsheet/": where rows are read and logged.
QString icuFlowsheetPath(qint64 admissionId);

// GET of the admission's rows with the client's default time-outs. Throws
// when the reply is no object, or its "data" is not a list of objects.
QCoro::Task<ApiResponse<QList<IcuFlowsheetEntry>>> fetchIcuFlowsheet(
    std::shared_ptr<ApiClient> client, qint64 admissionId);

// POST of one row. The reply's "data" read as a row when it is an object
// (none otherwise: the status alone says whether the row was stored).
QCoro::Task<ApiResponse<std::optional<IcuFlowsheetEntry>>> postIcuFlowsheetEntry(
    std::shared_ptr<ApiClient> client, qint64 admissionId, Json payload);

// The sums of the loaded rows (whatever their time).
struct IcuFluidBalance {
  qint64 in = 0;
  qint64 out = 0;
  qint64 net() const { return in - out; }
};
IcuFluidBalance icuFluidBalanceOf(const QList<IcuFlowsheetEntry>& rows);

// "+<net> mL" when the net is 0 or more, "<net> mL" (its own minus) otherwise.
QString signedMillilitresText(qint64 net);

// The entry sheet's live preview of the typed pressures, from the readings
// its range accepts (core/vital_ranges.h): MAP (SBP + 2 x DBP) / 3 to one
// decimal when both pressures are read and above 0, 0.0 when one of them is
// 0, none while either is empty or refused; qSOFA 1 when 1 <= SBP <= 100
// (the only criterion the sheet collects), else 0, none without an SBP.
struct IcuPressurePreview {
  std::optional<double> meanArterialPressure;
  std::optional<int> qsofa;
};
IcuPressurePreview icuPressurePreview(const QString& sbpText, const QString& dbpText);

// The texts of the flowsheet's entry sheet. The readings start empty: what
// the nurse did not type is not sent. The ventilator mode is a choice.
struct IcuFlowsheetForm {
  QString sbp;
  QString dbp;
  QString cvp;
  QString noradrenaline;
  QString ventilatorMode = QStringLiteral("SIMV");
  QString fio2;
  QString peep;
  QString gcs;
  QString ivFluidsIn;
  QString urineOut;
  QString notes;
};

// The usual readings the sheet's empty fields show as placeholders (SBP
// 120, DBP 80, CVP 8.0, noradrenaline 0.050, FiO2 40, PEEP 5, GCS 15, fluids
// 100 in and 60 out); never sent.
const IcuFlowsheetForm& icuFlowsheetPlaceholders();

// The commit body of the flowsheet's sheet, keys in the server's order:
// "arterial_line_sbp", "arterial_line_dbp", "central_venous_pressure_cvp",
// "vasopressor_noradrenaline_mcg_kg_min", "ventilator_mode",
// "fio2_percentage", "peep_cmh2o", "gcs_score", "hourly_iv_fluids_in_ml",
// "hourly_urine_output_ml", "nursing_observations" (the notes trimmed). A
// reading left empty is not in the body; one outside its range is refused.
ReadingsBody icuFlowsheetPayload(const IcuFlowsheetForm& form);

// The texts of the hub's telemetry sheet; the readings start empty.
struct IcuTelemetryForm {
  QString sbp;
  QString dbp;
  QString cvp;
  QString gcs;
  QString fio2;
  QString peep;
  QString ivFluidsIn;
  QString urineOut;
  QString ventilatorMode = QStringLiteral("spontaneous");
};

// Its placeholders: 120, 80, 8.0, 15, 21, 5, 100 and 60.
const IcuTelemetryForm& icuTelemetryPlaceholders();

// The telemetry sheet's body: the eight readings in the server's order
// ("arterial_line_sbp", "arterial_line_dbp", "central_venous_pressure_cvp",
// "gcs_score", "fio2_percentage", "peep_cmh2o", "hourly_iv_fluids_in_ml",
// "hourly_urine_output_ml"), the empty ones left out, then
// "ventilator_mode".
ReadingsBody icuTelemetryPayload(const IcuTelemetryForm& form);

// The ventilator modes offered: what the list shows and what is sent.
struct VentilatorModeChoice {
  QString label;
  QString value;
  QString labelAr;  // the label in Arabic
};
const QList<VentilatorModeChoice>& flowsheetVentilatorModes();  // "SIMV" ... "Spontaneous"
const QList<VentilatorModeChoice>& telemetryVentilatorModes();  // "spontaneous" first

}  // namespace hc
