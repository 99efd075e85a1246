#include "store/file_backend.h"

#include "store/format.h"
#include "store/fresh_pages.h"
#include "store/key_index.h"
#include "store/type_registry.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <system_error>

namespace hc::store {

RecoveryPoint framesFromBytes(std::span<const std::uint8_t> image, KeyIndex& index,
                              const TypeRegistry& registry, const BoxCipher* cipher,
                              const std::weak_ptr<detail::StoreState>& store) {
  ValueReader reader(image, &registry, store);
  std::vector<std::uint8_t> scratch;
  std::size_t position = 0;
  while (position < image.size()) {
    FrameDamage damage = FrameDamage::none;
    std::span<const std::uint8_t> typedValue;
    std::optional<Frame> frame =
        zorelFrameReader(reader, cipher, position, &damage, &scratch, &typedValue);
    if (!frame) return RecoveryPoint{static_cast<std::int64_t>(position), damage};
    position += frame->length;
    index.insertFromFile(std::move(*frame), typedValue);
  }
  return RecoveryPoint{};
}

FileBackend::FileBackend(std::shared_ptr<FileSystem> fileSystem, BoxFiles files,
                         std::shared_ptr<BoxCipher> cipher, LogSink log)
    : fs_(std::move(fileSystem)),
      files_(std::move(files)),
      cipher_(std::move(cipher)),
      log_(std::move(log)),
      commit_(fs_, files_.folder) {}

FileBackend::~FileBackend() {
  close();
}

std::unique_ptr<FileBackend> FileBackend::open(std::shared_ptr<FileSystem> fileSystem,
                                               const std::filesystem::path& folder,
                                               const std::string& name,
                                               std::shared_ptr<BoxCipher> cipher, LogSink log) {
  FileSystem& fs = *fileSystem;
  std::unique_ptr<FileBackend> backend(new FileBackend(
      std::move(fileSystem), BoxFiles::of(folder, name), std::move(cipher), std::move(log)));
  const BoxFiles& files = backend->files_;
  fs.createDirectories(folder);
  backend->lock_ = fs.lock(files.lock());

  if (fs.exists(files.box())) {
    // A compaction that did not finish: the box file is still the whole truth.
    fs.remove(files.compaction());
  } else if (fs.exists(files.compaction())) {
    // The box file was gone but the finished compaction file remained.
    if (backend->log_) backend->log_(LogLevel::warning, "Restoring compacted file.");
    fs.rename(files.compaction(), files.box());
  }
  backend->file_ = fs.open(files.box());
  backend->appendOffset_ = backend->file_->size();
  return backend;
}

void FileBackend::deleteBox(FileSystem& fs, const std::filesystem::path& folder,
                            const std::string& name) {
  const BoxFiles files = BoxFiles::of(folder, name);
  if (!fs.exists(files.box()) && !fs.exists(files.compaction()) && !fs.exists(files.lock())) return;
  std::unique_ptr<FileLock> lock = fs.lock(files.lock());
  fs.remove(files.box());
  fs.remove(files.compaction());
}  // releasing the lock deletes the lock file

File& FileBackend::file() {
  if (!file_) {
    throw std::system_error(std::make_error_code(std::errc::bad_file_descriptor),
                            "The box file is not open: " + files_.box().string());
  }
  return *file_;
}

void FileBackend::initialize(const TypeRegistry& registry,
                             const std::weak_ptr<detail::StoreState>& store, KeyIndex& index) {
  load(registry, store, index);
  pruneCutFiles();
}

void FileBackend::load(const TypeRegistry& registry, const std::weak_ptr<detail::StoreState>& store,
                       KeyIndex& index) {
  File& f = file();
  const std::uint64_t size = f.size();
  large::Bytes image(static_cast<std::size_t>(size));
  large::populate(image.data(), image.size());  // read into whole
  const std::size_t read = f.readAt(0, {image.data(), static_cast<std::size_t>(size)});
  const RecoveryPoint recovery =
      framesFromBytes({image.data(), read}, index, registry, cipher_.get(), store);
  if (recovery.position >= 0 &&
      isUnusedRoom(
          {image.data() + recovery.position, read - static_cast<std::size_t>(recovery.position)})) {
    // Room a durable box wrote ahead and could not cut at its close: no damage.
    image.reset();
    appendOffset_ = static_cast<std::uint64_t>(recovery.position);
    f.truncate(appendOffset_);
    return;
  }

  if (recovery.position < 0) {
    image.reset();
    appendOffset_ = read;
    if (read != size) f.truncate(read);
    return;
  }
  if (recovery.position == 0) {
    image.reset();
    return setAside(recovery.damage);
  }
  const auto cut = static_cast<std::uint64_t>(recovery.position);
  // Whole frames may follow the damaged one: keep everything from it on for
  // recovery by hand before the box file loses it.
  const std::string kept = keepCutBytes({image.data() + cut, read - cut});
  image.reset();
  if (log_) {
    log_(LogLevel::warning, "Recovering corrupted box.");
    log_(LogLevel::warning, "Box \"" + files_.name + "\": " + describe(recovery.damage) +
                                " at byte " + std::to_string(cut) + " of " + std::to_string(size) +
                                "; the file was cut back to " + std::to_string(cut) + " bytes" +
                                (kept.empty() ? "." : " and the cut bytes kept as " + kept + "."));
  }
  f.truncate(cut);
  appendOffset_ = cut;
}

std::vector<FileBackend::CutFile> FileBackend::cutFiles() {
  std::vector<CutFile> cuts;
  for (FolderEntry& entry : fs_->list(files_.folder)) {
    const std::optional<BoxFiles::Parsed> parsed = BoxFiles::parse(entry.name);
    if (parsed && parsed->kind == BoxFiles::Kind::cut && parsed->name == files_.name)
      cuts.push_back(CutFile{parsed->number, std::move(entry.name), entry.size});
  }
  std::sort(cuts.begin(), cuts.end(),
            [](const CutFile& a, const CutFile& b) { return a.number > b.number; });
  return cuts;
}

std::string FileBackend::keepCutBytes(std::span<const std::uint8_t> bytes) {
  std::filesystem::path path;
  try {
    // One number past the highest, so that the numbers tell the newest (earlier
    // ones may have been removed).
    const std::vector<CutFile> cuts = cutFiles();
    path = files_.cut(cuts.empty() ? 1 : cuts.front().number + 1);
    std::unique_ptr<File> out = fs_->create(path);
    out->writeAt(0, bytes);
    out->sync();
    return path.filename().string();
  } catch (const std::exception& e) {
    if (log_) {
      log_(LogLevel::error, "Box \"" + files_.name + "\": the " + std::to_string(bytes.size()) +
                                " damaged bytes could not be kept before the cut: " + e.what());
    }
    try {
      if (!path.empty()) fs_->remove(path);
    } catch (...) {
    }
    return {};
  }
}

void FileBackend::pruneCutFiles() {
  std::vector<std::string> removed;
  std::string failure;
  try {
    std::uint64_t keptBytes = 0;
    std::size_t kept = 0;
    for (const CutFile& cut : cutFiles()) {
      // The newest few, while they fit together; the newest whatever its size.
      if (removed.empty() && kept < format::kMaxCutFiles &&
          (kept == 0 || keptBytes + cut.size <= format::kMaxCutBytes)) {
        ++kept;
        keptBytes += cut.size;
        continue;
      }
      try {
        fs_->remove(files_.folder / cut.fileName);
        removed.push_back(cut.fileName);
      } catch (const std::exception& e) {
        if (failure.empty()) failure = e.what();
      }
    }
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (!log_) return;
  if (!removed.empty()) {
    std::string names;
    for (const std::string& name : removed) names += (names.empty() ? "" : ", ") + name;
    log_(LogLevel::warning,
         "Box \"" + files_.name + "\": removed " + std::to_string(removed.size()) +
             " older cut file(s) beyond the newest " + std::to_string(format::kMaxCutFiles) +
             " (at most " + std::to_string(format::kMaxCutBytes >> 20) +
             " MiB together): " + names + ".");
  }
  if (!failure.empty()) {
    log_(LogLevel::error,
         "Box \"" + files_.name + "\": could not remove older cut files: " + failure);
  }
}

void FileBackend::setAside(FrameDamage damage) {
  // Nothing in the file could be read: perhaps the box was opened with
  // another key. Keep the file rather than cutting it to nothing.
  int k = 1;
  while (fs_->exists(files_.setAside(k))) ++k;
  const std::filesystem::path aside = files_.setAside(k);
  file_.reset();
  fs_->rename(files_.box(), aside);
  file_ = fs_->open(files_.box());
  appendOffset_ = 0;
  if (log_) {
    log_(LogLevel::warning, "Box \"" + files_.name + "\" held no readable frame (" +
                                describe(damage) + "); the file was set aside as " +
                                aside.filename().string() + " and the box opened empty.");
  }
}

std::span<const std::uint32_t> FileBackend::encode(std::span<const std::pair<Key, Value>> entries,
                                                   bool deletions, const TypeRegistry& registry,
                                                   std::size_t pieceBytes) {
  // One buffer serves every piece; a large one is given back afterwards.
  constexpr std::size_t kKeep = std::size_t{1} << 20;
  writer_.reset(&registry, kKeep);
  encoded_ = false;
  sealed_ = false;
  plainValues_.clear();
  if (plainValues_.capacity() > (std::size_t{1} << 16)) plainValues_.shrink_to_fit();
  std::vector<std::uint32_t, large::Allocator<std::uint32_t>>& lengths = lengths_;
  lengths.clear();
  if (lengths.capacity() > (std::size_t{1} << 16)) lengths.shrink_to_fit();
  // The piece: the entries up to the one that brings it to `pieceBytes` (at
  // least one). Sized up front: growing a buffer step by step would copy it.
  std::size_t estimate = 0;
  std::size_t count = 0;
  while (count < entries.size() && (count == 0 || estimate < pieceBytes)) {
    const auto& [key, value] = entries[count++];
    estimate += estimatedFrameSize(key, deletions ? nullptr : &value, cipher_ != nullptr);
  }
  entries = entries.first(count);
  lengths.reserve(count);
  writer_.ensureCapacity(estimate);

  if (cipher_ == nullptr || deletions) {
    for (const auto& [key, value] : entries) {
      lengths.push_back(
          zorelFrameWriter(writer_, key, deletions ? nullptr : &value, cipher_.get()));
    }
    encoded_ = true;
    sealed_ = true;
    return lengths;
  }

  // An encrypted batch: each frame with its plain typed value where the cipher
  // text will go (after room for the cipher's prefix) and room for the rest;
  // seal() encrypts them in place and adds the CRCs.
  plainValues_.reserve(entries.size());
  const std::size_t prefix = cipher_->prefixSize();
  for (const auto& [key, value] : entries) {
    const std::size_t start = writer_.offset();
    writer_.ensureCapacity(format::kLengthFieldSize);
    writer_.advance(format::kLengthFieldSize);
    writer_.writeKey(key);
    writer_.ensureCapacity(prefix);
    writer_.advance(prefix);
    const std::size_t plainStart = writer_.offset();
    writer_.write(value);
    const std::size_t plainBytes = writer_.offset() - plainStart;
    const std::size_t rest = cipher_->encryptedSize(plainBytes) - prefix - plainBytes;
    writer_.ensureCapacity(rest + format::kCrcSize);
    writer_.advance(rest + format::kCrcSize);
    const std::size_t length = writer_.offset() - start;
    if (length > std::numeric_limits<std::uint32_t>::max()) {
      throw ZorelError("A frame cannot be larger than 4294967295 bytes.");
    }
    writer_.patchUint32(start, static_cast<std::uint32_t>(length));
    lengths.push_back(static_cast<std::uint32_t>(length));
    plainValues_.emplace_back(plainStart, plainBytes);
  }
  encoded_ = true;
  return lengths;
}

void FileBackend::seal() {
  if (!encoded_ || sealed_) return;
  constexpr std::size_t kJobs = 256;  // values handed to the cipher at a time
  const std::size_t prefix = cipher_->prefixSize();
  std::uint8_t* bytes = writer_.cursor() - writer_.offset();
  // Kept from batch to batch: a fresh array of 256 jobs would cost a single
  // put more than its encryption.
  jobs_.clear();
  for (const auto& [plainStart, plainBytes] : plainValues_) {
    jobs_.push_back(BoxCipher::Job{{bytes + plainStart, plainBytes}, bytes + plainStart - prefix});
    if (jobs_.size() == kJobs) {
      cipher_->encryptAll(jobs_);
      jobs_.clear();
    }
  }
  if (!jobs_.empty()) cipher_->encryptAll(jobs_);
  std::size_t start = 0;
  for (const std::uint32_t length : lengths_) {
    writer_.patchUint32(start + length - format::kCrcSize,
                        frameCrc(bytes + start, length - format::kCrcSize, cipher_->keyCrc()));
    start += length;
  }
  sealed_ = true;
}

namespace {

void writeZeros(File& file, std::uint64_t offset, std::uint64_t count) {
  static const std::uint8_t zeros[64 << 10] = {};
  while (count > 0) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, sizeof zeros));
    file.writeAt(offset, {zeros, n});
    offset += n;
    count -= n;
  }
}

}  // namespace

