#pragma once
// The A4 report of a procedure (an echocardiogram above all), printed from
// the server's print data of the procedure ("doctor/procedures/<id>/print-
// data/"): the facility, the doctor, the patient, the measurements table and
// the findings, impression and recommendations, laid out right to left on one
// page with the bundled Cairo faces, and the signature and stamp block at the
// bottom.
//
//   const bool printed = co_await printProcedureReport(data);  // opens the print dialog
//
// Print-data keys: "metrics" (name -> value, printed in the object's order),
// "patient" ("name", "age", "gender"), "doctor" ("name", "specialty"),
// "clinic" ("name"; "المركز الطبي" without one), "date", "report_title"
// ("Echocardiography Report" without one), "findings", "conclusion",
// "recommendations"; a missing one prints empty, values in their text form.
// Text that does not fit above the signature block is cut; the report never
// runs onto a second page.

#include "core/json.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace hc {

// A4 portrait in points, its margins (2 cm) and the further inset of the
// content.
inline constexpr double kReportPageWidth = 595.28;
inline constexpr double kReportPageHeight = 841.89;
inline constexpr double kReportPageMargin = 56.69;
inline constexpr double kReportContentInset = 28.0;

// The one-page PDF document of `printData`, written in memory.
QByteArray procedureReportPdf(const Json& printData);

// The job name of the report: "Procedure Report" and the patient's name.
QString procedureReportJobName(const Json& printData);

// Writes the report and hands it to a4PrintService(), which opens the print
// dialog; completes when the job ends. True when it was printed, false when
// the user cancelled. Throws when the print service fails.
QCoro::Task<bool> printProcedureReport(Json printData);

}  // namespace hc
