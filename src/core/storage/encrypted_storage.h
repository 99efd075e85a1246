#pragma once
// The encrypted box storage of one execution context (the application, or the
// background task in its own process): the two box keys kept in secure
// storage, the two folders of the store, the ten core boxes opened at
// start-up and the cache boxes that features open later.
//
// Folders and keys, the same wherever a box is opened:
//   edition folder  <application support>/<edition value name, e.g. "veltaris">
//                   "settings", "user_profiles", "emr_offline_cache", "sync_queue"
//                   under the edition box key
//   documents folder  <documents>/<application id, e.g. "health.veltaris.hospital">
//                   every other core box, and the cache boxes used while no
//                   tenant is signed in, under the master key
//   tenant folder   <documents folder>/tenants/<tenant, percent-encoded>
//                   the cache boxes and the delta watermark ("sync_metadata")
//                   of one tenant (facility), under the master key
//
// Cache boxes belong to the tenant of the signed-in session (setTenantSource):
// one facility's cached records and sync watermark are never read or written
// while another facility's user is signed in. So do the three core boxes that
// hold a facility's data (core_boxes::tenantBoxes: the practice's cached
// rows, the visits' records saved on this machine, the revenue entries): with
// a tenant signed in, coreBox() gives the tenant's own box of that name, in
// its folder under the master key. The other core boxes stay where they are
// whoever is signed in.
//
// Boxes written before this split held every facility's entries in one
// shared copy. mountCoreBoxes moves them once (marked in the shared
// "sync_metadata"): an entry that names its tenant (a map with a "tenant_id"
// text) goes to that tenant's box; any other is kept aside in
// "<name>_unassigned" in the documents folder, which nothing reads.
//
// Every folder here is its owner's only: made 0700 with 0600 files, and
// tightened so (with everything inside them) each time it is opened.
//
// Writes to the core boxes and to the outbox's conflict log (what users
// entered, the session and the offline credentials) are on disk before they
// return (durable boxes), in whichever folder they lie; the cache boxes, which
// the server can fill again, leave flushing to the operating system.
//
// Both keys are 32 random bytes, stored as 44-character URL-safe Base64 texts
// under "quenor_zorel_key_<edition value name>" and
// "qnrs_zorel_master_encryption_key_v2". A key once stored is never replaced
// (the master key only when its text is empty or not 32 bytes long); key
// values never reach a log line, an error text or a crash report.
//
// Start-up runs openEncryptedStorage() and then mountCoreBoxes(); after that
// every box is reached by name:
//
//   JsonBox profiles = coreBox("user_profiles");        // one of the ten, open
//   JsonBox patients = openCacheBox("patients_ssot");   // any other box
//
// All boxes are Box<store::Value>; JsonBox::box() gives the box itself (for
// integer keys and record values, as in "sync_queue_records"). Code never
// calls Zorel::openBox for these folders itself: each open here names its
// folder and cipher, so no box is ever opened with another key setting.
//
// Everything runs in the main thread. The store's own reports (a repaired or
// set-aside box file) go to the application log.

#include "core/clock.h"
#include "core/edition_profile.h"
#include "core/platform/secure_storage.h"
#include "core/storage/json_box.h"

#include "store/aes_box_cipher.h"
#include "store/zorel.h"

#include <QAnyStringView>
#include <QString>

#include <qcoro/qcorotask.h>

#include <array>
#include <chrono>
#include <coroutine>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace hc {

// A 256-bit box key.
using BoxKey = std::array<std::uint8_t, 32>;

// How long the master key read may take before start-up gives up on the
// secret store.
inline constexpr std::chrono::milliseconds kMasterKeyReadTimeout = std::chrono::seconds(10);

