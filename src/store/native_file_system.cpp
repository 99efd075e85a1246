/*
 * Carries out the store's file access with POSIX calls: positioned reads and writes, flushing,
 * locking and folder upkeep. PosixFileSystem opens descriptors and hands them to a PosixFile or
 * PosixLock, which closes its descriptor when destroyed. Failed calls become std::system_error
 * through throwErrno, carrying the error number and the path. A change is sure to survive a crash
 * only after sync on the file and, for a new or renamed entry, syncFolder on its folder.
 */
#include "store/file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace hc::store {

namespace {

constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;

// The default argument reads errno at the call, so a caller that makes another system call first
// must save the number and pass it.
[[noreturn]] void throwErrno(const std::string& what, const std::filesystem::path& path,
                             int error = errno) {
  throw std::system_error(error, std::generic_category(), what + " " + path.string());
}

// Owns fd_ and closes it once; copying is deleted because a second owner would close the same
// descriptor again. The path serves only error messages.
class PosixFile final : public File {
 public:
  PosixFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFile() override { ::close(fd_); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  std::uint64_t size() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throwErrno("Cannot read the size of", path_);
    return static_cast<std::uint64_t>(st.st_size);
  }

  // Returns fewer bytes than asked only at the end of the file. If 100 bytes are wanted at offset
  // 50 and pread gives 60, the next turn asks for 40 at offset 110.
  std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    std::size_t done = 0;
    while (done < out.size()) {
      const ssize_t n =
          ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        throwErrno("Cannot read", path_);
      }
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

  // Writes all the bytes or throws; after a throw, a leading part may already be in the file.
  void writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                 static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        throwErrno("Cannot write", path_);
      }
      // A zero return sets no errno, so EIO is given explicitly; looping on would make no
      // progress.
      if (n == 0) throwErrno("Cannot write", path_, EIO);
      done += static_cast<std::size_t>(n);
    }
  }

  // A length beyond the current end extends the file with zero bytes.
  void truncate(std::uint64_t length) override {
    while (::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
      if (errno != EINTR) throwErrno("Cannot truncate", path_);
    }
  }

  // fdatasync flushes the data and the metadata needed to read it back, such as a changed size,
  // but may leave out timestamps.
  void sync() override {
    while (::fdatasync(fd_) != 0) {
      if (errno != EINTR) throwErrno("Cannot flush", path_);
    }
  }

 private:
  int fd_;
  std::filesystem::path path_;
};

// The flock lasts as long as this descriptor stays open, so the object's lifetime is the time the
// lock is held.
class PosixLock final : public FileLock {
 public:
  PosixLock(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  ~PosixLock() override {
    // Unlink while still holding the lock, so that whoever locks next works
    // on a fresh file (see tryLock's check).
    ::unlink(path_.c_str());
    ::close(fd_);
  }
  PosixLock(const PosixLock&) = delete;
  PosixLock& operator=(const PosixLock&) = delete;

 private:
  int fd_;
  std::filesystem::path path_;
};

class PosixFileSystem final : public FileSystem {
 public:
  std::unique_ptr<File> open(const std::filesystem::path& path) override {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kFileMode);
    if (fd < 0) throwErrno("Cannot open", path);
    return std::make_unique<PosixFile>(fd, path);
  }

  // Empties an existing file at once. The descriptor is write-only, so the returned file serves
  // writeAt but not readAt.
  std::unique_ptr<File> create(const std::filesystem::path& path) override {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kFileMode);
    if (fd < 0) throwErrno("Cannot create", path);
    return std::make_unique<PosixFile>(fd, path);
  }

  std::unique_ptr<FileLock> lock(const std::filesystem::path& path) override {
    // A holder deletes the lock file before releasing it. Whoever locked the
    // old file meanwhile finds that the path no longer names it, and retries.
    for (int attempt = 0; attempt < 100; ++attempt) {
      const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kFileMode);
      if (fd < 0) throwErrno("Cannot open the lock file", path);
      // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting for
      // the holder.
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EINTR) continue;
        throwErrno(
            error == EWOULDBLOCK ? "The box is in use elsewhere; cannot lock" : "Cannot lock", path,
            error);
      }
      struct stat held {};
      struct stat named {};
      // Device and inode together identify a file. If the path now names another inode, or
      // nothing, this lock guards a file that nobody else will open.
      if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
          held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
        return std::make_unique<PosixLock>(fd, path);
      }
      ::close(fd);
    }
    throwErrno("Cannot lock", path, EAGAIN);
  }

  bool exists(const std::filesystem::path& path) override {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
  }

  // A file that is already missing counts as deleted, so the call can be repeated.
  void remove(const std::filesystem::path& path) override {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) throwErrno("Cannot delete", path);
  }

  // An existing target is replaced in one step: a reader of that name finds either the old file or
  // the new one.
  void rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) throwErrno("Cannot rename", from);
  }

  void syncFolder(const std::filesystem::path& folder) override {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throwErrno("Cannot open the folder", folder);
    int result;
    while ((result = ::fsync(fd)) != 0 && errno == EINTR) {
    }
    // Saved before close, which may change errno.
    const int error = errno;
    ::close(fd);
    // Some file systems cannot flush a folder (EINVAL): their entries need no flush.
    if (result != 0 && error != EINVAL) throwErrno("Cannot flush the folder", folder, error);
  }

  void createDirectories(const std::filesystem::path& path) override {
    // Each missing folder is made with the owner-only mode: parents that exist
    // already (the user's data folder) are left as they are.
    std::filesystem::path partial;
    // For /a/b/c this tries /a, then /a/b, then /a/b/c, skipping the root itself.
    for (const auto& part : path) {
      partial /= part;
      if (partial == partial.root_path()) continue;
      if (::mkdir(partial.c_str(), kFolderMode) == 0 || errno == EEXIST) continue;
      throwErrno("Cannot create the folder", partial);
    }
    // mkdir also reports EEXIST when a plain file has the name, so only this check proves that the
    // path ends in a folder.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      throwErrno("Cannot create the folder", path, ENOTDIR);
  }
};

}  // namespace

// Lists the regular files directly in the folder, in no set order. A folder that cannot be opened
// throws, while an entry that fails its own checks is skipped.
std::vector<FolderEntry> FileSystem::list(const std::filesystem::path& folder) {
  std::vector<FolderEntry> entries;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::error_code error;
    if (!entry.is_regular_file(error)) continue;
    const std::uintmax_t size = entry.file_size(error);
    if (error) continue;  // removed meanwhile
    entries.push_back(FolderEntry{entry.path().filename().string(), size});
  }
  return entries;
}

// Every caller shares one instance, made on the first call; it holds no state of its own.
std::shared_ptr<FileSystem> nativeFileSystem() {
  static const auto fileSystem = std::make_shared<PosixFileSystem>();
  return fileSystem;
}

}  // namespace hc::store
