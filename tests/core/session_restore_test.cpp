/*
 * Checks how a stored session is brought back at start. The restore reads token, tenant and role
 * through the session manager, which fills its caches, and then sets the crash reporter's context
 * if both token and tenant are there. The parameterised cases compare caches, storage calls and
 * contexts for different stored entries. The failure tests show that a storage error is logged and
 * ends the restore without reaching the caller.
 */
#include "core/session_restore.h"
#include "core/session_manager.h"
#include "support/await.h"
#include "support/fake_secure_storage.h"
#include "support/log_capture.h"
#include "support/recording_crash_reporter.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using test::await;
using test::FakeSecureStorage;
using test::LogCapture;
using test::ScopedCrashReporter;

// One starting state of the storage with what must follow from it. The contexts map a tenant to
// its details, so an empty object means that none was set.
struct RestoreCase {
  const char* name;
  QMap<QString, QString> stored;
  QStringList expectedReads;
  Json expectedContexts;
};

// Gives nullopt for an absent key, as value() alone would return an empty string and the
// comparison with an unset cache would fail.
std::optional<QString> storedValue(const RestoreCase& c, const QString& key) {
  if (!c.stored.contains(key)) return std::nullopt;
  return c.stored.value(key);
}

class RestoreSecureSessionTest : public ::testing::TestWithParam<RestoreCase> {
 protected:
  std::shared_ptr<FakeSecureStorage> storage = std::make_shared<FakeSecureStorage>();
  SessionManager session{storage};
  ScopedCrashReporter reporter;
  LogCapture log;
};

TEST_P(RestoreSecureSessionTest, FillsTheCachesAndTheCrashContext) {
  const RestoreCase& c = GetParam();
  storage->values = c.stored;
  await(restoreSecureSession(session));
  EXPECT_EQ(session.cachedAccessToken(), storedValue(c, session_keys::accessToken));
  EXPECT_EQ(session.cachedTenantId(), storedValue(c, session_keys::tenantId));
  EXPECT_EQ(session.cachedUserRole(), storedValue(c, session_keys::userRole));
  // Compares the complete list, so an additional read or a different order fails as well.
  EXPECT_EQ(storage->calls, c.expectedReads);
  EXPECT_EQ(reporter->contexts, c.expectedContexts);
  EXPECT_TRUE(log.messages(LogLevel::error).isEmpty());
}

// These three are read in every case. The user id follows only if both token and tenant were
// found, because it serves the crash context alone.
const QStringList kCacheReads{"read:access_token", "read:tenant_id", "read:user_role"};

// A missing user id still sets a context, under "anonymous", whereas a missing token or tenant
// sets none. The names become part of the test names, so they must be unique and free of blanks
// and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreSecureSessionTest,
    ::testing::Values(
        RestoreCase{"TokenTenantAndUser",
                    {{"access_token", "acc"},
                     {"tenant_id", "t-7"},
                     {"user_role", "DOCTOR"},
                     {"user_id", "42"}},
                    kCacheReads + QStringList{"read:user_id"},
                    Json{{"t-7", {{"user_id", "42"}}}}},
        RestoreCase{"TokenAndTenantWithoutUserIdIsAnonymous",
                    {{"access_token", "acc"}, {"tenant_id", "t-7"}},
                    kCacheReads + QStringList{"read:user_id"},
                    Json{{"t-7", {{"user_id", "anonymous"}}}}},
        RestoreCase{"TokenWithoutTenantSetsNoContext",
                    {{"access_token", "acc"}, {"user_role", "NURSE"}, {"user_id", "42"}},
                    kCacheReads,
                    Json::object()},
        RestoreCase{"TenantWithoutToken", {{"tenant_id", "t-7"}}, kCacheReads, Json::object()},
        RestoreCase{"NothingStored", {}, kCacheReads, Json::object()}),
    [](const auto& param) { return std::string(param.param.name); });

class RestoreSecureSessionFailureTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeSecureStorage> storage = std::make_shared<FakeSecureStorage>();
  SessionManager session{storage};
  ScopedCrashReporter reporter;
  LogCapture log;
};

TEST_F(RestoreSecureSessionFailureTest, ReadFailureIsReportedAndDoesNotEscape) {
  storage->values = {{"access_token", "acc"}, {"tenant_id", "t-7"}, {"user_role", "LAB_ADMIN"}};
  // The user id is the last of the four reads, so the first three have already filled the caches
  // when this one fails.
  storage->failingKeys.insert(session_keys::userId);
  EXPECT_NO_THROW(await(restoreSecureSession(session)));
  EXPECT_EQ(log.messages(LogLevel::error),
            QStringList{QStringLiteral("Failed to restore secure session on boot")});
  // What was read before the failure stays in the caches; no context is set.
  EXPECT_EQ(session.cachedAccessToken(), QStringLiteral("acc"));
  EXPECT_EQ(session.cachedUserRole(), QStringLiteral("LAB_ADMIN"));
  EXPECT_EQ(reporter->contexts, Json::object());
  // The token's value must not turn up anywhere in the log, whatever the level.
  EXPECT_FALSE(log.allText().contains(QStringLiteral("acc")));
}

TEST_F(RestoreSecureSessionFailureTest, UnreachableStorageIsReportedOnce) {
  storage->unavailable = true;
  EXPECT_NO_THROW(await(restoreSecureSession(session)));
  EXPECT_EQ(log.messages(LogLevel::error),
            QStringList{QStringLiteral("Failed to restore secure session on boot")});
  // The first failing read ends the restore: tenant and role are not tried, which also keeps the
  // log to a single error.
  EXPECT_EQ(storage->calls, QStringList{QStringLiteral("read:access_token")});
  EXPECT_FALSE(session.cachedAccessToken());
}

}  // namespace
}  // namespace hc
