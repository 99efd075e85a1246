#pragma once
// ValueReader: a bounds-checked cursor over bytes (a whole box file image, or
// one decrypted value) that reads typed values back.
//
// Every step is checked against the available limit first: reading past it
// throws std::out_of_range "Not enough bytes available." and consumes
// nothing. Malformed UTF-8 throws FormatError; a non-finite float64 where an
// integer is stored throws std::domain_error; an id without adapter throws
// ZorelError "Cannot read, unknown typeId: <id>. ...". The bytes, the
// registry and the store must outlive the reader.

#include "store/format.h"
#include "store/key.h"
#include "store/value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace hc::store {

class TypeRegistry;
namespace detail {
struct StoreState;
}

class ValueReader {
 public:
  // `store` is the store that box-linked lists read here belong to (may be empty).
  explicit ValueReader(std::span<const std::uint8_t> bytes, const TypeRegistry* registry = nullptr,
                       std::weak_ptr<detail::StoreState> store = {});

  std::uint8_t readByte() {
    require(1);
    return bytes_[offset_++];
  }
  bool readBool() { return readByte() != 0; }
  std::uint32_t readUint32();
  std::int64_t readInt();  // float64, truncated toward zero
  double readDouble();
  std::string readString();                       // uint32 byte count first
  std::string readString(std::size_t byteCount);  // that many bytes

  Bytes readByteList();
  IntList readIntList();
  DoubleList readDoubleList();
  BoolList readBoolList();
  StringList readStringList();
  List readList();
  Map readMap();
  std::shared_ptr<ZorelList> readZorelList();

  Value read();
  // Throws ZorelError "Unsupported key type. Frame might be corrupted." for a bad type byte.
  Key readKey();

  // Reading stops `bytes` after the current offset (never beyond the buffer).
  void limitAvailableBytes(std::size_t bytes) noexcept;
  void resetAvailableBytes() noexcept { available_ = bytes_.size(); }
  std::size_t availableBytes() const noexcept { return available_ - offset_; }

  std::size_t offset() const noexcept { return offset_; }
  void setOffset(std::size_t offset) noexcept { offset_ = offset; }
  void skip(std::size_t bytes) {
    require(bytes);
    offset_ += bytes;
  }
  std::span<const std::uint8_t> bytes() const noexcept { return bytes_; }
  const TypeRegistry& registry() const noexcept { return *registry_; }
  // Skips the UTF-8 check of texts (for bytes the store wrote and checked itself).
  void trustText() noexcept { checkText_ = false; }
  const std::weak_ptr<detail::StoreState>& store() const noexcept { return store_; }

 private:
  void require(std::size_t bytes) const;
  Value readBody(std::uint8_t typeId);

  std::span<const std::uint8_t> bytes_;
  const TypeRegistry* registry_;
  std::weak_ptr<detail::StoreState> store_;
  std::size_t available_;
  std::size_t offset_ = 0;
  int depth_ = 0;
  bool checkText_ = true;
};

}  // namespace hc::store
