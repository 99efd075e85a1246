#pragma once
// FileBackend: the files of one open box.
//
// Opening takes the box's lock first (so nothing below races another holder),
// then applies the restore rules of an interrupted compaction, then opens the
// box file. initialize() reads the whole file once into the key index and
// repairs it: a damaged tail is cut off at the first invalid frame, its bytes
// first kept beside the box ("<name>.zorel.cut[-k]"; only the newest few of
// these are kept, older ones are removed at each open); a non-empty file with
// no valid frame at all is set aside next to the box and the box opens empty.
// Afterwards each write batch is appended at the append offset, a large one in
// pieces (see BoxCore::writeBatch); a failed append is cut back off the file.
//
// A durable backend has every batch flushed to disk before the writer goes on
// (waitFlushed(), with one flush for all writers that wait at once; see
// group_commit.h). It keeps room written ahead of its frames: zero bytes
// past the append offset (a quarter of the file, from 1 MiB to 16 MiB),
// so that a flush seldom has to extend the file. Closing cuts the room off; at open, a tail of zero
// bytes after the last frame is such room and is cut without a word.
//
// Not synchronised: the owning box serialises all calls but waitFlushed().

#include "store/box_cipher.h"
#include "store/box_files.h"
#include "store/file_system.h"
#include "store/frame.h"
#include "store/group_commit.h"
#include "store/large_memory.h"
#include "store/log_sink.h"
#include "store/value_writer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace hc::store {

class KeyIndex;
class TypeRegistry;
namespace detail {
struct StoreState;
}

// Where the valid frames of a file image end, and why.
struct RecoveryPoint {
  std::int64_t position = -1;  // -1: the whole image is valid
  FrameDamage damage = FrameDamage::none;
};

// Reads every frame of `image` into `index` (in file order) up to the first
// position where no valid frame starts. Decoding errors of a frame that passed
// its CRC are thrown.
// Whether the bytes after the last frame are room a durable box wrote ahead
// (zero bytes only) rather than damage.
bool isUnusedRoom(std::span<const std::uint8_t> tail) noexcept;

RecoveryPoint framesFromBytes(std::span<const std::uint8_t> image, KeyIndex& index,
                              const TypeRegistry& registry, const BoxCipher* cipher,
                              const std::weak_ptr<detail::StoreState>& store = {});

class FileBackend {
 public:
  // Takes the lock (std::system_error when another holder has it), restores
  // or removes a compaction file, creates the folder and an empty box file
  // when missing.
  static std::unique_ptr<FileBackend> open(std::shared_ptr<FileSystem> fileSystem,
                                           const std::filesystem::path& folder,
                                           const std::string& name,
                                           std::shared_ptr<BoxCipher> cipher, LogSink log);
  // Deletes the box and compaction files of a box that is not open here,
  // holding its lock meanwhile (std::system_error when it is open elsewhere),
  // then the lock file. Missing files are fine.
  static void deleteBox(FileSystem& fileSystem, const std::filesystem::path& folder,
                        const std::string& name);

  ~FileBackend();
  FileBackend(const FileBackend&) = delete;
  FileBackend& operator=(const FileBackend&) = delete;

  void initialize(const TypeRegistry& registry, const std::weak_ptr<detail::StoreState>& store,
                  KeyIndex& index);

