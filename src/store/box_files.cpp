/*
 * Builds the path of each file a box owns and maps a bare file name back to its box, role and
 * number. The path methods append a suffix to the box name through join(), and keptFile() adds a
 * counter for files put aside. BoxFiles::parse() reverses this on the name alone, without touching
 * the disk, so a change to how names are written must be matched there.
 */
#include "store/box_files.h"

#include "store/format.h"

namespace hc::store {

namespace {

std::filesystem::path join(const std::filesystem::path& folder, const std::string& name,
                           std::string_view suffix) {
  // Appended as plain text, so a dot inside the box name survives; replacing the path's extension
  // would drop what follows it.
  std::string file = name;
  file += suffix;
  return folder / file;
}

bool endsWith(std::string_view s, std::string_view suffix) {
  // Strictly longer: a file name that is nothing but the suffix has no box name and does not
  // match.
  return s.size() > suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// "n.zorel<suffix>", numbered "-k" from the second on.
std::filesystem::path keptFile(const std::filesystem::path& folder, const std::string& name,
                               std::string_view kept, int k) {
  std::string suffix(format::kBoxFileExtension);
  suffix += kept;
  if (k > 1) {
    suffix += '-';
    suffix += std::to_string(k);
  }
  return join(folder, name, suffix);
}

// The box name and number k of "n.zorel<suffix>[-k]"; nullopt for other names.
std::optional<std::pair<std::string, int>> keptFileOwner(std::string_view fileName,
                                                         std::string_view kept) {
  std::string marker(format::kBoxFileExtension);
  marker += kept;
  // The last marker counts, since the box name may contain the same text itself.
  const auto at = fileName.rfind(marker);
  if (at == std::string_view::npos || at == 0) return std::nullopt;
  const std::string_view rest = fileName.substr(at + marker.size());
  int number = 1;
  // At most nine digits pass, so the number fits an int. "-12" gives 12, while "-1", "-02" and "-"
  // are refused because keptFile() never writes them.
  if (!rest.empty()) {
    // "-k" with k from 2 on, as keptFile() writes it.
    if (rest.size() < 2 || rest.size() > 10 || rest[0] != '-' || rest[1] == '0')
      return std::nullopt;
    number = 0;
    for (const char c : rest.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      number = number * 10 + (c - '0');
    }
    if (number < 2) return std::nullopt;
  }
  return std::pair{std::string(fileName.substr(0, at)), number};
}

}  // namespace

std::filesystem::path BoxFiles::box() const {
  return join(folder, name, format::kBoxFileExtension);
}

std::filesystem::path BoxFiles::compaction() const {
  return join(folder, name, format::kCompactionFileExtension);
}

std::filesystem::path BoxFiles::lock() const {
  return join(folder, name, format::kLockFileExtension);
}

std::filesystem::path BoxFiles::setAside(int k) const {
  return keptFile(folder, name, format::kSetAsideSuffix, k);
}

std::filesystem::path BoxFiles::cut(int k) const {
  return keptFile(folder, name, format::kCutSuffix, k);
}

std::optional<BoxFiles::Parsed> BoxFiles::parse(std::string_view fileName) {
  // A name refused here can still match below: "a.zorel.cut.zorel" has ".zorel" after the marker,
  // so it is the box file of "a.zorel.cut".
  for (const auto& [kept, kind] : {std::pair{format::kSetAsideSuffix, Kind::setAside},
                                   std::pair{format::kCutSuffix, Kind::cut}}) {
    if (auto owner = keptFileOwner(fileName, kept))
      return Parsed{std::move(owner->first), kind, owner->second};
  }
  for (const auto& [suffix, kind] : {std::pair{format::kBoxFileExtension, Kind::box},
                                     std::pair{format::kCompactionFileExtension, Kind::compaction},
                                     std::pair{format::kLockFileExtension, Kind::lock}}) {
    if (endsWith(fileName, suffix)) {
      // The number stays 0 for these kinds.
      return Parsed{std::string(fileName.substr(0, fileName.size() - suffix.size())), kind};
    }
  }
  return std::nullopt;
}

}  // namespace hc::store
