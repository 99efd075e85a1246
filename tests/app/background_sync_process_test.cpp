// The background sync task as the system's scheduler starts it: the real
// program with "--background-sync <task name>", in a process of its own, over
// this test's home folder, secure store and loopback server.
//
// CTest runs this program inside a private session bus with an unlocked
// keyring (HC_BACKGROUND_SYNC_TEST=live), since both processes keep the box
// keys in the secret store. Run by hand without a Secret Service, it skips.

#include "app/composition_root.h"
#include "core/edition_profile.h"
#include "core/network/api_client.h"
#include "core/offline/outbox_boxes.h"
#include "core/offline/sync_engine.h"
#include "core/platform/keychain_secure_storage.h"
#include "core/session_manager.h"
#include "core/storage/encrypted_storage.h"
#include "support/await.h"
#include "support/loopback_server.h"

#include "store/zorel.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

namespace hc {
namespace {

using namespace std::chrono_literals;
using test::await;

// The interface pointer is null without a bus connection, so it is tested before the service name
// is looked up.
bool secretServiceRunning() {
  auto bus = QDBusConnection::sessionBus();
  return bus.isConnected() && bus.interface() &&
         bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
}

// Every file below `folder`, by relative path, with its bytes.
QMap<QString, QByteArray> filesBelow(const QString& folder) {
  // The map is ordered by path, so two snapshots compare equal whatever order the folder was
  // listed in.
  QMap<QString, QByteArray> files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    // A file that cannot be opened keeps an entry with a marker, so it differs from both an empty
    // file and a missing one.
    files.insert(QDir(folder).relativeFilePath(path),
                 f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
  }
  return files;
}

// Plays the application's side of the exchange. SetUp moves the home folder into a temporary one
// and opens the encrypted store; a test then calls runTask either with that store still open or
// after closeStore(), which decides whether the task can get at the boxes.
class BackgroundSyncProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!secretServiceRunning()) {
      // With the variable set to live, a missing service is a failure, so a broken bus setup
      // cannot pass as a skip.
      if (qgetenv("HC_BACKGROUND_SYNC_TEST") == "live") FAIL() << "no Secret Service";
      GTEST_SKIP() << "no Secret Service on the session bus";
    }
    ASSERT_TRUE(home.isValid());
    // Both processes find their folders through the same home.
    qputenv("HOME", home.path().toUtf8());
    // The XDG variables take precedence over HOME, so values inherited from the user's session
    // have to be replaced as well.
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    applyEditionNames();
    secure = std::make_shared<KeychainSecureStorage>(EditionProfile::current().applicationId);
    folders = StorageFolders::standard();
    // Ends SetUp before any store is opened if the folders lie outside the temporary home, which
    // keeps the test off the user's own boxes.
    ASSERT_TRUE(folders.documents.startsWith(home.path())) << folders.documents.toStdString();
    openStore();
  }
  // This also runs after a skipped or failed SetUp, when both pointers are empty and resetting
  // them does nothing.
  void TearDown() override { closeStore(); }

  // The application's side: the same storage over a store instance of its own.
  void openStore() {
    zorel = std::make_unique<store::Zorel>();
    EncryptedStorage::Options options;
    options.secureStorage = secure;
    options.folders = folders;
    options.zorel = zorel.get();
    storage = std::make_shared<EncryptedStorage>(std::move(options));
    await(storage->openEncryptedStorage(), 60s);
    await(storage->mountCoreBoxes(), 60s);
  }
  void closeStore() {
    // The storage was given a raw pointer to zorel, so it has to go first.
    storage.reset();
    zorel.reset();
  }

  // Needs an open storage, which supplies the edition folder. The prefix keeps files of the same
  // name in the two folders from replacing each other.
  QMap<QString, QByteArray> boxFiles() const {
    QMap<QString, QByteArray> all = filesBelow(folders.documents);
    const auto edition = filesBelow(storage->editionFolder());
    for (auto it = edition.begin(); it != edition.end(); ++it)
      all.insert(QStringLiteral("edition/") + it.key(), it.value());
    return all;
  }

  struct Run {
    // A crashed task is reported as -1 too, which matches neither of the exit codes the tests
    // expect.
    int exitCode = -1;
    QString output;
  };

  Run runTask(const QString& taskName) {
    QProcess process;
    // Takes in the folder variables that SetUp changed with qputenv, so the task looks in the same
    // temporary home.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HC_SERVER_BASE_URL"), server.baseUrl());
    env.insert(QStringLiteral("HC_REQUEST_SIGNING_KEY"),
               QString::fromLatin1(test::LoopbackServer::testSigningKey()));
    // Names a path this test does not create, replacing any settings file the variable already
    // pointed to.
    env.insert(QStringLiteral("HC_SETTINGS_FILE"),
               home.path() + QStringLiteral("/no-settings.json"));
    // Without either display variable the task has to manage with no graphical session.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(env);
    process.setProgram(QStringLiteral(HC_APP_BINARY));
    process.setArguments({QStringLiteral("--background-sync"), taskName});
    process.start();
    // EXPECT is used because ASSERT returns without a value, which does not compile in a function
    // returning Run.
    EXPECT_TRUE(process.waitForStarted(30000));
    // The loopback server answers from this event loop while the task runs.
    EXPECT_TRUE(test::waitUntil([&] { return process.state() == QProcess::NotRunning; }, 120s));
    Run run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // The streams are joined, errors first, so a test can search one text. Their relative order in
    // time is lost.
    run.output =
        QString::fromUtf8(process.readAllStandardError() + process.readAllStandardOutput());
    return run;
  }

  QTemporaryDir home;
  std::shared_ptr<SecureStorage> secure;
  StorageFolders folders;
  std::unique_ptr<store::Zorel> zorel;
  std::shared_ptr<EncryptedStorage> storage;
  test::LoopbackServer server;
};

