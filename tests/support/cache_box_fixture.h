#pragma once
// Real cache boxes for tests: a store instance in a temporary folder, its
// storage opened and mounted as at start-up and installed as the storage of
// this execution context, so code that calls openCacheBox() reaches it.

#include "core/storage/encrypted_storage.h"
#include "support/await.h"
#include "support/fake_secure_storage.h"

#include "store/zorel.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <utility>
#include <vector>

namespace hc::test {

class CacheBoxFixture {
 public:
  CacheBoxFixture() {
    EncryptedStorage::Options options;
    options.secureStorage = std::make_shared<FakeSecureStorage>();
    options.folders = StorageFolders{dir_.path() + QStringLiteral("/support"),
                                     dir_.path() + QStringLiteral("/documents")};
    options.flavor = AppFlavor::veltaris;
    options.zorel = zorel_.get();
    storage_ = std::make_shared<EncryptedStorage>(std::move(options));
    await(storage_->openEncryptedStorage());
    await(storage_->mountCoreBoxes());
    installEncryptedStorage(storage_);
  }
  ~CacheBoxFixture() { installEncryptedStorage(nullptr); }
  CacheBoxFixture(const CacheBoxFixture&) = delete;
  CacheBoxFixture& operator=(const CacheBoxFixture&) = delete;

 protected:
  JsonBox openCacheBox(const QString& name) { return storage_->openCacheBox(name); }
  std::optional<Json> storedValue(const QString& box, const QString& key) {
    return openCacheBox(box).find(key);
  }
  void putRows(const QString& box, const std::vector<std::pair<QString, Json>>& rows) {
    openCacheBox(box).putAll(rows);
  }
  // Whether a box file of that name exists in the documents folder.
  bool boxFileExists(const QString& box) const {
    return QFileInfo::exists(storage_->documentsFolder() + u'/' + box + QStringLiteral(".zorel"));
  }
  EncryptedStorage& storage() { return *storage_; }

 private:
  QTemporaryDir dir_;
  std::unique_ptr<store::Zorel> zorel_ = std::make_unique<store::Zorel>();
  std::shared_ptr<EncryptedStorage> storage_;
};

}  // namespace hc::test
