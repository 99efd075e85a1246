/*
 * Converts recursively between Json and the store's Value, with one switch per direction over the
 * source's kind. Integers beyond 2^53 in size travel as big integers and are narrowed back to 64
 * bits on reading where they fit. Convertible kinds return from inside the switch, so the throw
 * after it is reached only by a kind without a counterpart; from a nested element that exception
 * abandons the whole conversion.
 */
#include "core/storage/json_value.h"

#include "core/errors.h"

#include <QDateTime>

#include <charconv>
#include <cstdint>
#include <string>

namespace hc {

namespace {

// Integers a float64 holds exactly.
constexpr std::int64_t kMaxExactInteger = std::int64_t{1} << 53;

store::Value integerValue(std::int64_t n) {
  // Both bounds are included: 9007199254740992 stays a plain integer, 9007199254740993 becomes a
  // BigInt.
  if (n >= -kMaxExactInteger && n <= kMaxExactInteger) return store::Value(n);
  return store::Value(store::BigInt(n));
}

store::Value unsignedValue(std::uint64_t n) {
  if (n <= static_cast<std::uint64_t>(kMaxExactInteger))
    return store::Value(static_cast<std::int64_t>(n));
  // The number may exceed the signed 64-bit range, as 18446744073709551615 does, so it reaches
  // BigInt as decimal text instead of through a cast that would turn it negative.
  return store::Value(store::BigInt::parse(std::to_string(n)));
}

Json bigIntJson(const store::BigInt& big) {
  const std::string& text = big.toString();
  const char* first = text.data();
  const char* last = text.data() + text.size();
  std::int64_t signedValue = 0;
  // Signed is tried first, then unsigned: 9223372036854775808 overflows the first attempt and fits
  // the second. Requiring end == last accepts a result only when the whole text was consumed. A
  // number below the signed range fails both, since the unsigned parse takes no minus sign, and
  // ends as text.
  if (auto [end, ec] = std::from_chars(first, last, signedValue); ec == std::errc() && end == last)
    return Json(signedValue);
  std::uint64_t unsignedValue = 0;
  if (auto [end, ec] = std::from_chars(first, last, unsignedValue);
      ec == std::errc() && end == last)
    return Json(unsignedValue);
  return Json(text);  // wider than 64 bits: JSON numbers of this size are not portable
}

Json dateTimeJson(const store::DateTime& d) {
  const qint64 ms = d.millisecondsSinceEpoch();
  const QDateTime t =
      d.isUtc ? QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC) : QDateTime::fromMSecsSinceEpoch(ms);
  QString text = t.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
  // Epoch zero in UTC reads 1970-01-01T00:00:00.000Z; a local time gets neither Z nor an offset.
  if (d.isUtc) text += QLatin1Char('Z');
  return Json(text.toStdString());
}

// A map key as an object member name.
std::string memberName(const store::Value& key) {
  if (const auto* text = key.getIf<std::string>()) return *text;
  // A non-text key goes through its JSON value first, so a key without JSON form throws as a value
  // would.
  return textForm(valueToJson(key));
}

template <class T>
Json arrayOf(const std::vector<T>& items) {
  Json out = Json::array();
  for (const auto& item : items) out.push_back(item);
  return out;
}

}  // namespace

store::Value jsonToValue(const Json& json) {
  using Type = Json::value_t;
  switch (json.type()) {
    case Type::null: return store::Value();
    case Type::boolean: return store::Value(json.get<bool>());
    case Type::number_integer: return integerValue(json.get<std::int64_t>());
    case Type::number_unsigned: return unsignedValue(json.get<std::uint64_t>());
    case Type::number_float: return store::Value(json.get<double>());
    case Type::string: return store::Value(json.get_ref<const std::string&>());
    case Type::binary: {
      const auto& bytes = json.get_binary();
      return store::Value(store::Bytes(bytes.begin(), bytes.end()));
    }
    case Type::array: {
      store::List list;
      list.reserve(json.size());
      for (const Json& item : json) list.push_back(jsonToValue(item));
      return store::Value(std::move(list));
    }
    case Type::object: {
      store::Map map;
      map.reserve(json.size());
      for (auto it = json.begin(); it != json.end(); ++it)
        map.set(store::Value(it.key()), jsonToValue(it.value()));
      return store::Value(std::move(map));
    }
    // The parser hands back this kind for malformed text when its exceptions are off.
    case Type::discarded: break;
  }
  throw FormatError("A discarded JSON value cannot be stored.");
}

Json valueToJson(const store::Value& value) {
  using Kind = store::Value::Kind;
  switch (value.kind()) {
    case Kind::null: return Json(nullptr);
    case Kind::integer: return Json(value.as<std::int64_t>());
    case Kind::real: return Json(value.as<double>());
    case Kind::boolean: return Json(value.as<bool>());
    case Kind::text: return Json(value.as<std::string>());
    case Kind::bytes: return Json::binary(value.as<store::Bytes>());
    case Kind::intList: return arrayOf(value.as<store::IntList>());
    case Kind::doubleList: return arrayOf(value.as<store::DoubleList>());
    case Kind::boolList: {
      Json out = Json::array();
      for (bool b : value.as<store::BoolList>()) out.push_back(b);
      return out;
    }
    case Kind::stringList: return arrayOf(value.as<store::StringList>());
    case Kind::list: {
      Json out = Json::array();
      for (const store::Value& item : value.as<store::List>()) out.push_back(valueToJson(item));
      return out;
    }
    case Kind::map: {
      Json out = Json::object();
      // Members are assigned by name, so when two keys share a text form, such as 7 and "7", the
      // later entry in the map's order replaces the earlier.
      for (const auto& entry : value.as<store::Map>())
        out[memberName(entry.first)] = valueToJson(entry.second);
      return out;
    }
    case Kind::dateTime: return dateTimeJson(value.as<store::DateTime>());
    case Kind::bigInt: return bigIntJson(value.as<store::BigInt>());
    case Kind::zorelList:
    case Kind::custom: break;
  }
  throw FormatError("A stored " + value.typeName() + " has no JSON form.");
}

}  // namespace hc
