// Opening box files: folders, locks, the restore rules of compaction and the
// repair of damaged files.

#include "store/box_files.h"
#include "store/zorel.h"
#include "store_test_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>

namespace hc::store {
namespace {

using test::ByteVector;
using test::readFile;

// Each test gets its own folder, log and store. The tests write a box through the fixture's store,
// damage or rename its files on disk, open it again and compare both the box's contents and the
// files' bytes.
class RecoveryTest : public ::testing::Test {
 protected:
  RecoveryTest() {
    zorel.setLogSink(log.sink());
    zorel.init(dir.path());
  }
  std::filesystem::path file(const std::string& name) const { return dir / name; }
  // Writes `entries` into the box "box" and closes it; returns the file's bytes.
  ByteVector boxFileWith(const std::vector<std::pair<Key, Value>>& entries,
                         std::shared_ptr<BoxCipher> cipher = nullptr) {
    // One put is made per entry, in the order given, so the tests can index the frames of the
    // returned bytes by entry.
    auto box = zorel.openBox("box", cipher);
    for (const auto& [k, v] : entries) box->put(k, v);
    // Closing gives up the box's lock and its open handle. Without it a test could not damage the
    // file and have it opened afresh, or open it from a second store.
    box->close();
    return readFile(file("box.zorel"));
  }

