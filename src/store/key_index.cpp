/*
 * Keeps entries as nodes that sit in two structures at once: a skip list, which gives key order,
 * and a hash table of node addresses, which answers point lookups. A write goes through
 * insertStamped(), which first checks and encodes the value and then changes a node in place,
 * links a new one or removes one. Each batch marks its nodes with a stamp and saves the frames it
 * displaced. Batches are committed or cancelled oldest first, and undo() uses stamps and saved
 * frames to restore entries or to correct the records of younger batches.
 */
#include "store/key_index.h"

#include "store/box.h"
#include "store/fresh_pages.h"
#include "store/type_registry.h"
#include "store/value_reader.h"
#include "store/zorel_object.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <new>
#include "store/format.h"

namespace hc::store {

// Nodes are carved from blocks that grow from 4 KiB to 2 MiB (those of 1 MiB
// and more mapped on their own, see large_memory.h). Sizes are rounded to 8 bytes; a freed node
// goes to the free list of its size and is reused. Nodes above 4 KiB (which
// only a large key with many levels could need) come from operator new.
class KeyIndex::Arena {
 public:
  static constexpr std::size_t kGranule = 8;
  static constexpr std::size_t kPooledMax = 4096;
  static constexpr std::size_t roundUp(std::size_t bytes) noexcept {
    // 13 bytes become 16, and 16 stay 16. Since every pooled size is a multiple of 8, dividing it
    // by 8 gives its free list.
    return (bytes + kGranule - 1) / kGranule * kGranule;
  }

  // `bytes` as given to release() again.
  void* allocate(std::size_t bytes) {
    bytes = roundUp(bytes);
    if (bytes > kPooledMax) return ::operator new(bytes);
    void*& head = free_[bytes / kGranule];
    // A free node's first bytes hold the address of the next free node of that size, so the lists
    // need no memory of their own.
    if (head != nullptr) {
      void* p = head;
      head = *static_cast<void**>(p);
      return p;
    }
    // Whatever is left of the current block is given up here; it is not carved again before
    // reset().
    if (left_ < bytes) {
      const std::size_t size = std::max(nextBlock_, bytes);
      blocks_.emplace_back(size);
      cursor_ = blocks_.back().data();
      left_ = blocks_.back().size();
      // For a smaller block present_ starts at its end, so the check below does not fire. For a
      // mapped one it starts at the beginning and moves up in steps.
      present_ = size >= large::kMappedFrom ? cursor_ : cursor_ + left_;
      // Block sizes run 4, 16, 64 and 256 KiB, then 1 MiB, and stop growing at the cap.
      nextBlock_ = std::min(nextBlock_ * 4, large::kMaxBlock);
    }
    if (cursor_ + bytes > present_) {
      // A mapped block is made present a step ahead of the nodes carved from it.
      const std::size_t step = std::min(kPresentStep, left_ - (present_ - cursor_));
      // One step is enough: a pooled node takes at most 4 KiB against a step of 256 KiB, and the
      // step is cut only where the block itself ends.
      large::populatePart(present_, step);
      present_ += step;
    }
    void* p = cursor_;
    cursor_ += bytes;
    left_ -= bytes;
    return p;
  }
  // `bytes` has to round to the size that was allocated, because it alone decides between a free
  // list and operator delete, and which list.
  void release(void* p, std::size_t bytes) noexcept {
    bytes = roundUp(bytes);
    if (bytes > kPooledMax) return ::operator delete(p);
    *static_cast<void**>(p) = free_[bytes / kGranule];
    free_[bytes / kGranule] = p;
  }
  // Frees the blocks only. Nodes that came from operator new are not in them, so each node must
  // have been released before; the free lists are emptied because they point into the freed
  // blocks.
  void reset() noexcept {
    blocks_.clear();
    cursor_ = nullptr;
    present_ = nullptr;
    left_ = 0;
    nextBlock_ = 4096;
    free_.fill(nullptr);
  }

 private:
  // Pages of a mapped block are made present this many bytes at a time.
  static constexpr std::size_t kPresentStep = std::size_t{256} << 10;

