/*
 * Converts between JSON and the store's values by recursion over lists and maps, one switch in
 * each direction. The round trip is not exact: some store kinds have no JSON counterpart, so bytes
 * come back as a list of numbers, and big integers and date-times as text. Neither direction keeps
 * state, and nesting depth is bounded only by the call stack.
 */
#include "core/offline/outbox_values.h"

#include "core/offline/sync_queue_record.h"

#include <cmath>
#include <limits>

namespace hc::outbox_values {

store::Value fromJson(const Json& json) {
  switch (json.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded: return store::Value(nullptr);
    case Json::value_t::boolean: return store::Value(json.get<bool>());
    case Json::value_t::number_integer: return store::Value(json.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
      const auto n = json.get<std::uint64_t>();
      // The store's integer is signed 64-bit. 9223372036854775807 still fits; 9223372036854775808
      // would turn negative in the cast, so it becomes a BigInt, which toJson later gives back as
      // text.
      if (n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return store::Value(static_cast<std::int64_t>(n));
      return store::Value(store::BigInt::parse(std::to_string(n)));
    }
    case Json::value_t::number_float: return store::Value(json.get<double>());
    case Json::value_t::string: return store::Value(json.get_ref<const std::string&>());
    case Json::value_t::binary: {
      const auto& b = json.get_binary();
      return store::Value(store::Bytes(b.begin(), b.end()));
    }
    case Json::value_t::array: {
      store::List list;
      list.reserve(json.size());
      for (const Json& item : json) list.push_back(fromJson(item));
      return store::Value(std::move(list));
    }
    case Json::value_t::object: {
      store::Map map;
      map.reserve(json.size());
      for (const auto& [k, v] : json.items()) map.set(store::Value(k), fromJson(v));
      return store::Value(std::move(map));
    }
  }
  return store::Value(nullptr);
}

namespace {

// JSON has no form for NaN or infinity, so these become null.
Json real(double d) {
  return std::isfinite(d) ? Json(d) : Json(nullptr);
}

// Shared by the typed lists. Doubles pass through real(), so one NaN turns into a null in its
// place and the other items keep their positions; bytes 1 and 255 become [1,255].
template <class L>
Json array(const L& list) {
  Json out = Json::array();
  for (const auto& item : list) {
    if constexpr (std::is_same_v<std::decay_t<decltype(item)>, double>) {
      out.push_back(real(item));
    } else {
      out.push_back(item);
    }
  }
  return out;
}

// Text keys are used as they are; others take the text form of their JSON. Keys with the same text
// form share one member in toJson, where the later entry wins.
std::string keyText(const store::Value& key) {
  if (const auto* s = key.getIf<std::string>()) return *s;
  return textForm(toJson(key));
}

}  // namespace

Json toJson(const store::Value& value) {
  using K = store::Value::Kind;
  switch (value.kind()) {
    case K::null: return nullptr;
    case K::integer: return value.as<std::int64_t>();
    case K::real: return real(value.as<double>());
    case K::boolean: return value.as<bool>();
    case K::text: return value.as<std::string>();
    case K::bytes: return array(value.as<store::Bytes>());
    case K::intList: return array(value.as<store::IntList>());
    case K::doubleList: return array(value.as<store::DoubleList>());
    case K::boolList: {
      Json out = Json::array();
      for (bool b : value.as<store::BoolList>()) out.push_back(b);
      return out;
    }
    case K::stringList: return array(value.as<store::StringList>());
    case K::list: {
      Json out = Json::array();
      for (const auto& item : value.as<store::List>()) out.push_back(toJson(item));
      return out;
    }
    case K::map: {
      Json out = Json::object();
      for (const auto& entry : value.as<store::Map>())
        out[keyText(entry.first)] = toJson(entry.second);
      return out;
    }
    case K::dateTime: {
      const auto& t = value.as<store::DateTime>();
      return toStd(isoUtc(t.microsecondsSinceEpoch));
    }
    case K::bigInt: return value.as<store::BigInt>().toString();
    case K::zorelList:
    case K::custom: return nullptr;
  }
  // Reached only by a kind outside the cases above; it also gives the function a return on each
  // path.
  return nullptr;
}

}  // namespace hc::outbox_values
