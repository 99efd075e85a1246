// Durable boxes: every write batch is flushed to disk before it returns,
// writers that wait at the same time share one flush, and the room a durable
// box writes ahead of its frames never reads as damage.

#include "store/zorel.h"
#include "store_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace hc::store {
namespace {

constexpr BoxOptions kDurable{.durable = true};

class DurableBoxTest : public ::testing::Test {
 protected:
  DurableBoxTest() {
    zorel.setLogSink(log.sink());
    zorel.init(dir.path(), fs);
  }

  test::TempDir dir;
  std::shared_ptr<test::FaultyFileSystem> fs = std::make_shared<test::FaultyFileSystem>();
  test::LogLines log;
  Zorel zorel;
};

// Waits (at most a few seconds) until `done` holds.
bool eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 5000 && !done(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

TEST_F(DurableBoxTest, EveryBatchOfADurableBoxIsFlushedAndNoBatchOfACacheBox) {
  struct Case {
    const char* what;
    std::function<void(Box<>&)> write;
    int batches;
  };
  const std::vector<Case> cases{
      {"put", [](Box<>& b) { b.put("a", 1); }, 1},
      {"putAll",
       [](Box<>& b) {
         b.putAll({{"a", 1}, {"b", 2}, {3, "c"}});
       },
       1},
      {"add", [](Box<>& b) { b.add("x"); }, 1},
      {"deleteKey", [](Box<>& b) { b.deleteKey("seed"); }, 1},
      {"deleteKey of an absent key", [](Box<>& b) { b.deleteKey("absent"); }, 0},
      {"deleteAll",
       [](Box<>& b) {
         b.deleteAll({"seed", "absent"});
       },
       1},
  };
  for (const bool durable : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(durable ? "durable " : "cache ") + c.what);
      auto box = zorel.openBox("box", nullptr, BoxOptions{.durable = durable});
      EXPECT_EQ(box->isDurable(), durable);
      box->put("seed", 0);
      const int before = fs->syncs;
      c.write(*box);
      EXPECT_EQ(fs->syncs - before, durable ? c.batches : 0);
      box->deleteFromDisk();
    }
  }
}

TEST_F(DurableBoxTest, AskingForDurabilityMakesAnOpenBoxDurableForGood) {
  auto box = zorel.openBox("box");
  EXPECT_FALSE(box->isDurable());
  EXPECT_EQ(zorel.openBox("box", nullptr, kDurable), box);
  EXPECT_TRUE(box->isDurable());
  zorel.openBox("box");  // no request to be durable: no change
  const int before = fs->syncs;
  box->put("k", 1);
  EXPECT_EQ(fs->syncs - before, 1);
}

TEST_F(DurableBoxTest, TheFolderIsFlushedWithTheFirstBatchAndAfterACompaction) {
  auto box = zorel.openBox("box", nullptr, kDurable);
  box->put(1, "a");
  box->put(2, "b");
  EXPECT_EQ(fs->folderSyncs, 1);  // the new box file's entry
  box->put(1, "c");
  box->compact();  // renames a new file into place
  EXPECT_EQ(fs->folderSyncs, 1);
  box->put(3, "d");
  EXPECT_EQ(fs->folderSyncs, 2);
}

TEST_F(DurableBoxTest, AFailedFlushFailsTheWriteAndTheNextFlushIsTriedAgain) {
  auto box = zorel.openBox("box", nullptr, kDurable);
  fs->beforeSync = [](const std::filesystem::path&) {
    throw std::system_error(EIO, std::generic_category(), "flush");
  };
  EXPECT_THROW(box->put("k", 1), std::system_error);
  fs->beforeSync = nullptr;
  EXPECT_NO_THROW(box->put("next", 2));
}

