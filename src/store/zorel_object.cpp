/*
 * Keeps objects stored in a box in step with the lists that hold them. An object counts in links_
 * how many places it has in each list, and a list adjusts that count as members come and go.
 * Releasing an object clears its counts and flags its lists; a flagged list erases members without
 * a count on its next call to members(). Member access goes through members(), which also turns
 * stored keys into live objects on first use.
 */
#include "store/zorel_object.h"

#include "store/box.h"
#include "store/store_state.h"

#include <algorithm>
#include <stdexcept>

namespace hc::store {

namespace {

// Compares owners, not locked pointers, so two handles to the same box still match after it is
// gone.
bool sameBox(const std::weak_ptr<BoxCore>& a, const std::weak_ptr<BoxCore>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

// --- ZorelObject ---------------------------------------------------------------------------

int ZorelObject::linkCount(const ZorelList& list) const noexcept {
  for (const auto& [l, count] : links_) {
    if (l == &list) return count;
  }
  return 0;
}

void ZorelObject::requireInBox() const {
  if (!key_) throw ZorelError("This object is currently not in a box.");
}

void ZorelObject::save() {
  requireInBox();
  const std::shared_ptr<BoxCore> box = box_.lock();
  if (!box) throw ZorelError("Box has already been closed.");
  box->put(*key_, Value(shared_from_this()));
}

// The lists are flagged first, while links_ still names them. Once it is empty, linkCount gives 0,
// which is what members() looks for when it erases.
void ZorelObject::release() noexcept {
  for (auto& [list, count] : links_) list->invalidate();
  links_.clear();
  box_.reset();
  key_.reset();
}

void ZorelObject::link(ZorelList* list) {
  requireInBox();
  for (auto& [l, count] : links_) {
    if (l == list) {
      ++count;
      return;
    }
  }
  links_.emplace_back(list, 1);
}

// A released object has no entries left, so unlinking it changes nothing.
void ZorelObject::unlink(ZorelList* list) noexcept {
  for (auto it = links_.begin(); it != links_.end(); ++it) {
    if (it->first == list) {
      if (--it->second == 0) links_.erase(it);
      return;
    }
  }
}

// --- ZorelList --------------------------------------------------------------------------------

ZorelList::ZorelList(const std::shared_ptr<BoxCore>& box, std::vector<Member> objects)
    : store_(box->store()), boxName_(box->name()), box_(box), members_(std::vector<Member>{}) {
  addAll(std::move(objects));
}

ZorelList::ZorelList(std::weak_ptr<detail::StoreState> store, std::string boxName,
                     std::vector<Key> keys)
    : store_(std::move(store)), boxName_(std::move(boxName)), keys_(std::move(keys)) {}

ZorelList::~ZorelList() {
  if (!members_) return;
  // A member held twice is visited twice, which takes its count from 2 to 0.
  for (const Member& m : *members_) m->unlink(this);
}

std::shared_ptr<BoxCore> ZorelList::resolveBox() {
  if (auto box = box_.lock()) return box;
  std::shared_ptr<BoxCore> box;
  if (auto store = store_.lock()) box = store->openBoxNamed(detail::lowerCased(boxName_));
  if (!box) {
    throw ZorelError("To use this list, you have to open the box \"" + boxName_ + "\" first.");
  }
  box_ = box;
  return box;
}

std::vector<ZorelList::Member>& ZorelList::members() {
  if (!members_) {
    const std::shared_ptr<BoxCore> box = resolveBox();
    std::vector<Member> resolved;
    resolved.reserve(keys_.size());
    for (const Key& key : keys_) {
      std::optional<Value> value =
          box->find(key);  // "Box has already been closed." on a closed box
      if (!value) continue;
      Member object = value->object<ZorelObject>();
      if (!object) throw TypeError("ZorelList member " + key.toString() + " is not a ZorelObject.");
      object->link(this);
      resolved.push_back(std::move(object));
    }
    members_ = std::move(resolved);
    keys_.clear();
    keys_.shrink_to_fit();
    invalidated_ = false;
  } else if (invalidated_) {
    std::erase_if(*members_, [this](const Member& m) { return m->linkCount(*this) == 0; });
    invalidated_ = false;
  }
  return *members_;
}

void ZorelList::checkInBox(const ZorelObject& object) {
  const std::weak_ptr<BoxCore> box = resolveBox();
  if (!object.isInBox() || !sameBox(object.box_, box)) {
    throw ZorelError("ZorelObjects needs to be in the box \"" + boxName_ + "\".");
  }
}

std::optional<std::size_t> ZorelList::indexOf(const ZorelObject& object) {
  const auto& m = members();
  for (std::size_t i = 0; i < m.size(); ++i) {
    if (m[i].get() == &object) return i;
  }
  return std::nullopt;
}

std::vector<Key> ZorelList::memberKeys() {
  std::vector<Key> keys;
  for (const Member& m : members()) {
    m->requireInBox();
    keys.push_back(*m->key());
  }
  return keys;
}

void ZorelList::add(Member object) {
  // members() has to prune before link() runs: the old entry of an object released and then stored
  // again would otherwise gain a count and stay.
  auto& m = members();
  checkInBox(*object);
  object->link(this);
  m.push_back(std::move(object));
}

void ZorelList::addAll(std::vector<Member> objects) {
  for (Member& object : objects) add(std::move(object));
}

void ZorelList::set(std::size_t index, Member object) {
  auto& m = members();
  checkInBox(*object);
  if (index >= m.size()) throw std::out_of_range("ZorelList index out of range");
  // Linking comes before the swap, so if it throws, the slot keeps its old member. Setting the
  // same object again takes its count from 1 to 2 and back to 1.
  object->link(this);
  Member old = std::exchange(m[index], std::move(object));
  old->unlink(this);
}

void ZorelList::truncate(std::size_t length) {
  auto& m = members();
  if (length > m.size()) throw std::out_of_range("A ZorelList cannot grow by setting its length");
  for (std::size_t i = length; i < m.size(); ++i) m[i]->unlink(this);
  m.resize(length);
}

ZorelList::Member ZorelList::removeLast() {
  auto& m = members();
  if (m.empty()) throw std::out_of_range("No element");
  Member last = std::move(m.back());
  m.pop_back();
  last->unlink(this);
  return last;
}

bool ZorelList::remove(const ZorelObject& object) {
  const std::optional<std::size_t> at = indexOf(object);
  if (!at) return false;
  auto& m = members();
  // Shifts the tail left by one, then cuts the duplicate: removing A from [A, B, C] gives [B, B,
  // C], [B, C, C], then [B, C]. The first set() may drop the last reference to object, so it is
  // not read after indexOf().
  for (std::size_t i = *at; i + 1 < m.size(); ++i) set(i, m[i + 1]);
  truncate(m.size() - 1);
  return true;
}

void ZorelList::setRange(std::size_t start, std::size_t end, const std::vector<Member>& source,
                         std::size_t skipCount) {
  auto& m = members();
  // skipCount is checked before the subtraction, which would wrap round if it were larger than the
  // source size.
  if (start > end || end > m.size() || skipCount > source.size() ||
      end - start > source.size() - skipCount) {
    throw std::out_of_range("ZorelList range out of range");
  }
  // The direction matters if source is the list's own vector. With [A, B, C], start 1, end 3 and
  // skipCount 0, going backwards gives [A, A, B]; going forwards would read the overwritten slot
  // and give [A, A, A].
  if (skipCount < start) {
    for (std::size_t i = end; i-- > start;) set(i, source[skipCount + (i - start)]);
  } else {
    for (std::size_t i = start; i < end; ++i) set(i, source[skipCount + (i - start)]);
  }
}

}  // namespace hc::store
