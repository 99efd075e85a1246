#pragma once
// Helpers for the box store tests: temporary folders, byte pokes, a file
// system that fails on demand, captured log lines and a small record type.

#include "store/file_system.h"
#include "store/frame.h"
#include "store/log_sink.h"
#include "store/type_adapter.h"
#include "store/zorel_object.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace hc::store::test {

using ByteVector = std::vector<std::uint8_t>;

// A fresh folder under the system's temporary folder, removed with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

ByteVector hexBytes(std::string_view hex);  // "0E 00 ..." -> bytes
std::string hexText(std::span<const std::uint8_t> bytes);
ByteVector readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Byte pokes on a file.
void flipByte(const std::filesystem::path& path, std::size_t offset);
void cutTail(const std::filesystem::path& path, std::size_t newSize);
void appendBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// The frames of a plain image, as the file reader sees them.
std::vector<Frame> framesOf(std::span<const std::uint8_t> image, const BoxCipher* cipher = nullptr);

// The real file system, with hooks that make the next operations fail.
class FaultyFileSystem final : public FileSystem {
 public:
  // Called before each write; throwing from it fails the write. `bytesToWrite`
  // may be lowered to write only part of the data before the failure.
  std::function<void(const std::filesystem::path&, std::size_t& bytesToWrite)> beforeWrite;
  std::function<void(const std::filesystem::path& from)> beforeRename;
  // Called before each flush of a file; throwing from it fails the flush.
  std::function<void(const std::filesystem::path&)> beforeSync;
  // Flushes of files and of folders so far.
  std::atomic<int> syncs{0};
  std::atomic<int> folderSyncs{0};

  std::unique_ptr<File> open(const std::filesystem::path& path) override;
  std::unique_ptr<File> create(const std::filesystem::path& path) override;
  std::unique_ptr<FileLock> lock(const std::filesystem::path& path) override {
    return real_->lock(path);
  }
  bool exists(const std::filesystem::path& path) override { return real_->exists(path); }
  void remove(const std::filesystem::path& path) override { real_->remove(path); }
  void rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  void createDirectories(const std::filesystem::path& path) override {
    real_->createDirectories(path);
  }
  void syncFolder(const std::filesystem::path& folder) override {
    ++folderSyncs;
    real_->syncFolder(folder);
  }

 private:
  std::shared_ptr<FileSystem> real_ = nativeFileSystem();
};

// Collects what the store logs.
class LogLines {
 public:
  LogSink sink();
  std::vector<std::string> lines() const;
  bool contains(std::string_view text) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// A small record stored through an adapter (type id 7), in the record form.
struct Patient : ZorelObject {
  std::string name;
  std::int64_t age = 0;
  Patient() = default;
  Patient(std::string n, std::int64_t a) : name(std::move(n)), age(a) {}
};

class PatientAdapter final : public TypeAdapter<Patient> {
 public:
  PatientAdapter() : TypeAdapter(7) {}
  std::shared_ptr<Patient> read(ValueReader& reader) const override;
  void write(ValueWriter& writer, const Patient& patient) const override;
};

}  // namespace hc::store::test
