/*
 * Checks how the session's tokens, tenant, role and sign-in data move between the secure storage
 * and the manager's caches. Each test works on a fake storage that exposes its values, records its
 * calls in order and can be made to fail. Setters write to storage and fill the caches; clearing
 * the session removes its entries, empties the caches and then emits one event. A storage failure
 * is passed on to the caller.
 */
#include "core/session_manager.h"
#include "support/await.h"
#include "support/fake_secure_storage.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace hc {
namespace {

using test::FakeSecureStorage;

using test::await;

// The storage must be declared before the session that is built from it; the test shares it to
// plant values and failures behind the manager's back.
class SessionManagerTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeSecureStorage> storage = std::make_shared<FakeSecureStorage>();
  SessionManager session{storage};
};

TEST_F(SessionManagerTest, ClearSessionDeletesTheSessionWithItsTenantCopyAndKeepsSignInAndDevice) {
  await(session.saveTokens(QStringLiteral("acc"), QStringLiteral("ref")));
  await(session.setTenantId(QStringLiteral("t1")));
  await(session.setUserRole(QStringLiteral("DOCTOR")));
  await(session.setUserId(QStringLiteral("42")));
  await(session.saveLoginCredentials(QStringLiteral("amal"), QStringLiteral("pw")));
  await(session.setDeviceId(QStringLiteral("dev-1")));
  // These three entries are planted directly in storage. Clearing must remove the first two
  // although no setter was called for them here, and must leave the language alone.
  storage->values.insert(session_keys::tenantHeaderFallback, QStringLiteral("t1"));
  storage->values.insert(session_keys::sessionExpiry, QStringLiteral("x"));
  storage->values.insert(session_keys::languageCode, QStringLiteral("en"));

  // The spy is attached only now, so it counts just what clearing emits.
  QSignalSpy events(&session, &SessionManager::sessionEvent);
  await(session.clearSession());

  EXPECT_EQ(events.count(), 1);
  EXPECT_TRUE(events.at(0).at(0).toBool());
  // The map returns its keys sorted, so the expected list is alphabetical and not in the order of
  // writing.
  EXPECT_EQ(storage->values.keys(),
            (QStringList{QStringLiteral("app_language_code"), QStringLiteral("device_id"),
                         QStringLiteral("saved_password"), QStringLiteral("saved_username")}));
  EXPECT_FALSE(session.cachedAccessToken());
  EXPECT_FALSE(session.cachedTenantId());
  EXPECT_FALSE(session.cachedUserRole());
  // Reading after the clear finds nothing in storage, and the read does not bring the old token
  // back into the cache.
  EXPECT_FALSE(await(session.readAccessToken()));
  EXPECT_FALSE(session.cachedAccessToken());
}

// The mark for a refused session is set by that kind of clearing and removed in two ways: by
// saving new tokens or by a later clearing with the default reason.
TEST_F(SessionManagerTest, ASessionTheServerRefusedIsRememberedUntilTheNextTokens) {
  await(session.clearSession(SessionManager::SessionEnd::refusedByServer));
  EXPECT_TRUE(session.endedByServer());
  await(session.saveTokens(QStringLiteral("a2"), QStringLiteral("r2")));
  EXPECT_FALSE(session.endedByServer()) << "a new session";
  await(session.clearSession(SessionManager::SessionEnd::refusedByServer));
  await(session.clearSession());  // then signed out by hand: nothing to say
  EXPECT_FALSE(session.endedByServer());
}

// The event does not depend on whether there was anything to delete, so a listener hears of each
// successful clearing.
TEST_F(SessionManagerTest, ClearSessionWithNothingStoredStillEmits) {
  QSignalSpy events(&session, &SessionManager::sessionEvent);
  await(session.clearSession());
  EXPECT_EQ(events.count(), 1);
}

TEST_F(SessionManagerTest, FailedDeletionReachesTheCallerAndEmitsNothing) {
  // One failing key is enough: the error is thrown to the caller and no event goes out, so
  // listeners are not told that the session ended while its role is still stored.
  storage->failingKeys.insert(session_keys::userRole);
  QSignalSpy events(&session, &SessionManager::sessionEvent);
  EXPECT_THROW(await(session.clearSession()), SecureStorageError);
  EXPECT_EQ(events.count(), 0);
  // The other deletions still ran.
  EXPECT_TRUE(storage->calls.contains(QStringLiteral("remove:session_expiry")));
}

TEST_F(SessionManagerTest, SavedSignInNeedsBothEntries) {
  // A user name without a password counts as no saved sign-in, not as a half-filled one.
  storage->values.insert(session_keys::savedUsername, QStringLiteral("amal"));
  EXPECT_FALSE(await(session.readLoginCredentials()));
  await(session.saveLoginCredentials(QStringLiteral("amal"), QStringLiteral("secret")));
  auto saved = await(session.readLoginCredentials());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->username, QStringLiteral("amal"));
  EXPECT_EQ(saved->password, QStringLiteral("secret"));
  await(session.forgetLoginCredentials());
  // Looks at the last two calls only, since the reads and writes above are recorded too: the user
  // name goes first, then the password.
  EXPECT_EQ(storage->calls.mid(storage->calls.size() - 2),
            (QStringList{QStringLiteral("remove:saved_username"),
                         QStringLiteral("remove:saved_password")}));
  EXPECT_FALSE(await(session.readLoginCredentials()));
}

TEST_F(SessionManagerTest, WritesInOrderAndFillsCaches) {
  await(session.saveTokens(QStringLiteral("a"), QStringLiteral("r")));
  await(session.setTenantId(QStringLiteral("t")));
  await(session.setUserRole(QStringLiteral("LAB_ADMIN")));
  // The access token is written before the refresh token. The list holds writes only, so the
  // setters do not read storage first, and the cached values below come from the setters
  // themselves.
  EXPECT_EQ(
      storage->calls,
      (QStringList{QStringLiteral("write:access_token"), QStringLiteral("write:refresh_token"),
                   QStringLiteral("write:tenant_id"), QStringLiteral("write:user_role")}));
  EXPECT_EQ(session.cachedAccessToken(), QStringLiteral("a"));
  EXPECT_EQ(session.cachedTenantId(), QStringLiteral("t"));
  EXPECT_EQ(session.cachedUserRole(), QStringLiteral("LAB_ADMIN"));
  EXPECT_EQ(await(session.readRefreshToken()), QStringLiteral("r"));
}

// The manager leaves the handling to its caller; restoreSecureSession, for one, catches the same
// errors at start.
TEST_F(SessionManagerTest, StorageFailuresAreNotCaught) {
  storage->unavailable = true;
  EXPECT_THROW(await(session.readAccessToken()), SecureStorageError);
  EXPECT_THROW(await(session.saveTokens(QStringLiteral("a"), QStringLiteral("r"))),
               SecureStorageError);
}

}  // namespace
}  // namespace hc
