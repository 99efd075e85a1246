#include "app/composition_root.h"
#include "core/edition_profile.h"
#include "core/session_manager.h"
#include "core/storage/encrypted_storage.h"

#include <gtest/gtest.h>

#include <QDir>

namespace hc {
namespace {

// The application's start-up opens the store and mounts the core boxes through
// one storage over the same secure storage as the session; nothing is read
// while the steps are built.
TEST(CompositionRoot, BootstrapStepsOpenTheEncryptedStorageOfThisProcess) {
  const BootstrapSteps steps = buildBootstrapSteps();
  EXPECT_TRUE(steps.openEncryptedStorage);
  EXPECT_TRUE(steps.mountCoreBoxes);
  EXPECT_TRUE(steps.restoreSecureSession);
  EXPECT_TRUE(steps.registerServices);

  ASSERT_TRUE(hasEncryptedStorage());
  ASSERT_TRUE(SessionManager::isInitialized());
  EncryptedStorage& storage = encryptedStorage();
  EXPECT_EQ(&storage.zorel(), &store::Zorel::instance());
  EXPECT_FALSE(storage.isOpened());
  EXPECT_FALSE(storage.isMounted());
  EXPECT_EQ(QDir(storage.editionFolder()).dirName(), flavorName(EditionProfile::current().flavor));
  EXPECT_EQ(QDir(storage.documentsFolder()).dirName(), EditionProfile::current().applicationId);

  installEncryptedStorage(nullptr);
  SessionManager::resetInstance();
}

}  // namespace
}  // namespace hc
