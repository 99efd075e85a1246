#pragma once
// Every on-disk name of a box, built in one place, with its inverse.
//
// In the store's home folder a box named n (already lower-cased) owns:
//   n.zorel                 the box file (frames)
//   n.zorelc                the compaction file, while a compaction runs
//   n.lock                  the lock file, while the box is open
//   n.zorel.set-aside[-k]   a box file that held no readable frame, kept aside
//   n.zorel.cut[-k]         the damaged tail recovery cut off a box file, kept

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace hc::store {

struct BoxFiles {
  enum class Kind { box, compaction, lock, setAside, cut };

  std::filesystem::path folder;
  std::string name;

  static BoxFiles of(const std::filesystem::path& folder, std::string_view name) {
    return BoxFiles{folder, std::string(name)};
  }
  std::filesystem::path box() const;
  std::filesystem::path compaction() const;
  std::filesystem::path lock() const;
  // The k-th name for a set-aside box file (k = 1: no number).
  std::filesystem::path setAside(int k) const;
  // The k-th name for the bytes cut off a damaged box file (k = 1: no number).
  std::filesystem::path cut(int k) const;

  struct Parsed {
    std::string name;
    Kind kind;
    int number = 0;  // of a set-aside or cut file: k (1 for the name without a number)
  };
  // Which box a file name belongs to and in what role; nullopt for other files.
  static std::optional<Parsed> parse(std::string_view fileName);
};

}  // namespace hc::store
