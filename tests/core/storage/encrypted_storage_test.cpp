/*
 * Tests the encrypted boxes on real files in a temporary folder, with a fake secure store and a
 * fake clock that let missing keys, failures and time-outs be produced on demand. The fixture
 * stands for one machine: newProcess replaces the store and the storage object while the folders
 * and stored keys stay, so a restart is newProcess followed by startUp. beginStart sends the
 * storage steps through bootstrap inside the guarded zone. The tests then look at the secure
 * store's calls, the files on disk, the log lines and the box contents.
 */
#include "core/storage/encrypted_storage.h"
#include "core/async.h"
#include "core/errors.h"
#include "core/session_manager.h"
#include "core/session_restore.h"
#include "core/startup.h"
#include "core/storage/json_value.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_secure_storage.h"
#include "support/log_capture.h"
#include "support/recording_crash_reporter.h"

#include "store/file_system.h"
#include "store/frame.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

namespace hc {
namespace {

using namespace std::chrono_literals;
using test::FakeSecureStorage;

// The key under this name opens the boxes in the edition's support folder; the master key below
// opens those in the documents folder, cache boxes included.
const QString kEditionKey = QStringLiteral("quenor_zorel_key_veltaris");
const QString kMasterKey = QStringLiteral("qnrs_zorel_master_encryption_key_v2");
const QString kGenerated =
    QStringLiteral("Generated and stored a new 256-bit AES Zorel encryption key.");
const QString kMounted =
    QStringLiteral("All core Zorel SSOT and Outbox boxes mounted with AES-256 encryption.");
// Expected for a read that fails at once as well as for one that runs out of time.
const QString kReadWarning =
    QStringLiteral("Zorel encryption key read timeout/error. Proceeding safely...");

// A file that cannot be opened gives empty bytes, just as an empty file does.
QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sorted by name, so results can be compared with a fixed list. Subfolders are not searched, and a
// folder that does not exist gives an empty list.
QStringList filesIn(const QString& folder, const QString& pattern) {
  return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
}

// Reads the URL-safe alphabet only. The key is filled only when the text decodes to exactly 32
// bytes; otherwise it stays all zeros.
BoxKey decodeKey(const QString& text) {
  const QByteArray bytes = QByteArray::fromBase64(text.toLatin1(), QByteArray::Base64UrlEncoding);
  BoxKey key{};
  if (bytes.size() == 32) std::copy_n(bytes.constData(), 32, reinterpret_cast<char*>(key.data()));
  return key;
}

// Appends a frame whose checksum is right for `key` but whose encrypted value
// is not whole blocks: the file can be read, but not decoded.
void appendUndecodableFrame(const QString& path, const BoxKey& key) {
  // The first four bytes are room for the length, filled in below. The 17 bytes added next stand
  // where the encrypted value goes: one more than an AES block of 16, so they cannot be decrypted
  // as whole blocks.
  std::vector<std::uint8_t> frame{0, 0, 0, 0, 1, 1, 'x'};
  frame.insert(frame.end(), 17, 0xAB);
  // The length counts the whole frame, itself and the checksum included: 7 + 17 + 4 = 28, stored
  // low byte first as 1C 00 00 00.
  const auto length = static_cast<std::uint32_t>(frame.size() + 4);
  for (int i = 0; i < 4; ++i) frame[i] = static_cast<std::uint8_t>(length >> (8 * i));
  // The checksum covers the length bytes too, so they must be in place before this. It also
  // depends on the key, which is why the caller has to pass the one the box was written with.
  const std::uint32_t crc =
      store::frameCrc(frame.data(), frame.size(), store::AesBoxCipher(key).keyCrc());
  for (int i = 0; i < 4; ++i) frame.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::Append));
  f.write(reinterpret_cast<const char*>(frame.data()), static_cast<qint64>(frame.size()));
}

// The real file system, counting the flushes of each file by its name.
class FlushCountingFileSystem final : public store::FileSystem {
 public:
  int flushesOf(const std::string& fileName) {
    std::lock_guard lock(mutex_);
    // A name that was never flushed gets an entry of 0 here, so callers need no check of their
    // own.
    return flushes_[fileName];
  }
  std::unique_ptr<store::File> open(const std::filesystem::path& p) override {
    // Only the file name is kept, not the folder, so boxes of the same name in different folders
    // share one count. Tests therefore compare the count before and after a write. The wrapper
    // also refers back to this object, which must outlive the files it hands out.
    return std::make_unique<Counted>(real_->open(p), p.filename().string(), *this);
  }
  std::unique_ptr<store::File> create(const std::filesystem::path& p) override {
    return std::make_unique<Counted>(real_->create(p), p.filename().string(), *this);
  }
  std::unique_ptr<store::FileLock> lock(const std::filesystem::path& p) override {
    return real_->lock(p);
  }
  bool exists(const std::filesystem::path& p) override { return real_->exists(p); }
  void remove(const std::filesystem::path& p) override { real_->remove(p); }
  void rename(const std::filesystem::path& a, const std::filesystem::path& b) override {
    real_->rename(a, b);
  }
  void createDirectories(const std::filesystem::path& p) override { real_->createDirectories(p); }

