#pragma once
// The lenient reading rules that the ledger, waterfall and statement records
// share (they never throw, except where a record's shape is wrong):
//
//   text     the value's text form (a number gives its decimal text); the
//            fallback when the key is missing or null (core/json.h textOr)
//   integer  the value's text form read as a whole number (readIntegerText):
//            7 and "7" read 7; 7.5, 7.0, "7.0", "abc" and true are unreadable
//   amount   a JSON number or a numeric text, as Money; 0 when unreadable
//
// Amounts are written back as texts with exactly two decimals ("12.00").

#include "core/json.h"
#include "core/money.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <string_view>

namespace hc::finance_json {

std::optional<qint64> integerOf(const Json& value);
qint64 integerOr(const Json& row, std::string_view key, qint64 fallback = 0);

Money amountOr0(const Json& value);

// True only when the value is the boolean true; true unless it is the
// boolean false.
bool onlyTrue(const Json& value);
bool unlessFalse(const Json& value);

// The value under `first`, else the one under `second` when `first` is
// missing or null.
const Json& eitherOf(const Json& row, std::string_view first, std::string_view second);

// "12.00".
Json fixedAmount(Money amount);

// A local time as ISO-8601 text without a zone: "2026-01-15T09:00:00.000".
QString localIsoText(const QDateTime& time);

// Throws FormatError naming `what` unless `row` is a JSON object.
void requireMap(const Json& row, const char* what);
// The list of maps under `key`: empty when missing or null; FormatError when
// it is anything but a list or holds anything but maps.
const Json& listOfMaps(const Json& row, std::string_view key);

}  // namespace hc::finance_json
