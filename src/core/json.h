#pragma once
// One JSON value type for all server data, payloads and cached JSON.
//
// nlohmann::ordered_json keeps the key order of a document and tells a JSON
// integer ("7") from a real ("7.0"); both matter to the server and to request
// signing, so Qt's JSON classes (which sort keys and merge numbers) are not
// used for data.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include <QString>

namespace hc {

using Json = nlohmann::ordered_json;

// --- text forms ---------------------------------------------------------------

// Shortest text that reads back to the same double, always with a decimal
// part: 1500.0 -> "1500.0", 0.1 -> "0.1", 1e21 -> "1e+21".
std::string realText(double value);

// The text form of a value, as the server and the screens expect it:
// strings as they are, integers "7", reals in realText form, booleans
// "true"/"false", null "null", lists and maps as compact JSON.
std::string textForm(const Json& value);
QString textFormQ(const Json& value);

// Compact serialisation that keeps key order and number forms; this is the
// text that is signed and sent.
std::string dumpCompact(const Json& value);

// Lists and maps nest at most this deep in parsed text (the box store's own
// limit, so whatever parses can also be stored). Deeper text is malformed:
// building, copying or printing a document thousands of levels deep would run
// out of stack.
inline constexpr int kMaxJsonDepth = 256;

// The one parse of JSON text from outside (server replies, hub requests and
// replies, cached JSON, settings). Throws FormatError on malformed input and on
// nesting deeper than kMaxJsonDepth.
Json parseJson(std::string_view text);
// As parseJson; nullopt where parseJson throws.
std::optional<Json> tryParseJson(std::string_view text);
// True when lists and maps in `text` open more than `limit` levels deep
// (brackets inside strings do not count). Reads only as far as it must.
bool nestsDeeperThan(std::string_view text, int limit);

// --- lenient readers ----------------------------------------------------------
// These never throw: missing keys, nulls and unreadable values give the fallback.

// A number from a JSON number or a numeric text ("12", " 12.5 ").
std::optional<double> readNumber(const Json& value);
double numberOr(const Json& object, std::string_view key, double fallback = 0.0);

// A whole number from an integer, a real (truncated toward zero) or a numeric text.
std::optional<long long> readWholeNumber(const Json& value);
long long wholeNumberOr(const Json& object, std::string_view key, long long fallback = 0);

// The value's text form read as a decimal integer: a JSON integer, or a text
// holding one (surrounding blanks and one sign allowed). Reals and texts with
// a fraction or an exponent give none ("3.0" and 3.0 alike), as do booleans.
std::optional<long long> readIntegerText(const Json& value);

// A flag from a boolean, 1/0 or the texts "true"/"false"/"1"/"0" (any case).
std::optional<bool> readFlag(const Json& value);
bool flagOr(const Json& object, std::string_view key, bool fallback = false);

// The text form of a present, non-null value; otherwise the fallback.
QString textOr(const Json& object, std::string_view key, const QString& fallback = {});
std::optional<QString> optionalText(const Json& object, std::string_view key);

// The member of an object, or null when absent or when the value is not an object.
const Json& member(const Json& object, std::string_view key);
bool has(const Json& object, std::string_view key);

// --- strict typed access ------------------------------------------------------
// These throw FormatError naming the key when the member is missing or has
// another type. Integers are not accepted where a real is required and vice versa
// unless the call says so.

long long requireInt(const Json& object, std::string_view key);
double requireNumber(const Json& object, std::string_view key);  // integer or real
bool requireBool(const Json& object, std::string_view key);
QString requireText(const Json& object, std::string_view key);
const Json& requireObject(const Json& object, std::string_view key);
const Json& requireArray(const Json& object, std::string_view key);

// Conversions between QString and std::string (UTF-8).
inline std::string toStd(const QString& s) {
  return s.toStdString();
}
inline QString fromStd(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace hc