  std::vector<large::Bytes> blocks_;
  std::uint8_t* cursor_ = nullptr;
  std::uint8_t* present_ = nullptr;  // the block's pages up to here are present
  std::size_t left_ = 0;
  std::size_t nextBlock_ = 4096;
  std::array<void*, kPooledMax / kGranule + 1> free_{};
};

namespace {

ZorelObject* zorelObjectOf(const Value& value) noexcept {
  const auto* p = value.getIf<std::shared_ptr<CustomValue>>();
  // A null shared_ptr and a custom value of another type both give nullptr.
  return p != nullptr ? dynamic_cast<ZorelObject*>(p->get()) : nullptr;
}

constexpr std::uint64_t kFibonacci = 0x9E3779B97F4A7C15ull;
// Encoded values up to this size live right behind their node.
constexpr std::size_t kInlineLimit = 1024;

}  // namespace

// Decides whether a value may be kept as bytes. Containers are searched to the bottom, map keys
// included, so one custom value deep inside keeps the whole value live; an empty list or map is
// plain.
bool isPlainValue(const Value& value) noexcept {
  switch (value.kind()) {
    case Value::Kind::custom:
    case Value::Kind::zorelList: return false;
    case Value::Kind::list:
      for (const Value& v : *value.getIf<List>()) {
        if (!isPlainValue(v)) return false;
      }
      return true;
    case Value::Kind::map:
      for (const auto& [k, v] : *value.getIf<Map>()) {
        if (!isPlainValue(k) || !isPlainValue(v)) return false;
      }
      return true;
    default: return true;
  }
}

// The lowest bit of the seed is forced to 1 because xorshift never leaves the state 0, which would
// give every node height 1.
KeyIndex::KeyIndex()
    : arena_(std::make_unique<Arena>()),
      scratch_(nullptr, 256),
      random_(
          static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) |
          1) {
  // With no nodes yet, the last links on every level are the head's own, so the first append
  // writes straight into head_. These pointers lead into this object, which therefore must not
  // change its address.
  tail_.fill(head_.data());
}

KeyIndex::~KeyIndex() {
  clear();
}

void KeyIndex::clear() {
  transactions_.clear();
  Node* n = head_[0];
  while (n != nullptr) {
    // Read before destroy(), which ends the node's life and hands its memory back.
    Node* next = n->links()[0];
    destroy(n);
    n = next;
  }
  arena_->reset();
  head_.fill(nullptr);
  tail_.fill(head_.data());
  last_ = nullptr;
  height_ = 1;
  count_ = 0;
  slotMemory_.reset();
  slots_ = nullptr;
  slotCount_ = 0;
  // Goes with slotCount_ 0: lookups test the count first, as shifting a 32-bit hash by 32 would be
  // undefined.
  shift_ = 32;
}

// --- values -------------------------------------------------------------------------------

Value KeyIndex::valueOf(const Node* node) const {
  if (node->holds == Node::Holds::live) return node->live();
  const std::uint8_t* bytes = node->encodedBytes();
  // Texts are most values: built directly (the store checked them when it kept them).
  if (node->encodedSize >= 5 && bytes[0] == static_cast<std::uint8_t>(format::TypeId::text)) {
    std::uint32_t n;
    std::memcpy(&n, bytes + 1, 4);
    // An encoded text is a type byte, a four-byte length and the text: "abc" takes 8 bytes, and 8
    // - 5 matches the stored 3. A mismatch, or a big-endian machine, leaves the bytes to the
    // reader.
    if (std::endian::native == std::endian::little && n == node->encodedSize - 5) {
      return Value(std::string(reinterpret_cast<const char*>(bytes + 5), n));
    }
  }
  ValueReader reader({bytes, node->encodedSize});
  reader.trustText();
  return reader.read();
}

std::span<const std::uint8_t> KeyIndex::encodingOf(const Frame& frame,
                                                   std::span<const std::uint8_t> given,
                                                   bool adoptText) {
  // An empty result tells storeValue() to keep the live value. A non-empty one is only borrowed,
  // from the caller or from scratch_, and has to be copied before scratch_ is written again.
  if (frame.deleted || !isPlainValue(frame.value)) return {};
  // Up to a quarter of the length plus 16 bytes may be spare: a text of 100 bytes is adopted with
  // a capacity of up to 141. This goes ahead of `given`, so such a text stays live even when its
  // encoding was supplied.
  if (const std::string* text = frame.value.getIf<std::string>();
      adoptText && text != nullptr && text->capacity() - text->size() <= text->size() / 4 + 16) {
    return {};
  }
  if (!given.empty()) return given;
  scratch_.clear(std::size_t{1} << 20);
  scratch_.write(frame.value);
  return scratch_.toBytes();
}

