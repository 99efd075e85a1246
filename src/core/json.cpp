/*
 * Turns JSON text into values and values back into text, and reads single members either leniently
 * or strictly. Parsing first scans the text for its nesting depth, then hands it to nlohmann.
 * Member access goes through one lookup, find(), which reports a missing key and a non-object
 * alike as nullptr. The lenient readers turn that into a fallback, the strict ones into a
 * FormatError. No state is shared apart from one constant null value.
 */
#include "core/json.h"

#include "core/errors.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace hc {

namespace {

// Returns a view into the caller's characters, so the string behind it must outlive the result.
// Text made only of blanks comes back empty.
std::string_view trimmed(std::string_view s) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// A static value, so that member() can return a reference to null that stays valid after the call.
const Json& nullJson() {
  static const Json kNull;
  return kNull;
}

// Being noreturn, it lets the strict readers use their pointer right after the check without
// another branch.
[[noreturn]] void missing(std::string_view key, const char* expected) {
  throw FormatError("Expected " + std::string(expected) + " under \"" + std::string(key) + "\"");
}

// A key that holds null gives a valid pointer, so callers that treat null as absent must test for
// it. The pointer leads into `object` and lasts no longer than the member does.
const Json* find(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  if (it == object.end()) return nullptr;
  return &*it;
}

}  // namespace

std::string realText(double value) {
  // JSON has no form for these, and dump() would write "null", so they are named before it is
  // reached.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // nlohmann writes the shortest round-trip form and adds ".0" to whole values,
  // so the text form and the serialised document always agree.
  return Json(value).dump();
}

// The string "7" and the integer 7 both give 7 here; use dumpCompact where the quotes matter.
std::string textForm(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string: return value.get_ref<const std::string&>();
    case Json::value_t::number_integer: return std::to_string(value.get<long long>());
    // Read as unsigned, because values above the long long maximum would not fit the signed case.
    case Json::value_t::number_unsigned: return std::to_string(value.get<unsigned long long>());
    case Json::value_t::number_float: return realText(value.get<double>());
    case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case Json::value_t::null:
    case Json::value_t::discarded: return "null";
    default: return dumpCompact(value);
  }
}

QString textFormQ(const Json& value) {
  return fromStd(textForm(value));
}

std::string dumpCompact(const Json& value) {
  // -1 means no line breaks or indentation, and false leaves non-ASCII letters unescaped. The
  // replace handler puts U+FFFD in place of invalid UTF-8, where the default would throw.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool nestsDeeperThan(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote does not end the string
      // and expose its brackets to the count.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"': inString = true; break;
      case '[':
      case '{':
        // With limit 2, "[[[" returns true at the third bracket.
        if (++depth > limit) return true;
        break;
      case ']':
      case '}':
        // Stray closing brackets stop at zero; a negative depth would let later openings go
        // uncounted.
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return false;
}

// The parser reads strings exactly as nestsDeeperThan does, so on any text it
// never opens more levels than the scan counted before it stops.
Json parseJson(std::string_view text) {
  if (nestsDeeperThan(text, kMaxJsonDepth)) {
    throw FormatError("Malformed JSON: lists and maps nest more than " +
                      std::to_string(kMaxJsonDepth) + " levels deep");
  }
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    throw FormatError(std::string("Malformed JSON: ") + e.what());
  }
}

std::optional<Json> tryParseJson(std::string_view text) {
  if (nestsDeeperThan(text, kMaxJsonDepth)) return std::nullopt;
  // No callback and no exceptions: malformed text comes back as a discarded value, tested next.
  Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

std::optional<double> readNumber(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    std::string_view s = trimmed(value.get_ref<const std::string&>());
    if (s.empty()) return std::nullopt;
    // from_chars does not accept a leading plus, so "+12.5" is read as "12.5".
    if (s.front() == '+') s.remove_prefix(1);
    double out = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole text must be used up, so "12kg" gives none. The finite test is needed because
    // from_chars also reads "inf" and "nan".
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(out)) return std::nullopt;
    return out;
  }
  return std::nullopt;
}

double numberOr(const Json& object, std::string_view key, double fallback) {
  const Json* v = find(object, key);
  if (!v) return fallback;
  return readNumber(*v).value_or(fallback);
}

