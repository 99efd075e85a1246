#pragma once
// The narrow seam between the store and the file system. The store reaches
// files only through FileSystem, so a test can inject a failed write, a short
// read or a crash.
//
// nativeFileSystem() is the real one: POSIX files opened close-on-exec, and
// box locks taken with flock(), which belongs to an open file description and
// so conflicts between two store instances in one process as well as between
// processes. All failures are std::system_error naming the path.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace hc::store {

// An open file. Reads and writes name their offset; nothing keeps a position.
class File {
 public:
  virtual ~File() = default;
  virtual std::uint64_t size() = 0;
  // Reads up to out.size() bytes at `offset`; fewer only at the end of the file.
  virtual std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
  // Writes all of `bytes` at `offset`, or throws (some of them may be written).
  virtual void writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
  virtual void truncate(std::uint64_t length) = 0;
  // Flushes the file's data, and its length when that changed, to stable
  // storage (fdatasync). Safe to call while another thread writes the file.
  virtual void sync() = 0;
};

// A held exclusive lock. Destroying it deletes the lock file (while still
// holding it) and releases the lock.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

// A file in a folder listing.
struct FolderEntry {
  std::string name;  // the file name, without the folder
  std::uint64_t size = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens `path` for reading and writing, creating it empty when missing.
  virtual std::unique_ptr<File> open(const std::filesystem::path& path) = 0;
  // Creates `path` empty, or empties it, and opens it for writing.
  virtual std::unique_ptr<File> create(const std::filesystem::path& path) = 0;
  // Takes the exclusive, non-blocking lock of `path` (created when missing).
  // Throws std::system_error when another holder has it; the file is then
  // left alone.
  virtual std::unique_ptr<FileLock> lock(const std::filesystem::path& path) = 0;
  virtual bool exists(const std::filesystem::path& path) = 0;
  // Deletes `path`; nothing happens when it does not exist.
  virtual void remove(const std::filesystem::path& path) = 0;
  // Moves `from` to `to`, replacing `to`.
  virtual void rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // Creates `path` and its missing parents; the folders it creates are
  // readable by their owner only.
  virtual void createDirectories(const std::filesystem::path& path) = 0;
  // Flushes the entries of `folder` (files created, renamed or deleted in it)
  // to stable storage. The default does nothing: for file systems whose
  // entries reach the disk with the files' own flushes, and for doubles.
  virtual void syncFolder(const std::filesystem::path& folder) { (void)folder; }
  // The regular files in `folder`, in no particular order. The default lists
  // the real folder (std::filesystem), which suits doubles over the real file
  // system; throws std::filesystem::filesystem_error.
  virtual std::vector<FolderEntry> list(const std::filesystem::path& folder);
};

// The platform's file system. Box, compaction and lock files are created
// readable and writable by their owner only (0600), folders 0700: boxes hold
// clinical data, encrypted or not.
std::shared_ptr<FileSystem> nativeFileSystem();

}  // namespace hc::store