 private:
  class Counted final : public store::File {
   public:
    Counted(std::unique_ptr<store::File> f, std::string name, FlushCountingFileSystem& fs)
        : f_(std::move(f)), name_(std::move(name)), fs_(fs) {}
    std::uint64_t size() override { return f_->size(); }
    std::size_t readAt(std::uint64_t o, std::span<std::uint8_t> out) override {
      return f_->readAt(o, out);
    }
    void writeAt(std::uint64_t o, std::span<const std::uint8_t> b) override { f_->writeAt(o, b); }
    void truncate(std::uint64_t n) override { f_->truncate(n); }
    // The count goes up under the lock, but the real flush runs after the lock is released, so a
    // slow disk does not block other files' counting.
    void sync() override {
      {
        std::lock_guard lock(fs_.mutex_);
        ++fs_.flushes_[name_];
      }
      f_->sync();
    }

   private:
    std::unique_ptr<store::File> f_;
    std::string name_;
    FlushCountingFileSystem& fs_;
  };
  std::shared_ptr<store::FileSystem> real_ = store::nativeFileSystem();
  std::mutex mutex_;
  std::map<std::string, int> flushes_;
};

// One process of the application: its own store instance and storage over the
// shared secure store and folders.
class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A test may later point root at a subfolder and call newProcess to get a machine with empty
    // folders.
    root = dir.path();
    newProcess();
  }
  void TearDown() override {
    // Lets go of reads the test left unanswered while the storage and the clock that wait on them
    // still exist.
    secure->releaseHangingReads();
    setUncaughtErrorHandler({});
    testing::resetAppVersion();
  }

  void newProcess() {
    // The storage holds a plain pointer to the Zorel instance, so it has to go first. Replacing
    // the instance then ends the old process's hold on its boxes; without that the next start
    // would find them locked.
    storage.reset();
    zorel = std::make_unique<store::Zorel>();
    EncryptedStorage::Options options;
    options.secureStorage = secure;
    options.folders =
        StorageFolders{root + QStringLiteral("/support"), root + QStringLiteral("/documents")};
    options.flavor = AppFlavor::veltaris;
    options.zorel = zorel.get();
    options.clock = &clock;
    options.fileSystem = fileSystem;
    storage = std::make_shared<EncryptedStorage>(std::move(options));
  }

  QString editionDir() const { return root + QStringLiteral("/support/veltaris"); }
  QString documentsDir() const { return root + QStringLiteral("/documents"); }
  // The old capture is destroyed before the new one is built. A plain assignment would build the
  // new one first, and the two would overlap.
  void resetLog() {
    log.reset();
    log = std::make_unique<test::LogCapture>();
  }

  // Shared between the caller and the running start, because a start that waits for the clock goes
  // on after beginStart has returned.
  struct Start {
    bool ended = false;  // bootstrap completed and the interface would start
  };

  // Starts the bootstrap as main() does, inside the guarded zone; it may need
  // the clock to move before it ends.
  std::shared_ptr<Start> beginStart(SessionManager* session = nullptr) {
    BootstrapSteps steps;
    steps.readPackageInfo = [] {
      return PackageInfo{QStringLiteral("2.4.0"), QStringLiteral("17")};
    };
    // The steps hold their own reference to this storage object, so a later newProcess does not
    // change which one a running start uses.
    std::shared_ptr<EncryptedStorage> s = storage;
    steps.openEncryptedStorage = [s] { return s->openEncryptedStorage(); };
    steps.mountCoreBoxes = [s] { return s->mountCoreBoxes(); };
    // Without a session this step stays unset, as the chrome, services and hooks steps always do
    // here; bootstrap has to accept steps that are not set.
    if (session) steps.restoreSecureSession = [session] { return restoreSecureSession(*session); };
    auto start = std::make_shared<Start>();
    runGuarded([steps, start]() -> QCoro::Task<> {
      co_await bootstrap(steps);
      start->ended = true;
    });
    return start;
  }
  // Reads the flag straight after starting, so it is true only for a start that never had to wait.
  // Tests that move the clock use beginStart and look at the flag later.
  bool startUp(SessionManager* session = nullptr) { return beginStart(session)->ended; }

  // Members are destroyed in the reverse of this order: the storage goes before the file system
  // and the Zorel instance it uses, and the temporary folder is removed last.
  QTemporaryDir dir;
  QString root;  // the folders of this test's machine
  test::FakeClock clock;
  std::shared_ptr<FakeSecureStorage> secure = std::make_shared<FakeSecureStorage>();
  std::unique_ptr<test::LogCapture> log = std::make_unique<test::LogCapture>();
  test::ScopedCrashReporter reporter;
  std::unique_ptr<store::Zorel> zorel;
  std::shared_ptr<FlushCountingFileSystem> fileSystem = std::make_shared<FlushCountingFileSystem>();
  std::shared_ptr<EncryptedStorage> storage;
};