// The node must hold nothing when this is called, since an older value would be overwritten
// without being destroyed; on a node in use dropValue() comes first.
void KeyIndex::storeValue(Node* node, Frame&& frame, std::span<const std::uint8_t> encoded) {
  Node::Cold& cold = node->cold();
  cold.placement = FramePlacement{frame.offset, frame.length};
  if (encoded.empty()) {
    new (node->area()) Value(std::move(frame.value));
    node->holds = Node::Holds::live;
    return;
  }
  std::uint8_t* target = node->area();
  node->holds = Node::Holds::encoded;
  // A node's area keeps the size it was made with. If it has room for 104 bytes and a replacement
  // needs 300, the bytes go to the heap and the area holds their address.
  if (encoded.size() > node->areaCapacity) {
    target = new std::uint8_t[encoded.size()];
    node->outOfLine() = target;
    node->holds = Node::Holds::outOfLine;
  }
  std::memcpy(target, encoded.data(), encoded.size());
  node->encodedSize = static_cast<std::uint32_t>(encoded.size());
}

// Leaves key, links and area size alone, so the node can take another value. As it ends in
// `nothing`, a second call does no harm.
void KeyIndex::dropValue(Node* node) noexcept {
  if (node->holds == Node::Holds::live) node->live().~Value();
  if (node->holds == Node::Holds::outOfLine) delete[] node->outOfLine();
  node->encodedSize = 0;
  node->holds = Node::Holds::nothing;
}

Frame KeyIndex::takeFrame(Node* node) {
  // A live value is moved out, but the emptied object stays in the node and still needs
  // dropValue(). The key is copied because the node is still compared by it while being unlinked.
  Value value = node->holds == Node::Holds::live ? std::move(node->live()) : valueOf(node);
  const FramePlacement& p = node->cold().placement;
  return Frame{node->key, std::move(value), p.length, p.offset, false};
}

std::shared_ptr<CustomValue> KeyIndex::heldObject(const Node* node) {
  if (node->holds != Node::Holds::live || zorelObjectOf(node->live()) == nullptr) return nullptr;
  return *node->live().getIf<std::shared_ptr<CustomValue>>();
}

bool KeyIndex::containsKey(const Key& key) const {
  return findSlot(key, hashOf(key)) != std::size_t(-1);
}

std::optional<Value> KeyIndex::get(const Key& key) const {
  const std::size_t slot = findSlot(key, hashOf(key));
  if (slot == std::size_t(-1)) return std::nullopt;
  return valueOf(nodeIn(slots_[slot]));
}

std::vector<Key> KeyIndex::keys() const {
  std::vector<Key> out;
  out.reserve(count_);
  for (const Node* n = head_[0]; n != nullptr; n = n->next()) out.push_back(n->key);
  return out;
}

// The pointers lead into the nodes themselves: writing through one changes the entry's placement,
// and it dangles once that entry is removed or the index is cleared.
std::vector<FramePlacement*> KeyIndex::placements() {
  std::vector<FramePlacement*> out;
  out.reserve(count_);
  for (Node* n = head_[0]; n != nullptr; n = n->links()[0]) out.push_back(&n->cold().placement);
  return out;
}

// --- lookups ------------------------------------------------------------------------

std::uint32_t KeyIndex::hashOf(const Key& key) noexcept {
  // homeOf() uses the top bits of the result. The multiplication carries differences in the low
  // bits upwards, so that neighbouring integer keys do not all share one home slot.
  return static_cast<std::uint32_t>((KeyHash()(key) * kFibonacci) >> 32);
}

std::size_t KeyIndex::findSlot(const Key& key, std::uint32_t hash) const noexcept {
  if (slotCount_ == 0) return std::size_t(-1);
  const std::size_t mask = slotCount_ - 1;
  const Slot tag = tagOf(hash);
  // Ends at an empty slot, which exists because addSlot() keeps the table at most three quarters
  // full. The tag comes from the low 16 bits of the hash and the home from the high ones, so the
  // tag still tells apart keys that share a home.
  for (std::size_t i = homeOf(hash);; i = (i + 1) & mask) {
    const Slot slot = slots_[i];
    if (slot == 0) return std::size_t(-1);
    if ((slot & ~kAddressMask) == tag && nodeIn(slot)->key == key) return i;
  }
}

// --- hash table (linear probing, backward-shift deletion) -------------------------