std::optional<long long> readWholeNumber(const Json& value) {
  // Unsigned first: is_number_integer() holds for unsigned values too.
  if (value.is_number_unsigned()) {
    auto u = value.get<unsigned long long>();
    if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
      return std::nullopt;
    return static_cast<long long>(u);
  }
  if (value.is_number_integer()) return value.get<long long>();
  std::optional<double> d;
  if (value.is_string()) {
    std::string_view s = trimmed(value.get_ref<const std::string&>());
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    long long out = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // Whole texts are read as integers first to stay exact: "9007199254740993" would lose its last
    // digit as a double. Only texts such as "3.7" go on to readNumber, and end as 3.
    if (!s.empty() && ec == std::errc() && ptr == s.data() + s.size()) return out;
    d = readNumber(value);
  } else if (value.is_number_float()) {
    d = value.get<double>();
  }
  if (!d || !std::isfinite(*d)) return std::nullopt;
  double t = std::trunc(*d);
  // The bound lies just inside the long long range, about 9.22e18, so the cast below is always
  // defined.
  if (t < -9.2e18 || t > 9.2e18) return std::nullopt;
  return static_cast<long long>(t);
}

std::optional<long long> readIntegerText(const Json& value) {
  if (value.is_number_integer()) return readWholeNumber(value);
  if (!value.is_string()) return std::nullopt;
  std::string_view s = trimmed(value.get_ref<const std::string&>());
  // The plus stays in "+-5", which from_chars then rejects, so two signs never pass.
  if (s.size() > 1 && s.front() == '+' && s[1] != '-') s.remove_prefix(1);
  long long out = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  if (s.empty() || ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return out;
}

long long wholeNumberOr(const Json& object, std::string_view key, long long fallback) {
  const Json* v = find(object, key);
  if (!v) return fallback;
  return readWholeNumber(*v).value_or(fallback);
}

std::optional<bool> readFlag(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  // Only 0 and 1 count: 2 gives none, and so does the real 1.0.
  if (value.is_number_integer() || value.is_number_unsigned()) {
    auto n = value.get<long long>();
    if (n == 0) return false;
    if (n == 1) return true;
    return std::nullopt;
  }
  if (value.is_string()) {
    QString s = fromStd(trimmed(value.get_ref<const std::string&>())).toLower();
    if (s == QLatin1String("true") || s == QLatin1String("1")) return true;
    if (s == QLatin1String("false") || s == QLatin1String("0")) return false;
  }
  return std::nullopt;
}

bool flagOr(const Json& object, std::string_view key, bool fallback) {
  const Json* v = find(object, key);
  if (!v) return fallback;
  return readFlag(*v).value_or(fallback);
}

QString textOr(const Json& object, std::string_view key, const QString& fallback) {
  const Json* v = find(object, key);
  if (!v || v->is_null()) return fallback;
  return textFormQ(*v);
}

// An empty string is present and comes back as such; only a missing key or null gives none.
std::optional<QString> optionalText(const Json& object, std::string_view key) {
  const Json* v = find(object, key);
  if (!v || v->is_null()) return std::nullopt;
  return textFormQ(*v);
}

// Calls can be nested, since looking inside the returned null gives null again. Don't keep the
// reference beyond the life of `object`.
const Json& member(const Json& object, std::string_view key) {
  const Json* v = find(object, key);
  return v ? *v : nullJson();
}

// True for a key that holds null, where textOr would give its fallback.
bool has(const Json& object, std::string_view key) {
  return find(object, key) != nullptr;
}

long long requireInt(const Json& object, std::string_view key) {
  const Json* v = find(object, key);
  if (!v || !(v->is_number_integer() || v->is_number_unsigned())) missing(key, "an integer");
  return v->get<long long>();
}

double requireNumber(const Json& object, std::string_view key) {
  const Json* v = find(object, key);
  if (!v || !v->is_number()) missing(key, "a number");
  return v->get<double>();
}

bool requireBool(const Json& object, std::string_view key) {
  const Json* v = find(object, key);
  if (!v || !v->is_boolean()) missing(key, "a boolean");
  return v->get<bool>();
}

QString requireText(const Json& object, std::string_view key) {
  const Json* v = find(object, key);
  if (!v || !v->is_string()) missing(key, "a text");
  return fromStd(v->get_ref<const std::string&>());
}

const Json& requireObject(const Json& object, std::string_view key) {
  const Json* v = find(object, key);
  if (!v || !v->is_object()) missing(key, "an object");
  return *v;
}

const Json& requireArray(const Json& object, std::string_view key) {
  const Json* v = find(object, key);
  if (!v || !v->is_array()) missing(key, "a list");
  return *v;
}

}  // namespace hc
