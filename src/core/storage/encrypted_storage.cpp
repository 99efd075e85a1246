#include "core/storage/encrypted_storage.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/error_reporter.h"
#include "core/errors.h"
#include "core/offline/outbox_types.h"
#include "core/storage/json_value.h"

#include "store/box_files.h"
#include "store/file_system.h"

#include <QByteArray>
#include <QDir>
#include <QStandardPaths>
#include <QUrl>

#include <openssl/crypto.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace hc {

namespace {

std::string lowerCased(QAnyStringView name) {
  return name.toString().toLower().toStdString();
}

std::filesystem::path toPath(const QString& folder) {
  return std::filesystem::path(QDir(folder).absolutePath().toStdString());
}

// Makes `folder` (and its missing parents) readable by its owner only, and
// tightens what an earlier version left open to others: the folder and every
// folder inside it become 0700, every file inside 0600. Symbolic links are not
// followed. A failure to tighten is logged; the boxes open all the same.
void makeOwnerOnlyFolder(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  store::nativeFileSystem()->createDirectories(folder);
  std::error_code error;
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
  fs::recursive_directory_iterator it(folder, fs::directory_options::none, error);
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const fs::file_status status = it->symlink_status(error);
    if (error) break;
    if (fs::is_symlink(status)) continue;
    const fs::perms wanted = fs::is_directory(status)
                                 ? fs::perms::owner_all
                                 : fs::perms::owner_read | fs::perms::owner_write;
    if ((status.permissions() & fs::perms::mask) != wanted)
      fs::permissions(it->path(), wanted, fs::perm_options::replace, error);
  }
  if (error) {
    logWarning(
        QStringLiteral("Could not make the folder private to its owner: %1 (%2)")
            .arg(QString::fromStdString(folder.string()), QString::fromStdString(error.message())));
  }
}

void wipe(QByteArray& bytes) {
  if (!bytes.isEmpty()) OPENSSL_cleanse(bytes.data(), static_cast<std::size_t>(bytes.size()));
}

// URL-safe Base64 (the standard alphabet is read too); nullopt when the text
// is not Base64 at all.
std::optional<QByteArray> decodeBase64Url(const QString& text) {
  QByteArray ascii = text.toLatin1();
  std::replace(ascii.begin(), ascii.end(), '+', '-');
  std::replace(ascii.begin(), ascii.end(), '/', '_');
  auto decoded = QByteArray::fromBase64Encoding(
      ascii, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  wipe(ascii);
  if (!decoded) {
    wipe(decoded.decoded);
    return std::nullopt;
  }
  return std::move(decoded.decoded);
}

BoxKey toBoxKey(QByteArray& bytes) {
  BoxKey key{};
  std::copy_n(reinterpret_cast<const std::uint8_t*>(bytes.constData()), key.size(), key.begin());
  wipe(bytes);
  return key;
}

// Whether a failed open means the box file could not be decoded (as opposed
// to a file-system failure, a held lock or a wrong call).
bool isDecodeFailure(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::system_error&) {
    return false;
  } catch (const store::ZorelError& e) {
    const std::string_view text = e.what();
    return text.starts_with("Unsupported key type.") ||
           text.starts_with("Cannot read, unknown typeId");
  } catch (const store::FormatError&) {
    return true;  // malformed UTF-8, a bad big integer, nesting too deep
  } catch (const store::TypeError&) {
    return true;  // a record field of the wrong type
  } catch (const std::out_of_range&) {
    return true;  // a value cut short
  } catch (const std::domain_error&) {
    return true;  // a non-finite number where an integer is stored
  } catch (const std::invalid_argument&) {
    return true;  // a bad pad block
  } catch (...) {
    return false;
  }
}

void logStoreMessage(store::LogLevel level, const std::string& message) {
  const LogLevel appLevel = level == store::LogLevel::info      ? LogLevel::info
                            : level == store::LogLevel::warning ? LogLevel::warning
                                                                : LogLevel::error;
  appLogger().log(appLevel, QStringLiteral("Box store: ") + QString::fromStdString(message));
}

