#pragma once
// KeyIndex: every live entry of an open box, in memory, in key order.
//
// An ordered map from key to the latest frame of that key, kept as a skip
// list (12 levels, fair-coin heights) with a hash table on the side for point
// lookups. Nodes come from large blocks that are reused. A value read from
// the box file that is plain data (no record objects, no box-linked lists) is
// kept in its encoded form right behind its node and decoded on each read,
// which keeps a box's values in a few large blocks instead of one heap
// allocation each. A text handed to a write is kept as the string it came in
// (moved, not copied; unless that string holds much more room than its text):
// its bytes were just allocated by the writer, and copying them would only
// add as much fresh memory again. Other written plain values are kept
// encoded; record objects and box-linked lists are kept as live objects,
// since they have an identity.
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
#include "store/value_writer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace hc::store {

class BoxCore;
class ZorelObject;

struct KeyTransaction {
  // The keys the batch gave a value frame. Listed only when a younger batch
  // starts while this one is pending, or when it is undone; until then they
  // are the nodes that carry the batch's stamp.
  std::vector<Key> added;
  bool addedListed = false;
  std::uint64_t stamp = 0;
  std::unordered_map<Key, Frame, KeyHash> deleted;  // key -> the frame from before the batch
};

// A frame on its way into the index, with the encoded typed value when the
// caller has it at hand (else the index encodes plain values itself).
struct IncomingFrame {
  Frame frame;
  std::span<const std::uint8_t> encoded;
};