  // The declaration order matters, because members are destroyed in reverse. The store goes first,
  // then the log lines that its sink writes to, and the folder is removed last.
  test::TempDir dir;
  test::LogLines log;
  Zorel zorel;
};

TEST_F(RecoveryTest, OpeningInAMissingFolderCreatesItAndAnEmptyBox) {
  // Calling init again points the same store at another folder. Neither "a" nor "a/b" exists yet,
  // so both levels have to be created.
  zorel.init(dir / "a" / "b");
  auto box = zorel.openBox("Fresh");
  EXPECT_TRUE(box->isEmpty());
  // The file name is the lower-case form of "Fresh". A new box file is empty: it has no header,
  // and its first byte will belong to the first frame.
  EXPECT_EQ(std::filesystem::file_size(dir / "a" / "b" / "fresh.zorel"), 0u);
  EXPECT_TRUE(std::filesystem::exists(dir / "a" / "b" / "fresh.lock"));
}

TEST_F(RecoveryTest, StrayBytesAfterTheLastFrameAreCut) {
  const ByteVector good = boxFileWith({{"a", 1}, {"b", 2}});
  test::appendBytes(file("box.zorel"), ByteVector{0x0E, 0x00, 0x00});  // an unfinished length field
  auto box = zorel.openBox("box");
  EXPECT_TRUE(log.contains("Recovering corrupted box."));
  EXPECT_EQ(box->length(), 2u);
  // The box is still open here, so the cut is part of opening and does not wait for the close.
  EXPECT_EQ(readFile(file("box.zorel")), good);
  box->put("c", 3);  // the next frame starts exactly at the cut
  const auto frames = test::framesOf(readFile(file("box.zorel")));
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[2].offset, static_cast<std::int64_t>(good.size()));
}

TEST_F(RecoveryTest, ADamagedFrameEndsTheBoxThere) {
  const ByteVector bytes = boxFileWith({{"a", 1}, {"b", 2}, {"c", 3}});
  const auto frames = test::framesOf(bytes);
  // The changed byte lies inside the second frame, six bytes past its start. The frame is then
  // refused by its checksum, as the log line expected below shows.
  test::flipByte(file("box.zorel"), static_cast<std::size_t>(frames[1].offset) + 6);
  auto box = zorel.openBox("box");
  // The third frame was not touched, yet "c" is gone as well: reading stops at the first bad frame
  // and the file is shortened to the end of frame 0.
  EXPECT_EQ(box->values(), std::vector<Value>{1});
  EXPECT_EQ(std::filesystem::file_size(file("box.zorel")), frames[0].length);
  EXPECT_TRUE(log.contains("CRC mismatch"));
}

// One flipped bit early in a box must not throw away every frame after it.
TEST_F(RecoveryTest, BytesCutOffADamagedBoxAreKeptBesideIt) {
  std::vector<std::pair<Key, Value>> entries;
  for (int i = 0; i < 40; ++i) entries.emplace_back(i, "entry " + std::to_string(i));
  const ByteVector bytes = boxFileWith(entries);
  const auto frames = test::framesOf(bytes);
  // Frame 2 is the third one, so two entries stay readable and 38 frames, the damaged one
  // included, end up in the cut file.
  const auto damaged = static_cast<std::size_t>(frames[2].offset);
  test::flipByte(file("box.zorel"), damaged + 6);
  // The damaged image has to be read before the open, which shortens the file.
  const ByteVector flipped = readFile(file("box.zorel"));

  auto box = zorel.openBox("box");
  EXPECT_EQ(box->length(), 2u);
  EXPECT_EQ(readFile(file("box.zorel.cut")), ByteVector(flipped.begin() + damaged, flipped.end()));
  EXPECT_TRUE(log.contains("cut bytes kept as box.zorel.cut"));
  // Repaired by hand: the frames after the damaged one read again.
  box->close();
  const ByteVector kept = readFile(file("box.zorel.cut"));
  // The kept bytes begin at frame 2, so the distance between the offsets of frames 2 and 3 is the
  // length of the damaged frame and also the place in the kept bytes where frame 3 starts.
  const std::size_t second = frames[3].offset - frames[2].offset;
  ByteVector repaired(flipped.begin(), flipped.begin() + damaged);
  // Joining the bytes before the damage to those from frame 3 onwards drops only the damaged
  // frame, which leaves 39 of the 40 entries.
  repaired.insert(repaired.end(), kept.begin() + second, kept.end());
  test::writeFile(file("box.zorel"), repaired);
  EXPECT_EQ(zorel.openBox("box")->length(), 39u);
  zorel.box("box")->close();

  // A second cut does not overwrite the first.
  test::appendBytes(file("box.zorel"), ByteVector{0x0E, 0x00, 0x00});
  // Closing at once frees the box file; the cut has already happened during the open. The second
  // cut file takes the next number and holds just the three stray bytes.
  zorel.openBox("box")->close();
  EXPECT_EQ(readFile(file("box.zorel.cut-2")), (ByteVector{0x0E, 0x00, 0x00}));
  EXPECT_EQ(readFile(file("box.zorel.cut")), kept);
}

TEST_F(RecoveryTest, ACutWhoseBytesCannotBeKeptStillOpensTheBox) {
  // Only `other` runs on the failing file system. The box itself is written by the fixture's
  // store, so its frames are whole before the failure is set up.
  auto failing = std::make_shared<test::FaultyFileSystem>();
  Zorel other;
  other.setLogSink(log.sink());
  other.init(dir.path(), failing);
  const ByteVector good = boxFileWith({{"a", 1}});
  test::appendBytes(file("box.zorel"), ByteVector{0x0E, 0x00, 0x00});
  failing->beforeWrite = [](const std::filesystem::path& path, std::size_t&) {
    // Only paths with ".cut" in their name fail. Writes to the box file still go through, which
    // separates a failed copy of the tail from a failed repair.
    if (path.filename().string().find(".cut") != std::string::npos)
      throw std::system_error(std::make_error_code(std::errc::no_space_on_device), "write");
  };
  EXPECT_EQ(other.openBox("box")->get("a"), Value(1));
  // The box is shortened to its good frames even though the tail could not be saved: opening takes
  // priority over keeping the stray bytes. The next checks show that the loss is logged and that
  // no half-made cut file stays behind.
  EXPECT_EQ(readFile(file("box.zorel")), good);
  EXPECT_TRUE(log.contains("could not be kept before the cut"));
  EXPECT_FALSE(std::filesystem::exists(file("box.zorel.cut")));
}

// Cutting the last frames at every byte offset always opens to the last whole frame.
TEST_F(RecoveryTest, ATornTailIsCutAtEveryOffset) {
  const ByteVector bytes =
      boxFileWith({{"a", 1}, {1, "one"}, {"long", std::string(300, 'x')}, {"b", 2.5}});
  const auto frames = test::framesOf(bytes);
  ASSERT_EQ(frames.size(), 4u);
  // The cuts start where the second frame begins, so the first frame is always whole. That keeps
  // `whole` at 1 or more, which makes `frames[whole - 1]` valid, and it stays clear of the
  // different rule for files without a readable frame.
  const std::size_t from = static_cast<std::size_t>(frames[1].offset);
  for (std::size_t cut = from; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    test::writeFile(file("box.zorel"), {bytes.data(), cut});
    std::size_t whole = 0;
    std::size_t end = 0;
    for (const Frame& f : frames) {
      // A frame counts only if its last byte is inside the cut. When the cut falls exactly on a
      // frame boundary, `end` equals `cut` and nothing has to be removed from the file.
      if (static_cast<std::size_t>(f.offset) + f.length <= cut) {
        ++whole;
        end = static_cast<std::size_t>(f.offset) + f.length;
      }
    }
    auto box = zorel.openBox("box");
    // Removing the file each round stops cut files from piling up over hundreds of rounds. On a
    // frame boundary there is no such file, and remove then just returns false.
    std::filesystem::remove(file("box.zorel.cut"));  // the cut tail, kept beside the box
    ASSERT_EQ(box->length(), whole);
    EXPECT_EQ(box->get(frames[whole - 1].key), frames[whole - 1].value);
    box->close();
    ASSERT_EQ(std::filesystem::file_size(file("box.zorel")), end);
  }
}

// Without this, a box opened with the wrong key would be cut to nothing.
TEST_F(RecoveryTest, AFileWithNoReadableFrameIsSetAsideNotDestroyed) {
  auto cipher = std::make_shared<AesBoxCipher>(Zorel::generateSecureKey());
  const ByteVector original = boxFileWith({{"secret", "value"}}, cipher);
  // This key is generated separately from the first, so the frame cannot be read with it, and the
  // box looks the same as one damaged from its first byte.
  auto wrongKey = std::make_shared<AesBoxCipher>(Zorel::generateSecureKey());

  auto box = zorel.openBox("box", wrongKey);
  EXPECT_TRUE(box->isEmpty());
  // The whole file moves to the new name byte for byte, and the box starts again from an empty
  // file.
  EXPECT_EQ(readFile(file("box.zorel.set-aside")), original);
  EXPECT_EQ(std::filesystem::file_size(file("box.zorel")), 0u);
  EXPECT_TRUE(log.contains("set aside as box.zorel.set-aside"));
  box->put("new", 1);
  box->close();

  // Nine bytes that form no frame trigger the rule a second time. The new file gets the suffix
  // "-2", so the encrypted original under the first name is not overwritten.
  test::writeFile(file("box.zorel"), ByteVector{1, 2, 3, 4, 5, 6, 7, 8, 9});
  zorel.openBox("box")->close();
  EXPECT_EQ(readFile(file("box.zorel.set-aside-2")).size(), 9u);
  EXPECT_EQ(readFile(file("box.zorel.set-aside")), original);

  // The right key still reads the kept file.
  std::filesystem::rename(file("box.zorel.set-aside"), file("box.zorel"));
  EXPECT_EQ(zorel.openBox("box", cipher)->get("secret"), Value("value"));
}

TEST_F(RecoveryTest, AnUndecodableFrameFailsTheOpenAndKeepsTheFile) {
  zorel.registerAdapter(std::make_shared<test::PatientAdapter>());
  const ByteVector bytes = boxFileWith({{"p", std::make_shared<test::Patient>("x", 1)}});
  Zorel other;  // no adapter registered
  other.setLogSink(log.sink());
  other.init(dir.path());
  // A try block is used in place of EXPECT_THROW because the message is checked too. The 39 in it
  // is the stored id: the adapter's type id 7 plus 32.
  try {
    other.openBox("box");
    ADD_FAILURE() << "no error";
  } catch (const ZorelError& e) {
    EXPECT_STREQ(e.what(),
                 "Cannot read, unknown typeId: 39. Did you forget to register an adapter?");
  }
  EXPECT_FALSE(other.isBoxOpen("box"));
  // A frame that is intact but has no adapter is not treated as damage: nothing is cut or set
  // aside, so no data is lost when a program forgets to register one.
  EXPECT_EQ(readFile(file("box.zorel")), bytes);
  EXPECT_FALSE(std::filesystem::exists(file("box.lock")));  // the failed open let go of the lock
  // The same store opens the box once the adapter is there, so the failed attempt left nothing
  // behind that blocks a retry.
  other.registerAdapter(std::make_shared<test::PatientAdapter>());
  EXPECT_EQ(other.openBox("box")->get("p").object<test::Patient>()->name, "x");
}

// The names of the cut files of box "box" in `folder`, sorted.
std::vector<std::string> cutFilesOf(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const auto parsed = BoxFiles::parse(entry.path().filename().string());
    // Filtering on the parsed name leaves out cut files of other boxes, and filtering on the kind
    // leaves out the box, lock and set-aside files.
    if (parsed && parsed->name == "box" && parsed->kind == BoxFiles::Kind::cut)
      names.push_back(entry.path().filename().string());
  }
  // The order is that of text, not of numbers: "cut-10" would come before "cut-2". Expected lists
  // have to be written in that order.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(RecoveryTest, OnlyTheNewestCutFilesAreKept) {
  // Cut files of an earlier version (numbered from the first free name) and another box's.
  test::writeFile(file("box.zorel.cut"), ByteVector{1});
  test::writeFile(file("box.zorel.cut-2"), ByteVector{2});
  test::writeFile(file("other.zorel.cut"), ByteVector{3});
  boxFileWith({{"a", 1}});
  // Names 1 and 2 are taken, so round 1 makes cut-3 and round 20 makes cut-22. From round 2 on
  // there are four files after a cut and the oldest goes. The numbers keep rising although low
  // ones have become free, so a higher number means a newer file.
  for (std::uint8_t round = 1; round <= 20; ++round) {
    // The round is the last byte of the tail, which lets the checks below tell which round a file
    // came from: cut-20 belongs to round 18.
    test::appendBytes(file("box.zorel"), ByteVector{0x0E, 0x00, round});  // a torn tail
    auto box = zorel.openBox("box");
    EXPECT_EQ(box->get("a"), Value(1));
    box->close();
  }
  // The last three tails, each in a file of its own.
  EXPECT_EQ(cutFilesOf(dir.path()),
            (std::vector<std::string>{"box.zorel.cut-20", "box.zorel.cut-21", "box.zorel.cut-22"}));
  EXPECT_EQ(readFile(file("box.zorel.cut-22")), (ByteVector{0x0E, 0x00, 20}));
  EXPECT_EQ(readFile(file("box.zorel.cut-20")), (ByteVector{0x0E, 0x00, 18}));
  EXPECT_TRUE(std::filesystem::exists(file("other.zorel.cut")));
  // In the last round cut-19 to cut-21 were there and cut-22 was added, so exactly one file is
  // removed and named.
  EXPECT_TRUE(
      log.contains("Box \"box\": removed 1 older cut file(s) beyond the newest 3 (at most "
                   "32 MiB together): box.zorel.cut-19."));
}

