#pragma once
// The in-memory form of everything a box stores.
//
// A Value keeps apart what the file format keeps apart: integers and reals,
// typed lists (of integers, reals, booleans, texts) and untyped lists, maps
// with keys of any type in insertion order, date-times, big integers,
// box-linked lists and the program's own record types (CustomValue, written
// by a TypeAdapter). Converting to and from the application's JSON type is
// core's business, not the store's.
//
// Values have value semantics, except for custom values and box-linked lists,
// which are shared objects (copying the Value copies the pointer). Texts are
// UTF-8; the writer refuses malformed UTF-8.

#include "store/errors.h"

#include <compare>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

namespace hc::store {

class Value;
class ZorelList;

using Bytes = std::vector<std::uint8_t>;
using IntList = std::vector<std::int64_t>;
using DoubleList = std::vector<double>;
using BoolList = std::vector<bool>;
using StringList = std::vector<std::string>;
using List = std::vector<Value>;

// A point in time: microseconds since the epoch, in UTC or local time. The
// file keeps whole milliseconds (finer units are rounded down). `zoneless` marks
// a date-time read from the older zone-less form, which is written back in it.
struct DateTime {
  std::int64_t microsecondsSinceEpoch = 0;
  bool isUtc = false;
  bool zoneless = false;

  static DateTime fromMilliseconds(std::int64_t milliseconds, bool isUtc = false) {
    return DateTime{milliseconds * 1000, isUtc, false};
  }
  // Milliseconds since the epoch, rounded down.
  std::int64_t millisecondsSinceEpoch() const noexcept {
    const std::int64_t q = microsecondsSinceEpoch / 1000;
    return (microsecondsSinceEpoch % 1000 < 0) ? q - 1 : q;
  }
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

// An integer of any size, kept as its canonical decimal text ("-123", "0").
class BigInt {
 public:
  BigInt() : text_("0") {}
  explicit BigInt(std::int64_t value) : text_(std::to_string(value)) {}
  // Accepts surrounding white space, an optional sign and decimal digits;
  // throws FormatError "Could not parse BigInt" otherwise.
  static BigInt parse(std::string_view text);
  const std::string& toString() const noexcept { return text_; }
  friend bool operator==(const BigInt&, const BigInt&) = default;

 private:
  std::string text_;
};

// Base of the program's own stored types (records written by a TypeAdapter).
// Such objects are always held by std::shared_ptr.
class CustomValue : public std::enable_shared_from_this<CustomValue> {
 public:
  virtual ~CustomValue() = default;
  // Equality used by Value's ==; identity unless a subclass says otherwise.
  virtual bool equals(const CustomValue& other) const { return this == &other; }

 protected:
  CustomValue() = default;
  CustomValue(const CustomValue&) = default;
  CustomValue& operator=(const CustomValue&) = default;
};

// Holds a value of a type that cannot derive from CustomValue (an enumeration,
// say) so that a TypeAdapter<T> can write it. Build one with Value::held(v).
template <class T>
class Held final : public CustomValue {
 public:
  explicit Held(T value) : value_(std::move(value)) {}
  const T& value() const noexcept { return value_; }
  bool equals(const CustomValue& other) const override {
    if constexpr (std::equality_comparable<T>) {
      const auto* o = dynamic_cast<const Held*>(&other);
      return o != nullptr && o->value_ == value_;
    } else {
      return this == &other;
    }
  }

 private:
  T value_;
};

// A map with keys of any type, in insertion order. Setting an existing key
// replaces its value in place.
class Map {
 public:
  struct Entry;  // {first: key, second: value}, defined after Value
  using const_iterator = std::vector<Entry>::const_iterator;

  Map() noexcept;
  Map(std::initializer_list<Entry> entries);
  // Defined after Entry, which needs Value complete.
  ~Map();
  Map(const Map& other);
  Map(Map&& other) noexcept;
  Map& operator=(const Map& other);
  Map& operator=(Map&& other) noexcept;