void KeyIndex::rehash(std::size_t capacity) {
  slotMemory_.reset();
  slots_ = nullptr;
  slotMemory_ = large::Bytes(capacity * sizeof(Slot));
  large::populate(slotMemory_.data(), capacity * sizeof(Slot));
  large::zeroFresh(slotMemory_.data(), capacity * sizeof(Slot));
  slots_ = reinterpret_cast<Slot*>(slotMemory_.data());
  slotCount_ = capacity;
  // For 16 slots the shift is 28, which leaves the top four bits of the hash, 0 to 15, as the
  // home.
  shift_ = 32 - std::countr_zero(capacity);
  // From the list rather than the old table: nodes in list order lie close
  // together, and each carries its hash.
  for (Node* n = head_[0]; n != nullptr; n = n->links()[0]) place(n);
}

void KeyIndex::place(Node* node) noexcept {
  const std::size_t mask = slotCount_ - 1;
  std::size_t i = homeOf(node->hash);
  while (slots_[i] != 0) i = (i + 1) & mask;
  slots_[i] = tagOf(node->hash) | reinterpret_cast<Slot>(node);
}

// With 16 slots the twelfth key triggers the growth to 32, as (12 + 1) * 4 = 52 exceeds 48. An
// empty table starts at 16.
void KeyIndex::addSlot(Node* node) {
  // count_ already includes the node.
  if ((count_ + 1) * 4 > slotCount_ * 3) {
    rehash(std::max<std::size_t>(16, slotCount_ * 2));  // enters the node with the others
    return;
  }
  place(node);
}

void KeyIndex::eraseSlot(std::size_t slot) noexcept {
  const std::size_t mask = slotCount_ - 1;
  std::size_t i = slot;
  for (std::size_t j = (i + 1) & mask; slots_[j] != 0; j = (j + 1) & mask) {
    const std::size_t home = homeOf(nodeIn(slots_[j])->hash);
    // An entry may move back only if the gap is not before its home. With the gap at 3, an entry
    // in slot 4 whose home is 3 moves (1 >= 1), while one whose home is 4 stays (0 >= 1 fails).
    // The mask keeps the distances right across the table's end.
    if (((j - home) & mask) >= ((j - i) & mask)) {
      slots_[i] = slots_[j];
      i = j;
    }
  }
  slots_[i] = 0;
}

// --- skip list ------------------------------------------------------------------------

int KeyIndex::randomHeight() {
  // xorshift64: one fair coin per bit; count the heads before the first tail.
  random_ ^= random_ << 13;
  random_ ^= random_ >> 7;
  random_ ^= random_ << 17;
  // Low bits 0111 count as three heads and give height 4. The cap keeps the height within
  // kMaxHeight.
  const int heads = std::min(std::countr_one(random_), kMaxHeight - 1);
  return 1 + heads;
}

KeyIndex::Node* KeyIndex::linkNew(Frame&& frame, std::span<const std::uint8_t> encoded,
                                  std::uint32_t hash, std::uint64_t stamp) {
  // For each level, the links array in which the new node's predecessor points onward; this is
  // head_ itself where no node comes before.
  std::array<Node**, kMaxHeight> update{};
  if (last_ == nullptr || zorelKeyCompare(frame.key, last_->key) > 0) {
    // Appending after the last key (keys written in ascending order): no search.
    update = tail_;
  } else {
    Node** links = head_.data();
    for (int level = height_ - 1; level >= 0; --level) {
      Node* next;
      while ((next = links[level]) != nullptr && zorelKeyCompare(next->key, frame.key) < 0) {
        links = next->links();
      }
      update[static_cast<std::size_t>(level)] = links;
    }
  }
  int height = randomHeight();
  if (height > height_) {
    // The list grows by one level at a time, however high the draw. The search did not visit the
    // new level, so its predecessor is set to the head here.
    height = height_ + 1;
    update[static_cast<std::size_t>(height_)] = head_.data();
    ++height_;
  }
  // Room for the encoded value when it is small, and always for a live Value.
  std::size_t area = encoded.size() <= kInlineLimit ? encoded.size() : 0;
  // Rounding to 8 keeps the cold part and the links behind the area aligned: 101 bytes of value
  // take at least 104.
  area = (std::max(area, sizeof(Value)) + 7) / 8 * 8;
  void* memory = arena_->allocate(Node::bytesFor(area, height));
  if (reinterpret_cast<Slot>(memory) > kAddressMask) {
    // A slot could not hold the address (no system this runs on hands out
    // such addresses to a process): refuse before anything changed.
    arena_->release(memory, Node::bytesFor(area, height));
    throw std::bad_alloc();
  }
  Node* node = new (memory) Node{std::move(frame.key),
                                 0,
                                 static_cast<std::uint32_t>(area),
                                 hash,
                                 static_cast<std::uint8_t>(height),
                                 Node::Holds::nothing};
  // cold() is found through areaCapacity, so the header has to be built first; storeValue() then
  // writes the placement into this part.
  new (&node->cold()) Node::Cold{FramePlacement{}, stamp};
  storeValue(node, std::move(frame), encoded);
  Node** links = node->links();
  for (int level = 0; level < height; ++level) {
    Node** prev = update[static_cast<std::size_t>(level)];
    links[level] = prev[level];
    prev[level] = node;
    // Keeps tail_ exact on each level the node reaches, which the shortcut for ascending keys
    // relies on.
    if (links[level] == nullptr) tail_[static_cast<std::size_t>(level)] = links;
  }
  if (links[0] == nullptr) last_ = node;
  ++count_;
  return node;
}

