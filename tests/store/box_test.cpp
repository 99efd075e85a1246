/*
 * Tests boxes through real files in a temporary directory, with a file system whose writes and
 * renames can be made to fail. The basic tests write through a box, then close and reopen it, so
 * that what they read comes from the file and not from memory. Others break a batch partway and
 * expect both the memory and the file to be as before. The compaction tests fill a box, overwrite
 * one key until enough frames are obsolete, and then compare the frames in the file with the live
 * entries.
 */
#include "store/zorel.h"
#include "store_test_support.h"

#include <gtest/gtest.h>

#include <numeric>

namespace hc::store {
namespace {

using test::Patient;
using test::PatientAdapter;

class BoxTest : public ::testing::Test {
 protected:
  BoxTest() {
    // The sink goes in first, so that messages from init() on are caught. The adapter is
    // registered before a test opens a box, because Patient values cannot be stored without one.
    zorel.setLogSink(log.sink());
    zorel.init(dir.path(), fs);
    zorel.registerAdapter(std::make_shared<PatientAdapter>());
  }
  std::uintmax_t fileSize(const std::string& name = "box") const {
    return std::filesystem::file_size(dir / (name + ".zorel"));
  }
  std::shared_ptr<Box<>> reopen(const std::string& name = "box") {
    // Closing first makes the next open build the box from its file; pointers to the old box are
    // of no more use after this.
    zorel.box(name)->close();
    return zorel.openBox(name);
  }