bool isUnusedRoom(std::span<const std::uint8_t> tail) noexcept {
  // Zero throughout when it starts with zero and equals itself shifted by one
  // byte (megabytes of room: one library comparison instead of a byte loop).
  return tail.empty() ||
         (tail[0] == 0 && std::memcmp(tail.data(), tail.data() + 1, tail.size() - 1) == 0);
}

void FileBackend::makeRoom(std::size_t batchBytes) {
  // A flush of bytes written over zeros already on disk leaves the file's
  // length and blocks alone, and so costs a fraction of one that extends it.
  if (batchBytes <= room_) return;
  const std::uint64_t end = appendOffset_ + batchBytes;
  // Each time the room runs out, one flush extends the file.
  const std::uint64_t room =
      std::clamp(end / format::kRoomFileDivisor, format::kMinRoomBytes, format::kMaxRoomBytes);
  try {
    writeZeros(file(), end, room);
    room_ = batchBytes + room;
  } catch (const std::exception& e) {
    // No room (a full disk, say): the batch alone may still fit.
    room_ = 0;
    file().truncate(appendOffset_);
    if (log_)
      log_(LogLevel::warning,
           "Box \"" + files_.name + "\": could not write room ahead: " + e.what());
  }
}

FlushTicket FileBackend::appendEncoded() {
  if (!encoded_) return nullptr;
  appendPiece();
  return durable_ ? commit_.joined(file_) : nullptr;
}