// Needs the node's key and links intact, so it runs before destroy(). The hash table is not
// touched; eraseSlot() does that.
void KeyIndex::unlink(Node* node) {
  std::array<Node**, kMaxHeight> update{};
  Node* before = nullptr;  // the node before `node` on level 0 (nullptr: the head)
  Node* current = nullptr;
  Node** links = head_.data();
  for (int level = height_ - 1; level >= 0; --level) {
    Node* next;
    while ((next = links[level]) != nullptr && next != node &&
           zorelKeyCompare(next->key, node->key) < 0) {
      current = next;
      links = next->links();
    }
    update[static_cast<std::size_t>(level)] = links;
  }
  // The search only moves forward, so the last node it passed is the direct predecessor on level
  // 0.
  before = current;
  Node** own = node->links();
  for (int level = 0; level < node->height; ++level) {
    Node** prev = update[static_cast<std::size_t>(level)];
    prev[level] = own[level];
    // If the node was the last on this level, its predecessor takes over; otherwise tail_ would
    // point into released memory.
    if (tail_[static_cast<std::size_t>(level)] == own)
      tail_[static_cast<std::size_t>(level)] = prev;
  }
  if (last_ == node) last_ = before;
  while (height_ > 1 && head_[static_cast<std::size_t>(height_ - 1)] == nullptr) --height_;
  --count_;
}

void KeyIndex::destroy(Node* node) {
  // Computed first, because the sizes are read from the header that is about to be destroyed.
  const std::size_t bytes = Node::bytesFor(node->areaCapacity, node->height);
  dropValue(node);
  node->~Node();
  arena_->release(node, bytes);
}

// --- ZorelObject binding ----------------------------------------------------------------

void KeyIndex::checkBinding(const ZorelObject& object, const Key& key) const {
  if (!object.key_) return;
  const std::shared_ptr<BoxCore> current = object.box_.lock();
  if (!current || !current->isOpen()) return;  // a closed box no longer holds it
  // Compares which control block the two weak pointers share, so neither has to be locked. Storing
  // an object again under its own key in its own box passes.
  const bool sameBox = !object.box_.owner_before(box_) && !box_.owner_before(object.box_);
  if (!sameBox) {
    throw ZorelError(
        "The same instance of an ZorelObject cannot be stored in two different boxes.");
  }
  if (*object.key_ != key) {
    throw ZorelError(
        "The same instance of an ZorelObject cannot be stored with two different keys (\"" +
        object.key_->toString() + "\" and \"" + key.toString() + "\").");
  }
}

void KeyIndex::bind(ZorelObject& object, const Key& key) {
  object.box_ = box_;
  object.key_ = key;
}

// --- insert and transactions ----------------------------------------------------------------

