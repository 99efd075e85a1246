#pragma once
// Zorel: the entry point of the embedded box store.
//
// One instance serves the application (Zorel::instance()); a background task
// that must not share the application's memory builds its own. An instance
// knows its home folder, its open boxes and its adapter registry. Box files
// are locked while open, so two instances (in one process or in two) never
// hold the same box at once: the second open fails with std::system_error.
//
// All calls complete before they return. Every method is thread-safe:
// concurrent opens of one name are joined (the file is opened once and every
// caller gets the same box or the same error), and all box operations of one
// instance run one at a time under the instance's lock. Register adapters
// before opening boxes that hold their values; an adapter must not open or
// close boxes.
//
// Destroying a Zorel closes its boxes; Box objects still held elsewhere then
// throw "Box has already been closed.".

#include "store/aes_box_cipher.h"
#include "store/box.h"
#include "store/box_cipher.h"
#include "store/errors.h"
#include "store/file_system.h"
#include "store/log_sink.h"
#include "store/type_adapter.h"
#include "store/value.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

namespace hc::store {

class Zorel {
 public:
  Zorel();
  ~Zorel();
  Zorel(const Zorel&) = delete;
  Zorel& operator=(const Zorel&) = delete;

  // The process-wide instance, created on first use.
  static Zorel& instance();

  // Sets the home folder (boxes live directly in it; it is created when
  // needed). `fileSystem` replaces the real file system (tests).
  void init(std::filesystem::path home, std::shared_ptr<FileSystem> fileSystem = nullptr);

  // Opens the box `name` (lower-cased; letters, digits and most punctuation,
  // no path separators) or returns it when it is open already (the cipher is
  // then not looked at; options.durable makes the open box durable from now
  // on, and a durable box never stops being durable). The first open reads
  // the box file whole, repairs a damaged tail and takes the box's lock.
  // Throws ZorelError without a home
  // folder, for a bad name, or when the box is open with another value type
  // ("The box "<name>" is already open and of type Box<...>."); std::system_error
  // when the box is locked elsewhere or unreadable; decoding errors of the file
  // as they are. Nothing stays registered after a failure.
  template <class E = Value>
  std::shared_ptr<Box<E>> openBox(std::string_view name,
                                  std::shared_ptr<BoxCipher> cipher = nullptr,
                                  BoxOptions options = {}) {
    return std::static_pointer_cast<Box<E>>(openBoxAs(
        name, std::move(cipher), options, typeid(E), [](BoxCore::Token token, BoxParts& parts) {
          return std::static_pointer_cast<BoxCore>(std::make_shared<Box<E>>(token, parts));
        }));
  }

  // The open box `name`: ZorelError "Box not found. Did you forget to call
  // Zorel.openBox()?" when it is not open, or the type error of openBox.
  template <class E = Value>
  std::shared_ptr<Box<E>> box(std::string_view name) const {
    return std::static_pointer_cast<Box<E>>(lookup(name, typeid(E)));
  }

  // Whether `name` is open (a box still being opened is not).
  bool isBoxOpen(std::string_view name) const;

  // Adds an adapter to the registry (ZorelError "TypeId <n> not allowed." or
  // "There is already a TypeAdapter for typeId <n>."). An adapter for Value
  // or CustomValue is accepted with a warning: it serves every value that no
  // other adapter matches.
  void registerAdapter(std::shared_ptr<const AdapterBase> adapter);
  bool isAdapterRegistered(int typeId) const;

  // 32 bytes from the secure random generator, for an AesBoxCipher.
  static std::array<std::uint8_t, 32> generateSecureKey();

  // Deletes the box's files: through Box::deleteFromDisk when it is open
  // here; otherwise the box, compaction and lock files, holding the box's lock
  // meanwhile (std::system_error when it is open elsewhere). Missing files are
  // fine; no home folder is std::invalid_argument naming "path".
  void deleteBoxFromDisk(std::string_view name);

  // Closes every open box.
  void close();

  // Where repairs and background failures are reported (standard error by default).
  void setLogSink(LogSink sink);

  // The file system the store works through: the real one, or the one given
  // to init(). For files the application keeps beside its boxes that must
  // reach the disk the same way.
  std::shared_ptr<FileSystem> fileSystem() const;

 private:
  using Factory = std::shared_ptr<BoxCore> (*)(BoxCore::Token, BoxParts&);
  std::shared_ptr<BoxCore> openBoxAs(std::string_view name, std::shared_ptr<BoxCipher> cipher,
                                     BoxOptions options, const std::type_info& type,
                                     Factory factory);
  std::shared_ptr<BoxCore> lookup(std::string_view name, const std::type_info& type) const;

  std::shared_ptr<detail::StoreState> state_;
};

}  // namespace hc::store
