#pragma once
// The shared state of one Zorel instance (internal to the store). Boxes,
// lists and the facade hold it by shared_ptr, so a Box that outlives its Zorel
// stays safe (closed).

#include "store/box.h"
#include "store/file_system.h"
#include "store/log_sink.h"
#include "store/type_registry.h"

#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

namespace hc::store {

struct BoxParts {
  std::shared_ptr<detail::StoreState> store;
  std::string name;
  std::unique_ptr<FileBackend> backend;
};

namespace detail {

// Box names are lower-cased (ASCII letters only) before use.
inline std::string lowerCased(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

struct StoreState {
  struct OpenBox {
    std::shared_ptr<BoxCore> box;
    std::type_index type;
    std::string typeName;
  };

  std::recursive_mutex mutex;
  std::optional<std::filesystem::path> home;
  std::shared_ptr<FileSystem> fileSystem;
  std::shared_ptr<const TypeRegistry> registry;
  std::map<std::string, OpenBox, std::less<>> boxes;
  std::map<std::string, std::shared_future<void>, std::less<>> opening;
  LogSink logSink = logToStandardError;

  void log(LogLevel level, const std::string& message) {
    if (logSink) logSink(level, message);
  }
  void unregister(const std::string& name, const BoxCore* box) {
    std::lock_guard lock(mutex);
    if (auto it = boxes.find(name); it != boxes.end() && it->second.box.get() == box)
      boxes.erase(it);
  }
  // The open box of that (lower-cased) name, or nullptr.
  std::shared_ptr<BoxCore> openBoxNamed(std::string_view lowerName) {
    std::lock_guard lock(mutex);
    auto it = boxes.find(lowerName);
    return it == boxes.end() ? nullptr : it->second.box;
  }
};

}  // namespace detail
}  // namespace hc::store