std::optional<Frame> KeyIndex::insertStamped(Frame&& frame, std::span<const std::uint8_t> given,
                                             std::uint64_t stamp, bool keepReplaced, bool adoptText,
                                             bool& replacedOwn) {
  replacedOwn = false;
  ZorelObject* object = frame.deleted ? nullptr : zorelObjectOf(frame.value);
  if (object != nullptr) checkBinding(*object, frame.key);
  // Together with the binding check above, this comes before the first change, so a refused value
  // leaves the old entry as it was.
  const std::span<const std::uint8_t> encoded =
      encodingOf(frame, given, adoptText);  // may throw: nothing changed yet

  const std::uint32_t hash = hashOf(frame.key);
  const std::size_t slot = findSlot(frame.key, hash);
  Node* node = slot == std::size_t(-1) ? nullptr : nodeIn(slots_[slot]);
  std::optional<Frame> replaced;
  // Keeps a released object alive until it has been told.
  std::shared_ptr<CustomValue> oldObject;
  if (node != nullptr) {
    // Stamp 0 marks writes outside a batch, so it never counts as the batch's own.
    replacedOwn = stamp != 0 && node->cold().stamp == stamp;
    oldObject = heldObject(node);
    if (keepReplaced && !replacedOwn) replaced = takeFrame(node);
  }
  if (!frame.deleted) {
    // Value frames only ever raise the counter: after key 7 the next automatic key is 8, even if 7
    // is deleted later.
    if (frame.key.isInt() && static_cast<std::int64_t>(frame.key.asInt()) > autoIncrement_) {
      autoIncrement_ = frame.key.asInt();
    }
    if (object != nullptr) bind(*object, frame.key);
    // The key stays the same, so the node keeps its place in the list and the table, and only
    // value and stamp change.
    if (node != nullptr) {
      dropValue(node);
      storeValue(node, std::move(frame), encoded);
      node->cold().stamp = stamp;
    } else {
      addSlot(linkNew(std::move(frame), encoded, hash, stamp));
    }
  } else if (node != nullptr) {
    eraseSlot(slot);
    unlink(node);
    destroy(node);
  }
  if (node != nullptr) {
    // The node may already be destroyed here; its pointer serves only as a sign that an older
    // frame became obsolete.
    ++deletedEntries_;
    // Storing the same object again must not release it, as the entry still holds it.
    if (oldObject && oldObject.get() != object)
      static_cast<ZorelObject*>(oldObject.get())->release();
  }
  return replaced;
}

std::optional<Frame> KeyIndex::insert(Frame frame, std::span<const std::uint8_t> encoded) {
  bool replacedOwn = false;
  return insertStamped(std::move(frame), encoded, 0, true, true, replacedOwn);
}

void KeyIndex::insertFromFile(Frame frame, std::span<const std::uint8_t> encoded) {
  bool replacedOwn = false;
  // The bytes from the file are kept encoded, texts included, and a replaced value is dropped
  // without being decoded.
  insertStamped(std::move(frame), encoded, 0, false, false, replacedOwn);
}

bool KeyIndex::beginTransaction(FrameBatch frames) {
  return beginTransaction(frames.size(), [&](std::size_t i) {
    return IncomingFrame{std::move(frames[i]), {}};
  });
}

void KeyIndex::reserve(std::size_t entries) {
  // Doubles until the entries fill at most three quarters: 100 entries end at 256 slots, since 128
  // allow only 96. The table never shrinks here.
  std::size_t capacity = std::max<std::size_t>(16, slotCount_);
  while (entries * 4 > capacity * 3) capacity *= 2;
  if (capacity > slotCount_) rehash(capacity);
}

bool KeyIndex::beginTransaction(std::size_t count,
                                FunctionRef<IncomingFrame(std::size_t)> frameAt) {
  // A younger batch may overwrite what a pending one wrote: list the older
  // batches' keys before their stamps are overwritten.
  for (KeyTransaction& older : transactions_) listAdded(older);
  const std::uint64_t stamp = nextStamp_++;
  KeyTransaction t;
  t.stamp = stamp;
  reserve(count_ + count);
  bool addsAny = false;
  try {
    for (std::size_t i = 0; i < count; ++i) {
      IncomingFrame in = frameAt(i);
      addsAny = addsAny || !in.frame.deleted;
      bool replacedOwn = false;
      std::optional<Frame> replaced =
          insertStamped(std::move(in.frame), in.encoded, stamp, true, true, replacedOwn);
      // Only a frame from before the batch is restored when the batch is undone.
      if (replaced) {
        // Copied out first, because the frame that holds it is moved into the map by the next
        // statement.
        Key key = replaced->key;
        t.deleted.try_emplace(std::move(key), std::move(*replaced));
      }
    }
  } catch (...) {
    undo(t, false);  // the youngest batch: nothing to hand on
    throw;
  }
  // A batch made up only of deletions of absent keys ends here, with nothing to undo later.
  if (!addsAny && t.deleted.empty()) return false;
  transactions_.push_back(std::move(t));
  return true;
}

