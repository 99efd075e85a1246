#pragma once
// The order lists of a visit's workspace: prescriptions, radiology and
// laboratory orders, procedures, assisted devices and referrals, each under
// its kind key, the text the orders tab, the composer and the delete path
// use for it.

#include "core/json.h"
#include "features/clinical/state/clinical_workspace_state.h"

#include <QString>

#include <optional>
#include <string_view>
#include <vector>

namespace hc {

struct WorkspaceItemKind {
  std::string_view key;      // "prescription", "radiology", ...
  std::string_view listKey;  // the list's key in the workspace map
  std::vector<Json> ClinicalWorkspaceState::*rows;
};

// The six kinds, in the order of the orders tab.
inline constexpr WorkspaceItemKind kWorkspaceItemKinds[] = {
    {"prescription", "prescriptions", &ClinicalWorkspaceState::prescriptions},
    {"radiology", "radiology_orders", &ClinicalWorkspaceState::radiologyOrders},
    {"lab", "lab_orders", &ClinicalWorkspaceState::labOrders},
    {"procedure", "procedures", &ClinicalWorkspaceState::procedures},
    {"device", "device_orders", &ClinicalWorkspaceState::deviceOrders},
    {"referral", "referrals", &ClinicalWorkspaceState::referrals},
};

// The kind of `key`, or nullptr for a key that names none.
const WorkspaceItemKind* workspaceItemKind(const QString& key);

// The server's identifier of a row: its "id" when that is a JSON integer.
// A row added on this machine and not loaded back yet has none (only its
// "offline_id"), and nothing may be built from it before it has.
std::optional<qint64> workspaceItemId(const Json& row);

// True when `row` is a map whose "id", "rx_id" or "offline_id" reads, in
// text form, as `itemId`.
bool rowNamesItem(const Json& row, qint64 itemId);

}  // namespace hc
