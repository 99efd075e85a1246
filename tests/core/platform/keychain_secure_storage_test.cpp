// The desktop secure storage against the real secret store.
//
// CTest runs this program twice: once inside a private session bus with an
// unlocked keyring (HC_KEYCHAIN_TEST=live) and once with an unreachable session
// bus (HC_KEYCHAIN_TEST=unreachable). Run by hand without that variable, each
// suite runs only where its situation holds and is skipped otherwise.

#include "core/platform/keychain_secure_storage.h"
#include "core/uuid.h"
#include "support/await.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

namespace hc {
namespace {

using namespace std::chrono_literals;
using test::await;

QByteArray mode() {
  return qgetenv("HC_KEYCHAIN_TEST");
}

bool secretServiceRunning() {
  auto bus = QDBusConnection::sessionBus();
  return bus.isConnected() && bus.interface() &&
         bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
}

// Each run uses entries of its own.
QString freshService() {
  return QStringLiteral("health.test.") + newUuidV4();
}

TEST(KeychainLive, WritesReadsOverwritesAndDeletes) {
  if (mode() == "unreachable") GTEST_SKIP();
  if (!secretServiceRunning()) {
    if (mode() == "live") FAIL() << "no Secret Service on the session bus";
    GTEST_SKIP() << "no Secret Service on the session bus";
  }
  KeychainSecureStorage storage(freshService());
  KeychainSecureStorage otherEdition(freshService());
  const QString key = QStringLiteral("quenor_zorel_key_telvaLis");
  const QString value = QStringLiteral("q0vM3x_W1aBYqfQnD5_1Jm1O5mJ2lS9a6e2vQ8oTq1k=");

  EXPECT_EQ(await(storage.read(key), 20s), std::nullopt);
  await(storage.write(key, value), 20s);
  EXPECT_EQ(await(storage.read(key), 20s), value);
  EXPECT_EQ(await(otherEdition.read(key), 20s), std::nullopt);

  await(storage.write(key, QStringLiteral("ar: مفتاح")), 20s);
  EXPECT_EQ(await(storage.read(key), 20s), QStringLiteral("ar: مفتاح"));
  await(storage.write(key, QString()), 20s);
  EXPECT_EQ(await(storage.read(key), 20s), QString());

  await(storage.remove(key), 20s);
  EXPECT_EQ(await(storage.read(key), 20s), std::nullopt);
  await(storage.remove(key), 20s);  // deleting what is not there succeeds
}

TEST(KeychainUnreachable, ReadsAndWritesFailAndNothingFallsBackToAFile) {
  if (mode() == "live") GTEST_SKIP();
  if (QDBusConnection::sessionBus().isConnected()) {
    if (mode() == "unreachable") FAIL() << "a session bus is reachable";
    GTEST_SKIP() << "a session bus is reachable";
  }
  QTemporaryDir settingsHome;
  ASSERT_TRUE(settingsHome.isValid());
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsHome.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsHome.path());

  KeychainSecureStorage storage(freshService());
  EXPECT_THROW(await(storage.write(QStringLiteral("access_token"), QStringLiteral("tok")), 20s),
               SecureStorageError);
  EXPECT_THROW(await(storage.read(QStringLiteral("access_token")), 20s), SecureStorageError);
  EXPECT_THROW(await(storage.remove(QStringLiteral("access_token")), 20s), SecureStorageError);
  EXPECT_TRUE(QDir(settingsHome.path())
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                  .isEmpty());
}

}  // namespace
}  // namespace hc