void KeyIndex::listAdded(KeyTransaction& t) {
  if (t.addedListed) return;
  // Walks the whole list, at most once per batch. It must run while the stamps still stand, since
  // a later write to the same key replaces them.
  for (Node* n = head_[0]; n != nullptr; n = n->links()[0]) {
    if (n->cold().stamp == t.stamp) t.added.push_back(n->key);
  }
  t.addedListed = true;
}

void KeyIndex::commitTransaction() {
  // The entries already hold the batch's values, so only the record for undoing it is dropped.
  if (!transactions_.empty()) transactions_.erase(transactions_.begin());
}

void KeyIndex::cancelTransaction() {
  if (transactions_.empty()) return;
  KeyTransaction t = std::move(transactions_.front());
  // Taken off the queue before undo(), which treats whatever is still queued as younger.
  transactions_.erase(transactions_.begin());
  undo(t, true);
}

void KeyIndex::putBack(const Key& key, Frame frame) {
  ZorelObject* object = frame.deleted ? nullptr : zorelObjectOf(frame.value);
  if (object != nullptr) bind(*object, key);  // it belongs here again
  const std::span<const std::uint8_t> encoded = encodingOf(frame, {}, true);
  const std::uint32_t hash = hashOf(key);
  const std::size_t slot = findSlot(key, hash);
  if (slot == std::size_t(-1)) {
    addSlot(linkNew(std::move(frame), encoded, hash, 0));
    return;
  }
  Node* node = nodeIn(slots_[slot]);
  std::shared_ptr<CustomValue> oldObject = heldObject(node);
  dropValue(node);
  storeValue(node, std::move(frame), encoded);
  // Stamp 0 detaches the entry from the cancelled batch, whose value it no longer holds.
  node->cold().stamp = 0;
  if (oldObject && oldObject.get() != object) static_cast<ZorelObject*>(oldObject.get())->release();
}

void KeyIndex::removeKey(const Key& key) {
  const std::size_t slot = findSlot(key, hashOf(key));
  if (slot == std::size_t(-1)) return;
  Node* node = nodeIn(slots_[slot]);
  // Holds the object past destroy(), so that release() can still be called on it.
  std::shared_ptr<CustomValue> oldObject = heldObject(node);
  eraseSlot(slot);
  unlink(node);
  destroy(node);
  if (oldObject) static_cast<ZorelObject*>(oldObject.get())->release();
}

// Undoes transaction `t`, which is no longer queued. With `handOn`, the
// transactions still queued are younger than it and inherit what it replaced.
void KeyIndex::undo(KeyTransaction& t, bool handOn) {
  std::vector<KeyTransaction> none;
  std::vector<KeyTransaction>& younger = handOn ? transactions_ : none;
  // Both listings come before any change, because putBack() resets stamps and would hide keys from
  // them.
  listAdded(t);
  for (KeyTransaction& y : younger) listAdded(y);
  auto contains = [](const auto& keys, const Key& k) {
    return std::find(keys.begin(), keys.end(), k) != keys.end();
  };
  for (auto& [key, old] : t.deleted) {
    bool handedOn = false;
    for (KeyTransaction& y : younger) {
      if (y.deleted.contains(key) || contains(y.added, key)) {
        // Say a key held A, this batch wrote B and a younger one wrote C. The younger record has B
        // as the earlier frame; it becomes A, and the entry keeps C. Only the first younger batch
        // that touched the key is corrected, as later ones displaced what that batch left.
        y.deleted.insert_or_assign(key, std::move(old));
        handedOn = true;
        break;
      }
    }
    if (!handedOn) putBack(key, std::move(old));
  }
  for (const Key& key : t.added) {
    const bool overridden = t.deleted.contains(key);
    bool found = false;
    for (KeyTransaction& y : younger) {
      if (y.deleted.contains(key)) {
        // The key did not exist before this batch, so the younger batch must not restore the
        // cancelled frame. Without the record, cancelling that batch too removes the key.
        if (!overridden) y.deleted.erase(key);
        found = true;
        break;
      }
      if (contains(y.added, key)) {
        found = true;
        break;
      }
    }
    // No younger batch touched the key and there is no earlier frame, so the entry goes. An
    // overridden key was already dealt with in the first loop.
    if (!found && !overridden) removeKey(key);
  }
}

}  // namespace hc::store
