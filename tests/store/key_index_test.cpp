/*
 * Exercises the in-memory index that maps each key to its current frame, without opening a store
 * file. Single frames go in through insert, or insertFromFile together with their encoded bytes. A
 * batch takes effect at beginTransaction and stays queued until commitTransaction keeps it or
 * cancelTransaction undoes it; with several queued, cancelling takes the oldest. The tests look at
 * the outcome through the key order, the lookups and the counts of live and obsolete frames.
 */
#include "store/key_index.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace hc::store {
namespace {

std::vector<Key> keysOf(const KeyIndex& index) {
  return index.keys();
}

// An absent key comes back as a marker text that no test stores, so it shows up as a plain
// mismatch instead of an access to an empty optional.
Value valueAt(const KeyIndex& index, const Key& key) {
  return index.get(key).value_or(Value("<absent>"));
}

FrameBatch batch(std::initializer_list<Frame> frames) {
  return FrameBatch(frames);
}

TEST(KeyIndex, ListsKeysInStoreOrder) {
  KeyIndex index;
  for (const Key& k : {Key("b"), Key(10), Key("a"), Key(2)}) index.insert(Frame::valueFrame(k, 0));
  // Integer keys come before text keys and sort by number: 2 precedes 10, which text order would
  // reverse.
  EXPECT_EQ(keysOf(index), (std::vector<Key>{2, 10, "a", "b"}));
}

// Random inserts and removals against std::map: order, lookups and counts agree.
TEST(KeyIndex, AgreesWithAnOrderedMapUnderRandomChanges) {
  std::mt19937 random(7);
  KeyIndex index;
  std::map<Key, int> model;
  // Includes characters of two, three and four UTF-8 bytes, so that the order of text keys is
  // tried beyond ASCII.
  const char* texts[] = {"",         "a", "ab", "b", "z", "é", "\xEF\xBC\xA1", "\xF0\x9F\x98\x80",
                         "key000001"};
  for (int step = 0; step < 20000; ++step) {
    // Only 300 different keys arise over 20000 steps, so overwrites and removals of present keys
    // are frequent.
    const int pick = static_cast<int>(random() % 300);
    // Multiplying by 7919 scatters 200 distinct integers over 0 to 999: picks 1 and 2 give 919 and
    // 838. Picks from 200 up make texts: 200 gives "ab5", from 200 % 9 = 2 and 200 % 13 = 5.
    const Key key = pick < 200 ? Key(pick * 7919u % 1000u)
                               : Key(std::string(texts[pick % 9]) + std::to_string(pick % 13));
    if (random() % 3 == 0) {
      const bool had = model.erase(key) > 0;
      // For a deletion, insert returns a frame exactly when the key was present, which the model's
      // erase has just told.
      EXPECT_EQ(index.insert(Frame::deletion(key)).has_value(), had);
    } else {
      model[key] = step;
      index.insert(Frame::valueFrame(key, step));
    }
    // The full comparison walks the whole model, so it runs on every thousandth step and once more
    // after the last change.
    if (step % 1000 == 0 || step == 19999) {
      ASSERT_EQ(index.length(), model.size());
      std::vector<Key> expected;
      for (const auto& [k, v] : model) {
        expected.push_back(k);
        ASSERT_EQ(valueAt(index, k), Value(v));
      }
      // The model lists its keys in the order of Key's own comparison, and the index has to give
      // the same sequence.
      ASSERT_EQ(keysOf(index), expected);
    }
  }
}

TEST(KeyIndex, CountsObsoleteFramesAndTheLargestIntegerKey) {
  KeyIndex index;
  index.insert(Frame::valueFrame("a", 1));
  index.insert(Frame::valueFrame("a", 2));
  index.insert(Frame::deletion("a"));
  EXPECT_EQ(index.length(), 0u);
  // The second put makes the first obsolete and the deletion makes the second obsolete. The
  // deletion frame itself is not counted, or this would be 3.
  EXPECT_EQ(index.deletedEntries(), 2u);

  index.insert(Frame::valueFrame(7, 0));
  index.insert(Frame::valueFrame(3, 0));
  // The largest key counts, not the latest: 3 went in after 7. Each call also uses up its number,
  // so the next one gives 9 though nothing was inserted between.
  EXPECT_EQ(index.autoIncrement(), 8);
  EXPECT_EQ(index.autoIncrement(), 9);
}

TEST(KeyIndex, TwoPutsOfOneKeyInOneBatch) {
  KeyIndex index;
  ASSERT_TRUE(
      index.beginTransaction(batch({Frame::valueFrame("k", 1), Frame::valueFrame("k", 2)})));
  index.commitTransaction();
  EXPECT_EQ(index.deletedEntries(), 1u);
  ASSERT_TRUE(
      index.beginTransaction(batch({Frame::valueFrame("k", 3), Frame::valueFrame("k", 4)})));
  index.commitTransaction();
  // The second batch adds two to the earlier one: 3 replaces 2, then 4 replaces 3.
  EXPECT_EQ(index.deletedEntries(), 3u);
  EXPECT_EQ(valueAt(index, "k"), Value(4));
}

TEST(KeyIndex, ABatchThatOnlyRemovesAbsentKeysIsNotQueued) {
  KeyIndex index;
  // False means that nothing was queued, so this batch has no commit or cancel of its own to wait
  // for.
  EXPECT_FALSE(index.beginTransaction(batch({Frame::deletion("nothing")})));
  EXPECT_EQ(index.pendingTransactions(), 0u);
}

TEST(KeyIndex, CancellingRestoresWhatTheBatchReplacedOrRemoved) {
  KeyIndex index;
  index.insert(Frame::valueFrame("kept", 0));
  index.insert(Frame::valueFrame("gone", 0));
  ASSERT_TRUE(index.beginTransaction(
      batch({Frame::valueFrame("kept", 1), Frame::deletion("gone"), Frame::valueFrame("new", 1)})));
  index.cancelTransaction();
  EXPECT_EQ(valueAt(index, "kept"), Value(0));
  EXPECT_EQ(valueAt(index, "gone"), Value(0));
  EXPECT_FALSE(index.containsKey("new"));
  // The removed key must also be back in its sorted place, not just be found by lookup.
  EXPECT_EQ(keysOf(index), (std::vector<Key>{"gone", "kept"}));
}

// Frames written and replaced within one failed batch never come back.
TEST(KeyIndex, CancellingABatchThatTouchedAKeyTwiceRestoresTheStateBeforeIt) {
  KeyIndex index;
  index.insert(Frame::valueFrame("k", 0));
  struct Case {
    const char* name;
    FrameBatch frames;
  };
  const Case cases[] = {
      {"put, put", batch({Frame::valueFrame("k", 1), Frame::valueFrame("k", 2)})},
      {"put, delete", batch({Frame::valueFrame("k", 1), Frame::deletion("k")})},
      {"delete, put", batch({Frame::deletion("k"), Frame::valueFrame("k", 1)})},
      {"put, delete, put",
       batch({Frame::valueFrame("k", 1), Frame::deletion("k"), Frame::valueFrame("k", 2)})},
      {"new key put twice", batch({Frame::valueFrame("n", 1), Frame::valueFrame("n", 2)})},
      {"new key put and deleted", batch({Frame::valueFrame("n", 1), Frame::deletion("n")})},
  };
  // The cases share one index, so each relies on the one before having left "k" at 0 and "n"
  // absent.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Even a new key put and then deleted is queued, though the batch as a whole changes nothing.
    ASSERT_TRUE(index.beginTransaction(c.frames));
    index.cancelTransaction();
    // In "put, delete, put" the key goes from 0 to 1, to absent, to 2; cancelling has to reach
    // back to 0 and not stop at 1.
    EXPECT_EQ(valueAt(index, "k"), Value(0));
    EXPECT_FALSE(index.containsKey("n"));
  }
}

