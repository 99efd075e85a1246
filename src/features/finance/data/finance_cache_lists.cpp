/*
 * Edits one row of a cached list by loading the whole list, changing it in memory and storing it
 * back.
 */
#include "features/finance/data/finance_cache_lists.h"

namespace hc {

using namespace Qt::StringLiterals;

void replaceListRow(JsonBox box, const QString& key, const Json& row,
                    const std::optional<Json>& replacement) {
  try {
    Json list = box.get(key, Json::array());
    if (!list.is_array()) return;
    for (auto it = list.begin(); it != list.end(); ++it) {
      // The whole map is compared, so a row whose cached copy has since changed is not found and
      // nothing is written.
      if (*it != row) continue;
      if (replacement) {
        *it = *replacement;
      } else {
        // Erasing invalidates the iterator, so the loop must end after this edit.
        list.erase(it);
      }
      box.put(key, list);
      return;
    }
  } catch (...) {
    logWarning(u"[Finance] Could not update a row of the cached "_s + key,
               std::current_exception());
  }
}

}  // namespace hc
