#pragma once
// What the server's drug-safety audit says about one drug for one visit: the
// alerts it raised (each with a severity, the drug it interacts with, the
// mechanism and a recommendation), whether it blocks the prescription
// outright, the high-alert-medication flag and the drug classes it found.
//
// Readers are lenient: a missing or unreadable key gives its default, and a
// flag counts as set only for the JSON value true (the text "true" or the
// number 1 do not). Writers give the keys in a fixed order:
//
//   const DrugSafetyAudit audit = DrugSafetyAudit::fromJson(reply["data"]);
//   if (!audit.passedSafetyAudit) ...   // the intercept shows audit.alerts

#include "core/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace hc {

struct DrugSafetyAlert {
  QString type = QStringLiteral("DRUG_SAFETY_ALERT");
  QString severity = QStringLiteral("WARNING");  // upper case: FATAL, CRITICAL, HIGH, WARNING, ...
  QString title = QStringLiteral("Clinical Safety Alert");
  QString titleAr;
  std::optional<QString> interactingWith;
  QString mechanism;
  QString mechanismAr;
  QString recommendation;
  QString recommendationAr;

  // "type", "severity" (upper-cased), "title", "title_ar" (else "titleAr",
  // else "title"), "interacting_with" (else "interactingWith"), "mechanism",
  // "mechanism_ar" (else "mechanismAr", else "mechanism"), "recommendation",
  // "recommendation_ar" (else "recommendationAr", else "recommendation").
  // Throws FormatError when `json` is not a map.
  static DrugSafetyAlert fromJson(const Json& json);
  // The nine keys in the order above ("interacting_with" null when none).
  Json toJson() const;

  bool operator==(const DrugSafetyAlert&) const = default;
};

struct DrugSafetyAudit {
  bool passedSafetyAudit = false;
  bool hasCriticalBlock = false;
  int totalAlerts = 0;
  std::vector<DrugSafetyAlert> alerts;
  bool highAlertMedication = false;
  QString highAlertDetails;
  std::vector<QString> detectedClasses;

  // The audit that lets a prescription through: passed, nothing else set. It
  // also stands for every audit that could not be obtained.
  static DrugSafetyAudit passing();

  // "passed_safety_audit" (or "passed"), "has_critical_block" (or
  // "hasCriticalBlock"), "total_alerts" (else "totalAlerts": its text as a
  // whole number; 0 when both are absent, the number of alerts when the text
  // is no whole number), "alerts", "high_alert_medication" (or
  // "highAlertMedication"), "high_alert_details" (else "highAlertDetails"),
  // "detected_classes" (else "detectedClasses"). Throws FormatError when
  // `json` is not a map or an alert is not one.
  static DrugSafetyAudit fromJson(const Json& json);
  // The seven keys in the order above.
  Json toJson() const;

  bool operator==(const DrugSafetyAudit&) const = default;
};

}  // namespace hc