  // Encodes the next piece of a batch: a value frame per entry, or a deletion
  // frame per entry when `deletions`, for the leading entries that come to
  // about `pieceBytes` (at least one entry; all of them by default). Returns
  // the frames' lengths (one per entry of the piece); the first frame will
  // start at appendOffset(), each next one where the previous ends. Throws
  // (nothing encoded) when a value cannot be written.
  std::span<const std::uint32_t> encode(std::span<const std::pair<Key, Value>> entries,
                                        bool deletions, const TypeRegistry& registry,
                                        std::size_t pieceBytes = SIZE_MAX);
  // With a cipher, encrypts what encode() produced, in place, and adds the
  // CRCs; until then plainValue() reads the plain values. appendEncoded()
  // seals first when it was not done.
  void seal();
  // Appends what encode() produced in one write. On failure the file is cut
  // back to the append offset and the error passed on. For a durable backend,
  // the ticket to hand to waitFlushed() (else nullptr): the ticket of the last
  // piece of a batch covers the pieces appended before it.
  FlushTicket appendEncoded();
  // The same for a piece that more pieces of its batch follow (no ticket).
  void appendPiece();
  // Cuts the file back to `offset` (the start of a batch whose later piece
  // failed) and drops what encode() produced. A failure is logged.
  void cutBack(std::uint64_t offset) noexcept;
  // Returns when the batch of `ticket` is on disk (throws when its flush
  // failed). Called without the store's lock.
  void waitFlushed(const FlushTicket& ticket) { commit_.wait(ticket); }
  // From now on every batch is flushed before its writer goes on.
  void makeDurable() noexcept { durable_ = true; }
  bool isDurable() const noexcept { return durable_; }
  // What encode() produced (until the next encode()).
  std::span<const std::uint8_t> encodedBytes() const noexcept { return writer_.toBytes(); }
  // With a cipher: the plain typed value of entry i of the last encode(), until seal().
  std::span<const std::uint8_t> plainValue(std::size_t i) const noexcept {
    return writer_.toBytes().subspan(plainValues_[i].first, plainValues_[i].second);
  }

  // Rewrites the box file with only `frames` (raw copies, in offset order)
  // and renumbers their offsets. False when a compaction is already running.
  bool compact(const std::vector<FramePlacement*>& frames);

  // Closes the files and releases the lock (deleting the lock file).
  void close() noexcept;
  // Deletes the box file and a compaction file while holding the lock, then closes.
  void deleteFromDisk();
  // deleteBox() for this backend's box, after close().
  void deleteClosed() { deleteBox(*fs_, files_.folder, files_.name); }

  std::uint64_t appendOffset() const noexcept { return appendOffset_; }
  const BoxCipher* cipher() const noexcept { return cipher_.get(); }
  const BoxFiles& files() const noexcept { return files_; }

 private:
  FileBackend(std::shared_ptr<FileSystem> fileSystem, BoxFiles files,
              std::shared_ptr<BoxCipher> cipher, LogSink log);
  // Reads the box file into `index` and repairs it (see above).
  void load(const TypeRegistry& registry, const std::weak_ptr<detail::StoreState>& store,
            KeyIndex& index);
  void setAside(FrameDamage damage);
  struct CutFile {
    int number;
    std::string fileName;
    std::uint64_t size;
  };
  // The box's cut files, the newest (highest number) first.
  std::vector<CutFile> cutFiles();
  // Writes `bytes` to "<name>.zorel.cut[-k]", k one past the highest cut file
  // there is; its file name, or empty (logged) when it could not be written.
  std::string keepCutBytes(std::span<const std::uint8_t> bytes);
  // Removes the cut files beyond the newest kMaxCutFiles and kMaxCutBytes
  // (logged; a failure is logged and changes nothing else).
  void pruneCutFiles();
  File& file();
  // Writes zeros past the end of a batch of `batchBytes` unless the room suffices.
  void makeRoom(std::size_t batchBytes);

  std::shared_ptr<FileSystem> fs_;
  BoxFiles files_;
  std::shared_ptr<BoxCipher> cipher_;
  LogSink log_;
  std::unique_ptr<FileLock> lock_;
  std::shared_ptr<File> file_;  // shared with a flush that runs outside the store's lock
  std::uint64_t appendOffset_ = 0;
  ValueWriter writer_;  // the batch being written
  std::vector<std::pair<std::size_t, std::size_t>,
              large::Allocator<std::pair<std::size_t, std::size_t>>>
      plainValues_;
  std::vector<BoxCipher::Job> jobs_;  // seal()'s values on their way to the cipher
  bool encoded_ = false;
  bool sealed_ = false;
  std::vector<std::uint32_t, large::Allocator<std::uint32_t>> lengths_;
  bool compactionScheduled_ = false;
  bool durable_ = false;
  std::uint64_t room_ = 0;  // zero bytes written past the append offset
  GroupCommit commit_;
};

}  // namespace hc::store
