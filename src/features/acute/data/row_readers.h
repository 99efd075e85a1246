#pragma once
// The readers acute's bedside rows share (the ICU flowsheet's, the
// partogram's): a row's timestamp, and the readings typed in an entry form.

#include "core/bilingual.h"
#include "core/json.h"
#include "core/vital_ranges.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace hc {

// An ISO-8601 text (with or without milliseconds) in local time; a time with
// a zone designator is converted. None for another value or unreadable text.
std::optional<QDateTime> localTimeOf(const Json& value);

// A reading an entry form refused: the payload key it was typed for and
// why (the reading's name and range).
struct ReadingRefusal {
  std::string key;
  Bilingual message;
};

// The body an entry form sends, built key by key in the server's order:
// each typed reading is checked against its range (core/vital_ranges.h).
// An accepted reading goes in under its key (a JSON integer for a whole
// reading, a real otherwise); an empty one stays out, or is null when
// `nullWhenEmpty`; a refused one stays out and is listed in `refusals`.
// Nothing is made up for a reading that was not typed.
struct ReadingsBody {
  Json body = Json::object();
  std::vector<ReadingRefusal> refusals;

  void put(const char* key, VitalSign sign, const QString& text, bool nullWhenEmpty = false);
  bool isRefused() const { return !refusals.empty(); }
};

}  // namespace hc