TEST_F(StorageTest, FirstStartCreatesBothKeysAndTheTenCoreBoxes) {
  ASSERT_TRUE(startUp());

  // 32 bytes make 43 base64 characters and one "=" of padding, 44 in all; "-" and "_" belong to
  // the URL-safe alphabet.
  const QRegularExpression keyText(QStringLiteral("^[A-Za-z0-9_-]{43}=$"));
  for (const QString& name : {kEditionKey, kMasterKey}) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_TRUE(secure->values.contains(name));
    EXPECT_TRUE(keyText.match(secure->values.value(name)).hasMatch());
  }
  EXPECT_NE(secure->values.value(kEditionKey), secure->values.value(kMasterKey));

  // These four and the six in the documents folder below make up the ten core boxes.
  EXPECT_EQ(filesIn(editionDir(), QStringLiteral("*.zorel")),
            (QStringList{"emr_offline_cache.zorel", "settings.zorel", "sync_queue.zorel",
                         "user_profiles.zorel"}));
  EXPECT_EQ(filesIn(documentsDir(), QStringLiteral("*.zorel")),
            (QStringList{"dead_letter_queue.zorel", "offline_clinical_records.zorel",
                         "offline_user_credentials.zorel", "pos_revenue_ssot.zorel",
                         "sync_metadata.zorel", "sync_queue_records.zorel"}));
  for (auto name : core_boxes::mountedBoxes) EXPECT_TRUE(zorel->isBoxOpen(name)) << name;
  // Checked on its own because settings is not among mountedBoxes.
  EXPECT_TRUE(zorel->isBoxOpen(core_boxes::settings));
  EXPECT_TRUE(storage->isOpened());

  const QStringList info = log->messages(LogLevel::info);
  // This has to stop the test: indexOf gives -1 for a line that is not there, and -1 would pass
  // the order check below.
  ASSERT_TRUE(info.contains(kGenerated));
  EXPECT_LT(info.indexOf(kGenerated), info.indexOf(kMounted));
  EXPECT_TRUE(log->messages(LogLevel::warning).isEmpty());
  EXPECT_TRUE(log->messages(LogLevel::error).isEmpty());
}

