/*
 * Turns a composer form into the JSON map of one order and checks the typed numbers of that same
 * form. Counts on both sides go through typedCount with the same empty value and floor, so a count
 * that composerNumberRefusals lets pass is sent as typed, or as its empty value when left blank.
 * The refusals have to be asked for before the payload is built, because the payload reports no
 * bad number itself. Separately, workspaceRecordId picks the identifier the orders go under from
 * the workspace state or the appointment.
 */
#include "features/clinical/state/clinical_order_payloads.h"

#include "core/typed_entry.h"

namespace hc {

using namespace Qt::StringLiterals;

namespace clinical_texts {
const Bilingual recordPendingSync{
    u"السجل بانتظار المزامنة مع الخادم؛ تتاح إضافة الطلبات بعد مزامنته."_s,
    u"Pending sync: orders can be added once this record reaches the server."_s};
const Bilingual quantityInvalid{u"الكمية يجب أن تكون رقماً صحيحاً لا يقل عن 1."_s,
                                u"Quantity must be a whole number of at least 1."_s};
// Shared by the refills and the hospital days, so the wording names neither field.
const Bilingual countInvalid{u"أدخل رقماً صحيحاً (صفر أو أكثر)."_s,
                             u"Enter a whole number of 0 or more."_s};
const Bilingual feeInvalid{u"أدخل الرسوم مبلغاً صحيحاً (صفر أو أكثر)."_s,
                           u"Enter the fee as an amount of 0 or more."_s};
}  // namespace clinical_texts

namespace {

// A typed whole number: `empty` when nothing was typed, none when it is not
// a whole number of at least `floor`.
std::optional<long long> typedCount(const QString& text, long long empty, long long floor) {
  // Blank is settled before parsing, which keeps "nothing typed" apart from "not a number". With
  // empty 1 and floor 1, a blank field gives 1 while "0" and "abc" give none.
  if (isBlankEntry(text)) return empty;
  const std::optional<qint64> value = readWholeEntry(text);
  if (!value || *value < floor) return std::nullopt;
  return *value;
}

// The count sent for a field the composer checked (`empty` stands in only
// for a refusal that slipped past it).
long long wholeNumberText(const QString& text, long long empty, long long floor) {
  return typedCount(text, empty, floor).value_or(empty);
}

bool isOrderKindOf(const QString& kind, const char* name) {
  return kind == QLatin1String(name);
}

// Without a name the key is still written, holding a JSON null, because a default-constructed Json
// is null.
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

// The kinds share the form's selected item and notes but send them under different keys. The last
// branch has no test of its own, so a new kind needs a branch above it or it goes out with device
// keys.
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
    // The empty value and floor here must match those in composerNumberRefusals; if they drift
    // apart, a count could pass the check and still be replaced here.
    item["quantity_to_dispense"] = wholeNumberText(form.quantity, 1, 1);
    item["refills_allowed"] = wholeNumberText(form.refills, 0, 0);
    // The flag decides, not the text: a condition still held by the form is dropped once PRN is
    // off.
    item["prn_reason"] = form.prn ? trimmed(form.prnCondition) : std::string();
    item["instructions"] = trimmed(form.notes);
    item["is_daw"] = form.daw;
    item["sent_to_pharmacy"] = optionalId(chosenPharmacyId);
  } else if (kind == QLatin1String(order_kinds::lab) ||
             kind == QLatin1String(order_kinds::radiology)) {
    item["service_id"] = optionalId(form.selectedItemId);
    item["service_name"] = optionalName(form.selectedItemName);
    // Lab and radiology differ only in the key that carries the notes.
    item[kind == QLatin1String(order_kinds::lab) ? "instructions" : "radiologist_notes"] =
        trimmed(form.notes);
    item["urgency"] = form.stat ? "stat" : "routine";
  } else if (kind == QLatin1String(order_kinds::procedure)) {
    // Unlike the other kinds, a procedure sends text even without a picked name: an item with only
    // the id 42 is named "42", and no item at all gives "Procedure".
    QString name = u"Procedure"_s;
    if (form.selectedItemName) {
      name = *form.selectedItemName;
    } else if (form.selectedItemId) {
      name = QString::number(*form.selectedItemId);
    }
    item["name"] = toStd(name);
    item["details"] = trimmed(form.notes);
    // The fee travels as text and is not parsed here; composerNumberRefusals is where it is read
    // as an amount.
    item["cost"] = toStd(latinDigitsEntry(form.procedureFee));
    item["preop_preparations"] = trimmed(form.preOpPreparations);
    item["recovery_protocol"] = trimmed(form.recoveryProtocol);
    item["expected_hospital_days"] = wholeNumberText(form.hospitalDays, 0, 0);
  } else {
    item["device_id"] = optionalId(form.selectedItemId);
    item["device_name"] = optionalName(form.selectedItemName);
    item["instructions"] = trimmed(form.notes);
  }
  return item;
}

// Lab, radiology and device orders match neither branch, so they return with every field unset and
// any() is false.
ComposerNumberRefusals composerNumberRefusals(const ClinicalOrderComposerState& form) {
  ComposerNumberRefusals refusals;
  if (isOrderKindOf(form.kind, order_kinds::prescription)) {
    if (!typedCount(form.quantity, 1, 1)) refusals.quantity = clinical_texts::quantityInvalid;
    if (!typedCount(form.refills, 0, 0)) refusals.refills = clinical_texts::countInvalid;
  } else if (isOrderKindOf(form.kind, order_kinds::procedure)) {
    const std::optional<Money> fee = readAmountEntry(form.procedureFee);
    // Blank is tested apart from the parse because an empty fee is allowed while an unreadable one
    // is not. Zero passes, since only amounts below Money() are refused.
    if (!isBlankEntry(form.procedureFee) && (!fee || *fee < Money()))
      refusals.procedureFee = clinical_texts::feeInvalid;
    if (!typedCount(form.hospitalDays, 0, 0)) refusals.hospitalDays = clinical_texts::countInvalid;
  }
  return refusals;
}

QString auditedMedicationName(const ClinicalOrderComposerState& form) {
  return form.selectedItemName.value_or(u"Selected Drug"_s);
}

std::optional<qint64> workspaceRecordId(const ClinicalWorkspaceState& state, qint64 appointmentId) {
  if (!state.record) return appointmentId;
  const Json& id = member(*state.record, "id");
  if (id.is_null()) return appointmentId;
  // The JSON type decides, not the look of the value: for appointment 7, an "id" of 15 gives 15, a
  // null one gives 7, and the text "15" gives none.
  if (!id.is_number_integer()) return std::nullopt;
  return id.get<qint64>();
}

}  // namespace hc
