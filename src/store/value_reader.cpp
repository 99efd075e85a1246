/*
 * Decodes stored bytes into Values while moving one offset forward through the input. read takes a
 * type byte and readBody picks the decoder; lists and maps call back into read for nested values,
 * and an adapter is handed the reader itself, so all share offset_ and depth_. Counts taken from
 * the input are checked or capped before a list is allocated. Failures are thrown as exceptions
 * and do not rewind offset_.
 */
#include "store/value_reader.h"

#include "store/type_registry.h"
#include "store/utf8.h"
#include "store/zorel_object.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace hc::store {

namespace {

struct ReadDepthGuard {
  explicit ReadDepthGuard(int& depth) : depth_(depth) {
    // A destructor does not run when its constructor throws, so the count is undone here before
    // throwing.
    if (++depth_ > format::kMaxNestingDepth) {
      --depth_;
      throw FormatError("Stored value nests more than " + std::to_string(format::kMaxNestingDepth) +
                        " lists or maps deep.");
    }
  }
  ~ReadDepthGuard() { --depth_; }
  ReadDepthGuard(const ReadDepthGuard&) = delete;
  ReadDepthGuard& operator=(const ReadDepthGuard&) = delete;
  int& depth_;
};

inline std::uint32_t loadLe32(const std::uint8_t* p) noexcept {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return v;
}

inline double loadLeDouble(const std::uint8_t* p) noexcept {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return std::bit_cast<double>(v);
}

// Truncates toward zero: 2.9 gives 2 and -2.9 gives -2. The range tests must precede the cast,
// which is undefined for a double outside the int64 range.
std::int64_t toInt(double d) {
  if (!std::isfinite(d)) throw std::domain_error("Unsupported operation: Infinity or NaN toInt");
  // Saturate at the ends of the range (INT64_MAX itself is stored as 2^63).
  if (d >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  // The comparison is strict because -2^63 is itself a valid int64 and converts exactly.
  if (d < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(d);
}

}  // namespace

// The span does not own its bytes and the registry is passed by pointer, so both must outlive the
// reader. A null registry selects the built-in one.
ValueReader::ValueReader(std::span<const std::uint8_t> bytes, const TypeRegistry* registry,
                         std::weak_ptr<detail::StoreState> store)
    : bytes_(bytes),
      registry_(registry ? registry : &TypeRegistry::builtin()),
      store_(std::move(store)),
      available_(bytes.size()) {}

void ValueReader::require(std::size_t bytes) const {
  // Compares with what is left instead of adding to offset_, so a huge count cannot wrap. With
  // available_ 10 and offset_ 8, asking for 3 fails because 3 > 2.
  if (offset_ > available_ || bytes > available_ - offset_) {
    throw std::out_of_range("Not enough bytes available.");
  }
}

// The limit counts from the current offset and is clamped to the input: with size 100 and offset
// 40, a limit of 20 gives 60 and one of 80 gives 100. It ignores the previous limit, so a later
// call can raise it.
void ValueReader::limitAvailableBytes(std::size_t bytes) noexcept {
  available_ =
      (bytes > bytes_.size() - std::min(offset_, bytes_.size())) ? bytes_.size() : offset_ + bytes;
}

std::uint32_t ValueReader::readUint32() {
  require(4);
  const auto v = loadLe32(bytes_.data() + offset_);
  offset_ += 4;
  return v;
}

double ValueReader::readDouble() {
  require(8);
  const double v = loadLeDouble(bytes_.data() + offset_);
  offset_ += 8;
  return v;
}

// Integers are stored as doubles, so they are exact only up to a magnitude of 2^53 and may be
// rounded beyond it.
std::int64_t ValueReader::readInt() {
  return toInt(readDouble());
}

std::string ValueReader::readString() {
  return readString(readUint32());
}

std::string ValueReader::readString(std::size_t byteCount) {
  require(byteCount);
  std::string_view text(reinterpret_cast<const char*>(bytes_.data() + offset_), byteCount);
  if (checkText_) utf8::require(text, "a stored text");
  offset_ += byteCount;
  return std::string(text);
}

Bytes ValueReader::readByteList() {
  const std::uint32_t n = readUint32();
  // Has to come before the copy, so that a corrupt count throws instead of allocating or reading
  // past the input.
  require(n);
  Bytes out(bytes_.begin() + static_cast<std::ptrdiff_t>(offset_),
            bytes_.begin() + static_cast<std::ptrdiff_t>(offset_ + n));
  offset_ += n;
  return out;
}

IntList ValueReader::readIntList() {
  const std::uint32_t n = readUint32();
  require(std::size_t{8} * n);
  IntList out(n);
  for (std::uint32_t i = 0; i < n; ++i)
    out[i] = toInt(loadLeDouble(bytes_.data() + offset_ + 8 * i));
  offset_ += std::size_t{8} * n;
  return out;
}

DoubleList ValueReader::readDoubleList() {
  const std::uint32_t n = readUint32();
  require(std::size_t{8} * n);
  DoubleList out(n);
  for (std::uint32_t i = 0; i < n; ++i) out[i] = loadLeDouble(bytes_.data() + offset_ + 8 * i);
  offset_ += std::size_t{8} * n;
  return out;
}

BoolList ValueReader::readBoolList() {
  const std::uint32_t n = readUint32();
  require(n);
  BoolList out(n);
  for (std::uint32_t i = 0; i < n; ++i) out[i] = bytes_[offset_ + i] != 0;
  offset_ += n;
  return out;
}

StringList ValueReader::readStringList() {
  const std::uint32_t n = readUint32();
  StringList out;
  // The count is still unproven here. Each text takes at least its 4-byte length, so 40 available
  // bytes cap the reservation at 10 whatever n says.
  out.reserve(std::min<std::size_t>(n, availableBytes() / 4));
  for (std::uint32_t i = 0; i < n; ++i) out.push_back(readString());
  return out;
}

List ValueReader::readList() {
  ReadDepthGuard guard(depth_);
  const std::uint32_t n = readUint32();
  List out;
  out.reserve(std::min<std::size_t>(n, availableBytes()));
  for (std::uint32_t i = 0; i < n; ++i) out.push_back(read());
  return out;
}

Map ValueReader::readMap() {
  ReadDepthGuard guard(depth_);
  const std::uint32_t n = readUint32();
  Map out;
  out.reserve(std::min<std::size_t>(n, availableBytes() / 2));
  // A key seen again replaces the earlier value in place. Looked up through a
  // hash table, so that a large map is not read in quadratic time.
  std::unordered_multimap<std::size_t, std::size_t> positions;
  for (std::uint32_t i = 0; i < n; ++i) {
    Value key = read();
    Value value = read();
    const std::size_t hash = hashValue(key);
    bool replaced = false;
    // Different keys can share a hash, so == decides among the candidates. Reading a: 1, b: 2, a:
    // 3 gives {a: 3, b: 2}.
    for (auto [it, end] = positions.equal_range(hash); it != end; ++it) {
      Map::Entry& entry = out.entries_[it->second];
      if (entry.first == key) {
        entry.second = std::move(value);
        replaced = true;
        break;
      }
    }
    if (!replaced) {
      // size() is the index the new entry is about to take, so it is recorded before push_back.
      // Indexes, unlike pointers, stay valid when the vector grows.
      positions.emplace(hash, out.entries_.size());
      out.entries_.push_back(Map::Entry{std::move(key), std::move(value)});
    }
  }
  return out;
}

// Reads the count, a one-byte name length, the Latin-1 box name and then the keys. The elements
// themselves are not read here; the list gets store_ along with its keys.
std::shared_ptr<ZorelList> ValueReader::readZorelList() {
  const std::uint32_t n = readUint32();
  const std::uint8_t nameLength = readByte();
  require(nameLength);
  std::string name = utf8::fromLatin1(
      std::string_view(reinterpret_cast<const char*>(bytes_.data() + offset_), nameLength));
  offset_ += nameLength;
  std::vector<Key> keys;
  // The shortest key is an empty text, a type byte plus a length byte, hence two bytes per key.
  keys.reserve(std::min<std::size_t>(n, availableBytes() / 2));
  for (std::uint32_t i = 0; i < n; ++i) keys.push_back(readKey());
  return std::shared_ptr<ZorelList>(new ZorelList(store_, std::move(name), std::move(keys)));
}

Key ValueReader::readKey() {
  const std::uint8_t type = readByte();
  if (type == format::kIntKeyType) return Key::fromStored(readUint32());
  if (type == format::kTextKeyType) {
    const std::uint8_t n = readByte();
    return Key::fromStored(readString(n));
  }
  throw ZorelError("Unsupported key type. Frame might be corrupted.");
}

Value ValueReader::read() {
  return readBody(readByte());
}

Value ValueReader::readBody(std::uint8_t typeId) {
  using format::TypeId;
  switch (static_cast<TypeId>(typeId)) {
    case TypeId::null: return Value();
    case TypeId::integer: return Value(readInt());
    case TypeId::real: return Value(readDouble());
    case TypeId::boolean: return Value(readBool());
    case TypeId::text: return Value(readString());
    case TypeId::bytes: return Value(readByteList());
    case TypeId::intList: return Value(readIntList());
    case TypeId::doubleList: return Value(readDoubleList());
    case TypeId::boolList: return Value(readBoolList());
    case TypeId::textList: return Value(readStringList());
    case TypeId::list: return Value(readList());
    case TypeId::map: return Value(readMap());
    case TypeId::zorelList: return Value(readZorelList());
    default: break;
  }
  // Built-in ids have returned by now, so an adapter is looked up only for the rest. The id is the
  // stored one: a public adapter with typeId 1 is found under 33.
  const ResolvedAdapter* resolved = registry_->findAdapterForTypeId(typeId);
  if (resolved == nullptr) {
    throw ZorelError("Cannot read, unknown typeId: " + std::to_string(typeId) +
                     ". Did you forget to register an adapter?");
  }
  // An adapter that calls read recurses just as a list does, so it counts toward the same depth
  // limit.
  ReadDepthGuard guard(depth_);
  return resolved->adapter->readValue(*this);
}

}  // namespace hc::store
