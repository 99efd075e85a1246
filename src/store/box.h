#pragma once
// Box: one named key-value collection of the store, opened with
// Zorel::openBox.
//
// Reads are answered from memory at once. Each write (put, putAll, add,
// deleteKey, deleteAll) is one batch: the in-memory index changes first, then
// the batch's frames are appended to the box file (in one write, or a large
// batch in pieces of about 256 KiB as the index takes them in). When an
// append fails, or a value cannot be encoded, the batch is taken back out of
// memory, what of it reached the file is cut off again, and the error is
// thrown. Batches reach the file in call order. After a batch, the box
// compacts its file when the obsolete frames pass the threshold; a compaction
// failure is reported to the store's log (once, while it keeps failing) and
// does not fail the write, which is stored.
//
// When a write returns depends on the box's durability (BoxOptions):
// - by default, when the append is done: the bytes are with the operating
//   system, so a process crash loses nothing written, but a power cut or a
//   crash of the machine may lose the last writes;
// - in a durable box, when the batch is also on disk (fdatasync). Writers of
//   one box that wait at the same time, from several threads, share one flush
//   (group commit; a flush waits, at most as long as the last one took, for
//   the writers the last flush released to write again). When the flush fails the write throws; the
//   batch then stays in memory and in the file, but whether it would survive a power cut is
//   unknown.
//
// Lifetime: a Box stays usable until close() or deleteFromDisk(), or until
// its Zorel closes; afterwards every operation throws ZorelError "Box has
// already been closed." (close itself does nothing). A closed box is never
// reopened: Zorel::openBox builds a new one.
//
// Threads: every operation takes the store's lock, so boxes may be used from
// several threads; they run one at a time per store.
//
// Box<E> reads and writes values as E (see ValueConversion); Box<Value> takes
// any value. BoxCore holds the untyped operations common to every Box<E>.

#include "store/frame.h"
#include "store/key.h"
#include "store/value.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace hc::store {

class FileBackend;
class KeyIndex;
class TypeRegistry;
class Zorel;
class ZorelList;
struct BoxParts;
namespace detail {
struct StoreState;
}

struct FlushGroup;

// How a box is opened.
struct BoxOptions {
  // Every write batch is flushed to disk before the write returns. For what
  // users enter and what the application cannot rebuild; a cache that can be
  // loaded again does without it.
  bool durable = false;
};

class BoxCore : public std::enable_shared_from_this<BoxCore> {
 public:
  // Only the store makes boxes.
  class Token {
    friend class Zorel;
    Token() = default;
  };

  virtual ~BoxCore();
  BoxCore(const BoxCore&) = delete;
  BoxCore& operator=(const BoxCore&) = delete;

  // The lower-cased name.
  const std::string& name() const noexcept { return name_; }
  bool isOpen() const noexcept { return open_.load(); }
  // Whether each write returns only once it is on disk (BoxOptions::durable).
  bool isDurable() const;

  // --- reading ---
  // The stored value, or nullopt when the key is absent.
  std::optional<Value> find(const Key& key) const;
  // The stored value (a stored null stays null), or `defaultValue` when absent.
  Value get(const Key& key, Value defaultValue = {}) const;
  bool containsKey(const Key& key) const;
  std::size_t length() const;
  bool isEmpty() const { return length() == 0; }
  bool isNotEmpty() const { return length() > 0; }
  // The values in key order.
  std::vector<Value> values() const;
  // The keys in order.
  std::vector<Key> keys() const;

  // --- writing ---
  void put(Key key, Value value);
  // One value frame per entry, in order, written as one batch.
  void putAll(std::vector<std::pair<Key, Value>> entries);
  // Stores `value` under the next integer key (one more than the largest
  // integer key so far) and returns that key.
  std::uint32_t add(Value value);
  // Writes nothing when the box does not hold the key.
  void deleteKey(const Key& key);
  // One deletion frame per given key that the box holds, as one batch.
  void deleteAll(const std::vector<Key>& keys);
  // Rewrites the box file without obsolete frames (nothing when there are
  // none). Errors are thrown.
  void compact();

  // --- ending ---
  void close();
  // Closes the box and deletes its box file (and compaction file).
  void deleteFromDisk();

  // Frames in the file that later frames made obsolete.
  std::size_t obsoleteFrames() const;

 protected:
  BoxCore(Token, BoxParts& parts);

 private:
  friend class Zorel;
  friend class ZorelList;

  void initialize(const TypeRegistry& registry);
  void checkOpen() const;
  void makeDurable();
  // A batch is encoded and appended in pieces of about this many bytes.
  static constexpr std::size_t kPieceBytes = std::size_t{256} << 10;
  // One write batch: a value frame per entry, or a deletion frame per entry when `deletions`.
  // The entries are moved from. A durable box returns the ticket to wait for
  // (after the store's lock is released, so that writers share flushes).
  [[nodiscard]] std::shared_ptr<FlushGroup> writeBatch(std::span<std::pair<Key, Value>> entries,
                                                       bool deletions);
  void waitFlushed(const std::shared_ptr<FlushGroup>& ticket);
  void compactLocked();
  void compactIfNeeded() noexcept;
  std::weak_ptr<detail::StoreState> store() const { return store_; }

  std::shared_ptr<detail::StoreState> store_;
  std::string name_;
  std::unique_ptr<FileBackend> backend_;
  std::unique_ptr<KeyIndex> index_;
  std::atomic<bool> open_{true};
  bool compactionFailureLogged_ = false;  // under the store's mutex
};

template <class E = Value>
class Box final : public BoxCore {
 public:
  Box(Token token, BoxParts& parts) : BoxCore(token, parts) {}

  // The stored value as E, or `defaultValue` when the key is absent; TypeError
  // when the stored value is not an E.
  E get(const Key& key, E defaultValue = E{}) const {
    std::optional<Value> v = find(key);
    return v ? ValueConversion<E>::from(*v) : std::move(defaultValue);
  }
  void put(Key key, E value) {
    BoxCore::put(std::move(key), ValueConversion<E>::to(std::move(value)));
  }
  void putAll(std::vector<std::pair<Key, E>> entries) {
    if constexpr (std::same_as<E, Value>) {
      BoxCore::putAll(std::move(entries));
    } else {
      std::vector<std::pair<Key, Value>> values;
      values.reserve(entries.size());
      for (auto& [k, v] : entries)
        values.emplace_back(std::move(k), ValueConversion<E>::to(std::move(v)));
      BoxCore::putAll(std::move(values));
    }
  }
  std::uint32_t add(E value) { return BoxCore::add(ValueConversion<E>::to(std::move(value))); }
  std::vector<E> values() const {
    if constexpr (std::same_as<E, Value>) {
      return BoxCore::values();
    } else {
      std::vector<E> out;
      for (const Value& v : BoxCore::values()) out.push_back(ValueConversion<E>::from(v));
      return out;
    }
  }
};

}  // namespace hc::store
