/*
 * Reads critical value alerts, formats the time an alert was raised and builds the path that
 * resolves it.
 */
#include "features/lab_services/data/panic_alert.h"

#include "core/errors.h"
#include "core/network/path_segment.h"
#include "features/lab/data/specimen_tube.h"

namespace hc {

using namespace Qt::StringLiterals;

PanicAlert PanicAlert::fromJson(const Json& json) {
  if (!json.is_object()) throw FormatError("a panic alert is not a JSON object");
  PanicAlert alert;
  alert.id = labIdentifier(json, "id");
  alert.analyteName = textOr(json, "analyte_name", alert.analyteName);
  alert.patientName = textOr(json, "patient_name", alert.patientName);
  alert.valueDisplay = textOr(json, "value_display");
  alert.notifiedClinicianName = textOr(json, "notified_clinician_name");
  alert.readBackConfirmed = labFlag(json, "read_back_confirmed");
  alert.alertedAt = labInstant(json, "alerted_at");
  // Stays empty without a readable instant, and isResolved then reports the alert as pending even
  // if the read-back is confirmed.
  alert.resolvedAt = labInstant(json, "resolved_at");
  alert.resolvedByTechName = optionalText(json, "resolved_by_tech_name");
  return alert;
}

QString panicAlertedText(const PanicAlert& alert) {
  if (!alert.alertedAt) return u"--"_s;
  // Converted once, before formatting, so time and date belong to the same local day: 22:30 UTC on
  // the 1st reads 01:30 on the 2nd at UTC+3.
  const QDateTime local = alert.alertedAt->toLocalTime();
  return local.toString(u"HH:mm"_s) + u" • "_s + local.toString(u"yyyy-MM-dd"_s);
}

QString panicAlertResolvePath(qint64 alertId) {
  return u"lis/critical-alerts/"_s + pathSegment(QString::number(alertId)) + u"/resolve/"_s;
}

}  // namespace hc
