/*
 * Carries an operative report between its editable form and JSON, and handles the implants listed
 * with it. operativeReportPayload and operativeReportFormFrom mirror each other key by key, so a
 * field added to one belongs in the other too. Implants take a separate path: existing ones are
 * copied from the report, new ones are built from typed texts, and neither enters the payload
 * here.
 */
#include "features/acute/data/operative_report.h"

#include "core/typed_entry.h"

namespace hc {

using namespace Qt::StringLiterals;

Json operativeReportPayload(const OperativeReportForm& form) {
  // Only typed texts go through this trimming; the choices are sent exactly as the form holds
  // them.
  const auto text = [](const QString& value) { return toStd(value.trimmed()); };
  Json payload = Json::object();
  payload["pre_op_diagnosis"] = text(form.preOpDiagnosis);
  payload["post_op_diagnosis"] = text(form.postOpDiagnosis);
  payload["procedure_performed"] = text(form.procedurePerformed);
  payload["asa_status"] = toStd(form.asaStatus);
  payload["is_emergency"] = form.isEmergency;
  payload["anesthesia_type"] = toStd(form.anesthesiaType);
  payload["wound_class"] = toStd(form.woundClass);
  // The volumes are typed text in the form but numbers in the payload. "350" is sent as 350, and
  // text that is not a whole number as 0.
  payload["estimated_blood_loss_ml"] = wholeNumberFromText(form.bloodLoss, 0);
  payload["fluids_administered_ml"] = wholeNumberFromText(form.fluids, 0);
  payload["specimen_sent_to_pathology"] = form.specimenSentToPathology;
  payload["findings"] = text(form.findings);
  payload["operative_technique_narrative"] = text(form.technique);
  payload["post_op_instructions"] = text(form.recoveryPlan);
  return payload;
}

// Starts from the form's defaults and overwrites only what the report really holds, so a missing
// or unreadable value leaves its default standing. A report that is not an object gives the
// untouched default form.
OperativeReportForm operativeReportFormFrom(const Json& report) {
  OperativeReportForm form;
  if (!report.is_object()) return form;
  const auto text = [&report](std::string_view key, QString& field) {
    if (auto value = optionalText(report, key)) field = *value;
  };
  const auto flag = [&report](std::string_view key, bool& field) {
    if (auto value = readFlag(member(report, key))) field = *value;
  };
  text("pre_op_diagnosis", form.preOpDiagnosis);
  text("post_op_diagnosis", form.postOpDiagnosis);
  text("procedure_performed", form.procedurePerformed);
  text("asa_status", form.asaStatus);
  flag("is_emergency", form.isEmergency);
  text("anesthesia_type", form.anesthesiaType);
  text("wound_class", form.woundClass);
  // Turned back into text because the form edits it as such; 350 becomes "350", which
  // operativeReportPayload reads as 350 again.
  if (auto ml = readWholeNumber(member(report, "estimated_blood_loss_ml"))) {
    form.bloodLoss = QString::number(*ml);
  }
  if (auto ml = readWholeNumber(member(report, "fluids_administered_ml"))) {
    form.fluids = QString::number(*ml);
  }
  flag("specimen_sent_to_pathology", form.specimenSentToPathology);
  text("findings", form.findings);
  text("operative_technique_narrative", form.technique);
  text("post_op_instructions", form.recoveryPlan);
  return form;
}

// The entries are copied whole, including keys this code does not know. A missing list gives an
// empty array, to which new entries can be appended directly.
Json implantsFromReport(const Json& report) {
  Json implants = Json::array();
  const Json& list = member(report, "implants_used");
  if (!list.is_array()) return implants;
  for (const Json& entry : list) {
    if (entry.is_object()) implants.push_back(entry);
  }
  return implants;
}

Json implantEntry(const QString& name, const QString& serial, const QString& quantity) {
  Json implant = Json::object();
  implant["item_name"] = toStd(name.trimmed());
  implant["serial_number"] = toStd(serial.trimmed());
  // A quantity that implantQuantity refuses, such as "0", is written as 1 here. A caller that
  // wants to report it has to ask implantQuantity beforehand.
  implant["quantity"] = implantQuantity(quantity).value_or(1);
  return implant;
}

// States the rule that implantQuantity applies; if the minimum changes, both texts must follow.
const Bilingual implantQuantityInvalid{u"العدد يجب أن يكون رقماً صحيحاً لا يقل عن 1."_s,
                                       u"Quantity must be a whole number of at least 1."_s};

std::optional<long long> implantQuantity(const QString& text) {
  // Settled before parsing, because a blank field means one item and not a wrong entry. "3" gives
  // 3, while "0" and "-2" give none.
  if (isBlankEntry(text)) return 1;
  const std::optional<qint64> quantity = readWholeEntry(text);
  if (!quantity || *quantity < 1) return std::nullopt;
  return *quantity;
}

long long wholeNumberFromText(const QString& text, long long fallback) {
  // Wrapped as a JSON string so that typed text meets the same integer parse as server values.
  // "12.5" is not whole and gives the fallback; unlike implantQuantity, this does not tell the
  // caller that the text was refused.
  return readIntegerText(Json(toStd(text))).value_or(fallback);
}

// operativeReportFormFrom takes over "asa_status" without comparing it with this list, so a form
// may hold a value that is not among these choices.
const std::vector<ReportChoice>& asaStatusChoices() {
  static const std::vector<ReportChoice> choices{
      {u"ASA_1"_s, u"ASA I - Normal Healthy"_s},
      {u"ASA_2"_s, u"ASA II - Mild Systemic Disease"_s},
      {u"ASA_3"_s, u"ASA III - Severe Systemic Disease"_s},
      {u"ASA_4"_s, u"ASA IV - Constant Threat to Life"_s},
  };
  return choices;
}

const std::vector<ReportChoice>& anesthesiaTypeChoices() {
  static const std::vector<ReportChoice> choices{
      {u"general"_s, u"General"_s}, {u"spinal"_s, u"Spinal"_s}, {u"local"_s, u"Local/MAC"_s}};
  return choices;
}

// As with the ASA status, a loaded "wound_class" is not checked against these entries. The vector
// is built once and shared, so callers can keep the reference.
const std::vector<ReportChoice>& woundClassChoices() {
  static const std::vector<ReportChoice> choices{
      {u"class_1"_s, u"Class I (Clean)"_s},
      {u"class_2"_s, u"Class II (Clean-Contaminated)"_s},
      {u"class_3"_s, u"Class III (Contaminated)"_s},
  };
  return choices;
}

}  // namespace hc
