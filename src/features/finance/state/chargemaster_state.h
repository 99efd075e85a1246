#pragma once
// The state of the chargemaster screen: the item type shown, its items, the
// grid's filter text and the last error and success texts.
//
// Immutable: ChargemasterNotifier replaces it through copyWith. A change
// given as none keeps the old value; clearMessages drops both error and
// success, also a text given in the same call.

#include "features/finance/data/charge_item.h"

#include <QString>

#include <optional>
#include <vector>

namespace hc {

struct ChargemasterState {
  bool isLoading = false;                           // the catalog is loading
  bool isSaving = false;                            // a price update or a bulk adjustment runs
  QString activeTab = QStringLiteral("procedure");  // the item type shown
  std::vector<ChargeItem> items;                    // its items, in the server's order
  QString searchQuery;                              // the grid's filter, as typed
  std::optional<QString> error;                     // Arabic, as the shared error mapper gives it
  std::optional<QString> success;

  struct Changes {
    std::optional<bool> isLoading{};
    std::optional<bool> isSaving{};
    std::optional<QString> activeTab{};
    std::optional<std::vector<ChargeItem>> items{};
    std::optional<QString> searchQuery{};
    std::optional<QString> error{};
    std::optional<QString> success{};
    bool clearMessages = false;
  };
  ChargemasterState copyWith(const Changes& changes) const;

  bool operator==(const ChargemasterState&) const = default;
};

// The items the grid shows, in their order: all of them while the search,
// trimmed, is empty; otherwise those whose name or category, lower-cased,
// or whose Arabic name as it is, contains the trimmed, lower-cased search.
std::vector<ChargeItem> filteredChargeItems(const ChargemasterState& state);

}  // namespace hc
