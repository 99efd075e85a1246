// Arbitrary bytes as typed values: reading must succeed or throw, and whatever
// was read must encode to bytes that read back to the same encoding.

#include "fuzz_support.h"
#include "store/value_reader.h"
#include "store/value_writer.h"

#include <exception>

namespace {

// A box-linked list can only be written while its box is open; there is none here.
bool holdsBoxLinkedList(const hc::store::Value& value) {
  using hc::store::Value;
  if (value.kind() == Value::Kind::zorelList) return true;
  if (const auto* list = value.getIf<hc::store::List>()) {
    for (const Value& v : *list) {
      if (holdsBoxLinkedList(v)) return true;
    }
  }
  if (const auto* map = value.getIf<hc::store::Map>()) {
    for (const auto& [k, v] : *map) {
      if (holdsBoxLinkedList(k) || holdsBoxLinkedList(v)) return true;
    }
  }
  return false;
}

std::vector<std::uint8_t> encode(const hc::store::Value& value) {
  hc::store::ValueWriter writer(&hc::store::fuzz::registry());
  writer.write(value);
  return {writer.toBytes().begin(), writer.toBytes().end()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hc::store;
  ValueReader reader({data, size}, &fuzz::registry());
  while (reader.availableBytes() > 0) {
    Value value;
    try {
      value = reader.read();
    } catch (const std::exception&) {
      return 0;  // refused input: fine
    }
    if (holdsBoxLinkedList(value)) continue;
    std::vector<std::uint8_t> once;
    try {
      once = encode(value);
    } catch (const std::exception&) {
      __builtin_trap();  // the writer refused what the reader accepted
    }
    ValueReader again(once, &fuzz::registry());
    const Value second = again.read();
    if (again.availableBytes() != 0 || encode(second) != once) __builtin_trap();
  }
  return 0;
}
