#include "store/box_files.h"

#include "store/format.h"

namespace hc::store {

namespace {

std::filesystem::path join(const std::filesystem::path& folder, const std::string& name,
                           std::string_view suffix) {
  std::string file = name;
  file += suffix;
  return folder / file;
}

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() > suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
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
  std::string suffix(format::kBoxFileExtension);
  suffix += format::kSetAsideSuffix;
  if (k > 1) {
    suffix += '-';
    suffix += std::to_string(k);
  }
  return join(folder, name, suffix);
}

std::optional<BoxFiles::Parsed> BoxFiles::parse(std::string_view fileName) {
  std::string setAside(format::kBoxFileExtension);
  setAside += format::kSetAsideSuffix;
  if (const auto at = fileName.rfind(setAside); at != std::string_view::npos && at > 0) {
    const std::string_view rest = fileName.substr(at + setAside.size());
    bool numbered = rest.size() > 1 && rest[0] == '-';
    for (std::size_t i = 1; numbered && i < rest.size(); ++i)
      numbered = rest[i] >= '0' && rest[i] <= '9';
    if (rest.empty() || numbered)
      return Parsed{std::string(fileName.substr(0, at)), Kind::setAside};
  }
  for (const auto& [suffix, kind] : {std::pair{format::kBoxFileExtension, Kind::box},
                                     std::pair{format::kCompactionFileExtension, Kind::compaction},
                                     std::pair{format::kLockFileExtension, Kind::lock}}) {
    if (endsWith(fileName, suffix)) {
      return Parsed{std::string(fileName.substr(0, fileName.size() - suffix.size())), kind};
    }
  }
  return std::nullopt;
}

}  // namespace hc::store
