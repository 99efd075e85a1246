/*
 * Turns keys and values into checksummed records in a batch buffer and reads them back from a file
 * image. Writing reserves the length field, appends key and value, then fills in the length and
 * finally the CRC, which covers everything before it. Reading goes the other way: bounds and CRC
 * are checked before any key or value is decoded, so damage is returned as a reason, while errors
 * in a frame with a matching CRC surface as exceptions. With a cipher, both directions pass the
 * typed value through a plain-text buffer that callers can supply for reuse.
 */
#include "store/frame.h"

#include "store/crc32.h"
#include "store/format.h"

#include <bit>
#include <cstring>
#include <limits>

namespace hc::store {

namespace {

// Copies with memcpy because a frame can start at any byte, so p need not be aligned for a 32-bit
// load.
std::uint32_t loadLe32(const std::uint8_t* p) noexcept {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return v;
}

}  // namespace

std::string Frame::toString() const {
  if (deleted) {
    return "Frame.deleted(key: " + key.toString() + ", length: " + std::to_string(length) + ")";
  }
  return "Frame(key: " + key.toString() + ", value: " + value.toString() +
         ", length: " + std::to_string(length) + ", offset: " + std::to_string(offset) + ")";
}

const char* describe(FrameDamage damage) noexcept {
  switch (damage) {
    case FrameDamage::none: return "no damage";
    case FrameDamage::shortLengthField: return "fewer than 4 bytes left for a length field";
    case FrameDamage::lengthTooSmall: return "length field below 8";
    case FrameDamage::lengthPastEnd: return "length field runs past the end of the file";
    case FrameDamage::crcMismatch: return "CRC mismatch (damaged bytes, or another key)";
  }
  return "?";
}

std::uint32_t frameCrc(const std::uint8_t* bytes, std::size_t count,
                       std::uint32_t keyCrc) noexcept {
  return crc32(keyCrc, bytes, count);
}

std::uint32_t zorelFrameWriter(ValueWriter& writer, const Frame& frame, const BoxCipher* cipher,
                               ValueWriter* scratch) {
  // A null value pointer stands for a deletion. The frame itself is not updated; the caller gets
  // the length as the return value.
  return zorelFrameWriter(writer, frame.key, frame.deleted ? nullptr : &frame.value, cipher,
                          scratch);
}

namespace {

// The 5 is the type-id byte plus a 4-byte count, so a list of two integers gives 5 + 9 + 9 = 23.
// Kinds without a case count as a flat 64, which makes the result an estimate.
std::size_t estimatedValueSize(const Value& value) noexcept {
  switch (value.kind()) {
    case Value::Kind::null: return 1;
    case Value::Kind::boolean: return 2;
    case Value::Kind::integer:
    case Value::Kind::real: return 9;
    case Value::Kind::text: return 5 + value.getIf<std::string>()->size();
    case Value::Kind::bytes: return 5 + value.getIf<Bytes>()->size();
    case Value::Kind::intList: return 5 + 8 * value.getIf<IntList>()->size();
    case Value::Kind::doubleList: return 5 + 8 * value.getIf<DoubleList>()->size();
    case Value::Kind::boolList: return 5 + value.getIf<BoolList>()->size();
    case Value::Kind::stringList: {
      std::size_t n = 5;
      for (const auto& t : *value.getIf<StringList>()) n += 4 + t.size();
      return n;
    }
    case Value::Kind::list: {
      std::size_t n = 5;
      for (const auto& v : *value.getIf<List>()) n += estimatedValueSize(v);
      return n;
    }
    case Value::Kind::map: {
      std::size_t n = 5;
      for (const auto& [k, v] : *value.getIf<Map>())
        n += estimatedValueSize(k) + estimatedValueSize(v);
      return n;
    }
    default: return 64;
  }
}

}  // namespace

std::size_t estimatedFrameSize(const Key& key, const Value* value, bool encrypted) noexcept {
  std::size_t n =
      format::kLengthFieldSize + (key.isInt() ? 5 : 2 + key.asText().size()) + format::kCrcSize;
  if (value != nullptr) {
    const std::size_t v = estimatedValueSize(*value);
    // An integer takes 9 bytes plain but 32 encrypted, so with an integer key the frame grows from
    // 22 to 45.
    n += encrypted ? format::encryptedSize(v) : v;
  }
  return n;
}

std::uint32_t zorelFrameWriter(ValueWriter& writer, const Key& key, const Value* value,
                               const BoxCipher* cipher, ValueWriter* scratch) {
  // The buffer may already hold earlier frames, so length and CRC are measured from here, not from
  // zero.
  const std::size_t start = writer.offset();
  writer.ensureCapacity(format::kLengthFieldSize);
  writer.advance(format::kLengthFieldSize);
  writer.writeKey(key);
  if (value != nullptr) {
    if (cipher == nullptr) {
      writer.write(*value);
    } else {
      ValueWriter local(&writer.registry());
      ValueWriter& plain = scratch ? *scratch : local;
      // The scratch writer is appended to, not cleared, so only the bytes from here on belong to
      // this value.
      const std::size_t plainStart = plain.offset();
      plain.write(*value);
      const auto typed = plain.toBytes().subspan(plainStart);
      // Room is reserved for the worst case, but the writer advances only by what the cipher
      // produced.
      writer.ensureCapacity(cipher->maxEncryptedSize(typed.size()));
      writer.advance(cipher->encrypt(typed, writer.cursor()));
    }
  }
  // The CRC is counted before it is written: a deletion of an integer key has 4 + 5 bytes so far,
  // giving 13.
  const std::size_t length = writer.offset() - start + format::kCrcSize;
  if (length > std::numeric_limits<std::uint32_t>::max()) {
    throw ZorelError("A frame cannot be larger than 4294967295 bytes.");
  }
  // Must come before the CRC is computed, since the CRC also covers the length field.
  writer.patchUint32(start, static_cast<std::uint32_t>(length));
  const std::uint32_t crc = frameCrc(writer.toBytes().data() + start, length - format::kCrcSize,
                                     cipher ? cipher->keyCrc() : 0);
  writer.writeUint32(crc);
  return static_cast<std::uint32_t>(length);
}

std::optional<Frame> zorelFrameReader(ValueReader& reader, const BoxCipher* cipher,
                                      std::size_t position, FrameDamage* damage,
                                      std::vector<std::uint8_t>* scratch,
                                      std::span<const std::uint8_t>* typedValue) {
  auto fail = [damage](FrameDamage d) -> std::optional<Frame> {
    if (damage) *damage = d;
    return std::nullopt;
  };
  const auto bytes = reader.bytes();
  // Testing the position first keeps the unsigned subtraction from wrapping.
  if (position > bytes.size() || bytes.size() - position < format::kLengthFieldSize) {
    return fail(FrameDamage::shortLengthField);
  }
  const std::uint8_t* p = bytes.data() + position;
  const std::uint32_t length = loadLe32(p);
  // A smaller length would make the subtractions below wrap around.
  if (length < format::kMinFrameLength) return fail(FrameDamage::lengthTooSmall);
  if (length > bytes.size() - position) return fail(FrameDamage::lengthPastEnd);
  const std::uint32_t stored = loadLe32(p + length - format::kCrcSize);
  if (stored != frameCrc(p, length - format::kCrcSize, cipher ? cipher->keyCrc() : 0)) {
    return fail(FrameDamage::crcMismatch);
  }
  if (damage) *damage = FrameDamage::none;

  reader.setOffset(position + format::kLengthFieldSize);
  // Leaves just key and value readable: for length 13 that is 5 bytes, exactly an integer key.
  reader.limitAvailableBytes(length - format::kMinFrameLength);
  // Lifts the limit on every way out, also when decoding throws, so the reader stays usable for
  // other frames.
  struct ResetLimit {
    ValueReader& r;
    ~ResetLimit() { r.resetAvailableBytes(); }
  } resetLimit{reader};

  Frame frame{reader.readKey(), Value()};
  // Even a null value has its type-id byte, so nothing after the key means a deletion; typedValue
  // is then left untouched.
  if (reader.availableBytes() == 0) {
    frame.deleted = true;
  } else if (cipher != nullptr) {
    const std::size_t regionBytes = reader.availableBytes();
    std::vector<std::uint8_t> local;
    std::vector<std::uint8_t>& plain = scratch ? *scratch : local;
    // The buffer only grows, so it may be longer than this value; plainBytes marks the end of the
    // valid part.
    if (plain.size() < regionBytes) plain.resize(regionBytes);
    const std::size_t plainBytes =
        cipher->decrypt(reader.bytes().subspan(reader.offset(), regionBytes), plain.data());
    ValueReader valueReader({plain.data(), plainBytes}, &reader.registry(), reader.store());
    frame.value = valueReader.read();
    if (typedValue) *typedValue = {plain.data(), valueReader.offset()};
  } else {
    const std::size_t start = reader.offset();
    frame.value = reader.read();
    if (typedValue) *typedValue = reader.bytes().subspan(start, reader.offset() - start);
  }
  frame.length = length;
  frame.offset = static_cast<std::int64_t>(position);
  reader.setOffset(position + length);
  return frame;
}

}  // namespace hc::store
