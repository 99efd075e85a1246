#include "features/clinical/state/clinical_order_payloads.h"

namespace hc {

using namespace Qt::StringLiterals;

namespace clinical_texts {
const Bilingual recordPendingSync{
    u"السجل بانتظار المزامنة مع الخادم؛ تتاح إضافة الطلبات بعد مزامنته."_s,
    u"Pending sync: orders can be added once this record reaches the server."_s};
}  // namespace clinical_texts

namespace {

// `text` trimmed, read as a whole number; `fallback` when it is none.
long long wholeNumberText(const QString& text, long long fallback) {
  return readIntegerText(Json(toStd(text.trimmed()))).value_or(fallback);
}

Json optionalName(const std::optional<QString>& name) {
  return name ? Json(toStd(*name)) : Json();
}

Json optionalId(const std::optional<qint64>& id) {
  return id ? Json(*id) : Json();
}

std::string trimmed(const QString& text) {
  return toStd(text.trimmed());
}

}  // namespace

Json clinicalOrderPayload(const ClinicalOrderComposerState& form,
                          std::optional<qint64> chosenPharmacyId) {
  Json item = Json::object();
  const QString& kind = form.kind;
  if (kind == QLatin1String(order_kinds::prescription)) {
    item["medication_id"] = optionalId(form.selectedItemId);
    item["medication_name"] = optionalName(form.selectedItemName);
    item["dose"] = trimmed(form.dose);
    item["frequency"] = trimmed(form.frequency);
    item["duration"] = trimmed(form.duration);
    item["route"] = toStd(form.route);
    item["meal_timing"] = toStd(form.mealTiming);
    item["quantity_to_dispense"] = wholeNumberText(form.quantity, 1);
    item["refills_allowed"] = wholeNumberText(form.refills, 0);
    item["prn_reason"] = form.prn ? trimmed(form.prnCondition) : std::string();
    item["instructions"] = trimmed(form.notes);
    item["is_daw"] = form.daw;
    item["sent_to_pharmacy"] = optionalId(chosenPharmacyId);
  } else if (kind == QLatin1String(order_kinds::lab) ||
             kind == QLatin1String(order_kinds::radiology)) {
    item["service_id"] = optionalId(form.selectedItemId);
    item["service_name"] = optionalName(form.selectedItemName);
    item[kind == QLatin1String(order_kinds::lab) ? "instructions" : "radiologist_notes"] =
        trimmed(form.notes);
    item["urgency"] = form.stat ? "stat" : "routine";
  } else if (kind == QLatin1String(order_kinds::procedure)) {
    QString name = u"Procedure"_s;
    if (form.selectedItemName) {
      name = *form.selectedItemName;
    } else if (form.selectedItemId) {
      name = QString::number(*form.selectedItemId);
    }
    item["name"] = toStd(name);
    item["details"] = trimmed(form.notes);
    item["cost"] = trimmed(form.procedureFee);
    item["preop_preparations"] = trimmed(form.preOpPreparations);
    item["recovery_protocol"] = trimmed(form.recoveryProtocol);
    item["expected_hospital_days"] = wholeNumberText(form.hospitalDays, 0);
  } else {
    item["device_id"] = optionalId(form.selectedItemId);
    item["device_name"] = optionalName(form.selectedItemName);
    item["instructions"] = trimmed(form.notes);
  }
  return item;
}

QString auditedMedicationName(const ClinicalOrderComposerState& form) {
  return form.selectedItemName.value_or(u"Selected Drug"_s);
}

std::optional<qint64> workspaceRecordId(const ClinicalWorkspaceState& state, qint64 appointmentId) {
  if (!state.record) return appointmentId;
  const Json& id = member(*state.record, "id");
  if (id.is_null()) return appointmentId;
  if (!id.is_number_integer()) return std::nullopt;
  return id.get<qint64>();
}

}  // namespace hc