// While both batches are queued, "k" has gone from 0 to 1 to 2. Cancelling the first leaves 2
// visible, but the second must then remember 0 as its way back, since 1 belonged to a batch that
// failed.
TEST(KeyIndex, CancellingTheOldestBatchHandsItsFramesToYoungerOnes) {
  KeyIndex index;
  index.insert(Frame::valueFrame("k", 0));
  ASSERT_TRUE(
      index.beginTransaction(batch({Frame::valueFrame("k", 1), Frame::valueFrame("only1", 1)})));
  ASSERT_TRUE(
      index.beginTransaction(batch({Frame::valueFrame("k", 2), Frame::valueFrame("only1", 2)})));
  index.cancelTransaction();  // B1
  EXPECT_EQ(valueAt(index, "k"), Value(2));
  EXPECT_EQ(valueAt(index, "only1"), Value(2));
  index.cancelTransaction();  // B2 now restores what was there before B1
  EXPECT_EQ(valueAt(index, "k"), Value(0));
  EXPECT_FALSE(index.containsKey("only1"));

  // A younger batch that commits keeps its value; cancelling the older one
  // removes a key that only the older one created.
  ASSERT_TRUE(
      index.beginTransaction(batch({Frame::valueFrame("k", 5), Frame::valueFrame("b1", 5)})));
  ASSERT_TRUE(index.beginTransaction(batch({Frame::valueFrame("k", 6)})));
  index.cancelTransaction();
  // Only the younger batch is still queued, so this commit settles that one.
  index.commitTransaction();
  EXPECT_EQ(valueAt(index, "k"), Value(6));
  EXPECT_FALSE(index.containsKey("b1"));
}

