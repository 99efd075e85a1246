/*
 * Parses big integers, looks up map entries, and compares, hashes and prints values. Map keeps its
 * entries in a vector and finds keys by a linear scan with Value's ==, so that operator decides
 * what counts as the same key. hashValue has to agree with it, because the reader finds repeated
 * map keys by hash first. typeName and toString switch on kind(), and throwTypeError builds its
 * message from typeName.
 */
#include "store/value.h"

#include "store/zorel_object.h"

#include <cxxabi.h>
#include <charconv>
#include <cstdlib>
#include <memory>

namespace hc::store {

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// to_chars gives the shortest text that reads back as the same double. The search set includes n
// so that inf and nan, like 1e+30, get no ".0".
std::string realText(double x) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x);
  std::string s(buf, ec == std::errc() ? end : buf);
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";  // 1.0, not 1
  return s;
}

// Wraps each element in a temporary Value, so one toString serves typed and untyped lists, nested
// ones included.
template <class L>
std::string listText(const L& list) {
  std::string s = "[";
  bool first = true;
  for (const auto& e : list) {
    if (!first) s += ", ";
    first = false;
    s += Value(e).toString();
  }
  return s + "]";
}

}  // namespace

// Keeps the text canonical because the defaulted == compares text: " -007 " becomes "-7", and "+0"
// and "-0" both become "0".
BigInt BigInt::parse(std::string_view text) {
  std::size_t b = 0;
  std::size_t e = text.size();
  while (b < e && isSpace(text[b])) ++b;
  while (e > b && isSpace(text[e - 1])) --e;
  bool negative = false;
  if (b < e && (text[b] == '-' || text[b] == '+')) negative = text[b++] == '-';
  if (b == e) throw FormatError("Could not parse BigInt");
  for (std::size_t i = b; i < e; ++i) {
    if (text[i] < '0' || text[i] > '9') throw FormatError("Could not parse BigInt");
  }
  while (b + 1 < e && text[b] == '0') ++b;
  BigInt result;
  result.text_.assign(text.substr(b, e - b));
  if (negative && result.text_ != "0") result.text_.insert(result.text_.begin(), '-');
  return result;
}

const Value* Map::find(const Value& key) const {
  for (const auto& e : entries_) {
    if (e.first == key) return &e.second;
  }
  return nullptr;
}

Value* Map::find(const Value& key) {
  for (auto& e : entries_) {
    if (e.first == key) return &e.second;
  }
  return nullptr;
}

const Value& Map::at(const Value& key) const {
  if (const Value* v = find(key)) return *v;
  throw std::out_of_range("Map has no key " + key.toString());
}

// A new key goes to the end, which may reallocate the entries and invalidate pointers obtained
// from find. An existing key keeps its position and its original key object.
void Map::set(Value key, Value value) {
  if (Value* v = find(key)) {
    *v = std::move(value);
  } else {
    entries_.push_back(Entry{std::move(key), std::move(value)});
  }
}

bool Map::erase(const Value& key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->first == key) {
      entries_.erase(it);
      return true;
    }
  }
  return false;
}

// Order counts: {a: 1, b: 2} differs from {b: 2, a: 1}. hashValue mixes the entries in order to
// match.
bool operator==(const Map& a, const Map& b) {
  return a.entries_ == b.entries_;
}

bool operator==(const Value& a, const Value& b) {
  // Values of different kinds are unequal even when they look alike: integer 1 is not real 1.0,
  // and an empty IntList is not an empty List.
  if (a.storage_.index() != b.storage_.index()) return false;
  if (const auto* p = std::get_if<std::shared_ptr<CustomValue>>(&a.storage_)) {
    const auto& q = std::get<std::shared_ptr<CustomValue>>(b.storage_);
    // Covers the same object and also two null pointers. The next line then keeps equals from
    // being called with one side null.
    if (p->get() == q.get()) return true;
    return *p && q && (*p)->equals(*q);
  }
  return a.storage_ == b.storage_;
}

