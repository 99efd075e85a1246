/*
 * Opens, finds, deletes and closes boxes by their lower-cased names. The instance keeps all its
 * data in a StoreState under one mutex: `boxes` holds the finished boxes and `opening` a future
 * for each name whose file is being opened. openBoxAs() claims a name in `opening`, does the file
 * work with the mutex released, then moves the name to `boxes`; other callers for that name wait
 * on the future. A home folder must be set through init() before a box can be opened.
 */
#include "store/zorel.h"

#include "store/file_backend.h"
#include "store/store_state.h"
#include "store/utf8.h"

#include <stdexcept>
#include <vector>

namespace hc::store {

namespace {

// Box names become file names: refuse what would leave the home folder.
std::string checkedBoxName(std::string_view name) {
  // Lower-casing comes first, so "Users" and "users" mean the same box and the same file.
  std::string n = detail::lowerCased(name);
  // The NUL character needs its own search because the literal given to find_first_of ends at its
  // first NUL.
  if (n.empty() || n == "." || n == ".." || n.find_first_of("/\\:") != std::string::npos ||
      n.find('\0') != std::string::npos || !utf8::isValid(n)) {
    throw ZorelError("Invalid box name \"" + std::string(name) + "\".");
  }
  return n;
}

ZorelError typeMismatch(const std::string& name, const std::string& typeName) {
  return ZorelError("The box \"" + name + "\" is already open and of type Box<" + typeName + ">.");
}

}  // namespace

Zorel::Zorel() : state_(std::make_shared<detail::StoreState>()) {
  state_->registry = std::make_shared<const TypeRegistry>();
  state_->fileSystem = nativeFileSystem();
}

Zorel::~Zorel() {
  close();
}

Zorel& Zorel::instance() {
  static Zorel zorel;
  return zorel;
}

// Affects later opens only: openBoxAs() copies the home folder and file system when it starts. A
// null fileSystem selects the native one again.
void Zorel::init(std::filesystem::path home, std::shared_ptr<FileSystem> fileSystem) {
  std::lock_guard lock(state_->mutex);
  state_->home = std::move(home);
  state_->fileSystem = fileSystem ? std::move(fileSystem) : nativeFileSystem();
}

std::shared_ptr<FileSystem> Zorel::fileSystem() const {
  std::lock_guard lock(state_->mutex);
  return state_->fileSystem;
}

void Zorel::setLogSink(LogSink sink) {
  std::lock_guard lock(state_->mutex);
  state_->logSink = std::move(sink);
}

std::shared_ptr<BoxCore> Zorel::openBoxAs(std::string_view rawName,
                                          std::shared_ptr<BoxCipher> cipher, BoxOptions options,
                                          const std::type_info& type, Factory factory) {
  const std::string name = checkedBoxName(rawName);
  std::unique_lock lock(state_->mutex);
  for (;;) {
    if (auto it = state_->boxes.find(name); it != state_->boxes.end()) {
      // The type is compared before durability is touched, so a mismatched request leaves the open
      // box as it was.
      if (it->second.type != std::type_index(type)) throw typeMismatch(name, it->second.typeName);
      if (options.durable) it->second.box->makeDurable();
      return it->second.box;
    }
    auto opening = state_->opening.find(name);
    if (opening == state_->opening.end()) break;
    // Another thread is opening this box: wait for it and share its outcome.
    std::shared_future<void> done = opening->second;
    // The opener needs the mutex to publish its result, so it is released during the wait. The
    // future was copied because the opener erases the map entry. get() rethrows the opener's
    // error; after a success the loop looks again, since the box may have another type or be
    // closed by now.
    lock.unlock();
    done.get();
    lock.lock();
  }
  if (!state_->home)
    throw ZorelError("You need to initialize Zorel or provide a path to store the box.");

  std::promise<void> promise;
  // The name is claimed under the same lock that found it neither open nor opening, so just one
  // thread gets to open the file.
  state_->opening.emplace(name, promise.get_future().share());
  // Copies are taken because init() or registerAdapter() may replace these members while the open
  // runs without the mutex.
  const std::filesystem::path home = *state_->home;
  const std::shared_ptr<FileSystem> fileSystem = state_->fileSystem;
  const std::shared_ptr<const TypeRegistry> registry = state_->registry;
  // A weak reference keeps the log callback from extending the state's life; once the state is
  // gone, messages are dropped.
  std::weak_ptr<detail::StoreState> weakState = state_;
  LogSink log = [weakState](LogLevel level, const std::string& message) {
    if (auto state = weakState.lock()) {
      std::lock_guard l(state->mutex);
      state->log(level, message);
    }
  };
  lock.unlock();

  std::shared_ptr<BoxCore> box;
  try {
    BoxParts parts{state_, name, FileBackend::open(fileSystem, home, name, std::move(cipher), log)};
    box = factory(BoxCore::Token(), parts);
    if (options.durable) box->makeDurable();
    box->initialize(*registry);
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    if (box) box->close();  // releases the lock this open took
    lock.lock();
    // The claim is removed before the promise is fulfilled, so a later call starts a fresh open
    // instead of meeting the old error. Threads already waiting receive this same exception.
    state_->opening.erase(name);
    lock.unlock();
    promise.set_exception(error);
    throw;
  }
  lock.lock();
  // Adding to `boxes` and erasing from `opening` happen under one lock, so no thread can find the
  // name in neither map and open the file a second time.
  state_->boxes.emplace(
      name, detail::StoreState::OpenBox{box, std::type_index(type), demangledTypeName(type)});
  state_->opening.erase(name);
  lock.unlock();
  promise.set_value();
  return box;
}

// Does not wait for a box that is still opening; it counts as not found. The name is not
// validated, so a malformed one is simply not found either.
std::shared_ptr<BoxCore> Zorel::lookup(std::string_view name, const std::type_info& type) const {
  std::lock_guard lock(state_->mutex);
  const auto it = state_->boxes.find(detail::lowerCased(name));
  if (it == state_->boxes.end())
    throw ZorelError("Box not found. Did you forget to call Zorel.openBox()?");
  if (it->second.type != std::type_index(type)) throw typeMismatch(it->first, it->second.typeName);
  return it->second.box;
}

bool Zorel::isBoxOpen(std::string_view name) const {
  std::lock_guard lock(state_->mutex);
  return state_->boxes.contains(detail::lowerCased(name));
}

void Zorel::registerAdapter(std::shared_ptr<const AdapterBase> adapter) {
  std::lock_guard lock(state_->mutex);
  if (adapter && adapter->servesAnyType()) {
    state_->log(
        LogLevel::warning,
        "Registering type adapters for dynamic type is must be avoided, otherwise all the write "
        "requests to Zorel will be handled by given adapter. Please explicitly provide adapter "
        "type on registerAdapter method to avoid this kind of issues. For example if you want to "
        "register MyTypeAdapter for MyType class you can call like this: "
        "registerAdapter<MyType>(MyTypeAdapter())");
  }
  // The registry is copied, extended and swapped in, never changed in place, so an open in
  // progress keeps reading its own snapshot. If the adapter is refused, the exception leaves the
  // current registry as it was.
  auto next = std::make_shared<TypeRegistry>(*state_->registry);
  next->registerAdapter(std::move(adapter));
  state_->registry = std::move(next);
}

bool Zorel::isAdapterRegistered(int typeId) const {
  std::lock_guard lock(state_->mutex);
  return state_->registry->isAdapterRegistered(typeId);
}

std::array<std::uint8_t, 32> Zorel::generateSecureKey() {
  std::array<std::uint8_t, 32> key{};
  secureRandomBytes(key);
  return key;
}

void Zorel::deleteBoxFromDisk(std::string_view rawName) {
  const std::string name = checkedBoxName(rawName);
  std::unique_lock lock(state_->mutex);
  while (true) {
    auto opening = state_->opening.find(name);
    if (opening == state_->opening.end()) break;
    std::shared_future<void> done = opening->second;
    lock.unlock();
    try {
      done.get();
    } catch (...) {
      // the failed open left nothing behind to close
    }
    lock.lock();
  }
  if (auto it = state_->boxes.find(name); it != state_->boxes.end()) {
    // This reference keeps the box alive through the call even if its map entry goes away.
    std::shared_ptr<BoxCore> box = it->second.box;
    box->deleteFromDisk();
    return;
  }
  if (!state_->home) throw std::invalid_argument("Must not be null (path)");
  // The mutex stays held while the files are deleted, so no open in this instance can claim the
  // name halfway.
  FileBackend::deleteBox(*state_->fileSystem, *state_->home, name);
}

void Zorel::close() {
  // The boxes are collected first and closed after the mutex is released, so the loop does not
  // depend on a map that closing may change.
  std::vector<std::shared_ptr<BoxCore>> boxes;
  {
    std::lock_guard lock(state_->mutex);
    for (const auto& [name, open] : state_->boxes) boxes.push_back(open.box);
  }
  for (const auto& box : boxes) box->close();
}

}  // namespace hc::store
