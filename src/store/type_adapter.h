#pragma once
// TypeAdapter<T>: writes and reads the body of a value of the program's own
// type T. Each adapter carries a typeId from 0 to 223 (stored as typeId + 32);
// type ids that reach the disk are never renumbered.
//
// T is either a CustomValue subclass (a record; values are
// std::shared_ptr<T>) or any other type (an enumeration, say; values are held
// with Value::held). Register adapters (Zorel::registerAdapter) before opening
// a box whose file holds their values. An adapter must be stateless, or at
// least safe to call from whichever thread uses the store.
//
// Record adapters follow one form (writeRecord / RecordFields): the number of
// fields, then per field its number and its typed value; a reader builds the
// record from the field map, giving a missing field its default and ignoring
// numbers it does not know.

#include "store/errors.h"
#include "store/value.h"
#include "store/value_reader.h"
#include "store/value_writer.h"

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace hc::store {

// How well an adapter fits a value: the value's type is exactly the adapter's,
// or a subtype of it, or neither.
enum class AdapterMatch { none, subtype, exact };

// The type-erased part of an adapter, as the registry sees it.
class AdapterBase {
 public:
  virtual ~AdapterBase() = default;
  int typeId() const noexcept { return typeId_; }
  virtual AdapterMatch match(const Value& value) const = 0;
  virtual void writeValue(ValueWriter& writer, const Value& value) const = 0;
  virtual Value readValue(ValueReader& reader) const = 0;
  // True for an adapter of the dynamic type (Value) or of the root type
  // (CustomValue): it would serve every value no other adapter matches.
  virtual bool servesAnyType() const noexcept { return false; }

 protected:
  explicit AdapterBase(int typeId) noexcept : typeId_(typeId) {}

 private:
  int typeId_;
};

template <class T>
class TypeAdapter : public AdapterBase {
 public:
  using Handle = std::conditional_t<std::is_base_of_v<CustomValue, T>, std::shared_ptr<T>, T>;

  explicit TypeAdapter(int typeId) noexcept : AdapterBase(typeId) {}

  virtual Handle read(ValueReader& reader) const = 0;
  virtual void write(ValueWriter& writer, const T& value) const = 0;

  AdapterMatch match(const Value& value) const final {
    if constexpr (std::same_as<T, Value>) {
      return AdapterMatch::subtype;
    } else if constexpr (std::is_base_of_v<CustomValue, T>) {
      const auto* p = value.getIf<std::shared_ptr<CustomValue>>();
      if (p == nullptr || !*p) return AdapterMatch::none;
      const CustomValue& object = **p;
      if (typeid(object) == typeid(T)) return AdapterMatch::exact;
      return dynamic_cast<const T*>(p->get()) ? AdapterMatch::subtype : AdapterMatch::none;
    } else if constexpr (detail::IsAlternative<T, Value::Storage>::value) {
      return value.is<T>() ? AdapterMatch::exact : AdapterMatch::none;
    } else {
      return value.object<Held<T>>() ? AdapterMatch::exact : AdapterMatch::none;
    }
  }
  void writeValue(ValueWriter& writer, const Value& value) const final {
    if constexpr (std::same_as<T, Value>) {
      write(writer, value);
    } else if constexpr (std::is_base_of_v<CustomValue, T>) {
      write(writer, dynamic_cast<const T&>(**value.getIf<std::shared_ptr<CustomValue>>()));
    } else if constexpr (detail::IsAlternative<T, Value::Storage>::value) {
      write(writer, value.as<T>());
    } else {
      write(writer, value.object<Held<T>>()->value());
    }
  }
  Value readValue(ValueReader& reader) const final {
    if constexpr (std::same_as<T, Value> || std::is_base_of_v<CustomValue, T> ||
                  detail::IsAlternative<T, Value::Storage>::value) {
      return Value(read(reader));
    } else {
      return Value::held(read(reader));
    }
  }
  bool servesAnyType() const noexcept final {
    return std::same_as<T, Value> || std::same_as<T, CustomValue>;
  }
};

// --- the record adapter form ---------------------------------------------------

struct RecordField {
  std::uint8_t number;
  Value value;
};

// Writes a record body: the field count, then each field's number and typed value.
void writeRecord(ValueWriter& writer, std::initializer_list<RecordField> fields);

// The fields of a record body, read by number.
class RecordFields {
 public:
  // Reads the field count, then that many (number, typed value) pairs. A
  // number seen twice keeps the last value.
  static RecordFields read(ValueReader& reader);

  const Value* find(std::uint8_t number) const;
  bool has(std::uint8_t number) const { return find(number) != nullptr; }

  // The field as T, or `defaultValue` when the record does not hold the
  // number. T may be std::optional<U>: a stored null is then nullopt. A value
  // of another type throws TypeError.
  template <class T>
  T get(std::uint8_t number, T defaultValue) const {
    const Value* v = find(number);
    return v ? convert<T>(*v) : std::move(defaultValue);
  }
  // The field as T; throws FormatError "Record field <n> is missing." when absent.
  template <class T>
  T require(std::uint8_t number) const {
    const Value* v = find(number);
    if (v == nullptr) throw FormatError("Record field " + std::to_string(number) + " is missing.");
    return convert<T>(*v);
  }

 private:
  template <class T>
  static T convert(const Value& v) {
    if constexpr (requires {
                    typename T::value_type;
                    requires std::same_as<T, std::optional<typename T::value_type>>;
                  }) {
      if (v.isNull()) return std::nullopt;
      return ValueConversion<typename T::value_type>::from(v);
    } else {
      return ValueConversion<T>::from(v);
    }
  }

  std::vector<std::pair<std::uint8_t, Value>> fields_;
};

}  // namespace hc::store
