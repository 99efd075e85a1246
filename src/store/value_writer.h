#pragma once
// ValueWriter: the growable byte buffer that typed values and frames are
// written into. One writer serves one write batch; TypeAdapters write their
// records' fields with the same operations.
//
// Little-endian throughout; integers are written as float64. The buffer
// starts at 4096 bytes and, when it runs short, grows to the smallest power
// of two at least twice what is needed. Texts must be valid UTF-8 (FormatError
// otherwise); values nest at most format::kMaxNestingDepth deep (ZorelError).
// A writer is used by one thread at a time.

#include "store/format.h"
#include "store/key.h"
#include "store/large_memory.h"
#include "store/value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace hc::store {

class TypeRegistry;

class ValueWriter {
 public:
  // `registry` resolves values that are not built in (nullptr: only the
  // store's own date-time and big-integer adapters). It must outlive the writer.
  explicit ValueWriter(const TypeRegistry* registry = nullptr,
                       std::size_t initialCapacity = format::kWriterInitialCapacity);
  ValueWriter(ValueWriter&&) noexcept = default;
  ValueWriter& operator=(ValueWriter&&) noexcept = default;

  void writeByte(std::uint8_t byte) {
    ensureCapacity(1);
    buffer_.data()[offset_++] = byte;
  }
  void writeBool(bool value) { writeByte(value ? 1 : 0); }
  void writeUint32(std::uint32_t value);
  void writeInt(std::int64_t value);  // as float64
  void writeDouble(double value);
  // UTF-8 text, with its uint32 byte count first unless told otherwise.
  void writeString(std::string_view text, bool writeByteCount = true);

  // The bodies of the built-in type ids 5 to 12 (without the id byte).
  void writeByteList(std::span<const std::uint8_t> bytes, bool writeLength = true);
  void writeIntList(const IntList& list);
  void writeDoubleList(const DoubleList& list);
  void writeBoolList(const BoolList& list);
  void writeStringList(const StringList& list);
  void writeList(const List& list);
  void writeMap(const Map& map);
  void writeZorelList(ZorelList& list);  // resolves the list's members first

  // One typed value: the id byte, then its body. A value that is not built in
  // goes through its adapter; none: ZorelError "Cannot write, unknown type: ...".
  void write(const Value& value);
  // The key encoding of frames and box-linked lists.
  void writeKey(const Key& key);

  void ensureCapacity(std::size_t bytes);
  // The bytes written so far (a view; valid until the next write).
  std::span<const std::uint8_t> toBytes() const noexcept { return {buffer_.data(), offset_}; }
  std::size_t offset() const noexcept { return offset_; }
  std::size_t capacity() const noexcept { return buffer_.size(); }
  const TypeRegistry& registry() const noexcept { return *registry_; }

  // For the frame writer: raw access to the free part of the buffer.
  std::uint8_t* cursor() noexcept { return buffer_.data() + offset_; }
  void advance(std::size_t bytes) noexcept { offset_ += bytes; }
  void patchUint32(std::size_t position, std::uint32_t value) noexcept;
  // Forgets the written bytes; keeps the buffer unless it grew beyond
  // `keepCapacity`, in which case it starts again at 4096 bytes.
  void clear(std::size_t keepCapacity = std::size_t(-1));
  // clear(), and from now on resolve values through `registry`.
  void reset(const TypeRegistry* registry, std::size_t keepCapacity);

 private:
  void writeText(std::string_view text);  // uint32 count and bytes, checked
  void grow(std::size_t bytes);

  const TypeRegistry* registry_;
  large::Bytes buffer_;
  std::size_t offset_ = 0;
  int depth_ = 0;
};

}  // namespace hc::store
