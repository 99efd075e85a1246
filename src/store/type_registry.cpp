/*
 * Chooses the adapter that stores a value, by the value itself when writing and by a one-byte
 * stored id when reading. TypeRegistry keeps the adapters in adapters_, and byId_ maps a stored id
 * to an index there, with -1 for a free id. The constructor registers the date-time and
 * big-integer adapters first, so a search meets them before the program's own. writeRecord and
 * RecordFields::read are two halves of one format and must change together.
 */
#include "store/type_registry.h"

#include "store/format.h"

#include <string>

namespace hc::store {

namespace {

// Both limits are allowed. The bound also keeps the later multiplication by 1000 within 64 bits:
// 8640000000000000 * 1000 is 8.64e18, below the maximum of about 9.22e18.
std::int64_t checkRange(std::int64_t ms) {
  if (ms < -format::kMaxEpochMilliseconds || ms > format::kMaxEpochMilliseconds) {
    throw std::out_of_range(
        "Invalid value: Not in inclusive range -8640000000000000..8640000000000000: " +
        std::to_string(ms) + " (millisecondsSinceEpoch)");
  }
  return ms;
}

// Refusing an out-of-range date-time on writing keeps the box readable.
std::int64_t checkedMilliseconds(const DateTime& d) {
  return checkRange(d.millisecondsSinceEpoch());
}
// Applies the same range on reading, so a damaged number throws instead of becoming a date.
std::int64_t readMilliseconds(ValueReader& reader) {
  return checkRange(reader.readInt());
}

// Id 18: milliseconds since the epoch, then the UTC flag.
class DateTimeAdapter final : public AdapterBase {
 public:
  DateTimeAdapter() : AdapterBase(static_cast<int>(format::TypeId::dateTime)) {}
  AdapterMatch match(const Value& value) const override {
    const auto* d = value.getIf<DateTime>();
    if (d == nullptr) return AdapterMatch::none;
    // A zoneless date is only a subtype match here, so ZonelessDateTimeAdapter, which matches it
    // exactly, wins although it is registered later.
    return d->zoneless ? AdapterMatch::subtype : AdapterMatch::exact;
  }
  void writeValue(ValueWriter& writer, const Value& value) const override {
    const auto& d = value.as<DateTime>();
    writer.writeInt(checkedMilliseconds(d));
    writer.writeBool(d.isUtc);
  }
  Value readValue(ValueReader& reader) const override {
    const std::int64_t ms = readMilliseconds(reader);
    const bool utc = reader.readBool();
    // Only whole milliseconds are stored, so any finer part of the time is lost between writing
    // and reading.
    return Value(DateTime{ms * 1000, utc, false});
  }
};

// Id 16: the older zone-less form, milliseconds only; read back as local time.
class ZonelessDateTimeAdapter final : public AdapterBase {
 public:
  ZonelessDateTimeAdapter() : AdapterBase(static_cast<int>(format::TypeId::zonelessDateTime)) {}
  AdapterMatch match(const Value& value) const override {
    const auto* d = value.getIf<DateTime>();
    return d != nullptr && d->zoneless ? AdapterMatch::exact : AdapterMatch::none;
  }
  void writeValue(ValueWriter& writer, const Value& value) const override {
    writer.writeInt(checkedMilliseconds(value.as<DateTime>()));
  }
  Value readValue(ValueReader& reader) const override {
    return Value(DateTime{readMilliseconds(reader) * 1000, false, true});
  }
};

// Id 17: the decimal text with a one-byte length.
class BigIntAdapter final : public AdapterBase {
 public:
  BigIntAdapter() : AdapterBase(static_cast<int>(format::TypeId::bigInt)) {}
  AdapterMatch match(const Value& value) const override {
    return value.is<BigInt>() ? AdapterMatch::exact : AdapterMatch::none;
  }
  void writeValue(ValueWriter& writer, const Value& value) const override {
    const std::string& text = value.as<BigInt>().toString();
    // The length must fit the single byte written below; a longer text would wrap and make
    // readValue take too few characters. The check comes before any output.
    if (text.size() > format::kMaxShortTextBytes) {
      throw ZorelError("A stored BigInt can have at most 255 characters; this one has " +
                       std::to_string(text.size()) + ".");
    }
    writer.writeByte(static_cast<std::uint8_t>(text.size()));
    writer.writeString(text, false);
  }
  Value readValue(ValueReader& reader) const override {
    const std::uint8_t n = reader.readByte();
    return Value(BigInt::parse(reader.readString(n)));
  }
};

}  // namespace

TypeRegistry::TypeRegistry() {
  byId_.fill(-1);
  registerAdapter(std::make_shared<DateTimeAdapter>(), true);
  registerAdapter(std::make_shared<ZonelessDateTimeAdapter>(), true);
  registerAdapter(std::make_shared<BigIntAdapter>(), true);
}

// Shared by all callers and const, so it holds just the adapters that the constructor registers.
const TypeRegistry& TypeRegistry::builtin() {
  static const TypeRegistry registry;
  return registry;
}

void TypeRegistry::checkTypeId(int typeId) {
  if (typeId < 0 || typeId > format::kMaxAdapterTypeId) {
    throw ZorelError("TypeId " + std::to_string(typeId) + " not allowed.");
  }
}

// A program's adapter is stored under its typeId plus kAdapterIdBase, which keeps it clear of the
// built-in ids, and a duplicate throws. An internal adapter uses its typeId unchanged, may go up
// to 255, and replaces one that is already there.
void TypeRegistry::registerAdapter(std::shared_ptr<const AdapterBase> adapter, bool internal) {
  if (!adapter) throw std::invalid_argument("adapter must not be null");
  std::uint8_t storedId;
  if (internal) {
    if (adapter->typeId() < 0 || adapter->typeId() > 255) checkTypeId(adapter->typeId());
    storedId = static_cast<std::uint8_t>(adapter->typeId());
  } else {
    checkTypeId(adapter->typeId());
    storedId = static_cast<std::uint8_t>(adapter->typeId() + format::kAdapterIdBase);
    if (byId_[storedId] >= 0) {
      throw ZorelError("There is already a TypeAdapter for typeId " +
                       std::to_string(adapter->typeId()) + ".");
    }
  }
  if (byId_[storedId] >= 0) {
    // Replacing in place keeps the index in byId_ and the adapter's position in the search order.
    adapters_[static_cast<std::size_t>(byId_[storedId])].adapter = std::move(adapter);
    return;
  }
  // The index is taken before push_back, so it is the position the new entry will get.
  byId_[storedId] = static_cast<std::int16_t>(adapters_.size());
  adapters_.push_back(ResolvedAdapter{std::move(adapter), storedId});
}

// Takes the program's typeId, not the stored id, and throws for one outside the allowed range.
bool TypeRegistry::isAdapterRegistered(int typeId) const {
  checkTypeId(typeId);
  return byId_[static_cast<std::size_t>(typeId + format::kAdapterIdBase)] >= 0;
}

// The first exact match ends the search. Otherwise the earliest registered subtype match is used,
// so registration order decides between several. Returns nullptr when nothing matches; the pointer
// refers to an entry owned by this registry.
const ResolvedAdapter* TypeRegistry::findAdapterForValue(const Value& value) const {
  const ResolvedAdapter* subtype = nullptr;
  for (const auto& resolved : adapters_) {
    switch (resolved.adapter->match(value)) {
      case AdapterMatch::exact: return &resolved;
      case AdapterMatch::subtype:
        if (subtype == nullptr) subtype = &resolved;
        break;
      case AdapterMatch::none: break;
    }
  }
  return subtype;
}

// Takes the id as stored, with the base already added for a program's adapter. Nullptr means that
// no adapter has this id.
const ResolvedAdapter* TypeRegistry::findAdapterForTypeId(std::uint8_t storedId) const {
  const auto index = byId_[storedId];
  return index < 0 ? nullptr : &adapters_[static_cast<std::size_t>(index)];
}

// --- record form ------------------------------------------------------------------

void writeRecord(ValueWriter& writer, std::initializer_list<RecordField> fields) {
  // The count is stored in one byte; checking first means that a refused record writes nothing.
  if (fields.size() > 255) throw ZorelError("A record can hold at most 255 fields.");
  writer.writeByte(static_cast<std::uint8_t>(fields.size()));
  for (const auto& field : fields) {
    writer.writeByte(field.number);
    writer.write(field.value);
  }
}

// Fields numbered 1, 2, 1 give two entries: the third value overwrites the first, and 1 keeps its
// place before 2.
RecordFields RecordFields::read(ValueReader& reader) {
  RecordFields record;
  const std::uint8_t n = reader.readByte();
  record.fields_.reserve(n);
  for (int i = 0; i < n; ++i) {
    const std::uint8_t number = reader.readByte();
    Value value = reader.read();
    bool replaced = false;
    for (auto& [k, v] : record.fields_) {
      if (k == number) {
        v = std::move(value);
        replaced = true;
        break;
      }
    }
    if (!replaced) record.fields_.emplace_back(number, std::move(value));
  }
  return record;
}

// A linear search is enough, since a record has at most 255 fields. The pointer refers into this
// record and is valid only while the record lives.
const Value* RecordFields::find(std::uint8_t number) const {
  for (const auto& [k, v] : fields_) {
    if (k == number) return &v;
  }
  return nullptr;
}

}  // namespace hc::store
