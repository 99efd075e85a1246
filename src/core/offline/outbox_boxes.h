#pragma once
// Where the outbox keeps its data: the boxes it opens and the folder of
// buffered upload files.
//
// openOutboxBox() is the one way the sync engine and the enqueue functions reach
// their boxes: it returns the box when it is open already (whoever opened
// it, with whatever key), else has it opened under the master box key: by the
// process's box opener when one is given (the storage that knows each box's
// folder and key), else through the store with a new cipher from the cipher
// source. Every box is a Box<store::Value> (the default value type), like the
// core boxes at start-up, so that all openers agree, and every one is durable
// (core_boxes::isDurableBox): the outbox is the only copy of what was
// entered offline.
//
// The application builds one over the process's store instance and its box
// storage; tests build one over a store of their own in a temporary folder
// and a cipher source. The store must outlive it. Main thread only.

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace hc::store {
class BoxCipher;
class Zorel;
template <class E>
class Box;
class Value;
}  // namespace hc::store

namespace hc {

class EncryptedStorage;

// Box names of the sync engine (lower case, as the store keeps them).
namespace outbox_box {
inline const QString records = QStringLiteral("sync_queue_records");
inline const QString metadata = QStringLiteral("sync_metadata");
inline const QString conflicts = QStringLiteral("sync_conflicts_log");
inline const QString deadLetters = QStringLiteral("dead_letter_queue");
inline const QString offlineCache = QStringLiteral("emr_offline_cache");
inline const QString clinicalRecords = QStringLiteral("offline_clinical_records");
}  // namespace outbox_box

// A new cipher over the master box key (may have to load the key first).
using BoxCipherSource = std::function<QCoro::Task<std::shared_ptr<store::BoxCipher>>()>;

using OutboxBox = std::shared_ptr<store::Box<store::Value>>;

// Opens the box `name` (not open yet) under the master box key.
using OutboxBoxOpener = std::function<QCoro::Task<OutboxBox>(QString name)>;
// Opens the record box `name` of a tenant (none: the shared one).
using TenantBoxOpener =
    std::function<QCoro::Task<OutboxBox>(QString name, std::optional<QString> tenant)>;

class OutboxBoxes {
 public:
  // `documentsFolder` is the application documents folder; buffered upload
  // files go to its "offline_sync_buffers" folder.
  OutboxBoxes(store::Zorel& zorel, BoxCipherSource masterCipher, QString documentsFolder);
  OutboxBoxes(store::Zorel& zorel, OutboxBoxOpener opener, QString documentsFolder,
              TenantBoxOpener tenantOpener = {});

  // The open box `name`, else the box opened under the master key. Store,
  // opener and cipher failures reach the caller.
  QCoro::Task<OutboxBox> openOutboxBox(QString name);

  // A box the delta pull writes, of `tenant`: the local record boxes and
  // "sync_metadata" (the watermark) are kept apart per tenant by the box
  // storage (EncryptedStorage::openTenantCacheBox). Without a tenant opener
  // (a bare store) it is openOutboxBox(name).
  QCoro::Task<OutboxBox> openTenantBox(QString name, std::optional<QString> tenant);

  store::Zorel& zorel() const { return zorel_; }
  // "<documents folder>/offline_sync_buffers" (not created here).
  QString bufferFolder() const;
  // Copies `source` into the buffer folder (created when missing) as
  // `fileName` and returns the copy's path once the copy and its entry in the
  // folder are on disk, so that a stored record never names a copy that a
  // power cut took back. Goes through the store's file system. Throws when
  // the source cannot be read or the copy not written (nothing is left then).
  QString keepBufferedCopy(const QString& source, const QString& fileName) const;

 private:
  store::Zorel& zorel_;
  BoxCipherSource masterCipher_;
  OutboxBoxOpener opener_;
  TenantBoxOpener tenantOpener_;
  QString documentsFolder_;
};

// The outbox boxes of an execution context's box storage: its store
// instance, its documents folder, boxes not open yet opened by the storage
// (master key, documents folder; the shared ones for the outbox's own
// boxes, the tenant's for openTenantBox). `storage` must outlive the result.
std::shared_ptr<OutboxBoxes> outboxBoxesOf(EncryptedStorage& storage);

}  // namespace hc
