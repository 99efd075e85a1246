#include "store/key_index.h"

#include "store/box.h"
#include "store/zorel_object.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <new>

namespace hc::store {

// Nodes are carved from blocks that grow from 4 KiB to 2 MiB (huge pages from
// there on, see large_memory.h); a removed node goes to a free list of its
// height and is reused.
class KeyIndex::Arena {
 public:
  void* allocate(int height) {
    if (void* p = free_[static_cast<std::size_t>(height)]) {
      free_[static_cast<std::size_t>(height)] = *static_cast<void**>(p);
      return p;
    }
    const std::size_t bytes = nodeBytes(height);
    if (left_ < bytes) {
      blocks_.emplace_back(std::max(nextBlock_, bytes));
      cursor_ = blocks_.back().data();
      left_ = blocks_.back().size();
      nextBlock_ = std::min(nextBlock_ * 4, large::kHugePage);
    }
    void* p = cursor_;
    cursor_ += bytes;
    left_ -= bytes;
    return p;
  }
  void release(void* p, int height) noexcept {
    *static_cast<void**>(p) = free_[static_cast<std::size_t>(height)];
    free_[static_cast<std::size_t>(height)] = p;
  }
  void reset() noexcept {
    blocks_.clear();
    cursor_ = nullptr;
    left_ = 0;
    nextBlock_ = 4096;
    free_.fill(nullptr);
  }

 private:
  static std::size_t nodeBytes(int height) noexcept {
    return sizeof(Node) + static_cast<std::size_t>(height) * sizeof(Node*);
  }
  static_assert(sizeof(Node) % alignof(Node*) == 0);

  std::vector<large::Bytes> blocks_;
  std::uint8_t* cursor_ = nullptr;
  std::size_t left_ = 0;
  std::size_t nextBlock_ = 4096;
  std::array<void*, kMaxHeight + 1> free_{};
};

namespace {

ZorelObject* zorelObjectOf(const Value& value) noexcept {
  const auto* p = value.getIf<std::shared_ptr<CustomValue>>();
  return p != nullptr ? dynamic_cast<ZorelObject*>(p->get()) : nullptr;
}

constexpr std::uint64_t kFibonacci = 0x9E3779B97F4A7C15ull;

}  // namespace

KeyIndex::KeyIndex()
    : arena_(std::make_unique<Arena>()),
      random_(
          static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) |
          1) {
  tail_.fill(head_.data());
}

KeyIndex::~KeyIndex() {
  clear();
}

void KeyIndex::clear() {
  transactions_.clear();
  Node* n = head_[0];
  while (n != nullptr) {
    Node* next = n->links()[0];
    n->~Node();
    n = next;
  }
  arena_->reset();
  head_.fill(nullptr);
  tail_.fill(head_.data());
  last_ = nullptr;
  height_ = 1;
  count_ = 0;
  slots_.clear();
  slots_.shrink_to_fit();
  shift_ = 64;
}

// --- lookups ------------------------------------------------------------------------

std::size_t KeyIndex::hashOf(const Key& key) noexcept {
  return KeyHash()(key) * kFibonacci;
}

std::size_t KeyIndex::findSlot(const Key& key, std::size_t hash) const noexcept {
  if (slots_.empty()) return std::size_t(-1);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash >> shift_;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.node == nullptr) return std::size_t(-1);
    if (s.hash == hash && s.node->frame.key == key) return i;
  }
}

const Frame* KeyIndex::get(const Key& key) const {
  const std::size_t slot = findSlot(key, hashOf(key));
  return slot == std::size_t(-1) ? nullptr : &slots_[slot].node->frame;
}

std::vector<const Frame*> KeyIndex::frames() const {
  std::vector<const Frame*> out;
  out.reserve(count_);
  forEachFrame([&](const Frame& f) { out.push_back(&f); });
  return out;
}

std::vector<Frame*> KeyIndex::mutableFrames() {
  std::vector<Frame*> out;
  out.reserve(count_);
  for (Node* n = head_[0]; n != nullptr; n = n->links()[0]) out.push_back(&n->frame);
  return out;
}

// --- hash table (linear probing, backward-shift deletion) -------------------------

