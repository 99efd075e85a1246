/*
 * Runs one delivery of the outbox as a coroutine and lets a blocking caller wait for its verdict.
 * callbackDispatcher() drives runBackgroundSync() in a local event loop. That coroutine takes its
 * storage from contextStorage(), opens it and mounts the boxes, and only then builds the client
 * and engine that work on them.
 */
#include "core/offline/background_sync_worker.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/edition_profile.h"
#include "core/error_reporter.h"
#include "core/network/api_client.h"
#include "core/offline/outbox_boxes.h"
#include "core/offline/outbox_types.h"
#include "core/offline/sync_engine.h"
#include "core/platform/keychain_secure_storage.h"
#include "core/session_manager.h"
#include "core/storage/encrypted_storage.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace hc {

namespace {

// The platform services of this execution context: the secure storage (with
// the session over it) and the encrypted box storage, each installed once.
EncryptedStorage& contextStorage() {
  // Stays null when a session already exists; the storage branch below then borrows that session's
  // store instead.
  std::shared_ptr<SecureStorage> secure;
  if (!SessionManager::isInitialized()) {
    secure = std::make_shared<KeychainSecureStorage>(EditionProfile::current().applicationId);
    SessionManager::initialize(secure);
  }
  // The session must be set up by now, since this branch may read its store through
  // SessionManager::instance(). The borrowed pointer has an empty owner, so releasing it never
  // deletes the store.
  if (!hasEncryptedStorage()) {
    // The box keys live in the session's secure storage; the session manager
    // of this context outlives the storage.
    if (!secure)
      secure = std::shared_ptr<SecureStorage>(std::shared_ptr<void>(),
                                              &SessionManager::instance().storage());
    EncryptedStorage::Options options;
    options.secureStorage = std::move(secure);
    auto storage = std::make_shared<EncryptedStorage>(std::move(options));
    storage->setTenantSource([] { return SessionManager::instance().cachedTenantId(); });
    installEncryptedStorage(std::move(storage));
  }
  return encryptedStorage();
}

}  // namespace

QCoro::Task<bool> runBackgroundSync(QString taskName, Json /*input*/) {
  // A catch handler cannot contain co_await, so the exception is carried out of it and reported
  // afterwards.
  std::exception_ptr failure;
  try {
    logInfo(QStringLiteral("Background sync task started: ") + taskName);
    EncryptedStorage& storage = contextStorage();
    registerOutboxAdapters(storage.zorel());
    co_await storage.openEncryptedStorage();
    co_await storage.mountCoreBoxes();

    std::shared_ptr<ApiClient> client = createApiClient();
    auto engine =
        std::make_shared<SyncEngine>(client, outboxBoxesOf(storage), SessionManager::instance(),
                                     appClock(), defaultUuidGenerator());
    engine->start();
    co_await engine->flushOutbox();
    co_return true;
  } catch (...) {
    failure = std::current_exception();
  }
  co_await reportError(QStringLiteral("Background sync task failed:"), failure,
                       currentStackTrace());
  co_return false;
}

int callbackDispatcher(const QString& taskName) {
  QEventLoop loop;
  bool done = false;
  bool succeeded = false;
  // The captures live in the lambda object and refer to the locals above, so all of them must stay
  // in scope until the coroutine has ended.
  auto run = [&]() -> QCoro::Task<> {
    succeeded = co_await runBackgroundSync(taskName);
    done = true;
    loop.quit();
  };
  QCoro::Task<> running = run();
  // The task starts running at once and may already be finished here. Its quit() would then have
  // come before exec(), which would wait for ever.
  if (!done) loop.exec();
  return succeeded ? 0 : 1;
}

}  // namespace hc