// Plain values are kept encoded behind their node, or elsewhere when they
// outgrow that room; written texts and record objects stay live. Each kind
// replaces each other one in the same node.
TEST(KeyIndex, ValuesOfEverySizeSurviveOverwrites) {
  struct Record : CustomValue {};
  KeyIndex index;
  const auto object = std::make_shared<Record>();
  std::string roomy(300, 'r');  // holds far more room than text: kept encoded
  roomy.reserve(4000);
  // Neighbours differ in kind or size, because each value overwrites the one before it under a
  // single key.
  const std::vector<Value> values{Value("short"),
                                  Value(std::string(3000, 'x')),
                                  Value(IntList(100, 42)),
                                  Value(7),
                                  Value(roomy),
                                  Value(Map{{"k", List{1, "two", Value()}}}),
                                  Value(object),
                                  Value(IntList(200, -1)),
                                  Value(std::string(900, 'y')),
                                  Value(DateTime{5000, true, false}),
                                  Value(BigInt::parse("-99"))};
  for (const Value& v : values) {
    index.insert(Frame::valueFrame("k", v));
    EXPECT_EQ(valueAt(index, "k"), v) << v.toString();
  }
  // The same as read from a file: every value comes with its encoded bytes.
  for (const Value& v : values) {
    // Record declares no encoding, and this loop needs encoded bytes to hand over.
    if (v.kind() == Value::Kind::custom) continue;
    // A fresh writer for each value, so that toBytes holds that value's bytes alone.
    ValueWriter writer;
    writer.write(v);
    index.insertFromFile(Frame::valueFrame("f", v), writer.toBytes());
    EXPECT_EQ(valueAt(index, "f"), v) << v.toString();
  }
  index.insert(Frame::valueFrame("o", Value(object)));
  // Comparing shared pointers compares addresses, so an equal copy would not pass.
  EXPECT_EQ(index.get("o")->object<Record>(), object);  // the very object
}

TEST(KeyIndex, ClearDropsEverything) {
  KeyIndex index;
  for (int i = 0; i < 1000; ++i) index.insert(Frame::valueFrame(i, std::string(50, 'x')));
  index.clear();
  EXPECT_EQ(index.length(), 0u);
  EXPECT_EQ(index.get(5), std::nullopt);
  // A cleared index must stay usable, and the key list then shows that none of the thousand old
  // keys is left.
  index.insert(Frame::valueFrame("again", 1));
  EXPECT_EQ(keysOf(index), (std::vector<Key>{"again"}));
}

}  // namespace
}  // namespace hc::store
