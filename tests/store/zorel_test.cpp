/*
 * Checks how a store hands out its boxes: one live box per lower-cased name, shared by concurrent
 * callers, locked while open and forgotten once closed. The fixture gives a test its own folder
 * and store. Where sharing or locking is at stake, threads, a second store on the same folder or a
 * file system that counts locks are added. A store needs a folder, set here with init(), before it
 * can open a box, and its end closes a box that is still held elsewhere.
 */
#include "store/zorel.h"
#include "store_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>

namespace hc::store {
namespace {

// Counts how often a box's lock is taken, i.e. how often its file is opened.
class CountingFileSystem final : public FileSystem {
 public:
  std::atomic<int> locks{0};
  std::unique_ptr<File> open(const std::filesystem::path& p) override { return real->open(p); }
  std::unique_ptr<File> create(const std::filesystem::path& p) override { return real->create(p); }
  std::unique_ptr<FileLock> lock(const std::filesystem::path& p) override {
    ++locks;
    // Keeps the first open busy while the other threads arrive. Without the pause it might finish
    // before they ask, and the count would be 1 even if running opens were not shared.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a slow open
    return real->lock(p);
  }
  bool exists(const std::filesystem::path& p) override { return real->exists(p); }
  void remove(const std::filesystem::path& p) override { real->remove(p); }
  void rename(const std::filesystem::path& a, const std::filesystem::path& b) override {
    real->rename(a, b);
  }
  void createDirectories(const std::filesystem::path& p) override { real->createDirectories(p); }
  std::shared_ptr<FileSystem> real = nativeFileSystem();
};

std::string zorelMessage(const std::function<void()>& f) {
  try {
    f();
  } catch (const ZorelError& e) {
    return e.what();
  }
  return "(no error)";
}

class ZorelTest : public ::testing::Test {
 protected:
  ZorelTest() {
    zorel.setLogSink(nullptr);
    zorel.init(dir.path());
  }
  // Declared before the store, so it is destroyed after it.
  test::TempDir dir;
  Zorel zorel;
};

TEST_F(ZorelTest, NamesAreLowerCased) {
  auto upper = zorel.openBox("Settings");
  auto lower = zorel.openBox("settings");
  EXPECT_EQ(upper, lower);
  EXPECT_EQ(upper->name(), "settings");
  EXPECT_TRUE(std::filesystem::exists(dir / "settings.zorel"));
  EXPECT_TRUE(std::filesystem::exists(dir / "settings.lock"));
  EXPECT_TRUE(zorel.isBoxOpen("SETTINGS"));
  EXPECT_EQ(zorel.box("SeTtInGs"), upper);
}

TEST_F(ZorelTest, NamesThatWouldLeaveTheFolderAreRefused) {
  for (const char* name : {"", ".", "..", "../escape", "a/b", "a\\b", "c:x"}) {
    EXPECT_EQ(zorelMessage([&] { zorel.openBox(name); }),
              "Invalid box name \"" + std::string(name) + "\".");
  }
}

TEST_F(ZorelTest, ConcurrentOpensOfOneNameShareOneOpen) {
  auto fs = std::make_shared<CountingFileSystem>();
  zorel.init(dir.path(), fs);
  constexpr int kThreads = 8;
  // Lets the threads go only when all eight have arrived, so that their calls overlap.
  std::barrier start(kThreads);
  std::vector<std::shared_ptr<Box<>>> boxes(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      // Each thread has its own slot in a vector that is already full size, and the slots are read
      // after join(), so no lock is needed.
      boxes[static_cast<std::size_t>(i)] = zorel.openBox("joined");
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(fs->locks.load(), 1);
  for (const auto& b : boxes) EXPECT_EQ(b, boxes[0]);
}

TEST_F(ZorelTest, FailedOpensLeaveNothingBehind) {
  // A second store on the same folder keeps the lock of "busy", which makes each of the four opens
  // fail with std::system_error, including one that joined another thread's attempt.
  Zorel holder;
  holder.init(dir.path());
  auto held = holder.openBox("busy");
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      try {
        zorel.openBox("busy");
      } catch (const std::system_error&) {
        ++failures;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 4);
  EXPECT_FALSE(zorel.isBoxOpen("busy"));
  // Gives up the lock, so the retry can succeed; it would fail if the store had kept the earlier
  // failure.
  held->close();
  EXPECT_NO_THROW(zorel.openBox("busy"));  // a later call tries again from scratch
}

TEST_F(ZorelTest, AnOpenBoxIsReturnedAsItIs) {
  auto cipher = std::make_shared<AesBoxCipher>(Zorel::generateSecureKey());
  auto box = zorel.openBox("vault", cipher);
  box->put("k", "secret");
  EXPECT_EQ(zorel.openBox("vault"), box);  // no cipher asked: the open box all the same
  // The type the box was opened with decides: the plain openBox() made a Box of Value, and asking
  // for another element type is an error, not a conversion.
  EXPECT_EQ(zorelMessage([&] { zorel.openBox<std::string>("vault"); }),
            "The box \"vault\" is already open and of type Box<hc::store::Value>.");
  EXPECT_EQ(zorelMessage([&] { zorel.box<std::int64_t>("VAULT"); }),
            "The box \"vault\" is already open and of type Box<hc::store::Value>.");
  EXPECT_EQ(box->get("k"), Value("secret"));
}

TEST_F(ZorelTest, ClosedBoxesAreForgotten) {
  zorel.openBox("temp")->close();
  EXPECT_FALSE(zorel.isBoxOpen("temp"));
  EXPECT_EQ(zorelMessage([&] { zorel.box("temp"); }),
            "Box not found. Did you forget to call Zorel.openBox()?");
  auto again = zorel.openBox("temp");  // a new box
  EXPECT_TRUE(again->isOpen());
}

TEST(ZorelWithoutHome, RefusesToOpen) {
  Zorel zorel;
  EXPECT_EQ(zorelMessage([&] { zorel.openBox("any"); }),
            "You need to initialize Zorel or provide a path to store the box.");
  EXPECT_THROW(zorel.deleteBoxFromDisk("any"), std::invalid_argument);
}

TEST(ZorelLifetime, BoxesOutlivingTheirStoreAreClosed) {
  test::TempDir dir;
  // Declared outside the block, so this handle keeps the box object alive after its store has
  // ended; what must go with the store is the open state and the lock file.
  std::shared_ptr<Box<>> box;
  {
    Zorel zorel;
    zorel.init(dir.path());
    box = zorel.openBox("kept");
    box->put("a", 1);
  }
  EXPECT_FALSE(box->isOpen());
  EXPECT_THROW(box->get("a"), ZorelError);
  EXPECT_FALSE(std::filesystem::exists(dir / "kept.lock"));
}

TEST(ZorelInstance, IsOneObject) {
  EXPECT_EQ(&Zorel::instance(), &Zorel::instance());
}

}  // namespace
}  // namespace hc::store