TEST_F(RecoveryTest, CutFilesAreKeptWithinTheirSizeCap) {
  constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
  struct Case {
    const char* what;
    std::vector<std::uint64_t> sizes;  // of cut, cut-2, ... (the last is the newest)
    std::vector<std::string> kept;
  };
  // The files are added up from the newest back, against a cap of 32 MiB. 12 + 10 + 10 is exactly
  // 32 and still fits; 12 + 20 + 1 is 33, so the oldest goes. With 20 + 20 the second file passes
  // the cap, and the one-byte file behind it goes too, although it would fit beside the newest.
  // The newest is kept even at 40 MiB.
  const std::vector<Case> cases{
      {"three that fit",
       {10 * kMiB, 10 * kMiB, 12 * kMiB},
       {"box.zorel.cut", "box.zorel.cut-2", "box.zorel.cut-3"}},
      {"the oldest would pass the cap",
       {1 * kMiB, 20 * kMiB, 12 * kMiB},
       {"box.zorel.cut-2", "box.zorel.cut-3"}},
      {"a newer one passes the cap: older ones go even when small",
       {1, 20 * kMiB, 20 * kMiB},
       {"box.zorel.cut-3"}},
      {"the newest alone passes the cap", {1, 40 * kMiB}, {"box.zorel.cut-2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir other;
    Zorel store;
    store.setLogSink(nullptr);
    store.init(other.path());
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
      // Index 0 becomes number 1, whose name has no suffix, so later sizes in a case belong to
      // newer files.
      const auto path = BoxFiles::of(other.path(), "box").cut(static_cast<int>(i) + 1);
      test::writeFile(path, ByteVector{7});
      std::filesystem::resize_file(path, c.sizes[i]);  // sparse: no disk taken
    }
    // The box has no damage, so the old cut files are thinned out by an ordinary open, not only by
    // one that makes a new cut.
    store.openBox("box")->close();
    EXPECT_EQ(cutFilesOf(other.path()), c.kept);
  }
}

TEST_F(RecoveryTest, CompactionFilesAreRestoredOrDiscarded) {
  const ByteVector bytes = boxFileWith({{"a", 1}});
  // Both files: the compaction did not finish; the box file is the truth.
  test::writeFile(file("box.zorelc"), ByteVector{9, 9, 9});
  EXPECT_EQ(zorel.openBox("box")->get("a"), Value(1));
  EXPECT_FALSE(std::filesystem::exists(file("box.zorelc")));
  zorel.box("box")->close();

  // Only the compaction file: it is moved into place.
  std::filesystem::rename(file("box.zorel"), file("box.zorelc"));
  EXPECT_EQ(zorel.openBox("box")->get("a"), Value(1));
  EXPECT_TRUE(log.contains("Restoring compacted file."));
  EXPECT_EQ(readFile(file("box.zorel")), bytes);
  EXPECT_FALSE(std::filesystem::exists(file("box.zorelc")));
}

TEST_F(RecoveryTest, TheLockKeepsASecondInstanceOut) {
  // The box stays open through all the refused attempts below, so its lock is held the whole time.
  auto box = zorel.openBox("shared");
  EXPECT_TRUE(std::filesystem::exists(file("shared.lock")));
  Zorel second;
  second.init(dir.path());
  EXPECT_THROW(second.openBox("shared"), std::system_error);
  EXPECT_FALSE(second.isBoxOpen("shared"));
  EXPECT_TRUE(std::filesystem::exists(file("shared.lock")));  // the holder's lock file stays
  // Deleting needs the lock as well, so one instance cannot remove a box from under another.
  EXPECT_THROW(second.deleteBoxFromDisk("shared"), std::system_error);
  EXPECT_TRUE(std::filesystem::exists(file("shared.zorel")));

  // Another process is kept out too.
  const pid_t child = fork();
  if (child == 0) {
    Zorel inChild;
    inChild.setLogSink(nullptr);
    inChild.init(dir.path());
    try {
      inChild.openBox("shared");
      // The child leaves with _exit so that no destructors run. Its copies of the fixture and of
      // the open box would otherwise remove the folder and files the parent is still using. Status
      // 0 means the box opened, 3 that it was refused.
      _exit(0);
    } catch (const std::system_error&) {
      _exit(3);
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 3);

  box->put("k", 1);
  box->close();
  EXPECT_FALSE(std::filesystem::exists(file("shared.lock")));
  // Closing released the lock, so the instance refused earlier now gets in and sees the value
  // written after its failed attempts.
  EXPECT_EQ(second.openBox("shared")->get("k"), Value(1));
  EXPECT_TRUE(std::filesystem::exists(file("shared.lock")));
}

TEST_F(RecoveryTest, DeletingBoxFiles) {
  EXPECT_NO_THROW(zorel.deleteBoxFromDisk("never"));
  zorel.openBox("gone")->put("a", 1);
  // The box is still open and is named with a capital letter. Deleting has to match the name
  // without regard to case and close the box before its files go.
  zorel.deleteBoxFromDisk("Gone");
  EXPECT_FALSE(zorel.isBoxOpen("gone"));
  EXPECT_FALSE(std::filesystem::exists(file("gone.zorel")));
  EXPECT_FALSE(std::filesystem::exists(file("gone.lock")));

  boxFileWith({{"a", 1}});
  // A leftover compaction file must go too; if it stayed, the next open would take it for the box
  // and bring deleted data back.
  test::writeFile(file("box.zorelc"), ByteVector{1});
  zorel.deleteBoxFromDisk("box");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(BoxFiles, NamesAndTheirInverse) {
  const BoxFiles files = BoxFiles::of("/home", "settings");
  EXPECT_EQ(files.box(), std::filesystem::path("/home/settings.zorel"));
  EXPECT_EQ(files.compaction(), std::filesystem::path("/home/settings.zorelc"));
  EXPECT_EQ(files.lock(), std::filesystem::path("/home/settings.lock"));
  EXPECT_EQ(files.setAside(2), std::filesystem::path("/home/settings.zorel.set-aside-2"));
  EXPECT_EQ(files.cut(1), std::filesystem::path("/home/settings.zorel.cut"));
  EXPECT_EQ(files.cut(3), std::filesystem::path("/home/settings.zorel.cut-3"));
  // Every kind of name is parsed back to its box name, with and without a number.
  for (const auto& path : {files.box(), files.compaction(), files.lock(), files.setAside(1),
                           files.setAside(3), files.cut(1), files.cut(2)}) {
    const auto parsed = BoxFiles::parse(path.filename().string());
    ASSERT_TRUE(parsed) << path;
    EXPECT_EQ(parsed->name, "settings");
  }
  EXPECT_EQ(BoxFiles::parse("settings.zorel.set-aside")->kind, BoxFiles::Kind::setAside);
  EXPECT_EQ(BoxFiles::parse("settings.zorel.cut-2")->kind, BoxFiles::Kind::cut);
  EXPECT_EQ(BoxFiles::parse("settings.zorel.cut")->number, 1);
  EXPECT_EQ(BoxFiles::parse("settings.zorel.cut-27")->number, 27);
  // Each number has one accepted spelling. Number 1 is written without a suffix, so "-1" is
  // refused, as are a leading zero, a missing number and trailing letters.
  for (const char* other : {"settings.zorel.cutx", "settings.zorel.cut-", "settings.zorel.cut-1",
                            "settings.zorel.cut-02", "settings.zorel.cut-2x"})
    EXPECT_FALSE(BoxFiles::parse(other)) << other;
  // A box name may contain dots itself; only the known ending is taken off.
  EXPECT_EQ(BoxFiles::parse("a.b.lock")->name, "a.b");
  EXPECT_FALSE(BoxFiles::parse("notes.txt"));
}

}  // namespace
}  // namespace hc::store