std::shared_ptr<EncryptedStorage>& storageSlot() {
  static std::shared_ptr<EncryptedStorage> storage;
  return storage;
}

}  // namespace

namespace core_boxes {
bool isCoreBox(std::string_view name) {
  return std::find(editionBoxes.begin(), editionBoxes.end(), name) != editionBoxes.end() ||
         std::find(mountedBoxes.begin(), mountedBoxes.end(), name) != mountedBoxes.end();
}
bool isTenantBox(std::string_view name) {
  return std::find(tenantBoxes.begin(), tenantBoxes.end(), name) != tenantBoxes.end();
}
bool isDurableBox(std::string_view name) {
  return isCoreBox(name) || name == syncConflictsLog;
}
}  // namespace core_boxes

QString storage_keys::editionKey(AppFlavor flavor) {
  return QStringLiteral("quenor_zorel_key_") + flavorName(flavor);
}

QString encodeBoxKey(const BoxKey& key) {
  QByteArray raw(reinterpret_cast<const char*>(key.data()), static_cast<qsizetype>(key.size()));
  QByteArray text = raw.toBase64(QByteArray::Base64UrlEncoding);
  const QString out = QString::fromLatin1(text);
  wipe(raw);
  wipe(text);
  return out;
}

StorageFolders StorageFolders::standard() {
  // The documents folder is the user's, shared by every edition installed for
  // that user; each edition keeps its boxes in a folder of its own there, so
  // that one edition never opens (and sets aside as unreadable) the boxes that
  // another wrote under its own master key.
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return StorageFolders{QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                        documents.isEmpty()
                            ? documents
                            : QDir(documents).filePath(EditionProfile::current().applicationId)};
}

EncryptedStorage::EncryptedStorage(Options options)
    : secure_(std::move(options.secureStorage)),
      folders_(options.folders ? std::move(*options.folders) : StorageFolders::standard()),
      flavor_(options.flavor ? *options.flavor : EditionProfile::current().flavor),
      zorel_(options.zorel ? options.zorel : &store::Zorel::instance()),
      clock_(options.clock ? options.clock : &appClock()),
      fileSystem_(std::move(options.fileSystem)) {
  if (!secure_) throw StateError("EncryptedStorage needs a secure storage.");
  zorel_->setLogSink(&logStoreMessage);
}

EncryptedStorage::~EncryptedStorage() {
  if (masterKey_) OPENSSL_cleanse(masterKey_->data(), masterKey_->size());
}

QString EncryptedStorage::editionFolder() const {
  if (folders_.applicationSupport.isEmpty()) return {};
  return QDir(folders_.applicationSupport).absoluteFilePath(flavorName(flavor_));
}

std::shared_ptr<store::Box<store::Value>> EncryptedStorage::openIn(
    const std::filesystem::path& folder, std::string_view name,
    std::shared_ptr<store::BoxCipher> cipher) {
  zorel_->init(folder, fileSystem_);
  return zorel_->openBox(name, std::move(cipher),
                         store::BoxOptions{.durable = core_boxes::isDurableBox(name)});
}

// --- the edition's boxes ----------------------------------------------------------

