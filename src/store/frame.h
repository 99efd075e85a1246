#pragma once
// Frames: the records of a box file, and the entries of the key index.
//
// A box file is an append-only sequence of frames. Every put appends a value
// frame, every delete a deletion frame; the live content of a box is what the
// last frame of each key says. Layout of one frame (little-endian, L = frame
// length; docs/store_format.md has the full description and examples):
//
//   0        4     5                               L-4      L
//   +--------+-----+-----------------+--------------+--------+
//   |   L    | key | key data        | value region |  CRC   |
//   | uint32 | type| int: uint32     | empty when   | uint32 |
//   |        | 0/1 | text: n, n bytes| deleted      |        |
//   +--------+-----+-----------------+--------------+--------+
//
// The value region holds the typed value (type-id byte, then its data); in an
// encrypted box it holds the 16-byte IV and the AES-256-CBC cipher text of
// that typed value instead. The CRC is CRC-32 (zlib) over bytes 0..L-4,
// continued from the box's keyCrc (0 without cipher).

#include "store/box_cipher.h"
#include "store/key.h"
#include "store/large_memory.h"
#include "store/value.h"
#include "store/value_reader.h"
#include "store/value_writer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hc::store {

struct Frame {
  Key key;
  Value value;               // null in a deletion frame
  std::uint32_t length = 0;  // bytes in the file, length field and CRC included; 0 until written
  std::int64_t offset = -1;  // position of the first byte in the box file; -1 until written
  bool deleted = false;

  static Frame valueFrame(Key key, Value value) { return Frame{std::move(key), std::move(value)}; }
  static Frame deletion(Key key) { return Frame{std::move(key), Value(), 0, -1, true}; }

  // "Frame(key: k, value: v, length: l, offset: o)" or "Frame.deleted(key: k, length: l)".
  std::string toString() const;
};

// Where a frame lies in the box file.
struct FramePlacement {
  std::int64_t offset = -1;
  std::uint32_t length = 0;
};

// The frames of one write batch.
using FrameBatch = std::vector<Frame, large::Allocator<Frame>>;

// Why no frame starts at a position.
enum class FrameDamage { none, shortLengthField, lengthTooSmall, lengthPastEnd, crcMismatch };
const char* describe(FrameDamage damage) noexcept;

// Appends one frame to a batch buffer and returns its length L. With a
// cipher, the plain typed value is first appended to `scratch` (when given)
// and encrypted from there. Throws on values that cannot be encoded; the
// writer then holds a partial frame.
std::uint32_t zorelFrameWriter(ValueWriter& writer, const Frame& frame, const BoxCipher* cipher,
                               ValueWriter* scratch = nullptr);
// The same for a value frame of `key` and `*value`, or a deletion frame when `value` is null.
std::uint32_t zorelFrameWriter(ValueWriter& writer, const Key& key, const Value* value,
                               const BoxCipher* cipher, ValueWriter* scratch = nullptr);

// About the number of bytes a frame of `key` and `value` takes (exact for the
// common kinds), for sizing batch buffers up front.
std::size_t estimatedFrameSize(const Key& key, const Value* value, bool encrypted) noexcept;

// Reads the frame starting at `position` of the file image held by `reader`
// and moves the reader past it. Returns nullopt when no valid frame starts
// there (short data, a bad length or a CRC mismatch; `damage` says which).
// Errors in a frame that passed its CRC (unsupported key type, short data,
// unknown type id, malformed UTF-8, bad padding) are thrown. `typedValue`, when
// given, receives the bytes of the frame's typed value (decrypted; valid until
// the next call with the same `scratch`).
std::optional<Frame> zorelFrameReader(ValueReader& reader, const BoxCipher* cipher,
                                      std::size_t position, FrameDamage* damage = nullptr,
                                      std::vector<std::uint8_t>* scratch = nullptr,
                                      std::span<const std::uint8_t>* typedValue = nullptr);

// The CRC of a frame's first L-4 bytes, continued from keyCrc.
std::uint32_t frameCrc(const std::uint8_t* bytes, std::size_t count, std::uint32_t keyCrc) noexcept;

}  // namespace hc::store