namespace {

std::size_t mix(std::size_t h, std::size_t v) noexcept {
  return h ^ (v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
}

// Goes through hashValue so that an element is treated like a lone value: [0.0] and [-0.0] are
// equal lists and hash alike.
template <class L>
std::size_t hashList(std::size_t h, const L& list) noexcept {
  for (const auto& e : list) h = mix(h, hashValue(Value(e)));
  return h;
}

}  // namespace

// Equal values must hash alike, but unequal ones may collide, so a caller still has to confirm a
// match with ==. A change to == must be mirrored here.
std::size_t hashValue(const Value& value) noexcept {
  const std::size_t kind = static_cast<std::size_t>(value.kind());
  std::size_t h = mix(0, kind);
  switch (value.kind()) {
    case Value::Kind::null: return h;
    case Value::Kind::integer:
      return mix(h, std::hash<std::int64_t>()(*value.getIf<std::int64_t>()));
    case Value::Kind::real: {
      const double d = *value.getIf<double>();
      return mix(h, d == 0.0 ? 0 : std::hash<double>()(d));  // 0.0 == -0.0
    }
    case Value::Kind::boolean: return mix(h, *value.getIf<bool>() ? 1 : 0);
    case Value::Kind::text: return mix(h, std::hash<std::string>()(*value.getIf<std::string>()));
    case Value::Kind::bytes: {
      const auto& b = *value.getIf<Bytes>();
      return mix(h, std::hash<std::string_view>()(
                        std::string_view(reinterpret_cast<const char*>(b.data()), b.size())));
    }
    case Value::Kind::intList: return hashList(h, *value.getIf<IntList>());
    case Value::Kind::doubleList: return hashList(h, *value.getIf<DoubleList>());
    // Only the length is mixed in. Equal lists have equal lengths, so this agrees with ==, while
    // different lists of one length collide.
    case Value::Kind::boolList: return mix(h, value.getIf<BoolList>()->size());
    case Value::Kind::stringList: return hashList(h, *value.getIf<StringList>());
    case Value::Kind::list: {
      for (const Value& v : *value.getIf<List>()) h = mix(h, hashValue(v));
      return h;
    }
    case Value::Kind::map: {
      for (const auto& [k, v] : *value.getIf<Map>()) h = mix(mix(h, hashValue(k)), hashValue(v));
      return h;
    }
    case Value::Kind::dateTime: {
      const auto& d = *value.getIf<DateTime>();
      // All three fields take part because the defaulted == compares them. The two flags pack into
      // 0 to 3; UTC alone gives 2.
      return mix(mix(h, std::hash<std::int64_t>()(d.microsecondsSinceEpoch)),
                 d.isUtc * 2 + d.zoneless);
    }
    case Value::Kind::bigInt:
      return mix(h, std::hash<std::string>()(value.getIf<BigInt>()->toString()));
    case Value::Kind::zorelList:
      // Hashes the address, since == on these shared pointers compares addresses too.
      return mix(h, std::hash<const void*>()(value.getIf<std::shared_ptr<ZorelList>>()->get()));
    case Value::Kind::custom: return h;  // custom equality may compare contents
  }
  return h;
}

// The demangler returns a malloc buffer, hence std::free as the deleter. If demangling fails, the
// raw name is returned.
std::string demangledTypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string Value::typeName() const {
  switch (kind()) {
    case Kind::null: return "Null";
    case Kind::integer: return "int";
    case Kind::real: return "double";
    case Kind::boolean: return "bool";
    case Kind::text: return "String";
    case Kind::bytes: return "Uint8List";
    case Kind::intList: return "List<int>";
    case Kind::doubleList: return "List<double>";
    case Kind::boolList: return "List<bool>";
    case Kind::stringList: return "List<String>";
    case Kind::list: return "List<dynamic>";
    case Kind::map: return "Map<dynamic, dynamic>";
    case Kind::dateTime: return "DateTime";
    case Kind::bigInt: return "BigInt";
    case Kind::zorelList: return "ZorelList";
    case Kind::custom: {
      const auto& p = std::get<std::shared_ptr<CustomValue>>(storage_);
      if (!p) return "Null";
      // typeid on a reference to a polymorphic object yields its dynamic type, so a subclass is
      // reported under its own name. The null check has to come first.
      const CustomValue& object = *p;
      return demangledTypeName(typeid(object));
    }
  }
  return "?";
}

std::string Value::toString() const {
  switch (kind()) {
    case Kind::null: return "null";
    case Kind::integer: return std::to_string(std::get<std::int64_t>(storage_));
    case Kind::real: return realText(std::get<double>(storage_));
    case Kind::boolean: return std::get<bool>(storage_) ? "true" : "false";
    // Text is not quoted, so the text "1" and the integer 1 print alike.
    case Kind::text: return std::get<std::string>(storage_);
    case Kind::bytes: return listText(std::get<Bytes>(storage_));
    case Kind::intList: return listText(std::get<IntList>(storage_));
    case Kind::doubleList: return listText(std::get<DoubleList>(storage_));
    case Kind::boolList: {
      std::string s = "[";
      const auto& l = std::get<BoolList>(storage_);
      for (std::size_t i = 0; i < l.size(); ++i)
        s += (i ? ", " : "") + std::string(l[i] ? "true" : "false");
      return s + "]";
    }
    case Kind::stringList: return listText(std::get<StringList>(storage_));
    case Kind::list: return listText(std::get<List>(storage_));
    case Kind::map: {
      std::string s = "{";
      bool first = true;
      for (const auto& [k, v] : std::get<Map>(storage_)) {
        s += (first ? "" : ", ") + k.toString() + ": " + v.toString();
        first = false;
      }
      return s + "}";
    }
    case Kind::dateTime: {
      const auto& d = std::get<DateTime>(storage_);
      return "DateTime(" + std::to_string(d.microsecondsSinceEpoch) + "us" +
             (d.isUtc ? ", utc" : "") + (d.zoneless ? ", zone-less" : "") + ")";
    }
    case Kind::bigInt: return std::get<BigInt>(storage_).toString();
    case Kind::zorelList: {
      const auto& l = std::get<std::shared_ptr<ZorelList>>(storage_);
      return l ? "ZorelList(" + l->boxName() + ")" : "null";
    }
    case Kind::custom: return "Instance of '" + typeName() + "'";
  }
  return "?";
}

// The wanted name is the raw typeid name passed by as<T>. For a text value the message ends in
// "but the value is String."
void Value::throwTypeError(const char* wanted) const {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(wanted, nullptr, nullptr, &status), std::free);
  throw TypeError("Expected " + std::string(status == 0 && name ? name.get() : wanted) +
                  " but the value is " + typeName() + ".");
}

}  // namespace hc::store