QCoro::Task<> EncryptedStorage::openEncryptedStorage() {
  if (opened_) co_return;

  // 1-2. The edition folder becomes the store's home.
  const QString folderText = editionFolder();
  if (folderText.isEmpty()) throw StateError("The platform gives no application support folder.");
  const std::filesystem::path folder = toPath(folderText);
  makeOwnerOnlyFolder(folder);
  zorel_->init(folder, fileSystem_);

  // 3. The edition box key, waited for at most 15 s.
  const QString keyName = storage_keys::editionKey(flavor_);
  std::optional<QString> stored;
  std::exception_ptr readFailure;
  try {
    stored = co_await readWithTimeout(secure_, keyName, kSecureReadTimeout, *clock_);
  } catch (...) {
    readFailure = std::current_exception();
  }
  if (readFailure) {
    // Without the stored key these boxes cannot be read, and a new key would
    // make their files unreadable for good: end here, store nothing.
    logWarning(QStringLiteral("Zorel encryption key read timeout/error. Proceeding safely..."),
               readFailure);
    std::rethrow_exception(readFailure);
  }

  // 4. None stored: a new one.
  if (!stored) {
    const BoxKey fresh = store::Zorel::generateSecureKey();
    QString text = encodeBoxKey(fresh);
    co_await secure_->write(keyName, text);
    stored = std::move(text);
  }

  // 5. Its 32 bytes.
  std::optional<QByteArray> bytes = decodeBase64Url(*stored);
  if (!bytes || bytes->size() != static_cast<qsizetype>(BoxKey().size())) {
    if (bytes) wipe(*bytes);
    throw FormatError("The stored edition box key is not 32 bytes of URL-safe Base64.");
  }
  BoxKey key = toBoxKey(*bytes);

  // 6. The four boxes, in order.
  std::exception_ptr openFailure;
  try {
    for (std::string_view name : core_boxes::editionBoxes) openEncryptedBox(name, key);
  } catch (...) {
    openFailure = std::current_exception();
  }
  OPENSSL_cleanse(key.data(), key.size());
  if (openFailure) std::rethrow_exception(openFailure);

  // 7.
  opened_ = true;
}

void EncryptedStorage::openEncryptedBox(std::string_view name, const BoxKey& key) {
  if (zorel_->isBoxOpen(name)) return;
  const QString folderText = editionFolder();
  if (folderText.isEmpty()) throw StateError("The platform gives no application support folder.");
  const std::filesystem::path folder = toPath(folderText);

  std::exception_ptr failure;
  try {
    openIn(folder, name, std::make_shared<store::AesBoxCipher>(key));
    return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!isDecodeFailure(failure)) std::rethrow_exception(failure);

  fireAndForget(reportError(
      QStringLiteral("Box ") + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) +
          QStringLiteral(" corrupted. Rebuilding..."),
      failure, currentStackTrace()));
  setAside(folder, name);
  zorel_->init(folder, fileSystem_);
  zorel_->deleteBoxFromDisk(name);  // what is left: a compaction file, the lock file
  openIn(folder, name, std::make_shared<store::AesBoxCipher>(key));
}

void EncryptedStorage::setAside(const std::filesystem::path& folder, std::string_view name) {
  const store::BoxFiles files = store::BoxFiles::of(folder, name);
  const std::shared_ptr<store::FileSystem> fs = store::nativeFileSystem();
  // Under the box's lock, so that a box opened elsewhere meanwhile is not moved.
  const std::unique_ptr<store::FileLock> lock = fs->lock(files.lock());
  if (!fs->exists(files.box())) return;
  int k = 1;
  while (fs->exists(files.setAside(k))) ++k;
  fs->rename(files.box(), files.setAside(k));
  logWarning(QStringLiteral("Box ") + QString::fromStdString(files.name) +
             QStringLiteral(": the undecodable file was kept as ") +
             QString::fromStdString(files.setAside(k).filename().string()));
}

// --- the master key and the core boxes ------------------------------------------

void EncryptedStorage::finishKeyLoad() {
  const std::shared_ptr<KeyLoad> load = std::exchange(keyLoad_, nullptr);
  for (std::coroutine_handle<> waiter : load->waiters) waiter.resume();
}

