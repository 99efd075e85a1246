/*
 * Follows objects through their life in a box: putting one binds it to that box and key, and
 * deleting or replacing it releases it again. Each test starts with two open boxes of one store
 * and checks that the objects, the boxes and any ZorelList agree on who belongs where. Closing and
 * reopening a box makes it load from its file, which tells what was written apart from what was
 * only in memory.
 */
#include "store/zorel_object.h"
#include "store/zorel.h"
#include "store_test_support.h"

#include <gtest/gtest.h>

namespace hc::store {
namespace {

using test::Patient;

// Returns a text either way, so a call that wrongly succeeds shows up as "(no error)" in the
// comparison. Other exception types pass through and fail the test.
std::string thrownMessage(const std::function<void()>& f) {
  try {
    f();
  } catch (const ZorelError& e) {
    return e.what();
  }
  return "(no error)";
}

class ZorelObjectTest : public ::testing::Test {
 protected:
  ZorelObjectTest() {
    zorel.setLogSink(nullptr);
    zorel.init(dir.path(), fs);
    zorel.registerAdapter(std::make_shared<test::PatientAdapter>());
    a = zorel.openBox("a");
    b = zorel.openBox("b");
  }
  static std::shared_ptr<Patient> patient(const char* name) {
    return std::make_shared<Patient>(name, 30);
  }