  std::size_t size() const noexcept;
  bool empty() const noexcept;
  const_iterator begin() const noexcept;
  const_iterator end() const noexcept;

  const Value* find(const Value& key) const;
  Value* find(const Value& key);
  bool contains(const Value& key) const { return find(key) != nullptr; }
  // The value under `key`; throws std::out_of_range when absent.
  const Value& at(const Value& key) const;
  void set(Value key, Value value);
  bool erase(const Value& key);
  void reserve(std::size_t n);

  friend bool operator==(const Map& a, const Map& b);
  friend class ValueReader;

 private:
  std::vector<Entry> entries_;
};

class Value {
 public:
  // The order matches Storage's alternatives.
  enum class Kind : std::uint8_t {
    null,
    integer,
    real,
    boolean,
    text,
    bytes,
    intList,
    doubleList,
    boolList,
    stringList,
    list,
    map,
    dateTime,
    bigInt,
    zorelList,
    custom,
  };
  using Storage = std::variant<std::monostate, std::int64_t, double, bool, std::string, Bytes,
                               IntList, DoubleList, BoolList, StringList, List, Map, DateTime,
                               BigInt, std::shared_ptr<ZorelList>, std::shared_ptr<CustomValue>>;

  Value() noexcept = default;
  Value(std::nullptr_t) noexcept {}
  template <std::integral T>
  requires(!std::same_as<T, bool>) Value(T value) : storage_(toInt64(value)) {}
  Value(double value) noexcept : storage_(value) {}
  Value(bool value) noexcept : storage_(value) {}
  Value(std::string value) noexcept : storage_(std::move(value)) {}
  Value(std::string_view value) : storage_(std::string(value)) {}
  Value(const char* value) {  // a null pointer is the null value
    if (value != nullptr) storage_ = std::string(value);
  }
  template <class T>
  Value(const T*) = delete;  // no accidental pointer-to-bool conversions
  Value(Bytes value) noexcept : storage_(std::move(value)) {}
  Value(IntList value) noexcept : storage_(std::move(value)) {}
  Value(DoubleList value) noexcept : storage_(std::move(value)) {}
  Value(BoolList value) noexcept : storage_(std::move(value)) {}
  Value(StringList value) noexcept : storage_(std::move(value)) {}
  Value(List value) noexcept : storage_(std::move(value)) {}
  Value(Map value) noexcept : storage_(std::move(value)) {}
  Value(DateTime value) noexcept : storage_(value) {}
  Value(BigInt value) noexcept : storage_(std::move(value)) {}
  Value(std::shared_ptr<ZorelList> value) noexcept : storage_(std::move(value)) {}
  template <class T>
  requires std::derived_from<T, CustomValue> Value(std::shared_ptr<T> value)
  noexcept : storage_(std::shared_ptr<CustomValue>(std::move(value))) {}

  // A value of a type that is not a CustomValue, for a TypeAdapter<T>.
  template <class T>
  static Value held(T value) {
    return Value(std::make_shared<Held<T>>(std::move(value)));
  }

  Kind kind() const noexcept { return static_cast<Kind>(storage_.index()); }
  bool isNull() const noexcept { return storage_.index() == 0; }
  template <class T>
  bool is() const noexcept {
    return std::holds_alternative<T>(storage_);
  }
  // The held alternative; throws TypeError when the value holds another kind.
  template <class T>
  const T& as() const {
    if (const T* p = std::get_if<T>(&storage_)) return *p;
    throwTypeError(typeid(T).name());
  }
  template <class T>
  T& as() {
    if (T* p = std::get_if<T>(&storage_)) return *p;
    throwTypeError(typeid(T).name());
  }
  template <class T>
  const T* getIf() const noexcept {
    return std::get_if<T>(&storage_);
  }
  template <class T>
  T* getIf() noexcept {
    return std::get_if<T>(&storage_);
  }
  // The custom object as T (nullptr when the value is not a T).
  template <class T>
  std::shared_ptr<T> object() const {
    if (const auto* p = std::get_if<std::shared_ptr<CustomValue>>(&storage_)) {
      return std::dynamic_pointer_cast<T>(*p);
    }
    return nullptr;
  }

