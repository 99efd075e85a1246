// Arbitrary bytes as a box file image: the frame reader and the key index must
// either take them or say no, never crash or leak. The first byte picks the
// mode: bit 0 a cipher, bit 1 valid CRCs on every frame the lengths describe.

#include "fuzz_support.h"
#include "store/file_backend.h"
#include "store/key_index.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hc::store;
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  std::vector<std::uint8_t> image(data + 1, data + size);
  const BoxCipher* cipher = (mode & 1) ? &fuzz::cipher() : nullptr;
  if (mode & 2) fuzz::fixCrcs(image, cipher ? cipher->keyCrc() : 0);
  KeyIndex index;
  try {
    const RecoveryPoint end = framesFromBytes(image, index, fuzz::registry(), cipher);
    // Whatever was read must be a consistent index over whole frames.
    const std::vector<FramePlacement*> placements = index.placements();
    for (const FramePlacement* f : placements) {
      if (f->offset < 0 || static_cast<std::size_t>(f->offset) + f->length > image.size()) {
        __builtin_trap();
      }
    }
    if (placements.size() != index.length()) __builtin_trap();
    // Every value reads back.
    index.forEach([](const Key&, const Value&) {});
    if (end.position > static_cast<std::int64_t>(image.size())) __builtin_trap();
  } catch (const std::exception&) {
    // refused input: fine
  }
  return 0;
}
