#pragma once
// The operative report of a surgical case as the surgeon's form holds it,
// the payload it is published as, and the implants it lists.
//
//   OperativeReportForm form = operativeReportFormFrom(state.report.value_or(Json::object()));
//   Json payload = operativeReportPayload(form);   // the notifier adds "implants"
//
// The payload's keys are the stored report's keys, so a form read back from
// the report the server returned publishes the same values again.

#include "core/bilingual.h"
#include "core/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace hc {

struct OperativeReportForm {
  QString preOpDiagnosis;
  QString postOpDiagnosis;
  QString procedurePerformed;
  QString asaStatus = QStringLiteral("ASA_1");
  bool isEmergency = false;
  QString anesthesiaType = QStringLiteral("general");
  QString woundClass = QStringLiteral("class_1");
  QString bloodLoss = QStringLiteral("50");  // mL, as typed
  QString fluids = QStringLiteral("1000");   // mL, as typed
  bool specimenSentToPathology = false;
  QString findings;
  QString technique;
  QString recoveryPlan;

  bool operator==(const OperativeReportForm&) const = default;
};

// "pre_op_diagnosis", "post_op_diagnosis", "procedure_performed",
// "asa_status", "is_emergency", "anesthesia_type", "wound_class",
// "estimated_blood_loss_ml", "fluids_administered_ml",
// "specimen_sent_to_pathology", "findings", "operative_technique_narrative",
// "post_op_instructions", in this order; texts trimmed, the volumes as whole
// numbers (0 when the text is not one).
Json operativeReportPayload(const OperativeReportForm& form);

// The form filled from a report map of the server (the payload's keys); a
// missing or null key keeps the form's initial value.
OperativeReportForm operativeReportFormFrom(const Json& report);

// The maps of the report's "implants_used" list (other elements skipped);
// empty when the list is missing.
Json implantsFromReport(const Json& report);

// {"item_name", "serial_number", "quantity"}: the texts trimmed, the
// quantity read by implantQuantity (1 when it refuses the text: callers
// check it first).
Json implantEntry(const QString& name, const QString& serial, const QString& quantity);

// The quantity typed for an implant: 1 when the field is left empty, the
// whole number typed when it is at least 1, none for anything else ("two",
// "0", "1.5"), which the dialogs refuse with implantQuantityInvalid.
std::optional<long long> implantQuantity(const QString& text);
// "Quantity must be a whole number of at least 1."
extern const Bilingual implantQuantityInvalid;

// A text as a whole number (blanks around it allowed), else `fallback`.
long long wholeNumberFromText(const QString& text, long long fallback);

// One entry of a choice list: the value sent and the text shown.
struct ReportChoice {
  QString value;
  QString label;
};
const std::vector<ReportChoice>& asaStatusChoices();
const std::vector<ReportChoice>& anesthesiaTypeChoices();
const std::vector<ReportChoice>& woundClassChoices();

}  // namespace hc
