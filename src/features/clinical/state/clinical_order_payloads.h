#pragma once
// The order a committed composer form becomes: one JSON map per kind, keys in
// the order the server reads them. Every text field is taken trimmed.
//
//   prescription  "medication_id", "medication_name" (null without a name),
//                 "dose", "frequency", "duration", "route", "meal_timing",
//                 "quantity_to_dispense" (a whole number, 1 when left
//                 empty), "refills_allowed" (a whole number, 0 when left
//                 empty), "prn_reason"
//                 ("" while PRN is off), "instructions", "is_daw",
//                 "sent_to_pharmacy" (the chosen pharmacy, else null)
//   lab           "service_id", "service_name", "instructions", "urgency"
//   radiology     "service_id", "service_name", "radiologist_notes", "urgency"
//                 ("stat" with the STAT flag, else "routine")
//   procedure     "name" (the item's name, else its id as text, else
//                 "Procedure"), "details", "cost" (the fee as typed, in
//                 Latin digits; may be empty), "preop_preparations",
//                 "recovery_protocol", "expected_hospital_days" (a whole
//                 number, 0 when left empty)
//   device        "device_id", "device_name", "instructions"
//
// The workspace notifier adds "offline_id", "id" and, for a prescription,
// "rx_id" and "status" (ClinicalWorkspaceNotifier::addOrderItem). The
// composer refuses what composerNumberRefusals names before it commits, so
// no typed number is ever replaced by a made-up one.

#include "core/bilingual.h"
#include "core/json.h"
#include "features/clinical/state/clinical_order_composer_state.h"
#include "features/clinical/state/clinical_workspace_state.h"

#include <QString>

#include <optional>

namespace hc {

// The payload of `form`'s kind; a kind outside the five is composed as a
// device.
Json clinicalOrderPayload(const ClinicalOrderComposerState& form,
                          std::optional<qint64> chosenPharmacyId);

// The typed numbers of `form`'s kind that a commit refuses, with why: the
// quantity must be a whole number of at least 1 and the refills and the
// hospital days whole numbers of 0 or more (each may be left empty), the
// procedure fee an amount of 0 or more or empty ("two", "-1", "abc" are
// refused). None for a field that passes or is not the kind's.
struct ComposerNumberRefusals {
  std::optional<Bilingual> quantity;
  std::optional<Bilingual> refills;
  std::optional<Bilingual> procedureFee;
  std::optional<Bilingual> hospitalDays;

  bool any() const { return quantity || refills || procedureFee || hospitalDays; }
};
ComposerNumberRefusals composerNumberRefusals(const ClinicalOrderComposerState& form);

// The name a prescription is audited under: the picked item's, else
// "Selected Drug".
QString auditedMedicationName(const ClinicalOrderComposerState& form);

// The identifier the visit's orders are posted under: the record's "id" when
// the state has a record with one, else `appointmentId`. None while that
// "id" is no integer (a record made on this machine that the server has not
// numbered yet): nothing can be posted for the visit until it is.
std::optional<qint64> workspaceRecordId(const ClinicalWorkspaceState& state, qint64 appointmentId);

namespace clinical_texts {
// Why orders cannot be added while the visit's record waits for its number.
extern const Bilingual recordPendingSync;
extern const Bilingual quantityInvalid;  // "Quantity must be a whole number of at least 1."
extern const Bilingual countInvalid;     // "Enter a whole number of 0 or more."
extern const Bilingual feeInvalid;       // "Enter the fee as an amount of 0 or more."
}  // namespace clinical_texts

}  // namespace hc