namespace core_boxes {
inline constexpr std::string_view settings = "settings";
inline constexpr std::string_view userProfiles = "user_profiles";
inline constexpr std::string_view emrOfflineCache = "emr_offline_cache";
inline constexpr std::string_view syncQueue = "sync_queue";
inline constexpr std::string_view syncQueueRecords = "sync_queue_records";
inline constexpr std::string_view syncMetadata = "sync_metadata";
inline constexpr std::string_view offlineClinicalRecords = "offline_clinical_records";
inline constexpr std::string_view offlineUserCredentials = "offline_user_credentials";
inline constexpr std::string_view posRevenueSsot = "pos_revenue_ssot";
inline constexpr std::string_view deadLetterQueue = "dead_letter_queue";

// Opened by openEncryptedStorage, in this order: edition folder, edition key.
inline constexpr std::array<std::string_view, 4> editionBoxes{settings, userProfiles,
                                                              emrOfflineCache, syncQueue};
// Opened by mountCoreBoxes, in this order, when not open yet: documents
// folder, master key.
inline constexpr std::array<std::string_view, 9> mountedBoxes{
    syncQueue,    syncQueueRecords,       syncMetadata,   emrOfflineCache, offlineClinicalRecords,
    userProfiles, offlineUserCredentials, posRevenueSsot, deadLetterQueue};

// Not a core box, but opened durable like them (see isDurableBox).
inline constexpr std::string_view syncConflictsLog = "sync_conflicts_log";

// The core boxes that hold a facility's data. While a tenant is signed in,
// each of them is that tenant's own box, in its folder (EncryptedStorage::
// coreBox); the copy opened at start-up serves sessions without a tenant.
inline constexpr std::array<std::string_view, 3> tenantBoxes{
    emrOfflineCache, offlineClinicalRecords, posRevenueSsot};

// Whether `name` (lower-cased) is one of the ten core boxes.
bool isCoreBox(std::string_view name);
// Whether `name` (lower-cased) is one of tenantBoxes.
bool isTenantBox(std::string_view name);
// Whether the box `name` (lower-cased) is opened durable: the core boxes and
// the outbox's conflict log.
bool isDurableBox(std::string_view name);
}  // namespace core_boxes

namespace storage_keys {
inline const QString masterKey = QStringLiteral("qnrs_zorel_master_encryption_key_v2");
// "quenor_zorel_key_<value name>", e.g. "quenor_zorel_key_veltaris".
QString editionKey(AppFlavor flavor);
}  // namespace storage_keys

// A key as stored: URL-safe Base64 with padding (44 characters).
QString encodeBoxKey(const BoxKey& key);

struct StorageFolders {
  QString applicationSupport;  // the edition folder is made inside it
  QString documents;

  // The platform's application data folder, and the edition's folder in the
  // user's documents folder ("<documents>/<application id>").
  static StorageFolders standard();
};

class EncryptedStorage {
 public:
  struct Options {
    std::shared_ptr<SecureStorage> secureStorage;
    std::optional<StorageFolders> folders;          // StorageFolders::standard() when absent
    std::optional<AppFlavor> flavor;                // the current edition's when absent
    store::Zorel* zorel = nullptr;                  // Zorel::instance() when null
    Clock* clock = nullptr;                         // appClock() when null
    std::shared_ptr<store::FileSystem> fileSystem;  // the real one when null
  };

  explicit EncryptedStorage(Options options);
  ~EncryptedStorage();
  EncryptedStorage(const EncryptedStorage&) = delete;
  EncryptedStorage& operator=(const EncryptedStorage&) = delete;

  // Once per instance (nothing happens after it succeeded): makes the edition
  // folder, reads the edition box key (at most 15 s on the clock), generates
  // and stores one when none is stored, and opens the four edition boxes with
  // openEncryptedBox. A key read that fails or times out logs the warning
  // "Zorel encryption key read timeout/error. Proceeding safely..." and ends
  // the step with that failure, opening nothing and storing no key. Every
  // failure goes to the caller; a failed run leaves the step to be run again.
  QCoro::Task<> openEncryptedStorage();

  // Opens the box `name` of the edition folder under `key` unless it is open.
  // A box file that cannot be decoded (bad padding, unknown type id, malformed
  // data behind a valid checksum) is reported as "Box <name> corrupted.
  // Rebuilding...", moved aside as "<name>.zorel.set-aside[-n]" and the box
  // opened again, empty. A file-system failure or a lock held by another store
  // instance goes to the caller untouched, as does a failure of the second open.
  void openEncryptedBox(std::string_view name, const BoxKey& key);

  // The master key: cached after the first load; otherwise read from secure
  // storage (at most kMasterKeyReadTimeout on the clock) and, when nothing
  // usable is stored (nothing, an empty text, not 32 bytes), generated, stored
  // and logged as "Generated and stored a new 256-bit AES Zorel encryption
  // key.". A failure (storage, text that is not Base64, a read that did not
  // answer in time, which fails as SecureStorageError) is reported as
  // "Critical failure retrieving/generating Zorel encryption key" and goes to
  // the caller. Concurrent first loads share one.
  QCoro::Task<BoxKey> loadMasterEncryptionKey();

