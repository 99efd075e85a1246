#pragma once
// The two text forms in which the laboratory administration shows a reply
// as it came: a short one for a line of text and an indented one for a
// whole report.

#include "core/json.h"

#include <QString>

namespace hc {

// A map as "{key: value, key: value}" and a list as "[a, b]", nested alike;
// texts without quotes, integers "3", reals in their shortest form with a
// decimal part ("12.5", "1500.0"), "true", "false" and "null".
QString plainReplyText(const Json& value);

// The whole value as JSON text indented by two blanks per level, keys in the
// order they came.
QString indentedJsonText(const Json& value);

}  // namespace hc