  // Members are destroyed from last to first, so the boxes and the store go before the folder they
  // work in.
  test::TempDir dir;
  std::shared_ptr<test::FaultyFileSystem> fs = std::make_shared<test::FaultyFileSystem>();
  Zorel zorel;
  std::shared_ptr<Box<>> a;
  std::shared_ptr<Box<>> b;
};

TEST_F(ZorelObjectTest, AnObjectBelongsToOneBoxUnderOneKey) {
  auto p = patient("Rana");
  a->put("r", p);
  EXPECT_EQ(p->box(), a);
  EXPECT_EQ(p->key(), Key("r"));
  EXPECT_EQ(thrownMessage([&] { b->put("r", p); }),
            "The same instance of an ZorelObject cannot be stored in two different boxes.");
  EXPECT_EQ(thrownMessage([&] { a->put("other", p); }),
            "The same instance of an ZorelObject cannot be stored with two different keys (\"r\" "
            "and \"other\").");
  EXPECT_FALSE(b->containsKey("r"));
  EXPECT_FALSE(a->containsKey("other"));
  EXPECT_NO_THROW(a->put("r", p));  // its own key again: written again
}

TEST_F(ZorelObjectTest, SaveWritesTheObjectBack) {
  auto p = patient("Sami");
  EXPECT_EQ(thrownMessage([&] { p->save(); }), "This object is currently not in a box.");
  a->put(1, p);
  // Changes the object in memory only; save() is what stores the new age under the object's key.
  // The box is then reopened so that 31 has to come from the file.
  p->age = 31;
  p->save();
  a->close();
  a = zorel.openBox("a");
  EXPECT_EQ(a->get(1).object<Patient>()->age, 31);
  // p still belongs to the closed box, not to the one now open under the same name.
  EXPECT_EQ(thrownMessage([&] { p->save(); }), "Box has already been closed.");
}

TEST_F(ZorelObjectTest, OverwritingOrDeletingReleasesTheObject) {
  auto first = patient("first");
  auto second = patient("second");
  a->put("k", first);
  a->put("k", second);
  EXPECT_FALSE(first->isInBox());
  EXPECT_EQ(first->box(), nullptr);
  EXPECT_EQ(thrownMessage([&] { first->save(); }), "This object is currently not in a box.");
  a->deleteKey("k");
  EXPECT_FALSE(second->isInBox());
  EXPECT_NO_THROW(b->put("k", second));  // released objects may go elsewhere
}

TEST_F(ZorelObjectTest, AFailedPutRestoresTheBindings) {
  auto old = patient("old");
  auto fresh = patient("fresh");
  a->put("k", old);
  // Makes the write fail after fresh has been offered for the key, so old must end up bound as
  // before. The hook is taken out before old->save(), which has to write.
  fs->beforeWrite = [](const std::filesystem::path&, std::size_t&) {
    throw std::system_error(std::make_error_code(std::errc::io_error), "write");
  };
  EXPECT_THROW(a->put("k", fresh), std::system_error);
  fs->beforeWrite = nullptr;
  EXPECT_EQ(a->get("k").object<Patient>(), old);
  EXPECT_EQ(old->key(), Key("k"));
  EXPECT_NO_THROW(old->save());
  EXPECT_FALSE(fresh->isInBox());
}

TEST_F(ZorelObjectTest, ListsStoreKeysAndResolveLiveObjects) {
  auto x = patient("x");
  auto y = patient("y");
  auto z = patient("z");
  a->putAll({{1, x}, {2, y}, {3, z}});
  b->put("list", std::make_shared<ZorelList>(a, std::vector<ZorelList::Member>{x, y, z, x}));
  EXPECT_EQ(x->linkCount(*b->get("list").as<std::shared_ptr<ZorelList>>()), 2);
  // The list was stored with the members 1, 2, 3, 1. Without key 2 it reads 1, 3, 1, hence the
  // size of 3 and the two links to the object under key 1.
  a->deleteKey(2);
  b->close();
  a->close();

  // A list read back resolves its keys once its box is open; deleted keys drop out.
  b = zorel.openBox("b");
  auto list = b->get("list").as<std::shared_ptr<ZorelList>>();
  EXPECT_EQ(list->boxName(), "a");
  EXPECT_EQ(thrownMessage([&] { list->size(); }),
            "To use this list, you have to open the box \"a\" first.");
  a = zorel.openBox("a");
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ(list->at(0)->key(), Key(1));
  EXPECT_EQ(list->at(1)->key(), Key(3));
  EXPECT_EQ(list->at(0), a->get(1).object<ZorelObject>());
  EXPECT_EQ(list->at(0)->linkCount(*list), 2);
}

TEST_F(ZorelObjectTest, ListLinksFollowChanges) {
  auto x = patient("x");
  auto y = patient("y");
  a->putAll({{1, x}, {2, y}});
  ZorelList list(a, {x, y, x});
  EXPECT_EQ(x->linkCount(list), 2);
  // x, y, x becomes y, x: the first match goes.
  EXPECT_TRUE(list.remove(*x));  // one occurrence
  EXPECT_EQ(x->linkCount(list), 1);
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(list.at(0), y);

  a->put(2, patient("replacement"));  // releases y
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(list.at(0), x);

  EXPECT_EQ(thrownMessage([&] { list.add(patient("loose")); }),
            "ZorelObjects needs to be in the box \"a\".");
  auto inB = patient("b");
  b->put(1, inB);
  EXPECT_EQ(thrownMessage([&] { list.add(inB); }), "ZorelObjects needs to be in the box \"a\".");

  auto w = patient("w");
  a->put(3, w);
  list.add(w);
  // The list is x, w here; the range from 0 up to 1 covers x alone and becomes w, which leaves w,
  // w.
  list.setRange(0, 1, {w});
  EXPECT_EQ(x->linkCount(list), 0);
  EXPECT_EQ(w->linkCount(list), 2);
  EXPECT_EQ(list.removeLast(), w);
  list.truncate(0);
  EXPECT_EQ(w->linkCount(list), 0);
  EXPECT_THROW(list.removeLast(), std::out_of_range);
}

TEST_F(ZorelObjectTest, ADestroyedListLeavesNoLinkBehind) {
  auto x = patient("x");
  a->put(1, x);
  {
    ZorelList list(a, {x});
    EXPECT_EQ(x->linkCount(list), 1);
  }
  a->put(1, patient("y"));  // releasing x must not touch the destroyed list
  EXPECT_FALSE(x->isInBox());
}

}  // namespace
}  // namespace hc::store
