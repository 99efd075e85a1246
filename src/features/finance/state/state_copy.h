#pragma once
// The two rules of every state copy in this area: a replacement given as none
// keeps the old value, and a clear flag empties its field whatever
// replacement comes with it.

#include <optional>

namespace hc::finance_state {

template <typename T>
void replaceIfGiven(T& field, const std::optional<T>& replacement) {
  if (replacement) field = *replacement;
}

template <typename T>
void replaceOrClear(std::optional<T>& field, const std::optional<T>& replacement, bool clear) {
  if (clear) {
    field.reset();
  } else if (replacement) {
    field = replacement;
  }
}

}  // namespace hc::finance_state