void FileBackend::appendPiece() {
  if (!encoded_) return;
  seal();
  encoded_ = false;
  const auto bytes = writer_.toBytes();
  try {
    if (durable_) makeRoom(bytes.size());
    file().writeAt(appendOffset_, bytes);
  } catch (...) {
    room_ = 0;
    // Cut off whatever part of the batch reached the file, so that it cannot
    // come back at the next open.
    try {
      if (file_) file_->truncate(appendOffset_);
    } catch (const std::exception& e) {
      if (log_)
        log_(LogLevel::error,
             "Box \"" + files_.name + "\": could not cut back a failed write: " + e.what());
    }
    throw;
  }
  appendOffset_ += bytes.size();
  room_ -= std::min<std::uint64_t>(room_, bytes.size());
}

void FileBackend::cutBack(std::uint64_t offset) noexcept {
  encoded_ = false;
  if (offset >= appendOffset_) return;
  room_ = 0;
  appendOffset_ = offset;
  try {
    file().truncate(offset);
  } catch (const std::exception& e) {
    if (log_)
      log_(LogLevel::error,
           "Box \"" + files_.name + "\": could not cut back a failed write: " + e.what());
  }
}

namespace {

// Reads frames in offset order through a buffer of 64000 bytes (or one frame, when larger).
class ChunkReader {
 public:
  explicit ChunkReader(File& file) : file_(file), buffer_(format::kCompactionBufferSize) {}
  std::span<const std::uint8_t> get(std::uint64_t offset, std::size_t length) {
    if (offset < start_ || offset + length > start_ + valid_) {
      if (buffer_.size() < length) buffer_.resize(length);
      valid_ = file_.readAt(offset, buffer_);
      start_ = offset;
      if (valid_ < length) throw ZorelError("Could not compact box: Unexpected EOF.");
    }
    return {buffer_.data() + (offset - start_), length};
  }