// The first writer's flush is held up; three writers append meanwhile and
// wait. When it ends, one flush covers the three of them, and its outcome is
// each of theirs.
TEST_F(DurableBoxTest, WritersThatWaitAtOnceShareOneFlush) {
  for (const bool secondFails : {false, true}) {
    SCOPED_TRACE(secondFails ? "the shared flush fails" : "the shared flush succeeds");
    auto box = zorel.openBox("box", nullptr, kDurable);
    box->put("warm", 0);  // the folder's flush is behind us

    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::atomic<int> flushes{0};
    fs->beforeSync = [&](const std::filesystem::path&) {
      if (++flushes == 2 && secondFails) throw std::system_error(EIO, std::generic_category());
      std::unique_lock lock(mutex);
      released.wait(lock, [&] { return release; });
    };
    const int before = fs->syncs;
    std::thread first([&] { box->put("first", 1); });
    ASSERT_TRUE(eventually([&] { return flushes == 1; }));

    std::atomic<int> failed{0};
    std::vector<std::thread> others;
    for (int i = 0; i < 3; ++i) {
      others.emplace_back([&, i] {
        try {
          box->put(i, i);
        } catch (const std::system_error&) {
          ++failed;
        }
      });
    }
    EXPECT_TRUE(eventually([&] { return box->length() == 5; }));  // all three appended
    {
      std::lock_guard lock(mutex);
      release = true;
    }
    released.notify_all();
    first.join();
    for (std::thread& t : others) t.join();

    EXPECT_EQ(flushes, 2);
    EXPECT_EQ(fs->syncs - before, secondFails ? 1 : 2);
    EXPECT_EQ(failed, secondFails ? 3 : 0);
    fs->beforeSync = nullptr;
    box->deleteFromDisk();
  }
}

// Writers that each wait for their flush before writing again: a flush
// releases its writers, and the next one waits for them to write again
// instead of taking the others alone (which would split the writers into two
// halves that take turns, about one flush for every two writes).
TEST_F(DurableBoxTest, FourWritersWritingInALoopShareEachFlush) {
  constexpr int kThreads = 4;
  constexpr int kPutsEach = 50;
  auto box = zorel.openBox("box", nullptr, kDurable);
  box->put("warm", 0);
  fs->beforeSync = [](const std::filesystem::path&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // a flush takes a while
  };
  const int before = fs->syncs;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&box, t] {
      for (int i = 0; i < kPutsEach; ++i) box->put(t * kPutsEach + i, i);
    });
  }
  for (std::thread& w : writers) w.join();
  fs->beforeSync = nullptr;
  const int syncs = fs->syncs - before;
  EXPECT_EQ(box->length(), kThreads * kPutsEach + 1);
  // Ideally one flush per round of four (50); a writer that is late now and
  // then (a busy machine) costs a flush of its own. Taking turns costs 100.
  EXPECT_LE(syncs, kThreads * kPutsEach * 35 / 100) << syncs << " flushes";
}

// A copy of the box file taken while the box is open is what a power cut
// would leave behind: the frames, then zero bytes written ahead.
TEST_F(DurableBoxTest, RoomWrittenAheadIsCutAtCloseAndIsNoDamageAfterACrash) {
  auto box = zorel.openBox("box", nullptr, kDurable);
  std::vector<std::pair<Key, Value>> entries;
  for (int i = 0; i < 100; ++i) entries.emplace_back(i, std::string(40, 'v'));
  box->putAll(entries);
  const test::ByteVector open = test::readFile(dir / "box.zorel");
  box->close();
  const test::ByteVector closed = test::readFile(dir / "box.zorel");
  std::size_t frames = 0;
  for (const Frame& f : test::framesOf(closed)) frames += f.length;
  EXPECT_EQ(closed.size(), frames);  // the room is gone
  ASSERT_GT(open.size(), frames);
  EXPECT_TRUE(test::ByteVector(open.begin() + static_cast<std::ptrdiff_t>(frames), open.end()) ==
              test::ByteVector(open.size() - frames, 0));

  const test::ByteVector room(open.begin() + static_cast<std::ptrdiff_t>(frames), open.end());
  test::ByteVector damagedRoom = open;
  damagedRoom[frames + 20] = 7;
  struct Case {
    const char* what;
    test::ByteVector image;
    std::size_t entries;
    bool damaged;
  };
  const std::vector<Case> cases{
      {"frames, then the room", open, entries.size(), false},
      {"nothing but room: the first batch never reached the disk", room, 0, false},
      {"a byte set in the room", damagedRoom, entries.size(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir other;
    test::writeFile(other / "box.zorel", c.image);
    test::LogLines otherLog;
    Zorel reader;
    reader.setLogSink(otherLog.sink());
    reader.init(other.path());
    auto copy = reader.openBox("box");
    EXPECT_EQ(copy->length(), c.entries);
    EXPECT_EQ(otherLog.contains("Recovering corrupted box."), c.damaged);
    EXPECT_EQ(std::filesystem::exists(other / "box.zorel.cut"), c.damaged);
    EXPECT_FALSE(std::filesystem::exists(other / "box.zorel.set-aside"));
    EXPECT_EQ(std::filesystem::file_size(other / "box.zorel"), c.entries == 0 ? 0 : frames);
  }
}

}  // namespace
}  // namespace hc::store
