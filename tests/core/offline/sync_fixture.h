#pragma once
// The sync engine's world in one test: a server client wired to a loopback
// server (core/network/client_fixture.h) and the encrypted storage of this
// "process" over a temporary folder, with the core boxes mounted and
// installed as the storage of the execution context.

#include "core/network/client_fixture.h"
#include "core/storage/encrypted_storage.h"
#include "support/log_capture.h"
#include "support/recording_crash_reporter.h"

#include "store/zorel.h"

#include <QTemporaryDir>

#include <memory>

namespace hc::test {

class SyncFixture : public ClientFixture {
 protected:
  SyncFixture() {
    EncryptedStorage::Options options;
    options.secureStorage = storage;
    options.folders = StorageFolders{dir.path() + QStringLiteral("/support"),
                                     dir.path() + QStringLiteral("/documents")};
    options.flavor = AppFlavor::veltaris;
    options.zorel = zorel.get();
    options.clock = &clock;
    boxes = std::make_shared<EncryptedStorage>(std::move(options));
    installEncryptedStorage(boxes);
    await(boxes->openEncryptedStorage());
    await(boxes->mountCoreBoxes());
  }
  ~SyncFixture() override { installEncryptedStorage(nullptr); }

  JsonBox box(const QString& name) { return openCacheBox(name); }

  QTemporaryDir dir;
  std::unique_ptr<store::Zorel> zorel = std::make_unique<store::Zorel>();
  std::shared_ptr<EncryptedStorage> boxes;
  ScopedCrashReporter crashes;
  LogCapture log;
};

}  // namespace hc::test
