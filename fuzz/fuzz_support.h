#pragma once
// Shared by the box store fuzzers: a fixed cipher, a record adapter and a way to
// give every frame of an input a valid CRC, so that the fuzzer gets past the CRC
// check into the decoders.

#include "store/aes_box_cipher.h"
#include "store/format.h"
#include "store/frame.h"
#include "store/type_adapter.h"
#include "store/type_registry.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace hc::store::fuzz {

inline const AesBoxCipher& cipher() {
  static const AesBoxCipher c([] {
    std::array<std::uint8_t, 32> key{};
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i);
    return key;
  }());
  return c;
}

struct Record : CustomValue {
  std::string name;
  std::int64_t count = 0;
  std::optional<std::string> note;
};

class RecordAdapter final : public TypeAdapter<Record> {
 public:
  RecordAdapter() : TypeAdapter(2) {}
  std::shared_ptr<Record> read(ValueReader& reader) const override {
    const RecordFields fields = RecordFields::read(reader);
    auto r = std::make_shared<Record>();
    r->name = fields.get<std::string>(0, "");
    r->count = fields.get<std::int64_t>(1, 0);
    r->note = fields.get<std::optional<std::string>>(2, std::nullopt);
    return r;
  }
  void write(ValueWriter& writer, const Record& r) const override {
    writeRecord(writer, {{0, r.name}, {1, r.count}, {2, r.note ? Value(*r.note) : Value()}});
  }
};

inline const TypeRegistry& registry() {
  static const TypeRegistry r = [] {
    TypeRegistry reg;
    reg.registerAdapter(std::make_shared<RecordAdapter>());
    return reg;
  }();
  return r;
}

// Rewrites the CRC of each frame the length fields describe, seeded with keyCrc.
inline void fixCrcs(std::vector<std::uint8_t>& image, std::uint32_t keyCrc) {
  std::size_t p = 0;
  while (image.size() - p >= format::kMinFrameLength) {
    std::uint32_t length;
    std::memcpy(&length, image.data() + p, 4);
    if (length < format::kMinFrameLength || length > image.size() - p) return;
    const std::uint32_t crc = frameCrc(image.data() + p, length - 4, keyCrc);
    std::memcpy(image.data() + p + length - 4, &crc, 4);
    p += length;
  }
}

}  // namespace hc::store::fuzz