void KeyIndex::rehash(std::size_t capacity) {
  auto old = std::move(slots_);
  slots_.assign(capacity, Slot{0, nullptr});
  shift_ = 64 - static_cast<std::size_t>(std::countr_zero(capacity));
  const std::size_t mask = capacity - 1;
  for (const Slot& s : old) {
    if (s.node == nullptr) continue;
    std::size_t i = s.hash >> shift_;
    while (slots_[i].node != nullptr) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

void KeyIndex::addSlot(std::size_t hash, Node* node) {
  if ((count_ + 1) * 4 > slots_.size() * 3) rehash(std::max<std::size_t>(16, slots_.size() * 2));
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash >> shift_;
  while (slots_[i].node != nullptr) i = (i + 1) & mask;
  slots_[i] = Slot{hash, node};
}

void KeyIndex::eraseSlot(std::size_t slot) noexcept {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = slot;
  for (std::size_t j = (i + 1) & mask; slots_[j].node != nullptr; j = (j + 1) & mask) {
    const std::size_t home = slots_[j].hash >> shift_;
    if (((j - home) & mask) >= ((j - i) & mask)) {
      slots_[i] = slots_[j];
      i = j;
    }
  }
  slots_[i] = Slot{0, nullptr};
}

// --- skip list ------------------------------------------------------------------------

int KeyIndex::randomHeight() {
  // xorshift64: one fair coin per bit; count the heads before the first tail.
  random_ ^= random_ << 13;
  random_ ^= random_ >> 7;
  random_ ^= random_ << 17;
  const int heads = std::min(std::countr_one(random_), kMaxHeight - 1);
  return 1 + heads;
}

KeyIndex::Node* KeyIndex::ownerOf(Node** links) noexcept {
  if (links == head_.data()) return nullptr;
  return reinterpret_cast<Node*>(reinterpret_cast<char*>(links) - sizeof(Node));
}

KeyIndex::Node* KeyIndex::linkNew(Frame frame, std::uint64_t stamp) {
  std::array<Node**, kMaxHeight> update{};
  if (last_ == nullptr || zorelKeyCompare(frame.key, last_->frame.key) > 0) {
    // Appending after the last key (keys written in ascending order): no search.
    update = tail_;
  } else {
    Node** links = head_.data();
    for (int level = height_ - 1; level >= 0; --level) {
      Node* next;
      while ((next = links[level]) != nullptr && zorelKeyCompare(next->frame.key, frame.key) < 0) {
        links = next->links();
      }
      update[static_cast<std::size_t>(level)] = links;
    }
  }
  int height = randomHeight();
  if (height > height_) {
    height = height_ + 1;
    update[static_cast<std::size_t>(height_)] = head_.data();
    ++height_;
  }
  void* memory = arena_->allocate(height);
  Node* node = new (memory) Node{std::move(frame), stamp, static_cast<std::uint8_t>(height)};
  Node** links = node->links();
  for (int level = 0; level < height; ++level) {
    Node** prev = update[static_cast<std::size_t>(level)];
    links[level] = prev[level];
    prev[level] = node;
    if (links[level] == nullptr) tail_[static_cast<std::size_t>(level)] = links;
  }
  if (links[0] == nullptr) last_ = node;
  ++count_;
  return node;
}

void KeyIndex::unlink(Node* node) {
  std::array<Node**, kMaxHeight> update{};
  Node** links = head_.data();
  for (int level = height_ - 1; level >= 0; --level) {
    Node* next;
    while ((next = links[level]) != nullptr && next != node &&
           zorelKeyCompare(next->frame.key, node->frame.key) < 0) {
      links = next->links();
    }
    update[static_cast<std::size_t>(level)] = links;
  }
  Node** own = node->links();
  for (int level = 0; level < node->height; ++level) {
    Node** prev = update[static_cast<std::size_t>(level)];
    prev[level] = own[level];
    if (tail_[static_cast<std::size_t>(level)] == own)
      tail_[static_cast<std::size_t>(level)] = prev;
  }
  if (last_ == node) last_ = ownerOf(update[0]);
  while (height_ > 1 && head_[static_cast<std::size_t>(height_ - 1)] == nullptr) --height_;
  --count_;
}

void KeyIndex::destroy(Node* node) {
  const int height = node->height;
  node->~Node();
  arena_->release(node, height);
}

// --- ZorelObject binding ----------------------------------------------------------------

void KeyIndex::checkBinding(const ZorelObject& object, const Key& key) const {
  if (!object.key_) return;
  const std::shared_ptr<BoxCore> current = object.box_.lock();
  if (!current || !current->isOpen()) return;  // a closed box no longer holds it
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

void KeyIndex::releaseIfOther(const Frame& old, const ZorelObject* keep) {
  if (old.deleted) return;
  ZorelObject* object = zorelObjectOf(old.value);
  if (object != nullptr && object != keep) object->release();
}

// --- insert and transactions ----------------------------------------------------------------

std::optional<Frame> KeyIndex::insertStamped(Frame frame, std::uint64_t stamp, bool& replacedOwn) {
  replacedOwn = false;
  ZorelObject* object = frame.deleted ? nullptr : zorelObjectOf(frame.value);
  if (object != nullptr) checkBinding(*object, frame.key);

  const std::size_t hash = hashOf(frame.key);
  const std::size_t slot = findSlot(frame.key, hash);
  std::optional<Frame> replaced;
  if (!frame.deleted) {
    if (frame.key.isInt() && static_cast<std::int64_t>(frame.key.asInt()) > autoIncrement_) {
      autoIncrement_ = frame.key.asInt();
    }
    if (object != nullptr) bind(*object, frame.key);
    if (slot != std::size_t(-1)) {
      Node* node = slots_[slot].node;
      replacedOwn = stamp != 0 && node->stamp == stamp;
      replaced = std::move(node->frame);
      node->frame = std::move(frame);
      node->stamp = stamp;
    } else {
      Node* node = linkNew(std::move(frame), stamp);
      addSlot(hash, node);
    }
  } else if (slot != std::size_t(-1)) {
    Node* node = slots_[slot].node;
    replacedOwn = stamp != 0 && node->stamp == stamp;
    eraseSlot(slot);
    unlink(node);
    replaced = std::move(node->frame);
    destroy(node);
  }
  if (replaced) {
    ++deletedEntries_;
    releaseIfOther(*replaced, object);
  }
  return replaced;
}

bool KeyIndex::beginTransaction(FrameBatch frames) {
  return beginTransaction(frames.size(), [&](std::size_t i) { return std::move(frames[i]); });
}

void KeyIndex::reserve(std::size_t entries) {
  std::size_t capacity = std::max<std::size_t>(16, slots_.size());
  while (entries * 4 > capacity * 3) capacity *= 2;
  if (capacity > slots_.size()) rehash(capacity);
}

bool KeyIndex::beginTransaction(std::size_t count,
                                const std::function<Frame(std::size_t)>& frameAt) {
  const std::uint64_t stamp = nextStamp_++;
  KeyTransaction t;
  t.added.reserve(count);
  reserve(count_ + count);
  try {
    for (std::size_t i = 0; i < count; ++i) {
      Frame frame = frameAt(i);
      if (!frame.deleted) t.added.push_back(frame.key);
      bool replacedOwn = false;
      std::optional<Frame> replaced = insertStamped(std::move(frame), stamp, replacedOwn);
      // Only a frame from before the batch is restored when the batch is undone.
      if (replaced && !replacedOwn) {
        Key key = replaced->key;
        t.deleted.try_emplace(std::move(key), std::move(*replaced));
      }
    }
  } catch (...) {
    undo(t, false);  // the youngest batch: nothing to hand on
    throw;
  }
  if (t.added.empty() && t.deleted.empty()) return false;
  transactions_.push_back(std::move(t));
  return true;
}

void KeyIndex::commitTransaction() {
  if (!transactions_.empty()) transactions_.erase(transactions_.begin());
}

void KeyIndex::cancelTransaction() {
  if (transactions_.empty()) return;
  KeyTransaction t = std::move(transactions_.front());
  transactions_.erase(transactions_.begin());
  undo(t, true);
}

void KeyIndex::putBack(const Key& key, Frame frame) {
  ZorelObject* object = frame.deleted ? nullptr : zorelObjectOf(frame.value);
  if (object != nullptr) bind(*object, key);  // it belongs here again
  const std::size_t hash = hashOf(key);
  const std::size_t slot = findSlot(key, hash);
  if (slot != std::size_t(-1)) {
    Node* node = slots_[slot].node;
    Frame old = std::move(node->frame);
    node->frame = std::move(frame);
    node->stamp = 0;
    releaseIfOther(old, object);
  } else {
    addSlot(hash, linkNew(std::move(frame), 0));
  }
}

void KeyIndex::removeKey(const Key& key) {
  const std::size_t slot = findSlot(key, hashOf(key));
  if (slot == std::size_t(-1)) return;
  Node* node = slots_[slot].node;
  eraseSlot(slot);
  unlink(node);
  releaseIfOther(node->frame, nullptr);
  destroy(node);
}

// Undoes transaction `t`, which is no longer queued. With `handOn`, the
// transactions still queued are younger than it and inherit what it replaced.
void KeyIndex::undo(KeyTransaction& t, bool handOn) {
  std::vector<KeyTransaction> none;
  std::vector<KeyTransaction>& younger = handOn ? transactions_ : none;
  auto contains = [](const auto& keys, const Key& k) {
    return std::find(keys.begin(), keys.end(), k) != keys.end();
  };
  for (auto& [key, old] : t.deleted) {
    bool handedOn = false;
    for (KeyTransaction& y : younger) {
      if (y.deleted.contains(key) || contains(y.added, key)) {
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
        if (!overridden) y.deleted.erase(key);
        found = true;
        break;
      }
      if (contains(y.added, key)) {
        found = true;
        break;
      }
    }
    if (!found && !overridden) removeKey(key);
  }
}

}  // namespace hc::store