TEST_F(StorageTest, BoxFoldersAndFilesAreTheOwnersOnlyAndEarlierOnesAreTightened) {
#ifdef Q_OS_UNIX
  namespace fs = std::filesystem;
  const auto mode = [](const QString& path) {
    return static_cast<unsigned>(fs::status(path.toStdString()).permissions() & fs::perms::mask);
  };
  // An earlier version left the documents folder and a box open to others.
  ASSERT_TRUE(QDir().mkpath(documentsDir() + QStringLiteral("/buffer")));
  // An ordinary file in a subfolder, so the start has to go down into folders and tighten more
  // than the boxes themselves.
  QFile old(documentsDir() + QStringLiteral("/buffer/scan.pdf"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.close();
  // The replace option sets exactly these bits, whatever the umask of the machine running the
  // test.
  fs::permissions(documentsDir().toStdString(), fs::perms(0755), fs::perm_options::replace);
  fs::permissions(old.fileName().toStdString(), fs::perms(0644), fs::perm_options::replace);

  ASSERT_TRUE(startUp());

  for (const QString& folder :
       {editionDir(), documentsDir(), documentsDir() + QStringLiteral("/buffer")}) {
    // Folders keep the execute bit, which the owner needs to enter them; files get 0600.
    EXPECT_EQ(mode(folder), 0700u) << folder.toStdString();
  }
  EXPECT_EQ(mode(old.fileName()), 0600u);
  for (const QString& folder : {editionDir(), documentsDir()}) {
    for (const QString& file : QDir(folder).entryList(QDir::Files)) {
      EXPECT_EQ(mode(folder + u'/' + file), 0600u) << file.toStdString();
    }
  }
  // A box opened later is created the same way.
  storage->openCacheBox("patients_ssot");
  // No start follows the opening, so the permissions must come from how the file is created, not
  // from the tightening at start-up.
  EXPECT_EQ(mode(documentsDir() + QStringLiteral("/patients_ssot.zorel")), 0600u);
#else
  GTEST_SKIP() << "owner-only permission bits are a POSIX matter";
#endif
}

TEST_F(StorageTest, SecondStartReusesTheKeysAndKeepsEveryBoxsContents) {
  ASSERT_TRUE(startUp());
  const auto keys = secure->values;
  // Each box gets its own name as the value, so contents that ended up in another box would show
  // after the restart. It also gives the checks for clear text a word to look for.
  for (auto name : core_boxes::mountedBoxes)
    storage->coreBox(name).put(QStringLiteral("probe"), Json{{"box", std::string(name)}});
  storage->coreBox("settings").put(QStringLiteral("probe"), Json{{"box", "settings"}});
  // Nothing is written in the clear.
  EXPECT_FALSE(fileBytes(editionDir() + "/user_profiles.zorel").contains("user_profiles"));
  EXPECT_FALSE(fileBytes(documentsDir() + "/sync_metadata.zorel").contains("sync_metadata"));

  newProcess();
  secure->calls.clear();
  resetLog();
  ASSERT_TRUE(startUp());

  EXPECT_EQ(secure->values, keys);
  // The whole list is compared: one read for each key, the edition key first, and no write.
  EXPECT_EQ(secure->calls, (QStringList{"read:" + kEditionKey, "read:" + kMasterKey}));
  EXPECT_FALSE(log->contains(LogLevel::info, kGenerated));
  EXPECT_TRUE(log->contains(LogLevel::info, kMounted));
  for (auto name : core_boxes::mountedBoxes) {
    EXPECT_EQ(storage->coreBox(name).get(QStringLiteral("probe")),
              (Json{{"box", std::string(name)}}))
        << name;
  }
  EXPECT_EQ(storage->coreBox("settings").get(QStringLiteral("probe")), (Json{{"box", "settings"}}));
}

TEST_F(StorageTest, CorruptUserProfilesIsSetAsideAndRebuiltEmpty) {
  ASSERT_TRUE(startUp());
  storage->coreBox("user_profiles").put(QStringLiteral("me"), Json{{"name", "Huda"}});
  storage->coreBox("settings").put(QStringLiteral("kept"), true);
  // The old process must let go of the box before the test changes its file.
  newProcess();
  const QString file = editionDir() + "/user_profiles.zorel";
  // The right key is needed here, or the checksum would not match and the damage would be of
  // another kind than the one under test.
  appendUndecodableFrame(file, decodeKey(secure->values.value(kEditionKey)));
  // Kept to show below that the damaged file was set aside byte for byte.
  const QByteArray corrupt = fileBytes(file);

  ASSERT_TRUE(startUp());  // start-up goes on

  EXPECT_EQ(log->messages(LogLevel::error),
            QStringList{QStringLiteral("Box user_profiles corrupted. Rebuilding...")});
  EXPECT_EQ(fileBytes(editionDir() + "/user_profiles.zorel.set-aside"), corrupt);
  EXPECT_TRUE(storage->coreBox("user_profiles").isEmpty());
  EXPECT_EQ(storage->coreBox("settings").get(QStringLiteral("kept")), Json(true));
  EXPECT_TRUE(storage->isOpened());
  // The rebuilt box is an ordinary box again.
  storage->coreBox("user_profiles").put(QStringLiteral("me"), Json{{"name", "Ali"}});
  // Another restart shows that the rebuilt file can be opened again under the same stored key.
  newProcess();
  ASSERT_TRUE(startUp());
  EXPECT_EQ(storage->coreBox("user_profiles").get(QStringLiteral("me")), (Json{{"name", "Ali"}}));
}

TEST_F(StorageTest, ABoxLockedByAnotherStoreInstanceIsNotTouched) {
  ASSERT_TRUE(startUp());
  storage->coreBox("user_profiles").put(QStringLiteral("me"), Json{{"name", "Huda"}});
  newProcess();

  // The background task, say, holds the box.
  store::Zorel holder;
  holder.init(editionDir().toStdString());
  // The holder opens the box with the correct key, so the lock alone can make the other instance
  // fail.
  auto held = holder.openBox("user_profiles", std::make_shared<store::AesBoxCipher>(
                                                  decodeKey(secure->values.value(kEditionKey))));
  const QByteArray before = fileBytes(editionDir() + "/user_profiles.zorel");

  // Keeps the exception instead of checking it in place, so the test can first make sure there is
  // one and then look at its type.
  const auto error = [this]() -> std::exception_ptr {
    try {
      test::await(storage->openEncryptedStorage());
    } catch (...) {
      return std::current_exception();
    }
    return nullptr;
  }();
  // Rethrowing a null pointer is undefined, so the test stops here if nothing was thrown.
  ASSERT_TRUE(error);
  EXPECT_THROW(std::rethrow_exception(error), std::system_error);
  EXPECT_FALSE(storage->isOpened());
  EXPECT_TRUE(zorel->isBoxOpen("settings"));  // opened before the held one
  EXPECT_FALSE(zorel->isBoxOpen("user_profiles"));
  EXPECT_TRUE(log->messages(LogLevel::error).isEmpty());  // no rebuild
  EXPECT_EQ(fileBytes(editionDir() + "/user_profiles.zorel"), before);
  EXPECT_TRUE(filesIn(editionDir(), QStringLiteral("*.set-aside*")).isEmpty());
  EXPECT_TRUE(QFile::exists(editionDir() + "/user_profiles.lock"));  // the holder's
  EXPECT_EQ(valueToJson(held->get("me")), (Json{{"name", "Huda"}}));

  // Once the holder lets go, the step runs again from the start and finishes.
  held->close();
  // The failed attempt left settings open, so this run has to cope with a box that is open
  // already.
  test::await(storage->openEncryptedStorage());
  EXPECT_TRUE(storage->isOpened());
  EXPECT_EQ(storage->coreBox("user_profiles").get(QStringLiteral("me")), (Json{{"name", "Huda"}}));
}

TEST_F(StorageTest, UnreachableSecureStorageEndsStartUpWithoutInterface) {
  secure->unavailable = true;
  EXPECT_FALSE(startUp());

  // Only the edition key's read gives this warning; the failed master key read is logged as an
  // error instead.
  EXPECT_EQ(log->messages(LogLevel::warning), QStringList{kReadWarning});
  // The first line is the edition step, which the start survives. The other two come from the core
  // boxes step: the master key cannot be had, so mounting fails, and that ends the start.
  EXPECT_EQ(log->messages(LogLevel::error),
            (QStringList{"Failed to initialize secure storage",
                         "Critical failure retrieving/generating Zorel encryption key",
                         "Failed to initialize encrypted Zorel boxes"}));
  EXPECT_EQ(log->messages(LogLevel::fatal),
            (QStringList{"Fatal Application Error", "Uncaught Application Startup Exception"}));
  EXPECT_FALSE(
      log->contains(LogLevel::info, QStringLiteral("Application bootstrap completed "
                                                   "successfully with encrypted storage.")));
  EXPECT_TRUE(secure->values.isEmpty());
  // Not even an empty box may be left behind, as there was no key to write it with.
  EXPECT_TRUE(filesIn(editionDir(), QStringLiteral("*")).isEmpty());
  EXPECT_TRUE(filesIn(documentsDir(), QStringLiteral("*")).isEmpty());
}

// A secret store that never answers used to hang the start on the master key
// read for ever, behind a blank window.
TEST_F(StorageTest, ASecretStoreThatNeverAnswersEndsTheStartWithItsNoticeAndStatusOne) {
  secure->hangingReads = {kEditionKey, kMasterKey};
  BootstrapSteps steps;
  std::shared_ptr<EncryptedStorage> s = storage;
  steps.openEncryptedStorage = [s] { return s->openEncryptedStorage(); };
  steps.mountCoreBoxes = [s] { return s->mountCoreBoxes(); };
  QStringList told;
  QList<int> exits;
  // The start is not awaited yet: it can end only once the clock has been moved past both waits.
  QCoro::Task<bool> start = bootstrapOrExit(
      steps, {[&](const QString& notice) { told << notice; }, [&](int code) { exits << code; }});

  clock.advance(kSecureReadTimeout);  // the edition key's wait, which the start survives
  // The edition key's read is still held after its time-out, and the master key's read has joined
  // it, which makes two.
  ASSERT_EQ(secure->heldReadCount(), 2u);
  // One millisecond short of the limit the start must still be waiting; the next millisecond ends
  // it.
  clock.advance(kMasterKeyReadTimeout - 1ms);
  EXPECT_TRUE(exits.isEmpty());
  clock.advance(1ms);

  EXPECT_FALSE(test::await(std::move(start)));
  EXPECT_EQ(exits, QList<int>{1});
  ASSERT_EQ(told.size(), 1);
  EXPECT_TRUE(told[0].startsWith(QStringLiteral("تعذر الوصول إلى مخزن الأسرار في النظام")))
      << told[0].toStdString();
  EXPECT_TRUE(told[0].contains(QStringLiteral("\n\nThe system's secret store cannot be reached")));
  EXPECT_EQ(log->messages(LogLevel::fatal),
            (QStringList{"Fatal Application Error", "Uncaught Application Startup Exception"}));
  EXPECT_TRUE(secure->values.isEmpty());  // no key was made in its place
  EXPECT_FALSE(storage->isMounted());
}

// A read of the edition box key that fails or never answers: the four boxes
// are not opened there and the stored key stays; the core boxes are then all
// opened in the documents folder under the master key.
TEST_F(StorageTest, EditionKeyReadFailureOrTimeOutNeverReplacesTheKey) {
  // Both rounds must end in the same state. They differ only in that the hanging read needs the
  // clock to move first.
  for (const bool hang : {false, true}) {
    SCOPED_TRACE(hang ? "time-out" : "failure");
    // A folder and a secure store for each round keep the first round's boxes and keys out of the
    // second.
    root = dir.filePath(hang ? QStringLiteral("time-out") : QStringLiteral("failure"));
    secure = std::make_shared<FakeSecureStorage>();
    newProcess();
    resetLog();
    // The key is stored before the start, so a replacement would show as a changed value.
    secure->values.insert(kEditionKey, encodeBoxKey(store::Zorel::generateSecureKey()));
    const QString storedKey = secure->values.value(kEditionKey);
    if (hang)
      secure->hangingReads.insert(kEditionKey);
    else
      secure->failingKeys.insert(kEditionKey);

    auto start = beginStart();
    if (hang) {
      // A hanging read keeps the start waiting, while a failing one lets it finish inside
      // beginStart.
      EXPECT_FALSE(start->ended);
      clock.advance(kSecureReadTimeout - 1ms);
      EXPECT_TRUE(log->messages(LogLevel::warning).isEmpty());
      clock.advance(1ms);
    }
    ASSERT_TRUE(start->ended);

    ASSERT_EQ(log->entries().front().level, LogLevel::info);  // the version line
    EXPECT_EQ(log->messages(LogLevel::warning), QStringList{kReadWarning});
    EXPECT_EQ(log->messages(LogLevel::error), QStringList{"Failed to initialize secure storage"});
    EXPECT_EQ(secure->values.value(kEditionKey), storedKey);
    // Writing the same value back would pass the comparison above, so the calls are checked as
    // well.
    EXPECT_FALSE(secure->calls.contains("write:" + kEditionKey));
    EXPECT_FALSE(storage->isOpened());
    EXPECT_TRUE(filesIn(editionDir(), QStringLiteral("*")).isEmpty());
    // Of the edition's boxes, settings has no place among mountedBoxes and stays closed, while
    // user_profiles is created in the documents folder instead.
    EXPECT_FALSE(zorel->isBoxOpen("settings"));
    for (auto name : core_boxes::mountedBoxes) EXPECT_TRUE(zorel->isBoxOpen(name)) << name;
    EXPECT_TRUE(QFile::exists(documentsDir() + "/user_profiles.zorel"));
    // TearDown only reaches the last secure store, so each round releases its own before the next
    // one replaces it.
    secure->releaseHangingReads();
  }
}

TEST_F(StorageTest, OpenEncryptedStorageRunsOnceAfterItSucceeded) {
  test::await(storage->openEncryptedStorage());
  // With the list cleared, an empty list after the second call shows that it did not even read the
  // key.
  secure->calls.clear();
  test::await(storage->openEncryptedStorage());
  EXPECT_TRUE(secure->calls.isEmpty());
}

TEST_F(StorageTest, AStoredEditionKeyThatIsNotAKeyFailsTheStepAndStays) {
  // The text is valid base64 but too short for a key. Unlike a master key of the wrong length,
  // which is replaced, this one makes the step fail and stays as it is.
  secure->values.insert(kEditionKey, QStringLiteral("c2hvcnQ="));  // 5 bytes
  EXPECT_THROW(test::await(storage->openEncryptedStorage()), FormatError);
  EXPECT_EQ(secure->values.value(kEditionKey), QStringLiteral("c2hvcnQ="));
  EXPECT_FALSE(zorel->isBoxOpen("settings"));
}

// stored without a value means that the entry is absent, which is not the same as an entry holding
// empty text. generated says whether a new key has to be made and written.
struct MasterKeyCase {
  const char* name;
  std::optional<QString> stored;
  bool generated;
};

TEST_F(StorageTest, MasterKeyIsReusedOrReplacedByWhatIsStored) {
  BoxKey plusSlash{};
  // Three bytes FB FB FB split into the six-bit values 62, 63, 47 and 59, which read "+/v7" in the
  // standard alphabet and "-_v7" in the URL-safe one. A reader that knew only one alphabet would
  // fail on the other's text.
  plusSlash.fill(0xFB);  // "+" and "/" in the standard alphabet
  const QString valid = encodeBoxKey(store::Zorel::generateSecureKey());
  const QString standardAlphabet = QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(plusSlash.data()), 32).toBase64());
  const MasterKeyCase cases[] = {
      {"nothing stored", std::nullopt, true},
      {"empty text", QString(), true},
      {"16 bytes", QString::fromLatin1(QByteArray(16, 'k').toBase64(QByteArray::Base64UrlEncoding)),
       true},
      {"a stored key", valid, false},
      {"standard alphabet", standardAlphabet, false},
  };
  for (const MasterKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    secure->values.clear();
    secure->calls.clear();
    if (c.stored) secure->values.insert(kMasterKey, *c.stored);
    // The storage keeps a loaded key in memory, so each case needs a new instance to read what is
    // stored.
    newProcess();
    resetLog();

    const BoxKey key = test::await(storage->loadMasterEncryptionKey());
    EXPECT_EQ(log->contains(LogLevel::info, kGenerated), c.generated);
    EXPECT_EQ(secure->calls.contains("write:" + kMasterKey), c.generated);
    if (c.generated) {
      EXPECT_EQ(secure->values.value(kMasterKey), encodeBoxKey(key));
      // The new key is written with its padding, 43 characters and one "=".
      EXPECT_EQ(secure->values.value(kMasterKey).size(), 44);
    } else {
      // decodeKey knows only the URL-safe alphabet, so the standard-alphabet case is compared with
      // the original bytes instead.
      EXPECT_EQ(key, c.name == std::string("standard alphabet") ? plusSlash : decodeKey(valid));
    }
    // Later callers are served from the cache.
    secure->calls.clear();
    EXPECT_EQ(test::await(storage->loadMasterEncryptionKey()), key);
    EXPECT_TRUE(secure->calls.isEmpty());
  }
}

