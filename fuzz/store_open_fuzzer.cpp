// Arbitrary bytes as a box file on disk: opening the box must repair or refuse
// it, and a repaired box must take a write and open again with the same content.

#include "fuzz_support.h"
#include "store/zorel.h"

#include <unistd.h>

#include <exception>
#include <filesystem>
#include <fstream>

namespace {

const std::filesystem::path& folder() {
  static const std::filesystem::path dir = [] {
    auto d =
        std::filesystem::temp_directory_path() / ("store-open-fuzzer-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hc::store;
  if (size == 0) return 0;
  const bool encrypted = data[0] & 1;
  std::vector<std::uint8_t> image(data + 1, data + size);
  // The shared cipher, without ownership.
  const std::shared_ptr<BoxCipher> cipher =
      encrypted ? std::shared_ptr<BoxCipher>(std::shared_ptr<BoxCipher>(),
                                             const_cast<AesBoxCipher*>(&fuzz::cipher()))
                : nullptr;
  if (data[0] & 2) fuzz::fixCrcs(image, cipher ? cipher->keyCrc() : 0);

  std::filesystem::remove_all(folder());
  std::filesystem::create_directories(folder());
  {
    std::ofstream out(folder() / "box.zorel", std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
  }
  Zorel zorel;
  zorel.setLogSink(nullptr);
  zorel.init(folder());
  zorel.registerAdapter(std::make_shared<fuzz::RecordAdapter>());
  std::size_t expected = 0;
  try {
    auto box = zorel.openBox("box", cipher);
    expected = box->length() + (box->containsKey("fuzz-check") ? 0 : 1);
    box->put("fuzz-check", 1);
    box->close();
  } catch (const std::exception&) {
    return 0;  // refused file: fine
  }
  // A repaired box opens again, whole, with the write after the repair.
  auto box = zorel.openBox("box", cipher);
  if (box->length() != expected || box->get("fuzz-check") != Value(1)) __builtin_trap();
  return 0;
}
