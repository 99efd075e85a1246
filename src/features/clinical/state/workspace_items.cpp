/*
 * Finds a workspace list's kind by its key and matches JSON rows to item identifiers, keeping no
 * state.
 */
#include "features/clinical/state/workspace_items.h"

namespace hc {

const WorkspaceItemKind* workspaceItemKind(const QString& key) {
  for (const WorkspaceItemKind& kind : kWorkspaceItemKinds)
    if (key == QLatin1StringView(kind.key.data(), static_cast<qsizetype>(kind.key.size())))
      return &kind;
  return nullptr;
}

std::optional<qint64> workspaceItemId(const Json& row) {
  const Json& id = member(row, "id");
  if (!id.is_number_integer()) return std::nullopt;
  return id.get<qint64>();
}

bool rowNamesItem(const Json& row, qint64 itemId) {
  if (!row.is_object()) return false;
  const QString wanted = QString::number(itemId);
  for (std::string_view key : {"id", "rx_id", "offline_id"}) {
    const Json& value = member(row, key);
    if (value.is_null()) continue;
    // Compared as text, so 42 matches both the number 42 and "42"; a differing value does not end
    // the search.
    if (textOr(row, key) == wanted) return true;
  }
  return false;
}

}  // namespace hc
