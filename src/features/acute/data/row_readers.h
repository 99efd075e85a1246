#pragma once
// The readers acute's bedside rows share (the ICU flowsheet's, the
// partogram's): a row's timestamp, and the numbers typed in an entry form.

#include "core/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace hc {

// An ISO-8601 text (with or without milliseconds) in local time; a time with
// a zone designator is converted. None for another value or unreadable text.
std::optional<QDateTime> localTimeOf(const Json& value);

// Whole-number and decimal reads of a typed text (none when unreadable).
std::optional<qint64> wholeNumberOfText(const QString& text);
std::optional<double> decimalOfText(const QString& text);

}  // namespace hc
