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
  QString patientName;                 // "ICU Patient" when absent; never written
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

// The entry sheet's live preview of the typed pressures: SBP and DBP read as
// whole numbers (120 and 80 when unreadable); MAP 0.0 unless both are above
// 0, else (SBP + 2 x DBP) / 3 to one decimal; qSOFA 1 when 1 <= SBP <= 100
// (the only criterion the sheet collects), else 0.
struct IcuPressurePreview {
  double meanArterialPressure = 0.0;
  int qsofa = 0;
};
IcuPressurePreview icuPressurePreview(const QString& sbpText, const QString& dbpText);

// The texts of the flowsheet's entry sheet, with their initial values.
struct IcuFlowsheetForm {
  QString sbp = QStringLiteral("120");
  QString dbp = QStringLiteral("80");
  QString cvp = QStringLiteral("8.0");
  QString noradrenaline = QStringLiteral("0.050");
  QString ventilatorMode = QStringLiteral("SIMV");
  QString fio2 = QStringLiteral("40");
  QString peep = QStringLiteral("5");
  QString gcs = QStringLiteral("15");
  QString ivFluidsIn = QStringLiteral("100");
  QString urineOut = QStringLiteral("60");
  QString notes;
};

// The commit body of the flowsheet's sheet; each unreadable text falls back
// (SBP 120, DBP 80, CVP 8.0, noradrenaline 0.0, FiO2 21, PEEP 5, GCS 15,
// fluids 0); the notes trimmed.
Json icuFlowsheetPayload(const IcuFlowsheetForm& form);

// The texts of the hub's telemetry sheet, with their initial values.
struct IcuTelemetryForm {
  QString sbp = QStringLiteral("120");
  QString dbp = QStringLiteral("80");
  QString cvp = QStringLiteral("8.0");
  QString gcs = QStringLiteral("15");
  QString fio2 = QStringLiteral("21");
  QString peep = QStringLiteral("5");
  QString ivFluidsIn = QStringLiteral("100");
  QString urineOut = QStringLiteral("60");
  QString ventilatorMode = QStringLiteral("spontaneous");
};

// The telemetry sheet's body: nine keys, each unreadable text falling back
// to its initial value (fluids to 0).
Json icuTelemetryPayload(const IcuTelemetryForm& form);

// The ventilator modes offered: what the list shows and what is sent.
struct VentilatorModeChoice {
  QString label;
  QString value;
};
const QList<VentilatorModeChoice>& flowsheetVentilatorModes();  // "SIMV" ... "Spontaneous"
const QList<VentilatorModeChoice>& telemetryVentilatorModes();  // "spontaneous" first

}  // namespace hc