  // Members are destroyed in reverse order: zorel goes first, while the directory, the file system
  // and the log that it uses still exist.
  test::TempDir dir;
  std::shared_ptr<test::FaultyFileSystem> fs = std::make_shared<test::FaultyFileSystem>();
  test::LogLines log;
  Zorel zorel;
};

TEST_F(BoxTest, ValuesSurviveAReopenInKeyOrder) {
  auto box = zorel.openBox("box");
  box->put("name", "سلمى");
  box->put(3, List{1, "a", Value()});
  box->putAll({{"visits", IntList{1, 2}},
               {1, Map{{"x", true}}},
               {"when", DateTime::fromMilliseconds(5, true)}});
  box->put("patient", std::make_shared<Patient>("Huda", 41));
  const std::vector<Value> before = box->values();

  box = reopen();
  // Six keys: name, 3, visits, 1, when and patient.
  EXPECT_EQ(box->length(), 6u);
  EXPECT_EQ(box->get("name"), Value("سلمى"));
  EXPECT_EQ(box->get("patient").object<Patient>()->age, 41);
  ASSERT_EQ(box->values().size(), before.size());
  EXPECT_EQ(box->values()[0], before[0]);  // key 1 first
  // Integer keys come before text keys, so key 3 is second although name was put first.
  EXPECT_EQ(box->values()[1], Value(List{1, "a", Value()}));
}

TEST_F(BoxTest, AnEncryptedBatchReadsBackWithItsKey) {
  const auto key = Zorel::generateSecureKey();
  auto box = zorel.openBox("secret", std::make_shared<AesBoxCipher>(key));
  std::vector<std::pair<Key, Value>> entries;
  // Lengths run from 0 to 49, so the batch holds empty strings and values on both sides of the
  // cipher's block bounds.
  for (int i = 0; i < 300; ++i)
    entries.emplace_back(i, std::string(static_cast<std::size_t>(i % 50), 's'));
  entries.emplace_back("map", Map{{"k", List{1, 2.5, Value()}}});
  box->putAll(entries);
  // This read is answered before the box is closed; the loop at the end repeats it for every entry
  // after a reopen with a second cipher object made from the same key.
  EXPECT_EQ(box->get("map"), entries.back().second);
  box->close();
  box = zorel.openBox("secret", std::make_shared<AesBoxCipher>(key));
  ASSERT_EQ(box->length(), entries.size());
  for (const auto& [k, v] : entries) EXPECT_EQ(box->get(k), v);
}

TEST_F(BoxTest, GetAnswersFromMemoryWithDefaults) {
  auto box = zorel.openBox("box");
  box->put("k", 1);
  box->put("empty", Value());
  EXPECT_EQ(box->get("k"), Value(1));
  EXPECT_EQ(box->get("absent", "fallback"), Value("fallback"));
  EXPECT_EQ(box->get("empty", "fallback"), Value());  // a stored null is not replaced
  EXPECT_FALSE(box->containsKey("absent"));
  EXPECT_TRUE(box->isNotEmpty());
  EXPECT_EQ(box->length(), 2u);
}

TEST_F(BoxTest, DeletesWriteOnlyForKeysTheBoxHolds) {
  auto box = zorel.openBox("box");
  box->put("a", 1);
  const auto size = fileSize();
  box->deleteKey("absent");
  EXPECT_EQ(fileSize(), size);
  // x and y are not in the box, so the batch adds 11 bytes for one frame, not three frames.
  box->deleteAll({"x", "a", "y"});
  EXPECT_EQ(fileSize(), size + 4 + 1 + 1 + 1 + 4);  // one deletion frame of the text key "a"
  EXPECT_TRUE(box->isEmpty());
}

TEST_F(BoxTest, AddNumbersAfterTheLargestIntegerKey) {
  auto box = zorel.openBox("box");
  EXPECT_EQ(box->add("first"), 0u);
  EXPECT_EQ(box->add("second"), 1u);
  // An explicit key moves the counter too: after 10 the next number is 11. The reopened box has to
  // find the largest key again from the file and go on with 12.
  box->put(10, "ten");
  EXPECT_EQ(box->add("eleven"), 11u);
  box = reopen();
  EXPECT_EQ(box->add("twelve"), 12u);
  EXPECT_EQ(box->get(11), Value("eleven"));
}

TEST_F(BoxTest, AClosedBoxRefusesEveryOperation) {
  auto box = zorel.openBox("box");
  box->put("a", 1);
  box->close();
  box->close();  // a second close does nothing
  // Each operation is tried by itself, so one that does not throw is reported without hiding the
  // others.
  for (const auto& op : std::vector<std::function<void()>>{
           [&] { box->get("a"); }, [&] { box->put("a", 2); }, [&] { box->length(); },
           [&] { box->values(); }, [&] { box->add(1); }, [&] { box->compact(); }}) {
    try {
      op();
      ADD_FAILURE() << "no error";
    } catch (const ZorelError& e) {
      EXPECT_STREQ(e.what(), "Box has already been closed.");
    }
  }
}

TEST_F(BoxTest, AFailedAppendTakesTheBatchBackOut) {
  auto box = zorel.openBox("box");
  box->put("k", "old");
  const auto size = fileSize();
  // The write fails after half of the batch reached the file.
  fs->beforeWrite = [](const std::filesystem::path& path, std::size_t& bytes) {
    if (path.extension() == ".zorel") {
      // bytes is a reference, so the halved count is what the file system sees when the exception
      // leaves the hook.
      bytes /= 2;
      throw std::system_error(std::make_error_code(std::errc::no_space_on_device), "disk full");
    }
  };
  EXPECT_THROW(box->putAll({{"k", "new"}, {"other", std::string(100, 'x')}}), std::system_error);
  EXPECT_EQ(box->get("k"), Value("old"));
  EXPECT_FALSE(box->containsKey("other"));
  EXPECT_EQ(fileSize(), size);  // the half-written batch was cut off again

  fs->beforeWrite = nullptr;
  // A write after the failure has to follow the last whole frame. Had the torn half stayed in the
  // file, the reopen below could not read past it.
  box->put("after", 1);
  box = reopen();
  EXPECT_EQ(box->get("k"), Value("old"));
  EXPECT_FALSE(box->containsKey("other"));
  EXPECT_EQ(box->get("after"), Value(1));
}

TEST_F(BoxTest, AValueThatCannotBeWrittenChangesNothing) {
  auto box = zorel.openBox("box");
  box->put("k", 1);
  // No adapter is registered for this type. The good entry for k stands before it in the batch and
  // must not take effect either.
  struct Unregistered : CustomValue {};
  EXPECT_THROW(box->putAll({{"k", 2}, {"bad", std::make_shared<Unregistered>()}}), ZorelError);
  // The byte 0xFF cannot occur in UTF-8, so the text is refused.
  EXPECT_THROW(box->put("bad", std::string("\xFF")), FormatError);
  EXPECT_EQ(box->get("k"), Value(1));
  EXPECT_FALSE(box->containsKey("bad"));
}

// A batch larger than a piece reaches the file in several writes; when a
// later piece cannot be written or encoded, the pieces before it are cut off
// again and the batch changes nothing.
TEST_F(BoxTest, ABatchOfManyPiecesStandsOrFailsAsAWhole) {
  auto box = zorel.openBox("box");
  box->put("k", "old");
  const auto size = fileSize();
  auto manyPieces = [] {
    std::vector<std::pair<Key, Value>> entries;
    // 3000 values of 300 bytes make 900,000 bytes before the frames' own overhead.
    for (int i = 0; i < 3000; ++i) entries.emplace_back(i, std::string(300, 'v'));  // ~1 MB
    entries.emplace_back("k", "new");
    return entries;
  };
  int writes = 0;
  struct Case {
    const char* what;
    bool badLastValue;
    int failingWrite;  // 0: none
  };
  for (const Case& c : {Case{"the third write fails", false, 3},
                        Case{"the last value cannot be encoded", true, 0}}) {
    SCOPED_TRACE(c.what);
    writes = 0;
    fs->beforeWrite = [&](const std::filesystem::path& path, std::size_t& bytes) {
      // Only writes to the box file are counted, since the second test is skipped for other paths.
      // With failingWrite at 0 the count, which is at least 1 by then, never matches, so that case
      // counts without failing.
      if (path.extension() != ".zorel" || ++writes != c.failingWrite) return;
      bytes /= 2;
      throw std::system_error(std::make_error_code(std::errc::no_space_on_device), "disk full");
    };
    auto entries = manyPieces();
    if (c.badLastValue) entries.emplace_back("bad", std::string("\xFF"));
    EXPECT_ANY_THROW(box->putAll(std::move(entries)));
    // Without this check the test could pass on a batch that failed before it wrote anything, and
    // the cutting off would go untested.
    EXPECT_GE(writes, 3);  // pieces had reached the file
    EXPECT_EQ(box->length(), 1u);
    EXPECT_EQ(box->get("k"), Value("old"));
    // The file is back to its length from before the batch, so the second case starts from the
    // same state as the first.
    EXPECT_EQ(fileSize(), size);
  }
  fs->beforeWrite = [&](const std::filesystem::path& path, std::size_t&) {
    if (path.extension() == ".zorel") ++writes;
  };
  writes = 0;
  box->putAll(manyPieces());
  EXPECT_GE(writes, 4);
  fs->beforeWrite = nullptr;
  box = reopen();
  // The 3000 numbered keys and k, which the batch overwrites instead of adding.
  EXPECT_EQ(box->length(), 3001u);
  EXPECT_EQ(box->get("k"), Value("new"));
  EXPECT_EQ(box->get(2999), Value(std::string(300, 'v')));

  // Encrypted: each piece's values are kept in memory before they are encrypted.
  const auto key = Zorel::generateSecureKey();
  zorel.openBox("secret", std::make_shared<AesBoxCipher>(key))->putAll(manyPieces());
  zorel.box("secret")->close();
  auto secret = zorel.openBox("secret", std::make_shared<AesBoxCipher>(key));
  EXPECT_EQ(secret->length(), 3001u);
  EXPECT_EQ(secret->get(1234), Value(std::string(300, 'v')));
}

TEST_F(BoxTest, TypedBoxesConvertTheirValues) {
  auto names = zorel.openBox<std::string>("names");
  names->put("a", "Amal");
  EXPECT_EQ(names->get("a"), "Amal");
  EXPECT_EQ(names->get("b", "none"), "none");
  EXPECT_EQ(names->values(), std::vector<std::string>{"Amal"});

  auto patients = zorel.openBox<std::shared_ptr<Patient>>("patients");
  patients->put(1, std::make_shared<Patient>("Ali", 3));
  EXPECT_EQ(patients->get(1)->name, "Ali");
  // For a pointer type an absent key without a default gives null.
  EXPECT_EQ(patients->get(2), nullptr);

  // Written through an untyped box and closed, so that the same file can be opened with another
  // value type. The integer then does not convert to a string.
  zorel.openBox("mixed")->put("n", 5);
  zorel.box("mixed")->close();
  EXPECT_THROW(zorel.openBox<std::string>("mixed")->get("n"), TypeError);
}

// --- compaction --------------------------------------------------------------------

class CompactionTest : public BoxTest {
 protected:
  // All entries go in as one batch under the keys 0 to entries - 1, none twice, so the box starts
  // with no obsolete frames.
  std::shared_ptr<Box<>> boxWith(int entries) {
    auto box = zorel.openBox("box");
    std::vector<std::pair<Key, Value>> all;
    for (int i = 0; i < entries; ++i) all.emplace_back(i, "value " + std::to_string(i));
    box->putAll(std::move(all));
    return box;
  }
  // Each put makes the previous frame of key 0 obsolete, so times puts add that many obsolete
  // frames unless a compaction steps in. The last value is times - 1.
  void overwrite(Box<>& box, int times) {
    for (int i = 0; i < times; ++i) box.put(0, i);
  }
  // The file holds exactly the live frames, back to back from offset 0.
  void expectOnlyLiveFrames(Box<>& box) {
    const auto frames = test::framesOf(test::readFile(dir / "box.zorel"));
    EXPECT_EQ(frames.size(), box.length());
    std::uintmax_t total = 0;
    for (const Frame& f : frames) {
      // Each frame has to start where the one before ended; a gap or a leftover frame would break
      // the running total.
      EXPECT_EQ(f.offset, static_cast<std::int64_t>(total));
      EXPECT_EQ(box.get(f.key), f.value);
      total += f.length;
    }
    EXPECT_EQ(fileSize(), total);
  }
};

TEST_F(CompactionTest, RunsWhenMoreThan60FramesAndMoreThan15PercentAreObsolete) {
  auto big = boxWith(500);
  overwrite(*big, 61);
  EXPECT_EQ(big->obsoleteFrames(), 61u);  // 61 / 500 is below 0.15
  big->close();
  zorel.deleteBoxFromDisk("box");

  // With 100 entries the share is passed early, at the 16th overwrite, so the count decides: 60 is
  // not more than 60, and the 61st put compacts.
  auto small = boxWith(100);
  overwrite(*small, 61);
  EXPECT_EQ(small->obsoleteFrames(), 0u);
  expectOnlyLiveFrames(*small);
  small = reopen();
  EXPECT_EQ(small->length(), 100u);
  EXPECT_EQ(small->get(0), Value(60));
}

TEST_F(CompactionTest, SixtyObsoleteFramesNeverTrigger) {
  auto box = boxWith(1);
  // With one live entry the obsolete share is far beyond 15 percent, yet the count stays at the
  // limit and not over it.
  overwrite(*box, 60);
  EXPECT_EQ(box->obsoleteFrames(), 60u);
  box->compact();  // asked for explicitly it runs
  EXPECT_EQ(box->obsoleteFrames(), 0u);
  expectOnlyLiveFrames(*box);
}

TEST_F(CompactionTest, CopiesFramesLargerThanItsBufferWhole) {
  auto box = zorel.openBox("box");
  box->put("big", std::string(150000, 'b'));
  box->put("small", 1);
  // Leaves one obsolete frame behind the big one, so the compaction has something to drop.
  box->put("small", 2);
  box->compact();
  expectOnlyLiveFrames(*box);
  box = reopen();
  EXPECT_EQ(box->get("big").as<std::string>().size(), 150000u);
}

TEST_F(CompactionTest, DeletingEveryEntryLeavesAnEmptyFile) {
  auto box = boxWith(70);
  std::vector<Key> keys(70, Key(0));
  // Fills in the keys 0 to 69, the ones that boxWith(70) used.
  std::iota(keys.begin(), keys.end(), 0);
  box->deleteAll(keys);
  // Seventy obsolete frames are over the limit and no entry is live, so the compaction that
  // follows the batch drops the deletion frames as well.
  EXPECT_EQ(fileSize(), 0u);
}

TEST_F(CompactionTest, AFailedCompactionDoesNotFailTheWriteThatTriggeredIt) {
  auto box = boxWith(100);
  fs->beforeRename = [](const std::filesystem::path& from) {
    if (from.extension() == ".zorelc")
      throw std::system_error(std::make_error_code(std::errc::io_error), "rename");
  };
  overwrite(*box, 61);  // the 61st write triggers the compaction, which fails
  EXPECT_TRUE(log.contains("Compaction of box \"box\" failed"));
  EXPECT_EQ(box->get(0), Value(60));
  EXPECT_EQ(box->obsoleteFrames(), 61u);  // kept: nothing was compacted
  // The half-finished copy is removed when its rename fails, and the box goes on with its old
  // file.
  EXPECT_FALSE(std::filesystem::exists(dir / "box.zorelc"));

  fs->beforeRename = nullptr;
  box->put(1, "next");  // the next batch tries again
  EXPECT_EQ(box->obsoleteFrames(), 0u);
  expectOnlyLiveFrames(*box);
  box = reopen();
  EXPECT_EQ(box->get(0), Value(60));
  EXPECT_EQ(box->get(1), Value("next"));
}

TEST_F(CompactionTest, ACompactionThatKeepsFailingIsLoggedOncePerBoxUntilOneSucceeds) {
  auto box = boxWith(100);
  bool failing = true;
  // The hook holds failing by reference, so the test can switch the fault on and off without
  // replacing the hook.
  fs->beforeRename = [&failing](const std::filesystem::path& from) {
    if (failing && from.extension() == ".zorelc")
      throw std::system_error(std::make_error_code(std::errc::io_error), "rename");
  };
  const auto failures = [this] {
    int n = 0;
    for (const std::string& line : log.lines())
      n += line.find("Compaction of box \"box\" failed") != std::string::npos;
    return n;
  };
  overwrite(*box, 100);  // 40 batches past the threshold, each trying again
  EXPECT_EQ(failures(), 1);
  failing = false;
  box->put(1, "compacts");
  EXPECT_EQ(box->obsoleteFrames(), 0u);
  failing = true;
  // Puts 61 to 70 each try and fail, ten times in all, but add one line to the log, which makes
  // two together with the first run.
  overwrite(*box, 70);  // a new run of failures is reported again, once
  EXPECT_EQ(failures(), 2);
  // The hook refers to a local variable while the file system belongs to the fixture, so it has to
  // go before this function returns.
  fs->beforeRename = nullptr;
}

TEST_F(CompactionTest, AnExplicitCompactionReportsItsFailure) {
  auto box = boxWith(10);
  overwrite(*box, 5);
  // Here the copy already fails while it is being written, not at the rename. Unlike a compaction
  // set off by a put, compact() passes the error on to its caller.
  fs->beforeWrite = [](const std::filesystem::path& path, std::size_t&) {
    if (path.extension() == ".zorelc")
      throw std::system_error(std::make_error_code(std::errc::io_error), "write");
  };
  EXPECT_THROW(box->compact(), std::system_error);
  fs->beforeWrite = nullptr;
  EXPECT_EQ(box->obsoleteFrames(), 5u);
  box->put(99, "still writable");
  box = reopen();
  // Ten entries and key 99: the failed attempt left the old file complete and open for writing.
  EXPECT_EQ(box->length(), 11u);
}

TEST_F(CompactionTest, WritesAfterACompactionGoToTheNewFile) {
  auto box = boxWith(100);
  overwrite(*box, 61);
  // The 61st overwrite has just put a new file in place of the old one. If the box still wrote
  // through its old handle, this value would be missing from the file that is read next.
  box->put("later", 1);
  expectOnlyLiveFrames(*box);
  box = reopen();
  EXPECT_EQ(box->get("later"), Value(1));
}

}  // namespace
}  // namespace hc::store
