#pragma once
// The state of one visit's consultation workspace, held by its
// ClinicalWorkspaceNotifier (clinical_workspace_notifier.h). The workspace
// screen, its tabs and the sheets it opens render it; the save, the item
// operations and the macros dialog change it through the notifier.
//
// Immutable: every change is a copy, where a field given a value replaces the
// old one and a field not given (or given as none) keeps it:
//
//   state.copyWith({.isSaving = false, .record = merged, .successMessage = text})
//   state.copyWith({.clearError = true, .clearSuccess = true})
//
// clearError drops errorMessage and clearSuccess drops successMessage, even
// when a new text is given in the same copy; nothing else can be set back to
// none.
//
// The fields mirror the workspace map the server delivers and the local store
// keeps (see ClinicalWorkspaceNotifier): "record" -> record, "patient" ->
// patient, "vitals" -> vitals, "macros" -> macros, "prescriptions",
// "lab_orders", "radiology_orders", "procedures", "device_orders",
// "referrals", "past_records" -> the seven lists.

#include "core/json.h"
#include "features/clinical/data/visit_vitals.h"

#include <QString>

#include <optional>
#include <vector>

namespace hc {

struct ClinicalWorkspaceState {
  bool isSaving = false;  // a consultation save is under way
  // The consultation record of the visit, as the server or the local store
  // gives it (a map: the form keys of the notes tab and those of
  // ClinicalRecord); after a save, the record as it was stored. None until
  // the first local read or load.
  std::optional<Json> record;
  // The record was made from the visit's cached appointment row (the local
  // read found no stored workspace): a stand-in until the server's record
  // arrives.
  bool recordFromCachedRow = false;
  std::optional<Json> patient;  // the patient summary (a map)
  std::optional<VisitVitals> vitals;
  // Form field key -> list of macro maps, in the order given ({} when none).
  Json macros = Json::object();
  std::vector<Json> prescriptions;        // item maps
  std::vector<Json> labOrders;            // item maps
  std::vector<Json> radiologyOrders;      // item maps
  std::vector<Json> procedures;           // item maps
  std::vector<Json> deviceOrders;         // item maps
  std::vector<Json> referrals;            // item maps
  std::vector<Json> pastRecords;          // the patient's earlier visits
  std::optional<QString> errorMessage;    // shown once
  std::optional<QString> successMessage;  // shown once

  struct Changes {
    std::optional<bool> isSaving{};
    std::optional<Json> record{};
    std::optional<bool> recordFromCachedRow{};
    std::optional<Json> patient{};
    std::optional<VisitVitals> vitals{};
    std::optional<Json> macros{};
    std::optional<std::vector<Json>> prescriptions{};
    std::optional<std::vector<Json>> labOrders{};
    std::optional<std::vector<Json>> radiologyOrders{};
    std::optional<std::vector<Json>> procedures{};
    std::optional<std::vector<Json>> deviceOrders{};
    std::optional<std::vector<Json>> referrals{};
    std::optional<std::vector<Json>> pastRecords{};
    std::optional<QString> errorMessage{};
    std::optional<QString> successMessage{};
    bool clearError = false;
    bool clearSuccess = false;
  };

  ClinicalWorkspaceState copyWith(Changes changes) const;

  bool operator==(const ClinicalWorkspaceState&) const = default;
};

}  // namespace hc
