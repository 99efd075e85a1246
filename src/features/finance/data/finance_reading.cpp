/*
 * Turns loosely typed JSON values into numbers, amounts, flags and lists, with a fallback for
 * scalar values that do not read. Only the two shape checks throw, so a bad amount becomes 0 while
 * a bad structure stops the reading.
 */
#include "features/finance/data/finance_reading.h"

#include "core/errors.h"

#include <string>

namespace hc::finance_json {

std::optional<qint64> integerOf(const Json& value) {
  return readIntegerText(value);
}

qint64 integerOr(const Json& row, std::string_view key, qint64 fallback) {
  return integerOf(member(row, key)).value_or(fallback);
}

Money amountOr0(const Json& value) {
  return Money::fromJsonOrZero(value);
}

bool onlyTrue(const Json& value) {
  return value.is_boolean() && value.get<bool>();
}

// Differs from onlyTrue for everything but a boolean: null, 0 and "false" all give true here and
// false there.
bool unlessFalse(const Json& value) {
  return !(value.is_boolean() && !value.get<bool>());
}

const Json& eitherOf(const Json& row, std::string_view first, std::string_view second) {
  const Json& value = member(row, first);
  return value.is_null() ? member(row, second) : value;
}

Json fixedAmount(Money amount) {
  return Json(amount.toFixed(2));
}

QString localIsoText(const QDateTime& time) {
  return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

void requireMap(const Json& row, const char* what) {
  if (!row.is_object()) throw FormatError(std::string(what) + " must be a JSON object");
}

// Every element is checked before the list is returned, so callers can loop without testing
// shapes. The static empty array gives the returned reference something lasting to point at.
const Json& listOfMaps(const Json& row, std::string_view key) {
  static const Json kEmpty = Json::array();
  const Json& list = member(row, key);
  if (list.is_null()) return kEmpty;
  if (!list.is_array()) {
    throw FormatError("Expected a list under \"" + std::string(key) + "\"");
  }
  for (const Json& element : list) {
    if (!element.is_object()) {
      throw FormatError("Expected only maps in the list under \"" + std::string(key) + "\"");
    }
  }
  return list;
}

}  // namespace hc::finance_json