// A non-owning reference to a callable (no allocation).
template <class Signature>
class FunctionRef;
template <class R, class... Args>
class FunctionRef<R(Args...)> {
 public:
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef>) FunctionRef(F&& f)
  noexcept  // NOLINT: implicit by design
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* o, Args... args) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<Args>(args)...);
        }) {}
  R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

 private:
  void* object_;
  R (*call_)(void*, Args...);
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

  bool containsKey(const Key& key) const;
  // A copy of the value under `key`, or nullopt.
  std::optional<Value> get(const Key& key) const;
  std::size_t length() const noexcept { return count_; }

  // Each entry in key order: f(key, value), the value a copy made for the call.
  template <class F>
  void forEach(F&& f) const {
    for (const Node* n = head_[0]; n != nullptr; n = n->next()) f(n->key, valueOf(n));
  }
  std::vector<Key> keys() const;
  // Where each entry's frame lies in the box file, in key order (compaction
  // renumbers them).
  std::vector<FramePlacement*> placements();

  // Puts a value frame under its key, or removes the key for a deletion
  // frame; returns the frame that was replaced or removed. Throws (changing
  // nothing) when a ZorelObject in the frame belongs to another box or key, or
  // when the value cannot be encoded.
  std::optional<Frame> insert(Frame frame, std::span<const std::uint8_t> encoded = {});
  // As insert() when reading a box file: `encoded` holds the value's bytes,
  // nothing is returned.
  void insertFromFile(Frame frame, std::span<const std::uint8_t> encoded);

  // Applies one write batch and queues it; false (nothing queued) when the
  // batch changed nothing. When a frame is refused, the frames before it are
  // taken back out and the error is passed on.
  bool beginTransaction(FrameBatch frames);
  // The same for `count` frames handed over one by one by `frameAt(i)`.
  bool beginTransaction(std::size_t count, FunctionRef<IncomingFrame(std::size_t)> frameAt);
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

  // Starts fetching the lookup-table slot of `key` into the cache, for a
  // batch that inserts it a few frames later (after reserve()).
  void prefetch(const Key& key) const noexcept {
    if (slotCount_ != 0) __builtin_prefetch(&slots_[homeOf(hashOf(key))]);
  }

  // Makes room for `entries` keys without growing the lookup table on the way.
  void reserve(std::size_t entries);

  // Drops every entry and pending transaction.
  void clear();

 private:
  // A node: this header; the value area (the encoded value, a pointer to it
  // when it outgrew the area, or a live Value object); the cold part; then
  // `height` links. What a lookup reads (the key and the value) lies together
  // at the front.
  struct Node {
    // outOfLine: the area holds an owned pointer to the encoded value.
    enum class Holds : std::uint8_t { nothing, encoded, outOfLine, live };
    struct Cold {
      FramePlacement placement;
      std::uint64_t stamp;  // the transaction that last wrote the node (0: none)
    };

    Key key;
    std::uint32_t encodedSize;   // bytes of the encoded value
    std::uint32_t areaCapacity;  // bytes of the value area (a multiple of 8, at least a Value's)
    std::uint32_t hash;          // hashOf(key), for growing and shifting the lookup table
    std::uint8_t height;
    Holds holds;

    std::uint8_t* area() noexcept { return reinterpret_cast<std::uint8_t*>(this) + sizeof(Node); }
    const std::uint8_t* area() const noexcept {
      return reinterpret_cast<const std::uint8_t*>(this) + sizeof(Node);
    }
    Cold& cold() noexcept { return *reinterpret_cast<Cold*>(area() + areaCapacity); }
    const Cold& cold() const noexcept {
      return *reinterpret_cast<const Cold*>(area() + areaCapacity);
    }
    Node** links() noexcept {
      return reinterpret_cast<Node**>(reinterpret_cast<std::uint8_t*>(&cold()) + sizeof(Cold));
    }
    Node* next() const noexcept { return const_cast<Node*>(this)->links()[0]; }
    Value& live() noexcept { return *std::launder(reinterpret_cast<Value*>(area())); }
    const Value& live() const noexcept {
      return *std::launder(reinterpret_cast<const Value*>(area()));
    }
    std::uint8_t*& outOfLine() noexcept { return *reinterpret_cast<std::uint8_t**>(area()); }
    const std::uint8_t* encodedBytes() const noexcept {
      return holds == Holds::outOfLine ? *reinterpret_cast<std::uint8_t* const*>(area()) : area();
    }
    static std::size_t bytesFor(std::size_t areaCapacity, int height) noexcept {
      return sizeof(Node) + areaCapacity + sizeof(Cold) +
             static_cast<std::size_t>(height) * sizeof(Node*);
    }
  };
  static_assert(sizeof(Value) % 8 == 0 && alignof(Value) <= 8);
  // A slot of the lookup table: the node's address in the low 48 bits and 16
  // bits of its hash above them (a probe compares keys only when those
  // match); 0 when empty. Eight bytes a slot keeps the table half the size.
  using Slot = std::uint64_t;
  static constexpr int kAddressBits = 48;
  static constexpr Slot kAddressMask = (Slot{1} << kAddressBits) - 1;
  static Node* nodeIn(Slot slot) noexcept { return reinterpret_cast<Node*>(slot & kAddressMask); }
  static Slot tagOf(std::uint32_t hash) noexcept { return Slot{hash & 0xFFFFu} << kAddressBits; }
  class Arena;

  Value valueOf(const Node* node) const;
  // The bytes to keep for a value: none for a live one. With `adoptText`, a
  // text is kept live when its string holds little more than the text.
  std::span<const std::uint8_t> encodingOf(const Frame& frame, std::span<const std::uint8_t> given,
                                           bool adoptText);
  // Sets the node's value and placement from `frame` (its key is left alone).
  void storeValue(Node* node, Frame&& frame, std::span<const std::uint8_t> encoded);
  void dropValue(Node* node) noexcept;
  // The node's frame, its value decoded when it was kept encoded.
  Frame takeFrame(Node* node);
  // The ZorelObject a node holds, kept alive by the returned pointer.
  static std::shared_ptr<CustomValue> heldObject(const Node* node);

  // As insert(); `replacedOwn` tells whether the replaced frame carried `stamp`,
  // and the replaced frame is only returned when `keepReplaced` is set.
  std::optional<Frame> insertStamped(Frame&& frame, std::span<const std::uint8_t> encoded,
                                     std::uint64_t stamp, bool keepReplaced, bool adoptText,
                                     bool& replacedOwn);
  void checkBinding(const ZorelObject& object, const Key& key) const;
  void bind(ZorelObject& object, const Key& key);

  // skip list
  int randomHeight();
  Node* linkNew(Frame&& frame, std::span<const std::uint8_t> encoded, std::uint32_t hash,
                std::uint64_t stamp);
  void unlink(Node* node);
  void destroy(Node* node);
  // hash table
  static std::uint32_t hashOf(const Key& key) noexcept;
  std::size_t homeOf(std::uint32_t hash) const noexcept { return hash >> shift_; }
  std::size_t findSlot(const Key& key, std::uint32_t hash) const noexcept;
  // Enters a node that linkNew() just linked into the list.
  void addSlot(Node* node);
  void place(Node* node) noexcept;
  void eraseSlot(std::size_t slot) noexcept;
  // A table of `capacity` slots (a power of two) holding every linked node.
  void rehash(std::size_t capacity);

  void putBack(const Key& key, Frame frame);
  void removeKey(const Key& key);
  void undo(KeyTransaction& t, bool handOn);
  void listAdded(KeyTransaction& t);

  std::weak_ptr<BoxCore> box_;
  std::unique_ptr<Arena> arena_;
  ValueWriter scratch_;  // encodes plain values that come without their bytes
  std::array<Node*, kMaxHeight> head_{};
  std::array<Node**, kMaxHeight> tail_{};  // links of the last node per level (head_ when none)
  Node* last_ = nullptr;
  int height_ = 1;
  std::size_t count_ = 0;
  std::uint64_t random_;
  large::Bytes slotMemory_;
  Slot* slots_ = nullptr;
  std::size_t slotCount_ = 0;  // 0 or a power of two
  int shift_ = 32;
  std::vector<KeyTransaction> transactions_;  // oldest first
  std::uint64_t nextStamp_ = 1;
  std::size_t deletedEntries_ = 0;
  std::int64_t autoIncrement_ = -1;
};

// Whether a value is plain data: no record objects and no box-linked lists in it.
bool isPlainValue(const Value& value) noexcept;

}  // namespace hc::store