TEST_F(StorageTest, AMasterKeyThatIsNotBase64IsACriticalFailure) {
  // Text that is not base64 at all is a failure and stays stored, whereas text that decodes to the
  // wrong length is replaced by a new key.
  secure->values.insert(kMasterKey, QStringLiteral("not base64 at all!"));
  EXPECT_THROW(test::await(storage->loadMasterEncryptionKey()), FormatError);
  EXPECT_EQ(log->messages(LogLevel::error),
            QStringList{"Critical failure retrieving/generating Zorel encryption key"});
  EXPECT_EQ(secure->values.value(kMasterKey), QStringLiteral("not base64 at all!"));
  // Mounting then fails too, and deletes nothing.
  EXPECT_THROW(test::await(storage->mountCoreBoxes()), FormatError);
  // Only the last line is compared, because loading the key logs an error of its own before this
  // one.
  EXPECT_EQ(log->messages(LogLevel::error).last(),
            QStringLiteral("Failed to initialize encrypted Zorel boxes"));
}

TEST_F(StorageTest, ConcurrentFirstLoadsOfTheMasterKeyShareOneKey) {
  secure = std::make_shared<FakeSecureStorage>(&clock);
  // The delay keeps the first load unfinished when the second begins; without it the second would
  // simply find the finished key.
  secure->delay = 10ms;
  newProcess();
  auto first = storage->loadMasterEncryptionKey();
  auto second = storage->loadMasterEncryptionKey();
  // Long enough for a delayed read and a delayed write, one after the other.
  clock.advance(100ms);
  const BoxKey a = test::await(std::move(first));
  const BoxKey b = test::await(std::move(second));
  EXPECT_EQ(a, b);
  // One read and one write for two callers: the second shares the load in progress. Two separate
  // loads would each make a key, and the later write would replace a key already in use.
  EXPECT_EQ(secure->calls, (QStringList{"read:" + kMasterKey, "write:" + kMasterKey}));
}