// A task that cannot have the boxes must report failure with exit code 1, send nothing to the
// server and leave the box files byte for byte as they were.
TEST_F(BackgroundSyncProcess, FailsWithoutTouchingTheBoxesWhileTheApplicationHoldsThem) {
  const auto before = boxFiles();
  // Shows that the snapshot covers a real box file; otherwise two empty maps would satisfy the
  // final comparison.
  ASSERT_TRUE(before.contains(QStringLiteral("sync_queue_records.zorel")));

  const Run run = runTask(QStringLiteral("periodic-sync"));
  EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
  // The start message shows that the task itself ran, so the exit code does not come from an
  // earlier stop.
  EXPECT_TRUE(run.output.contains(QStringLiteral("Background sync task started: periodic-sync")))
      << run.output.toStdString();
  EXPECT_TRUE(run.output.contains(QStringLiteral("Background sync task failed:")))
      << run.output.toStdString();
  EXPECT_TRUE(server.received().isEmpty());
  EXPECT_EQ(boxFiles(), before);
}

// Follows one mutation across two processes: it is queued here, read from disk and pushed by the
// task, then looked for again after the store is reopened.
TEST_F(BackgroundSyncProcess, DeliversAQueuedWriteOnceTheBoxesAreFree) {
  // The application queues a patient while offline, then ends.
  QString mutationId;
  {
    // The inner scope ends the session, client and engine before closeStore(), since the engine
    // works on boxes of this storage.
    SessionManager session(secure);
    ApiClientConfig config;
    config.serverAddress = server.baseUrl();
    config.signingKey = QString::fromLatin1(test::LoopbackServer::testSigningKey());
    auto client = std::make_shared<ApiClient>(config, session);
    auto engine = std::make_shared<SyncEngine>(client, outboxBoxesOf(*storage), session, appClock(),
                                               defaultUuidGenerator(), [] { return true; });
    // Waiting for the id means queueing has finished before the store closes. The id later
    // identifies the pushed mutation.
    mutationId = await(engine->queuePatientInsert(
                           {{"patient_id", "p-local"}, {"full_name", "Queued Patient"}}, "p-local"),
                       60s);
  }
  closeStore();

  // Returns one COMMITTED result per mutation, under the id that was sent.
  server.on("POST", "/api/sync/push/", [](const test::ReceivedRequest& r) {
    test::ServerJson results = test::ServerJson::array();
    const auto body = r.json();
    for (const auto& m : body["mutations"])
      results.push_back({{"mutation_id", m["mutation_id"]}, {"status", "COMMITTED"}});
    return test::Reply::json(200, {{"status", "success"}, {"results", results}});
  });
  // The patient and the timestamp in this reply are the values looked for in the boxes at the end.
  server.on("GET", "/api/sync/pull/",
            test::Reply::json(200, {{"status", "success"},
                                    {"delta", {{"patients", {{{"patient_id", "p-server"}}}}}},
                                    {"tombstones", test::ServerJson::object()},
                                    {"server_timestamp", "2026-03-01T09:00:00.000Z"}}));

  const Run run = runTask(QStringLiteral("periodic-sync"));
  EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
  const auto pushes = server.received("POST", "/api/sync/push/");
  // Stops here unless there is exactly one push, because pushes[0] is read next.
  ASSERT_EQ(pushes.size(), 1) << run.output.toStdString();
  // A request with no signature verdict counts as a failure.
  EXPECT_TRUE(pushes[0].signatureValid.value_or(false));
  const auto mutation = pushes[0].json()["mutations"][0];
  EXPECT_EQ(mutation["mutation_id"], toStd(mutationId));
  EXPECT_EQ(mutation["payload"]["full_name"], "Queued Patient");
  EXPECT_FALSE(server.received("GET", "/api/sync/pull/").isEmpty());

  // What the task left behind, as the application finds it at its next start.
  openStore();
  // An empty queue shows that the committed mutation was taken out, so a later run has nothing to
  // send twice.
  EXPECT_TRUE(storage->coreBox("sync_queue_records").isEmpty());
  EXPECT_TRUE(storage->openCacheBox("patients_ssot").contains("p-server"));
  // The stored time must equal the server's timestamp exactly, which a reading of the local clock
  // would not.
  EXPECT_EQ(storage->coreBox("sync_metadata").get("last_synced_at"), "2026-03-01T09:00:00.000Z");
}

}  // namespace
}  // namespace hc
