/*
 * Builds changed copies of the chargemaster state and derives the filtered grid list from it,
 * leaving the stored items untouched.
 */
#include "features/finance/state/chargemaster_state.h"

#include "features/finance/state/state_copy.h"

namespace hc {

// A field added to the state needs a line here as well as a member in Changes, or changes to it
// are silently ignored.
ChargemasterState ChargemasterState::copyWith(const Changes& changes) const {
  using finance_state::replaceIfGiven;
  using finance_state::replaceOrClear;
  ChargemasterState next = *this;
  replaceIfGiven(next.isLoading, changes.isLoading);
  replaceIfGiven(next.isSaving, changes.isSaving);
  replaceIfGiven(next.activeTab, changes.activeTab);
  replaceIfGiven(next.items, changes.items);
  replaceIfGiven(next.searchQuery, changes.searchQuery);
  replaceOrClear(next.error, changes.error, changes.clearMessages);
  replaceOrClear(next.success, changes.success, changes.clearMessages);
  return next;
}

std::vector<ChargeItem> filteredChargeItems(const ChargemasterState& state) {
  // Only this local copy is normalised: "  XR " searches for "xr" and finds "Chest XR", while
  // spaces alone show the whole list.
  const QString query = state.searchQuery.trimmed().toLower();
  if (query.isEmpty()) return state.items;
  std::vector<ChargeItem> shown;
  for (const ChargeItem& item : state.items) {
    if (item.name.toLower().contains(query) || item.nameAr.contains(query) ||
        item.category.toLower().contains(query))
      shown.push_back(item);
  }
  return shown;
}

}  // namespace hc
