#include "store/box.h"

#include "store/file_backend.h"
#include "store/format.h"
#include "store/frame.h"
#include "store/key_index.h"
#include "store/store_state.h"

#include <mutex>

namespace hc::store {

BoxCore::BoxCore(Token, BoxParts& parts)
    : store_(std::move(parts.store)),
      name_(std::move(parts.name)),
      backend_(std::move(parts.backend)),
      index_(std::make_unique<KeyIndex>()) {}

BoxCore::~BoxCore() = default;

void BoxCore::initialize(const TypeRegistry& registry) {
  index_->setBox(weak_from_this());
  backend_->initialize(registry, store_, *index_);
}

void BoxCore::checkOpen() const {
  if (!open_.load()) throw ZorelError("Box has already been closed.");
}

bool BoxCore::isDurable() const {
  std::lock_guard lock(store_->mutex);
  return backend_->isDurable();
}

void BoxCore::makeDurable() {
  std::lock_guard lock(store_->mutex);
  backend_->makeDurable();
}

void BoxCore::waitFlushed(const std::shared_ptr<FlushGroup>& ticket) {
  if (ticket) backend_->waitFlushed(ticket);
}

std::optional<Value> BoxCore::find(const Key& key) const {
  std::lock_guard lock(store_->mutex);
  checkOpen();
  return index_->get(key);
}

Value BoxCore::get(const Key& key, Value defaultValue) const {
  std::lock_guard lock(store_->mutex);
  checkOpen();
  std::optional<Value> value = index_->get(key);
  return value ? std::move(*value) : std::move(defaultValue);
}

bool BoxCore::containsKey(const Key& key) const {
  std::lock_guard lock(store_->mutex);
  checkOpen();
  return index_->containsKey(key);
}

std::size_t BoxCore::length() const {
  std::lock_guard lock(store_->mutex);
  checkOpen();
  return index_->length();
}

std::vector<Key> BoxCore::keys() const {
  std::lock_guard lock(store_->mutex);
  checkOpen();
  return index_->keys();
}

std::vector<Value> BoxCore::values() const {
  std::lock_guard lock(store_->mutex);
  checkOpen();
  std::vector<Value> out;
  out.reserve(index_->length());
  index_->forEach([&](const Key&, Value value) { out.push_back(std::move(value)); });
  return out;
}

std::size_t BoxCore::obsoleteFrames() const {
  std::lock_guard lock(store_->mutex);
  return index_->deletedEntries();
}

void BoxCore::put(Key key, Value value) {
  std::pair<Key, Value> entry{std::move(key), std::move(value)};
  waitFlushed(writeBatch({&entry, 1}, false));
}

void BoxCore::putAll(std::vector<std::pair<Key, Value>> entries) {
  waitFlushed(writeBatch(entries, false));
}

std::uint32_t BoxCore::add(Value value) {
  std::shared_ptr<FlushGroup> ticket;
  std::uint32_t key = 0;
  {
    std::lock_guard lock(store_->mutex);
    checkOpen();
    std::pair<Key, Value> entry{Key(index_->autoIncrement()), std::move(value)};
    key = entry.first.asInt();
    ticket = writeBatch({&entry, 1}, false);
  }
  waitFlushed(ticket);
  return key;
}

void BoxCore::deleteKey(const Key& key) {
  deleteAll({key});
}

void BoxCore::deleteAll(const std::vector<Key>& keys) {
  std::shared_ptr<FlushGroup> ticket;
  {
    std::lock_guard lock(store_->mutex);
    checkOpen();
    std::vector<std::pair<Key, Value>> held;
    for (const Key& key : keys) {
      if (index_->containsKey(key)) held.emplace_back(key, Value());
    }
    ticket = writeBatch(held, true);
  }
  waitFlushed(ticket);
}

std::shared_ptr<FlushGroup> BoxCore::writeBatch(std::span<std::pair<Key, Value>> entries,
                                                bool deletions) {
  std::lock_guard lock(store_->mutex);
  checkOpen();
  if (entries.empty()) return nullptr;
  const TypeRegistry& registry = *store_->registry;  // replaced only under the lock held here
  // A large batch is encoded and appended in pieces, one after the other, so
  // that its buffer stays small and warm in the cache; a piece that cannot be
  // encoded or written cuts the pieces before it back off the file.
  const std::uint64_t batchStart = backend_->appendOffset();
  const bool plainFile = backend_->cipher() == nullptr;
  std::size_t pieceStart = 0;  // the first entry of the piece in the backend
  std::size_t pieceEnd = 0;    // one past its last
  std::span<const std::uint32_t> lengths;
  std::span<const std::uint8_t> bytes;
  std::int64_t start = 0;    // where the piece goes in the file
  std::size_t position = 0;  // of the next frame in the piece
  auto encodePiece = [&] {
    lengths = backend_->encode(entries.subspan(pieceEnd), deletions, registry, kPieceBytes);
    pieceStart = pieceEnd;
    pieceEnd += lengths.size();
    // The index keeps the encoded values the batch holds (for an encrypted
    // box, the plain bytes they were encrypted from).
    bytes = backend_->encodedBytes();
    start = static_cast<std::int64_t>(backend_->appendOffset());
    position = 0;
  };
  // Values that cannot be written in the first piece fail here, changing nothing.
  encodePiece();
  // A batch's keys land in random places of the lookup table: start fetching
  // each slot a few frames ahead.
  constexpr std::size_t kPrefetchAhead = 8;
  bool changed = false;
  try {
    changed = index_->beginTransaction(entries.size(), [&](std::size_t i) {
      if (i == pieceEnd) {
        backend_->appendPiece();
        encodePiece();
      }
      if (i + kPrefetchAhead < entries.size()) index_->prefetch(entries[i + kPrefetchAhead].first);
      const std::size_t k = i - pieceStart;
      Key& key = entries[i].first;
      std::span<const std::uint8_t> encoded;
      if (deletions) {
      } else if (plainFile) {
        const std::size_t keyBytes = key.isInt() ? 5 : 2 + key.asText().size();
        const std::size_t valueStart = position + format::kLengthFieldSize + keyBytes;
        encoded = bytes.subspan(valueStart, position + lengths[k] - format::kCrcSize - valueStart);
      } else {
        encoded = backend_->plainValue(k);
      }
      IncomingFrame in{Frame{std::move(key), deletions ? Value() : std::move(entries[i].second),
                             lengths[k], start + static_cast<std::int64_t>(position), deletions},
                       encoded};
      position += lengths[k];
      return in;
    });
  } catch (...) {
    backend_->cutBack(batchStart);  // the index took the batch back out
    throw;
  }
  if (!changed) {
    backend_->cutBack(batchStart);
    return nullptr;
  }
  std::shared_ptr<FlushGroup> ticket;
  try {
    ticket = backend_->appendEncoded();
  } catch (...) {
    index_->cancelTransaction();
    backend_->cutBack(batchStart);
    throw;
  }
  index_->commitTransaction();
  compactIfNeeded();
  return ticket;
}

void BoxCore::compactIfNeeded() noexcept {
  const std::size_t obsolete = index_->deletedEntries();
  const std::size_t live = index_->length();
  if (obsolete <= format::kCompactionMinObsoleteFrames) return;
  if (live != 0 && static_cast<double>(obsolete) / static_cast<double>(live) <=
                       format::kCompactionObsoleteRatio) {
    return;
  }
  try {
    compactLocked();
    compactionFailureLogged_ = false;
  } catch (const std::exception& e) {
    // The batch that got us here is stored; a later batch tries again. A
    // failure that repeats with every batch is logged once, until a
    // compaction succeeds again.
    if (!compactionFailureLogged_) {
      store_->log(LogLevel::error, "Compaction of box \"" + name_ + "\" failed: " + e.what() +
                                       " (further failures of this box are not logged until one "
                                       "succeeds)");
      compactionFailureLogged_ = true;
    }
  }
}

void BoxCore::compact() {
  std::lock_guard lock(store_->mutex);
  checkOpen();
  compactLocked();
}

void BoxCore::compactLocked() {
  if (index_->deletedEntries() == 0) return;
  if (backend_->compact(index_->placements())) index_->resetDeletedEntries();
}

void BoxCore::close() {
  std::lock_guard lock(store_->mutex);
  if (!open_.exchange(false)) return;
  index_->clear();
  store_->unregister(name_, this);
  backend_->close();
}

void BoxCore::deleteFromDisk() {
  std::lock_guard lock(store_->mutex);
  if (open_.exchange(false)) {
    index_->clear();
    store_->unregister(name_, this);
    backend_->deleteFromDisk();
  } else {
    backend_->deleteClosed();  // takes the lock again: the box may be open elsewhere by now
  }
}

}  // namespace hc::store