  const Storage& storage() const noexcept { return storage_; }
  // "int", "double", "String", "List<int>", "Map", "DateTime", or a custom type's name.
  std::string typeName() const;
  // A readable form for messages and test output (not a stored form).
  std::string toString() const;

  friend bool operator==(const Value& a, const Value& b);

 private:
  template <class T>
  static std::int64_t toInt64(T value) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t)) {
      if (value > static_cast<T>(std::numeric_limits<std::int64_t>::max())) {
        throw std::out_of_range("Integer too large for a stored value.");
      }
    }
    return static_cast<std::int64_t>(value);
  }
  [[noreturn]] void throwTypeError(const char* wanted) const;

  Storage storage_;
};

struct Map::Entry {
  Value first;
  Value second;
  friend bool operator==(const Entry&, const Entry&) = default;
};

inline Map::Map() noexcept = default;
inline Map::~Map() = default;
inline Map::Map(const Map& other) = default;
inline Map::Map(Map&& other) noexcept = default;
inline Map& Map::operator=(const Map& other) = default;
inline Map& Map::operator=(Map&& other) noexcept = default;
inline std::size_t Map::size() const noexcept {
  return entries_.size();
}
inline bool Map::empty() const noexcept {
  return entries_.empty();
}
inline Map::const_iterator Map::begin() const noexcept {
  return entries_.begin();
}
inline Map::const_iterator Map::end() const noexcept {
  return entries_.end();
}
inline void Map::reserve(std::size_t n) {
  entries_.reserve(n);
}

inline Map::Map(std::initializer_list<Entry> entries) {
  entries_.reserve(entries.size());
  for (const auto& e : entries) set(e.first, e.second);
}

std::string demangledTypeName(const std::type_info& type);

// A hash consistent with Value's ==.
std::size_t hashValue(const Value& value) noexcept;

namespace detail {
template <class T, class V>
struct IsAlternative : std::false_type {};
template <class T, class... Ts>
struct IsAlternative<T, std::variant<Ts...>> : std::bool_constant<(std::same_as<T, Ts> || ...)> {};
template <class T>
struct IsCustomPointer : std::false_type {};
template <class T>
requires std::derived_from<T, CustomValue>
struct IsCustomPointer<std::shared_ptr<T>> : std::true_type {
};
}  // namespace detail

// Conversions between a Value and a box's value type E (see Box<E>): E may be
// Value itself, one of Value's alternatives, any other integer type, a
// std::shared_ptr to a CustomValue subclass, or any other type (held by
// Held<E>). Reading a value as a type it does not hold throws TypeError.
template <class E>
struct ValueConversion {
  static E from(const Value& v) {
    if constexpr (std::same_as<E, Value>) {
      return v;
    } else if constexpr (detail::IsAlternative<E, Value::Storage>::value) {
      return v.as<E>();
    } else if constexpr (std::is_integral_v<E> && !std::same_as<E, bool>) {
      const std::int64_t n = v.as<std::int64_t>();
      if (!std::in_range<E>(n)) throw TypeError("Stored integer out of range: " + v.toString());
      return static_cast<E>(n);
    } else if constexpr (detail::IsCustomPointer<E>::value) {
      using T = typename E::element_type;
      if (v.isNull()) return nullptr;
      auto p = v.object<T>();
      if (!p)
        throw TypeError("Stored value " + v.typeName() + " is not a " +
                        demangledTypeName(typeid(T)));
      return p;
    } else {
      auto p = v.object<Held<E>>();
      if (!p)
        throw TypeError("Stored value " + v.typeName() + " is not a " +
                        demangledTypeName(typeid(E)));
      return p->value();
    }
  }
  static Value to(E e) {
    if constexpr (std::is_constructible_v<Value, E>) {
      return Value(std::move(e));
    } else {
      return Value::held(std::move(e));
    }
  }
};

}  // namespace hc::store