TEST_F(StorageTest, CacheBoxesOpenInTheDocumentsFolderUnderTheMasterKey) {
  // Before the start has loaded the master key there is nothing to open a cache box with, so this
  // is an error, not an unencrypted box.
  EXPECT_THROW(storage->openCacheBox("patients_ssot"), StateError);
  ASSERT_TRUE(startUp());

  // The name's case does not matter: the file is patients_ssot.zorel, and the lower-case name
  // gives the same open box.
  JsonBox patients = storage->openCacheBox("Patients_SSOT");
  patients.put(QStringLiteral("p-1"), Json{{"name", "Huda Saleh"}});
  EXPECT_EQ(storage->openCacheBox("patients_ssot").handle(), patients.handle());  // kept open
  EXPECT_TRUE(QFile::exists(documentsDir() + "/patients_ssot.zorel"));
  EXPECT_FALSE(fileBytes(documentsDir() + "/patients_ssot.zorel").contains("Huda Saleh"));

  // Core box names reach the open core box, wherever its folder.
  EXPECT_EQ(storage->openCacheBox("user_profiles").handle(),
            storage->coreBox("user_profiles").handle());
  // coreBox accepts core names only, even when a cache box of the given name is open.
  EXPECT_THROW(storage->coreBox("patients_ssot"), StateError);

  // The next process opens it with the same key setting.
  newProcess();
  ASSERT_TRUE(startUp());
  EXPECT_EQ(storage->openCacheBox("patients_ssot").get(QStringLiteral("p-1")),
            (Json{{"name", "Huda Saleh"}}));
}

