#pragma once
// Where a line of the interface starts: the right edge when the interface
// reads right to left, else the left edge, whatever script the text itself is
// in. A label otherwise aligns by its own text's direction, so an English name
// on an Arabic screen would drift to the far side.
//
//   name->setAlignment(lineStartAlignment(isArabicUi()) | Qt::AlignVCenter);

#include <Qt>

namespace hc {

inline Qt::Alignment lineStartAlignment(bool rightToLeft) {
  return (rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
}

}  // namespace hc