QCoro::Task<BoxKey> EncryptedStorage::loadMasterEncryptionKey() {
  // One load at a time: two loads that each generated a key would store one
  // and encrypt with the other.
  while (keyLoad_ && !masterKey_) {
    const std::shared_ptr<KeyLoad> load = keyLoad_;
    KeyLoadAwaiter wait{load.get()};
    co_await wait;
  }
  if (masterKey_) co_return *masterKey_;
  keyLoad_ = std::make_shared<KeyLoad>();

  std::exception_ptr failure;
  try {
    std::optional<QString> stored;
    std::exception_ptr readFailure;
    try {
      stored = co_await readWithTimeout(secure_, storage_keys::masterKey, kMasterKeyReadTimeout,
                                        *clock_);
    } catch (const TimeoutError&) {
      readFailure = std::current_exception();
    }
    // A secret store that never answers is a secret store out of reach: the
    // start ends with its notice rather than behind a blank window.
    if (readFailure) {
      throw SecureStorageError("The secret store did not answer the master box key read within " +
                               std::to_string(kMasterKeyReadTimeout.count()) + " ms");
    }
    if (stored && !stored->isEmpty()) {
      std::optional<QByteArray> bytes = decodeBase64Url(*stored);
      if (!bytes) throw FormatError("The stored master box key is not URL-safe Base64.");
      if (bytes->size() == static_cast<qsizetype>(BoxKey().size())) {
        masterKey_ = toBoxKey(*bytes);
      } else {
        wipe(*bytes);
      }
    }
    if (!masterKey_) {
      BoxKey fresh{};
      store::secureRandomBytes(fresh);
      const QString text = encodeBoxKey(fresh);
      co_await secure_->write(storage_keys::masterKey, text);
      masterKey_ = fresh;
      OPENSSL_cleanse(fresh.data(), fresh.size());
      logInfo(QStringLiteral("Generated and stored a new 256-bit AES Zorel encryption key."));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  finishKeyLoad();
  if (failure) {
    co_await reportError(
        QStringLiteral("Critical failure retrieving/generating Zorel encryption key"), failure,
        currentStackTrace());
    std::rethrow_exception(failure);
  }
  co_return *masterKey_;
}

QCoro::Task<std::shared_ptr<store::AesBoxCipher>> EncryptedStorage::createBoxCipher() {
  BoxKey key = co_await loadMasterEncryptionKey();
  auto cipher = std::make_shared<store::AesBoxCipher>(key);
  OPENSSL_cleanse(key.data(), key.size());
  co_return cipher;
}

QCoro::Task<> EncryptedStorage::mountCoreBoxes() {
  std::exception_ptr failure;
  try {
    // 1. The documents folder becomes the store's home.
    if (folders_.documents.isEmpty()) throw StateError("The platform gives no documents folder.");
    const std::filesystem::path folder = toPath(folders_.documents);
    makeOwnerOnlyFolder(folder);
    zorel_->init(folder, fileSystem_);
    // 2. The outbox's record types, before its box is read.
    registerOutboxAdapters(*zorel_);
    // 3. One cipher for every box below.
    std::shared_ptr<store::AesBoxCipher> cipher = co_await createBoxCipher();
    // 4. Boxes are recognised by name: those of the edition folder stay there.
    for (std::string_view name : core_boxes::mountedBoxes) {
      if (!zorel_->isBoxOpen(name)) openIn(folder, name, cipher);
    }
    masterCipher_ = std::move(cipher);
    // 5. Entries that the shared tenant boxes held before each tenant had its own.
    moveSharedTenantEntries();
    // 6.
    logInfo(
        QStringLiteral("All core Zorel SSOT and Outbox boxes mounted with AES-256 encryption."));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    co_await reportError(QStringLiteral("Failed to initialize encrypted Zorel boxes"), failure,
                         currentStackTrace());
    std::rethrow_exception(failure);
  }
}

// --- boxes by name ------------------------------------------------------------------

void EncryptedStorage::setTenantSource(std::function<std::optional<QString>()> source) {
  tenantSource_ = std::move(source);
}

std::optional<QString> EncryptedStorage::activeTenant() const {
  std::optional<QString> tenant = tenantSource_ ? tenantSource_() : std::nullopt;
  if (tenant && tenant->isEmpty()) tenant.reset();
  return tenant;
}

QString EncryptedStorage::tenantFolder(const QString& tenant) const {
  const QByteArray encoded = QUrl::toPercentEncoding(tenant, "-_", ".~");
  return QDir(folders_.documents)
      .filePath(QStringLiteral("tenants/") + QString::fromLatin1(encoded));
}

JsonBox EncryptedStorage::openCacheBox(QAnyStringView name) {
  return openTenantCacheBox(name, activeTenant());
}

JsonBox EncryptedStorage::openTenantCacheBox(QAnyStringView rawName,
                                             const std::optional<QString>& tenant) {
  const std::string name = lowerCased(rawName);
  const bool ofTenant = tenant && !tenant->isEmpty();
  const bool tenantsOwn = name == core_boxes::syncMetadata || core_boxes::isTenantBox(name);
  if (core_boxes::isCoreBox(name) && !(ofTenant && tenantsOwn)) return sharedCoreBox(name);
  if (!masterCipher_)
    throw StateError("Box \"" + name + "\" cannot be opened before the core boxes are mounted.");
  if (!ofTenant) return JsonBox(openIn(toPath(folders_.documents), name, masterCipher_));

  std::unique_ptr<store::Zorel>& tenantStore = tenantStores_[*tenant];
  if (!tenantStore) {
    auto fresh = std::make_unique<store::Zorel>();
    fresh->setLogSink(&logStoreMessage);
    const std::filesystem::path folder = toPath(tenantFolder(*tenant));
    makeOwnerOnlyFolder(folder);
    fresh->init(folder, fileSystem_);
    tenantStore = std::move(fresh);
  }
  return JsonBox(tenantStore->openBox<store::Value>(
      name, masterCipher_, store::BoxOptions{.durable = core_boxes::isDurableBox(name)}));
}

JsonBox EncryptedStorage::coreBox(QAnyStringView rawName) {
  const std::string name = lowerCased(rawName);
  if (!core_boxes::isCoreBox(name)) throw StateError("\"" + name + "\" is not a core box.");
  if (core_boxes::isTenantBox(name)) {
    if (const std::optional<QString> tenant = activeTenant())
      return openTenantCacheBox(rawName, tenant);
  }
  return sharedCoreBox(name);
}

JsonBox EncryptedStorage::sharedCoreBox(const std::string& name) const {
  return JsonBox(zorel_->box(name));
}

void EncryptedStorage::moveSharedTenantEntries() {
  static const QString marker = QStringLiteral("tenant_boxes_split");
  JsonBox metadata = sharedCoreBox(std::string(core_boxes::syncMetadata));
  if (metadata.contains(marker)) return;
  const std::filesystem::path documents = toPath(folders_.documents);
  for (const std::string_view boxName : core_boxes::tenantBoxes) {
    const std::string name(boxName);
    if (!zorel_->isBoxOpen(name)) continue;
    store::Box<store::Value>& shared = *zorel_->box(name);
    int kept = 0;
    int moved = 0;
    std::vector<store::Key> done;
    std::shared_ptr<store::Box<store::Value>> aside;
    for (const store::Key& key : shared.keys()) {
      const std::optional<store::Value> value = shared.find(key);
      if (!value) continue;
      const Json json = valueToJson(*value);
      const QString tenant = json.is_object() ? textOr(json, "tenant_id") : QString();
      if (!tenant.isEmpty()) {
        openTenantCacheBox(QString::fromStdString(name), tenant).box().put(key, *value);
        ++moved;
      } else {
        if (!aside) {
          zorel_->init(documents, fileSystem_);
          aside = zorel_->openBox<store::Value>(name + "_unassigned", masterCipher_,
                                                store::BoxOptions{.durable = true});
        }
        aside->put(key, *value);
        ++kept;
      }
      done.push_back(key);
    }
    shared.deleteAll(done);
    if (!done.empty()) {
      shared.compact();  // the entries leave the shared file too
      logInfo(QStringLiteral("Box %1: %2 entries moved to their facility's folder, %3 of no known "
                             "facility kept aside")
                  .arg(QString::fromStdString(name))
                  .arg(moved)
                  .arg(kept));
    }
  }
  metadata.put(marker, true);
}

EncryptedStorage& encryptedStorage() {
  if (!storageSlot()) throw StateError("No encrypted storage is installed.");
  return *storageSlot();
}

bool hasEncryptedStorage() {
  return storageSlot() != nullptr;
}

void installEncryptedStorage(std::shared_ptr<EncryptedStorage> storage) {
  storageSlot() = std::move(storage);
}

JsonBox openCacheBox(QAnyStringView name) {
  return encryptedStorage().openCacheBox(name);
}
JsonBox coreBox(QAnyStringView name) {
  return encryptedStorage().coreBox(name);
}

}  // namespace hc