// What users entered, the session and the offline credentials must survive a
// power cut; caches can be loaded again.
TEST_F(StorageTest, WritesToCoreAndOutboxBoxesReachTheDiskAndCacheWritesAreLeftToTheSystem) {
  ASSERT_TRUE(startUp());
  // Goes through openCacheBox for all of them, since core names lead to the open core box.
  std::vector<std::pair<std::string, bool>> boxes;  // name, flushed
  for (auto name : core_boxes::editionBoxes) boxes.emplace_back(name, true);
  for (auto name : core_boxes::mountedBoxes) boxes.emplace_back(name, true);
  // Not one of the ten core boxes, yet its writes must be flushed too.
  boxes.emplace_back("sync_conflicts_log", true);
  boxes.emplace_back("patients_ssot", false);
  boxes.emplace_back("geography_cache", false);
  for (const auto& [name, flushed] : boxes) {
    SCOPED_TRACE(name);
    // Taken before the box is opened, so for a box not yet open the difference covers opening it
    // as well: that may add no flush, or the exact counts below would be off.
    const int before = fileSystem->flushesOf(name + ".zorel");
    storage->openCacheBox(QString::fromStdString(name))
        .put(QStringLiteral("probe"), Json{{"n", 1}});
    EXPECT_EQ(fileSystem->flushesOf(name + ".zorel") - before, flushed ? 1 : 0);
  }
  // A facility's own folder keeps the same rule.
  for (const auto& [name, flushed] : {std::pair<std::string, bool>{"sync_conflicts_log", true},
                                      {"sync_metadata", true},
                                      {"patients_ssot", false}}) {
    SCOPED_TRACE("tenant t-1: " + name);
    const int before = fileSystem->flushesOf(name + ".zorel");
    storage->openTenantCacheBox(QString::fromStdString(name), QStringLiteral("t-1"))
        .put(QStringLiteral("probe"), Json{{"n", 2}});
    EXPECT_EQ(fileSystem->flushesOf(name + ".zorel") - before, flushed ? 1 : 0);
  }
}

// The three boxes that hold a facility's data used to be one copy for every
// facility on the machine. Each tenant now has its own; what the shared copy
// held moves once: to the facility an entry names, else aside, never shown.
TEST_F(StorageTest, FacilityBoxesAreEachTenantsOwnAndTheSharedEntriesMoveOnce) {
  ASSERT_TRUE(startUp());
  // As an earlier version left them.
  storage->coreBox("sync_metadata").remove(QStringLiteral("tenant_boxes_split"));
  // An array names no facility, so this entry must end up aside.
  storage->coreBox("emr_offline_cache")
      .put(QStringLiteral("appointments"), Json::array({Json{{"id", 7}}}));
  storage->coreBox("emr_offline_cache")
      .put(QStringLiteral("visit-a"), Json{{"tenant_id", "facility-a"}, {"id", 8}});
  // This entry has the number 7 as its key and is written through the underlying box. The move has
  // to keep such keys, as the lookup by 7 further down shows.
  storage->coreBox("offline_clinical_records")
      .box()
      .put(7, jsonToValue(Json{{"tenant_id", "facility-b"}, {"record", "B's"}}));
  storage->coreBox("pos_revenue_ssot").put(QStringLiteral("rev-1"), Json{{"amount", 900.0}});

  for (int start = 0; start < 2; ++start) {  // the second start moves nothing again
    SCOPED_TRACE(start);
    newProcess();
    ASSERT_TRUE(startUp());
    EXPECT_FALSE(storage->coreBox("emr_offline_cache").contains(QStringLiteral("appointments")));
    EXPECT_FALSE(storage->coreBox("emr_offline_cache").contains(QStringLiteral("visit-a")));
    EXPECT_TRUE(storage->coreBox("offline_clinical_records").isEmpty());
    EXPECT_TRUE(storage->coreBox("pos_revenue_ssot").isEmpty());
    // The whole list of values is compared, so the box must hold exactly this entry and nothing of
    // the others.
    EXPECT_EQ(
        storage->openTenantCacheBox("emr_offline_cache", QStringLiteral("facility-a")).values(),
        std::vector<Json>{(Json{{"tenant_id", "facility-a"}, {"id", 8}})});
    EXPECT_EQ(
        valueToJson(
            storage->openTenantCacheBox("offline_clinical_records", QStringLiteral("facility-b"))
                .box()
                .get(7)),
        (Json{{"tenant_id", "facility-b"}, {"record", "B's"}}));
    // On the first start the move has just written these boxes, so they are still open. On the
    // second they stay closed while their file remains, which shows that no move ran.
    if (start == 0) {  // kept aside, in boxes nothing else opens
      EXPECT_EQ(valueToJson(zorel->box("emr_offline_cache_unassigned")->get("appointments")),
                Json::array({Json{{"id", 7}}}));
      EXPECT_EQ(valueToJson(zorel->box("pos_revenue_ssot_unassigned")->get("rev-1")),
                (Json{{"amount", 900.0}}));
    } else {
      EXPECT_FALSE(zorel->isBoxOpen("emr_offline_cache_unassigned"));
      EXPECT_TRUE(QFile::exists(documentsDir() + "/emr_offline_cache_unassigned.zorel"));
    }
    // A session without a tenant writes to the shared copy, which stays its.
    storage->coreBox("emr_offline_cache").put(QStringLiteral("mine"), Json(true));
  }

  // With a tenant signed in, the core box by its name is the tenant's.
  storage->setTenantSource([] { return std::optional<QString>(QStringLiteral("facility-a")); });
  EXPECT_EQ(storage->coreBox("emr_offline_cache").find(QStringLiteral("visit-a")),
            (Json{{"tenant_id", "facility-a"}, {"id", 8}}));
  // The entry is in the shared copy, so its absence here shows that the same name now leads to
  // another box.
  EXPECT_FALSE(storage->coreBox("emr_offline_cache").contains(QStringLiteral("mine")));
  EXPECT_TRUE(storage->coreBox("pos_revenue_ssot").isEmpty());
  EXPECT_TRUE(QFile::exists(storage->tenantFolder(QStringLiteral("facility-a")) +
                            QStringLiteral("/emr_offline_cache.zorel")));
}

