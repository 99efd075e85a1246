#pragma once
// KeyIndex: every live entry of an open box, in memory, in key order.
//
// An ordered map from key to the latest Frame of that key (value decoded),
// kept as a skip list (12 levels, fair-coin heights) with a hash table on the
// side for point lookups. Nodes come from large blocks that are reused.
//
// Each write batch is recorded as a pending transaction so that a batch whose
// append fails can be taken back out, oldest first, with later pending
// batches rebased onto what remains. The index counts the frames of the file
// that a later frame made obsolete (deletedEntries, which drives compaction),
// keeps the counter behind Box::add, and binds stored ZorelObjects to their
// box and key.
//
// Not synchronised: the owning box serialises all access.

#include "store/frame.h"
#include "store/key.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace hc::store {

class BoxCore;
class ZorelObject;

struct KeyTransaction {
  std::vector<Key> added;                           // keys the batch gave a value frame
  std::unordered_map<Key, Frame, KeyHash> deleted;  // key -> the frame from before the batch
};

class KeyIndex {
 public:
  static constexpr int kMaxHeight = 12;

  KeyIndex();
  ~KeyIndex();
  KeyIndex(const KeyIndex&) = delete;
  KeyIndex& operator=(const KeyIndex&) = delete;

  // The box whose ZorelObjects this index binds (set once, before use).
  void setBox(std::weak_ptr<BoxCore> box) { box_ = std::move(box); }

  const Frame* get(const Key& key) const;
  bool containsKey(const Key& key) const { return get(key) != nullptr; }
  std::size_t length() const noexcept { return count_; }

  // The frames in key order.
  std::vector<const Frame*> frames() const;
  std::vector<Frame*> mutableFrames();
  template <class F>
  void forEachFrame(F&& f) const {
    for (Node* n = head_[0]; n != nullptr; n = n->links()[0]) f(n->frame);
  }

  // Puts a value frame under its key, or removes the key for a deletion
  // frame; returns the frame that was replaced or removed. Throws ZorelError
  // (changing nothing) when a ZorelObject in the frame belongs to another box
  // or key.
  std::optional<Frame> insert(Frame frame) {
    bool replacedOwn = false;
    return insertStamped(std::move(frame), 0, replacedOwn);
  }

  // Applies one write batch and queues it; false (nothing queued) when the
  // batch changed nothing. When a frame is refused, the frames before it are
  // taken back out and the error is passed on.
  bool beginTransaction(FrameBatch frames);
  // The same for `count` frames handed over one by one by `frameAt(i)`.
  bool beginTransaction(std::size_t count, const std::function<Frame(std::size_t)>& frameAt);
  // The oldest pending batch reached the file.
  void commitTransaction();
  // The oldest pending batch did not reach the file: undo it, handing what it
  // replaced on to younger pending batches that touched the same keys.
  void cancelTransaction();
  std::size_t pendingTransactions() const noexcept { return transactions_.size(); }

  // The next automatic integer key (largest integer key seen, plus one).
  std::int64_t autoIncrement() { return ++autoIncrement_; }
  std::size_t deletedEntries() const noexcept { return deletedEntries_; }
  void resetDeletedEntries() noexcept { deletedEntries_ = 0; }

  // Makes room for `entries` keys without growing the lookup table on the way.
  void reserve(std::size_t entries);

  // Drops every entry and pending transaction.
  void clear();

 private:
  struct Node {
    Frame frame;
    std::uint64_t stamp;  // the transaction that last wrote the node (0: none)
    std::uint8_t height;
    Node** links() noexcept {
      return reinterpret_cast<Node**>(reinterpret_cast<char*>(this) + sizeof(Node));
    }
  };
  struct Slot {
    std::size_t hash;
    Node* node;  // nullptr: empty
  };
  class Arena;

  // As insert(); `replacedOwn` tells whether the replaced frame carried `stamp`.
  std::optional<Frame> insertStamped(Frame frame, std::uint64_t stamp, bool& replacedOwn);
  void checkBinding(const ZorelObject& object, const Key& key) const;
  void bind(ZorelObject& object, const Key& key);
  static void releaseIfOther(const Frame& old, const ZorelObject* keep);

  // skip list
  int randomHeight();
  Node* linkNew(Frame frame, std::uint64_t stamp);
  void unlink(Node* node);
  void destroy(Node* node);
  Node* ownerOf(Node** links) noexcept;
  // hash table
  static std::size_t hashOf(const Key& key) noexcept;
  std::size_t findSlot(const Key& key, std::size_t hash) const noexcept;
  void addSlot(std::size_t hash, Node* node);
  void eraseSlot(std::size_t slot) noexcept;
  void rehash(std::size_t capacity);

  void putBack(const Key& key, Frame frame);
  void removeKey(const Key& key);
  void undo(KeyTransaction& t, bool handOn);

  std::weak_ptr<BoxCore> box_;
  std::unique_ptr<Arena> arena_;
  std::array<Node*, kMaxHeight> head_{};
  std::array<Node**, kMaxHeight> tail_{};  // links of the last node per level (head_ when none)
  Node* last_ = nullptr;
  int height_ = 1;
  std::size_t count_ = 0;
  std::uint64_t random_;
  std::vector<Slot, large::Allocator<Slot>> slots_;
  std::size_t shift_ = 64;
  std::vector<KeyTransaction> transactions_;  // oldest first
  std::uint64_t nextStamp_ = 1;
  std::size_t deletedEntries_ = 0;
  std::int64_t autoIncrement_ = -1;
};

}  // namespace hc::store