  // A new cipher over the master key.
  QCoro::Task<std::shared_ptr<store::AesBoxCipher>> createBoxCipher();

  // Registers the outbox's record adapters, then opens in the documents folder
  // under the master key each of the nine boxes of core_boxes::mountedBoxes
  // that is not open yet, moves the entries of the shared tenant boxes once
  // (see above) and logs "All core Zorel SSOT and Outbox boxes mounted with
  // AES-256 encryption.". A failure is reported as "Failed to initialize
  // encrypted Zorel boxes" and goes to the caller; nothing is deleted.
  QCoro::Task<> mountCoreBoxes();

  // Where the tenant of the signed-in session comes from (the session's
  // cached tenant in the application); none or an empty text: no tenant.
  void setTenantSource(std::function<std::optional<QString>()> source);
  std::optional<QString> activeTenant() const;

  // The cache box `name` (any box that is not a core box: "patients_ssot",
  // the catalogues, geography, feature caches) of the active tenant:
  // openTenantCacheBox(name, activeTenant()).
  JsonBox openCacheBox(QAnyStringView name);

  // The cache box `name` of `tenant`, opened under the master key on first use
  // and kept open: in the tenant's folder, or in the documents folder without
  // a tenant. "sync_metadata" and the tenant boxes of a tenant are that
  // tenant's own boxes; any other core box name (and a tenant box without a
  // tenant) gives the box opened at start-up. Throws StateError before
  // mountCoreBoxes has succeeded; open failures (a lock held elsewhere, an
  // undecodable file) go to the caller.
  JsonBox openTenantCacheBox(QAnyStringView name, const std::optional<QString>& tenant);

  // "<documents folder>/tenants/<tenant>", the tenant percent-encoded (only
  // letters, digits, "-" and "_" stay as they are).
  QString tenantFolder(const QString& tenant) const;

  // The open core box `name`: StateError for a name that is not a core box,
  // ZorelError "Box not found. ..." when it is not open. A tenant box while a
  // tenant is signed in is that tenant's (openTenantCacheBox(name,
  // activeTenant())); code that writes a server reply after an await pins the
  // tenant it asked for with openTenantCacheBox itself.
  JsonBox coreBox(QAnyStringView name);

  bool isOpened() const { return opened_; }
  bool isMounted() const { return masterCipher_ != nullptr; }
  QString editionFolder() const;
  QString documentsFolder() const { return folders_.documents; }
  store::Zorel& zorel() const { return *zorel_; }

 private:
  struct KeyLoad {
    std::vector<std::coroutine_handle<>> waiters;
  };
  struct KeyLoadAwaiter {
    KeyLoad* load;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { load->waiters.push_back(handle); }
    void await_resume() const noexcept {}
  };

  // Makes `folder` the store's home and opens `name` there, in one step.
  std::shared_ptr<store::Box<store::Value>> openIn(const std::filesystem::path& folder,
                                                   std::string_view name,
                                                   std::shared_ptr<store::BoxCipher> cipher);
  void setAside(const std::filesystem::path& folder, std::string_view name);
  // The start-up copy of the core box `name`.
  JsonBox sharedCoreBox(const std::string& name) const;
  // Moves the entries of the shared tenant boxes, once (see above).
  void moveSharedTenantEntries();
  void finishKeyLoad();

  std::shared_ptr<SecureStorage> secure_;
  StorageFolders folders_;
  AppFlavor flavor_;
  store::Zorel* zorel_;
  Clock* clock_;
  std::shared_ptr<store::FileSystem> fileSystem_;
  bool opened_ = false;
  std::optional<BoxKey> masterKey_;
  std::shared_ptr<KeyLoad> keyLoad_;
  std::shared_ptr<store::AesBoxCipher> masterCipher_;
  std::function<std::optional<QString>()> tenantSource_;
  // One store instance per tenant folder (a store names its boxes uniquely).
  std::map<QString, std::unique_ptr<store::Zorel>> tenantStores_;
};

// The storage of this execution context; StateError until one is installed.
EncryptedStorage& encryptedStorage();
bool hasEncryptedStorage();
// Installs the storage of this execution context (nullptr removes it).
void installEncryptedStorage(std::shared_ptr<EncryptedStorage> storage);

// encryptedStorage().openCacheBox(name) and .coreBox(name).
JsonBox openCacheBox(QAnyStringView name);
JsonBox coreBox(QAnyStringView name);

}  // namespace hc