TEST_F(StorageTest, CacheBoxOpenFailuresGoToTheCaller) {
  ASSERT_TRUE(startUp());
  store::Zorel holder;
  holder.init(documentsDir().toStdString());
  // No key is given, because only the holder's lock matters: the other instance has to fail on it.
  auto held = holder.openBox("catalog_cache");
  EXPECT_THROW(storage->openCacheBox("catalog_cache"), std::system_error);
  // The failed attempt must not leave the name marked as open.
  EXPECT_FALSE(zorel->isBoxOpen("catalog_cache"));
}

// Every edition installed for one user has folders of its own, so that no
// edition opens the boxes another wrote under its own keys.
TEST(StorageFolders, EachEditionHasItsOwnDocumentsFolder) {
  QStringList documents;
  for (const AppFlavor flavor : {AppFlavor::telvaLis, AppFlavor::orlendLabHospital,
                                 AppFlavor::sumaro, AppFlavor::veltaris}) {
    // The override holds for the whole process, so it is reset after the loop.
    testing::overrideEditionProfile(flavor);
    const StorageFolders folders = StorageFolders::standard();
    EXPECT_EQ(QDir(folders.documents).dirName(), profileFor(flavor).applicationId);
    EXPECT_FALSE(folders.applicationSupport.isEmpty());
    documents << folders.documents;
  }
  testing::resetEditionProfile();
  // Four folders remain only if no two editions share one; a single shared path would leave three.
  documents.removeDuplicates();
  EXPECT_EQ(documents.size(), 4);
}

// The captured log and crash reports of whole starts (a first start with a
// saved session, a start with a corrupt box, one without secure storage)
// never show a key.
TEST_F(StorageTest, NoKeyValueReachesTheLogOrACrashReport) {
  // A stored token and tenant give the session step something to restore, so that its log lines
  // are searched too.
  secure->values.insert(session_keys::accessToken, QStringLiteral("acc"));
  secure->values.insert(session_keys::tenantId, QStringLiteral("t-7"));
  SessionManager session(secure);
  ASSERT_TRUE(startUp(&session));
  newProcess();
  appendUndecodableFrame(editionDir() + "/sync_queue.zorel",
                         decodeKey(secure->values.value(kEditionKey)));
  ASSERT_TRUE(startUp(&session));
  // Copied while the store still answers; the last start runs without it.
  const auto keys = secure->values;
  newProcess();
  secure->unavailable = true;
  EXPECT_FALSE(startUp(&session));
  // Without a report the search through them below would pass without having looked at anything.
  ASSERT_FALSE(reporter->reports.empty());

  // The spellings a key could appear in: as stored, without the padding, in the standard alphabet,
  // and as hexadecimal in lower and upper case.
  QStringList forms;
  for (const QString& name : {kEditionKey, kMasterKey}) {
    const QString text = keys.value(name);
    const BoxKey key = decodeKey(text);
    const QByteArray raw(reinterpret_cast<const char*>(key.data()), 32);
    forms << text << text.left(43) << QString::fromLatin1(raw.toBase64())
          << QString::fromLatin1(raw.toHex()) << QString::fromLatin1(raw.toHex()).toUpper();
  }
  QString reports = QString::fromStdString(dumpCompact(reporter->contexts));
  for (const auto& r : reporter->reports)
    reports += QString::fromStdString(r.error + "\n" + r.stackTrace);
  const QString logged = log->allText();
  // The log was not reset between the starts. This line shows that it covers the one with the
  // corrupt box, so the searches below run over real output.
  ASSERT_TRUE(logged.contains(QStringLiteral("Box sync_queue corrupted. Rebuilding...")));
  for (const QString& form : forms) {
    EXPECT_FALSE(logged.contains(form)) << form.toStdString();
    EXPECT_FALSE(reports.contains(form)) << form.toStdString();
  }
}

}  // namespace
}  // namespace hc
