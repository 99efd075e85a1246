/*
 * Encodes typed values as bytes at the end of one growing buffer. write() puts down an id byte and
 * hands over to the matching body method; lists and maps call back into write() for their
 * elements, and adapters get the writer itself. The methods share offset_, the end of the written
 * bytes, and make room with ensureCapacity() before they store through raw pointers, so such a
 * pointer must be computed after that call. An exception midway does not roll offset_ back: bytes
 * written before it stay.
 */
#include "store/value_writer.h"

#include "store/type_registry.h"
#include "store/utf8.h"
#include "store/zorel_object.h"

#include <bit>
#include <cstring>
#include <limits>

namespace hc::store {

namespace {

// Counts one nesting level for as long as the guard lives, so depth_ also comes back down when a
// nested write throws.
struct WriteDepthGuard {
  explicit WriteDepthGuard(int& depth) : depth_(depth) {
    if (++depth_ > format::kMaxNestingDepth) {
      // The destructor does not run for an object whose constructor throws, so the increment is
      // undone here; otherwise the writer would stay one level too deep for later values.
      --depth_;
      throw ZorelError("Values cannot nest more than " + std::to_string(format::kMaxNestingDepth) +
                       " lists or maps deep.");
    }
  }
  ~WriteDepthGuard() { --depth_; }
  WriteDepthGuard(const WriteDepthGuard&) = delete;
  WriteDepthGuard& operator=(const WriteDepthGuard&) = delete;
  int& depth_;
};

// Counts are stored in 32 bits: 4294967295 passes, while 4294967296 would be cast to 0 and no
// longer match the elements that follow, so it throws.
std::uint32_t checkedCount(std::size_t n) {
  if (n > std::numeric_limits<std::uint32_t>::max()) {
    throw ZorelError(
        "A stored text, list or map cannot hold more than 4294967295 elements or bytes.");
  }
  return static_cast<std::uint32_t>(n);
}

// Stores 0x01020304 as the bytes 04 03 02 01 on either byte order. memcpy is used because p can be
// any offset in the buffer and need not be aligned.
inline void storeLe32(std::uint8_t* p, std::uint32_t v) noexcept {
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  std::memcpy(p, &v, 4);
}

inline void storeLe64(std::uint8_t* p, std::uint64_t v) noexcept {
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  std::memcpy(p, &v, 8);
}

}  // namespace

ValueWriter::ValueWriter(const TypeRegistry* registry, std::size_t initialCapacity)
    : registry_(registry ? registry : &TypeRegistry::builtin()), buffer_(initialCapacity) {}

// Compares by subtraction, so a huge request cannot overflow a sum. This needs offset_ never to
// exceed the buffer size, which callers of advance() must respect because it checks nothing.
void ValueWriter::ensureCapacity(std::size_t bytes) {
  if (buffer_.size() - offset_ < bytes) grow(bytes);
}

void ValueWriter::grow(std::size_t bytes) {
  // Example: at offset 4000 with 200 more bytes needed, 2 * 4200 = 8400 is rounded up to 16384.
  // The new buffer is built before the old one is replaced, so a failed allocation leaves the
  // written bytes intact.
  large::Bytes bigger(std::bit_ceil(2 * (offset_ + bytes)));
  if (offset_ > 0) std::memcpy(bigger.data(), buffer_.data(), offset_);
  buffer_ = std::move(bigger);
}

void ValueWriter::clear(std::size_t keepCapacity) {
  offset_ = 0;
  // The default keepCapacity is the largest size_t, which no buffer exceeds, so a plain clear()
  // keeps the buffer whatever its size.
  if (buffer_.size() > keepCapacity) buffer_ = large::Bytes(format::kWriterInitialCapacity);
}

void ValueWriter::reset(const TypeRegistry* registry, std::size_t keepCapacity) {
  registry_ = registry ? registry : &TypeRegistry::builtin();
  clear(keepCapacity);
}

void ValueWriter::writeUint32(std::uint32_t value) {
  ensureCapacity(4);
  storeLe32(buffer_.data() + offset_, value);
  offset_ += 4;
}

// Overwrites four bytes in place, leaving offset_ where it is. Nothing is checked: position + 4
// must lie within the buffer.
void ValueWriter::patchUint32(std::size_t position, std::uint32_t value) noexcept {
  storeLe32(buffer_.data() + position, value);
}

void ValueWriter::writeDouble(double value) {
  ensureCapacity(8);
  storeLe64(buffer_.data() + offset_, std::bit_cast<std::uint64_t>(value));
  offset_ += 8;
}

// A float64 holds integers exactly up to 2^53 in magnitude; beyond that the nearest double is
// stored, so 9007199254740993 reads back as 9007199254740992.
void ValueWriter::writeInt(std::int64_t value) {
  writeDouble(static_cast<double>(value));
}

void ValueWriter::writeText(std::string_view text) {
  // Both checks come before the first store, so a refused text leaves no stray count behind. The
  // count is in bytes, not characters: "é" is stored with count 2 and takes 6 bytes in all.
  utf8::require(text, "a text");
  const std::uint32_t n = checkedCount(text.size());
  ensureCapacity(4 + text.size());
  storeLe32(buffer_.data() + offset_, n);
  // An empty view may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!text.empty()) std::memcpy(buffer_.data() + offset_ + 4, text.data(), text.size());
  offset_ += 4 + text.size();
}

void ValueWriter::writeString(std::string_view text, bool writeByteCount) {
  if (writeByteCount) return writeText(text);
  // Without the count, a reader has to learn the length elsewhere and pass it to
  // readString(byteCount).
  utf8::require(text, "a text");
  ensureCapacity(text.size());
  if (!text.empty()) std::memcpy(buffer_.data() + offset_, text.data(), text.size());
  offset_ += text.size();
}

void ValueWriter::writeByteList(std::span<const std::uint8_t> bytes, bool writeLength) {
  if (writeLength) writeUint32(checkedCount(bytes.size()));
  ensureCapacity(bytes.size());
  if (!bytes.empty()) std::memcpy(buffer_.data() + offset_, bytes.data(), bytes.size());
  offset_ += bytes.size();
}

void ValueWriter::writeIntList(const IntList& list) {
  writeUint32(checkedCount(list.size()));
  // Room for the whole list is made once, so the loop can store without checking; three integers
  // take 4 + 24 = 28 bytes.
  ensureCapacity(8 * list.size());
  for (const auto v : list) {
    storeLe64(buffer_.data() + offset_, std::bit_cast<std::uint64_t>(static_cast<double>(v)));
    offset_ += 8;
  }
}

void ValueWriter::writeDoubleList(const DoubleList& list) {
  writeUint32(checkedCount(list.size()));
  ensureCapacity(8 * list.size());
  for (const auto v : list) {
    storeLe64(buffer_.data() + offset_, std::bit_cast<std::uint64_t>(v));
    offset_ += 8;
  }
}

void ValueWriter::writeBoolList(const BoolList& list) {
  writeUint32(checkedCount(list.size()));
  ensureCapacity(list.size());
  for (const bool v : list) buffer_.data()[offset_++] = v ? 1 : 0;
}

// Elements carry a byte count but no id byte, since the list's own id already tells their type.
// Texts cannot nest, so no depth guard is needed.
void ValueWriter::writeStringList(const StringList& list) {
  writeUint32(checkedCount(list.size()));
  for (const auto& s : list) writeText(s);
}

// The guard comes before the count, so a list nested too deep fails before any of its body is
// written. Each element goes through write() and carries its own id, which lets one list mix
// types.
void ValueWriter::writeList(const List& list) {
  WriteDepthGuard guard(depth_);
  writeUint32(checkedCount(list.size()));
  for (const auto& v : list) write(v);
}

void ValueWriter::writeMap(const Map& map) {
  WriteDepthGuard guard(depth_);
  // Counts pairs, not values: a map of two entries has count 2 and then four typed values. Keys
  // use write() rather than writeKey(), so they have value ids.
  writeUint32(checkedCount(map.size()));
  for (const auto& [k, v] : map) {
    write(k);
    write(v);
  }
}

// Body order is member count, name length, name, keys. The name is converted to Latin-1, one byte
// per character, so that its length fits the single length byte. With the name "box" and two
// integer keys the body takes 4 + 1 + 3 + 2 * 5 = 17 bytes.
void ValueWriter::writeZorelList(ZorelList& list) {
  std::string name;
  if (!utf8::toLatin1(list.boxName(), name) || name.size() > format::kMaxShortTextBytes) {
    throw ZorelError(
        "The box name of a ZorelList must have at most 255 characters, each up to U+00FF: \"" +
        list.boxName() + "\".");
  }
  const std::vector<Key> keys = list.memberKeys();
  writeUint32(checkedCount(keys.size()));
  writeByte(static_cast<std::uint8_t>(name.size()));
  writeByteList({reinterpret_cast<const std::uint8_t*>(name.data()), name.size()}, false);
  for (const auto& key : keys) writeKey(key);
}

// An integer key takes five bytes, its type byte and 32 bits. A text key has a one-byte length
// instead of a uint32 count, so "ab" takes four bytes.
void ValueWriter::writeKey(const Key& key) {
  if (key.isInt()) {
    ensureCapacity(5);
    buffer_.data()[offset_] = format::kIntKeyType;
    storeLe32(buffer_.data() + offset_ + 1, key.asInt());
    offset_ += 5;
  } else {
    const std::string& text = key.asText();  // at most 255 bytes of valid UTF-8
    ensureCapacity(2 + text.size());
    buffer_.data()[offset_] = format::kTextKeyType;
    buffer_.data()[offset_ + 1] = static_cast<std::uint8_t>(text.size());
    if (!text.empty()) std::memcpy(buffer_.data() + offset_ + 2, text.data(), text.size());
    offset_ += 2 + text.size();
  }
}

void ValueWriter::write(const Value& value) {
  using format::TypeId;
  auto id = [this](TypeId t) { writeByte(static_cast<std::uint8_t>(t)); };
  switch (value.kind()) {
    case Value::Kind::null: return id(TypeId::null);
    case Value::Kind::integer: id(TypeId::integer); return writeInt(value.as<std::int64_t>());
    case Value::Kind::real: id(TypeId::real); return writeDouble(value.as<double>());
    case Value::Kind::boolean: id(TypeId::boolean); return writeBool(value.as<bool>());
    case Value::Kind::text: id(TypeId::text); return writeText(value.as<std::string>());
    case Value::Kind::bytes: id(TypeId::bytes); return writeByteList(value.as<Bytes>());
    case Value::Kind::intList: id(TypeId::intList); return writeIntList(value.as<IntList>());
    case Value::Kind::doubleList:
      id(TypeId::doubleList);
      return writeDoubleList(value.as<DoubleList>());
    case Value::Kind::boolList: id(TypeId::boolList); return writeBoolList(value.as<BoolList>());
    case Value::Kind::stringList:
      id(TypeId::textList);
      return writeStringList(value.as<StringList>());
    case Value::Kind::list: id(TypeId::list); return writeList(value.as<List>());
    case Value::Kind::map: id(TypeId::map); return writeMap(value.as<Map>());
    case Value::Kind::zorelList: {
      const auto& list = value.as<std::shared_ptr<ZorelList>>();
      // A null pointer has no list to describe, so it is stored as a plain null and reads back as
      // one.
      if (!list) return id(TypeId::null);
      id(TypeId::zorelList);
      return writeZorelList(*list);
    }
    case Value::Kind::custom:
      if (!value.as<std::shared_ptr<CustomValue>>()) return id(TypeId::null);
      [[fallthrough]];
    case Value::Kind::dateTime:
    case Value::Kind::bigInt: {
      const ResolvedAdapter* resolved = registry_->findAdapterForValue(value);
      if (resolved == nullptr) {
        throw ZorelError("Cannot write, unknown type: " + value.typeName() +
                         ". Did you forget to register an adapter?");
      }
      // An adapter may call write() for its fields, so a record counts as a nesting level like a
      // list. Lookup and guard both precede the id byte, so a missing adapter or excessive depth
      // adds nothing for this value.
      WriteDepthGuard guard(depth_);
      writeByte(resolved->storedId);
      return resolved->adapter->writeValue(*this, value);
    }
  }
}

}  // namespace hc::store
