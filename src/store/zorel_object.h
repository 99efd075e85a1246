#pragma once
// Box-linked objects and lists.
//
// ZorelObject: base of stored records that know the box and key they are
// stored under, so they can save themselves. The box binds an object when it
// is stored; storing the same instance in another box, or under another key,
// is refused. When the object's entry is overwritten by another value or
// removed, the object is released: it leaves its box and drops out of every
// list that holds it. Objects are always held by std::shared_ptr.
//
// ZorelList: a list of ZorelObjects of one box, stored as the box name and the
// members' keys (type id 12). A list read from a file resolves its keys to the
// box's live objects when it is first used; keys the box no longer holds are
// skipped. The box must be open then.
//
// Thread rules: objects and lists are not synchronised. Use them on the
// thread that uses their store (the box operations they call lock the store
// themselves). A list must not be shared between threads.

#include "store/key.h"
#include "store/value.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hc::store {

class BoxCore;
class KeyIndex;
class ValueReader;
namespace detail {
struct StoreState;
}

class ZorelObject : public CustomValue {
 public:
  ~ZorelObject() override = default;

  // The box that holds the object, or nullptr.
  std::shared_ptr<BoxCore> box() const { return key_ ? box_.lock() : nullptr; }
  // The object's key in that box, or nullopt.
  const std::optional<Key>& key() const noexcept { return key_; }
  bool isInBox() const noexcept { return key_.has_value(); }
  // How many times `list` holds this object.
  int linkCount(const ZorelList& list) const noexcept;

  // Throws ZorelError "This object is currently not in a box." when not stored.
  void requireInBox() const;
  // Writes the object back under its key (Box::put on its box): requireInBox's
  // error, "Box has already been closed.", or the put's own failure.
  void save();

 protected:
  ZorelObject() = default;
  // A copy is a new object in no box and no list.
  ZorelObject(const ZorelObject& other) : CustomValue(other) {}
  ZorelObject& operator=(const ZorelObject&) { return *this; }

 private:
  friend class KeyIndex;
  friend class ZorelList;

  void release() noexcept;
  void link(ZorelList* list);
  void unlink(ZorelList* list) noexcept;

  std::weak_ptr<BoxCore> box_;
  std::optional<Key> key_;
  std::vector<std::pair<ZorelList*, int>> links_;
};

class ZorelList {
 public:
  using Member = std::shared_ptr<ZorelObject>;

  // A list of objects stored in `box` (ZorelError "ZorelObjects needs to be in
  // the box "<name>"." for one that is not).
  explicit ZorelList(const std::shared_ptr<BoxCore>& box, std::vector<Member> objects = {});
  ~ZorelList();
  ZorelList(const ZorelList&) = delete;
  ZorelList& operator=(const ZorelList&) = delete;

  const std::string& boxName() const noexcept { return boxName_; }

  // --- reading (each resolves the members first) ---
  std::size_t size() { return members().size(); }
  bool empty() { return members().empty(); }
  // Throws std::out_of_range for an index past the end.
  const Member& at(std::size_t index) { return members().at(index); }
  std::vector<Member> toVector() { return members(); }
  std::vector<Member>::const_iterator begin() { return members().cbegin(); }
  std::vector<Member>::const_iterator end() { return members().cend(); }
  std::optional<std::size_t> indexOf(const ZorelObject& object);
  bool contains(const ZorelObject& object) { return indexOf(object).has_value(); }
  // The member keys, in order (what the file stores).
  std::vector<Key> memberKeys();

  // --- changing ---
  void add(Member object);
  void addAll(std::vector<Member> objects);
  void set(std::size_t index, Member object);
  // Cuts the list to `length` members (which must not be more than it has).
  void truncate(std::size_t length);
  // The last member, removed; throws std::out_of_range on an empty list.
  Member removeLast();
  // Removes the first occurrence of `object`; false when the list does not hold it.
  bool remove(const ZorelObject& object);
  // Members [start, end) become source[skipCount ...], assigned one by one.
  void setRange(std::size_t start, std::size_t end, const std::vector<Member>& source,
                std::size_t skipCount = 0);

 private:
  friend class ValueReader;
  friend class ZorelObject;

  ZorelList(std::weak_ptr<detail::StoreState> store, std::string boxName, std::vector<Key> keys);
  std::shared_ptr<BoxCore> resolveBox();
  std::vector<Member>& members();
  void checkInBox(const ZorelObject& object);
  void invalidate() noexcept {
    if (members_) invalidated_ = true;
  }

  std::weak_ptr<detail::StoreState> store_;
  std::string boxName_;
  std::vector<Key> keys_;
  std::weak_ptr<BoxCore> box_;
  std::optional<std::vector<Member>> members_;
  bool invalidated_ = false;
};

}  // namespace hc::store
