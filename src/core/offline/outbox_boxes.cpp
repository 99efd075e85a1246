/*
 * Finds or opens the boxes that hold the outbox's data, and keeps durable copies of files waiting
 * for upload. A request is answered by the store if the box is open, else by an injected opener,
 * else by the store itself with a cipher awaited from the key source. Tenant boxes go through an
 * opener of their own and fall back to that path without one. File copies go through the store's
 * file system and are flushed before their path is returned. The factory at the end ties all this
 * to an EncryptedStorage by a plain pointer, without ownership.
 */
#include "core/offline/outbox_boxes.h"

#include "core/errors.h"
#include "core/storage/encrypted_storage.h"

#include "store/zorel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace hc {

// Both openers stay empty here, so a box that is not open yet goes to the store with a cipher from
// masterCipher_.
OutboxBoxes::OutboxBoxes(store::Zorel& zorel, BoxCipherSource masterCipher, QString documentsFolder)
    : zorel_(zorel),
      masterCipher_(std::move(masterCipher)),
      documentsFolder_(std::move(documentsFolder)) {}

OutboxBoxes::OutboxBoxes(store::Zorel& zorel, OutboxBoxOpener opener, QString documentsFolder,
                         TenantBoxOpener tenantOpener)
    : zorel_(zorel),
      opener_(std::move(opener)),
      tenantOpener_(std::move(tenantOpener)),
      documentsFolder_(std::move(documentsFolder)) {}

// The name is copied to boxName first because the QString may be moved into the opener. A box that
// is open already costs no key load.
QCoro::Task<OutboxBox> OutboxBoxes::openOutboxBox(QString name) {
  const std::string boxName = name.toStdString();
  if (zorel_.isBoxOpen(boxName)) co_return zorel_.box<store::Value>(boxName);
  if (opener_) {
    OutboxBox box = co_await opener_(std::move(name));
    if (!box) throw StateError("The box opener gave no box.");
    co_return box;
  }
  if (!masterCipher_) throw StateError("No master box key source for the outbox boxes.");
  std::shared_ptr<store::BoxCipher> cipher = co_await masterCipher_();
  // Opening a box that another caller opened meanwhile returns that box.
  co_return zorel_.openBox<store::Value>(
      boxName, std::move(cipher), store::BoxOptions{.durable = core_boxes::isDurableBox(boxName)});
}

QCoro::Task<OutboxBox> OutboxBoxes::openTenantBox(QString name, std::optional<QString> tenant) {
  if (!tenantOpener_) co_return co_await openOutboxBox(std::move(name));
  OutboxBox box = co_await tenantOpener_(std::move(name), std::move(tenant));
  if (!box) throw StateError("The box opener gave no box.");
  co_return box;
}

QString OutboxBoxes::bufferFolder() const {
  return QDir(documentsFolder_).filePath(QStringLiteral("offline_sync_buffers"));
}

QString OutboxBoxes::keepBufferedCopy(const QString& source, const QString& fileName) const {
  const std::shared_ptr<store::FileSystem> fs = zorel_.fileSystem();
  const QString folder = bufferFolder();
  if (!QDir(folder).exists()) {
    if (!QDir().mkpath(folder))
      throw std::runtime_error("Cannot create the folder " + folder.toStdString());
    fs->syncFolder(QFileInfo(folder).absolutePath().toStdString());  // the new folder's entry
  }
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly))
    throw std::runtime_error("Cannot read " + source.toStdString() + ": " +
                             in.errorString().toStdString());
  const QString target = QDir(folder).filePath(fileName);
  try {
    {
      // The inner block closes the file before the folder is synced, and before the catch removes
      // it if a write fails; Windows refuses to delete an open file.
      std::unique_ptr<store::File> out = fs->create(target.toStdString());
      // Copies in pieces of 1 MiB (1048576 bytes), so a large file is not held in memory whole. A
      // file of 2.5 MiB is written at offsets 0, 1048576 and 2097152, then a read of 0 bytes ends
      // the loop. An empty source gives an empty copy.
      std::vector<std::uint8_t> chunk(std::size_t{1} << 20);
      std::uint64_t offset = 0;
      for (;;) {
        const qint64 n =
            in.read(reinterpret_cast<char*>(chunk.data()), static_cast<qint64>(chunk.size()));
        if (n < 0)
          throw std::runtime_error("Cannot read " + source.toStdString() + ": " +
                                   in.errorString().toStdString());
        if (n == 0) break;
        out->writeAt(offset, {chunk.data(), static_cast<std::size_t>(n)});
        offset += static_cast<std::uint64_t>(n);
      }
      out->sync();
    }
    fs->syncFolder(folder.toStdString());
  } catch (...) {
    QFile::remove(target);
    throw;
  }
  return target;
}

std::shared_ptr<OutboxBoxes> outboxBoxesOf(EncryptedStorage& storage) {
  EncryptedStorage* source = &storage;
  return std::make_shared<OutboxBoxes>(
      storage.zorel(),
      // The outbox's own boxes belong to the machine, not to a tenant.
      [source](QString name) -> QCoro::Task<OutboxBox> {
        co_return source->openTenantCacheBox(name, std::nullopt).handle();
      },
      storage.documentsFolder(),
      [source](QString name, std::optional<QString> tenant) -> QCoro::Task<OutboxBox> {
        co_return source->openTenantCacheBox(name, tenant).handle();
      });
}

}  // namespace hc
