/*
 * Finds a row by its key with a linear scan that calls rowKey.
 */
#include "shell/widgets/lazy_list_model.h"

namespace hc {

int LazyListModel::rowOfKey(const QString& key) const {
  const int count = rowCount();
  for (int row = 0; row < count; ++row) {
    if (rowKey(row) == key) return row;
  }
  return -1;
}

}  // namespace hc