 private:
  File& file_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t start_ = 0;
  std::size_t valid_ = 0;
};

// Collects copied frames and writes them out in pieces of at least 64000 bytes.
class ChunkWriter {
 public:
  explicit ChunkWriter(File& file) : file_(file) {
    pending_.reserve(2 * format::kCompactionBufferSize);
  }
  void add(std::span<const std::uint8_t> bytes) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    if (pending_.size() >= format::kCompactionBufferSize) flush();
  }
  void flush() {
    if (pending_.empty()) return;
    file_.writeAt(written_, pending_);
    written_ += pending_.size();
    pending_.clear();
  }
  std::uint64_t written() const noexcept { return written_ + pending_.size(); }

 private:
  File& file_;
  std::vector<std::uint8_t> pending_;
  std::uint64_t written_ = 0;
};

}  // namespace

bool FileBackend::compact(const std::vector<FramePlacement*>& frames) {
  if (compactionScheduled_) return false;
  compactionScheduled_ = true;
  struct ClearFlag {
    bool& flag;
    ~ClearFlag() { flag = false; }
  } clearFlag{compactionScheduled_};

  std::vector<FramePlacement*> written;
  written.reserve(frames.size());
  for (FramePlacement* f : frames) {
    if (f->offset >= 0) written.push_back(f);
  }
  std::sort(written.begin(), written.end(),
            [](const FramePlacement* a, const FramePlacement* b) { return a->offset < b->offset; });

  File& box = file();
  try {
    std::unique_ptr<File> out = fs_->create(files_.compaction());
    ChunkReader reader(box);
    ChunkWriter writer(*out);
    for (const FramePlacement* f : written)
      writer.add(reader.get(static_cast<std::uint64_t>(f->offset), f->length));
    writer.flush();
    out->sync();  // the copy must be on disk before it replaces the box file
  } catch (...) {
    try {
      fs_->remove(files_.compaction());
    } catch (...) {
    }
    throw;
  }
  // The box file keeps working (old handle, old offsets) until the rename succeeds.
  try {
    fs_->rename(files_.compaction(), files_.box());
  } catch (...) {
    try {
      fs_->remove(files_.compaction());
    } catch (...) {
    }
    throw;
  }
  file_.reset();
  file_ = fs_->open(files_.box());
  commit_.folderChanged();  // the rename reaches the disk with the next flush
  appendOffset_ = file_->size();
  room_ = 0;
  std::int64_t offset = 0;
  for (FramePlacement* f : written) {
    f->offset = offset;
    offset += f->length;
  }
  return true;
}

void FileBackend::close() noexcept {
  commit_.close();
  if (room_ > 0 && file_) {
    try {
      file_->truncate(appendOffset_);  // a box that was not closed has it cut at its next open
    } catch (...) {
    }
  }
  room_ = 0;
  encoded_ = false;
  writer_.clear(0);
  file_.reset();
  lock_.reset();
}

void FileBackend::deleteFromDisk() {
  commit_.close();
  file_.reset();
  fs_->remove(files_.box());
  fs_->remove(files_.compaction());
  close();
}

}  // namespace hc::store
