/*
 * Gives the tests direct control over what is on disk and over which file operations fail. The
 * byte helpers change files behind the store's back, and framesOf turns an image into frames so
 * that tests can aim at exact offsets. FaultyFileSystem passes calls on to the real file system
 * but wraps the files it hands out, so its hooks run before their writes and flushes. LogLines
 * gathers messages through a sink tied to the object itself, so it has to outlive the store that
 * uses it.
 */
#include "store_test_support.h"

#include "store/value_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace hc::store::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "store-test-XXXXXX").string();
  // mkdtemp replaces the X characters in the string's own buffer, so `pattern` holds the real
  // folder name only after this call.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The overload with an error code is used so that a failed clean-up does not throw out of a
  // destructor.
  std::filesystem::remove_all(path_, ignored);
}

// Two hex digits make one byte, the first being the high half: "0E" gives 0 * 16 + 14 = 14. Other
// characters are skipped wherever they stand, and a last digit without a partner is dropped.
ByteVector hexBytes(std::string_view hex) {
  ByteVector out;
  // -1 means that no high half is waiting; 0 would not do, since it is a valid digit.
  int nibble = -1;
  for (const char c : hex) {
    int v;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    else
      continue;
    if (nibble < 0) {
      nibble = v;
    } else {
      out.push_back(static_cast<std::uint8_t>(nibble * 16 + v));
      nibble = -1;
    }
  }
  return out;
}

std::string hexText(std::span<const std::uint8_t> bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ' ';
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

// A file that is missing or cannot be opened gives an empty vector, the same as an empty file.
// Tests that care about the difference have to check for existence.
ByteVector readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return ByteVector(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void flipByte(const std::filesystem::path& path, std::size_t offset) {
  ByteVector bytes = readFile(path);
  // All eight bits are inverted, so the byte is sure to change and a second call restores it. An
  // offset past the end throws before anything is written.
  bytes.at(offset) ^= 0xFF;
  writeFile(path, bytes);
}

void cutTail(const std::filesystem::path& path, std::size_t newSize) {
  std::filesystem::resize_file(path, newSize);
}

void appendBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Reading stops at the first frame that is missing or damaged, so the result may cover only the
// front of the image.
std::vector<Frame> framesOf(std::span<const std::uint8_t> image, const BoxCipher* cipher) {
  ValueReader reader(image);
  std::vector<Frame> frames;
  std::size_t position = 0;
  while (position < image.size()) {
    auto frame = zorelFrameReader(reader, cipher, position);
    if (!frame) break;
    // The position is passed on for the next frame, so it has to advance by the full frame length
    // to match where the reader stands.
    position += frame->length;
    frames.push_back(std::move(*frame));
  }
  return frames;
}

namespace {

// Holds a reference to the file system for its hooks and counters, so the file system must outlive
// the files it opened.
class FaultyFile final : public File {
 public:
  FaultyFile(std::unique_ptr<File> real, std::filesystem::path path, FaultyFileSystem& fs)
      : real_(std::move(real)), path_(std::move(path)), fs_(fs) {}
  std::uint64_t size() override { return real_->size(); }
  std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    return real_->readAt(offset, out);
  }
  void writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    std::size_t count = bytes.size();
    if (fs_.beforeWrite) {
      try {
        fs_.beforeWrite(path_, count);
      } catch (...) {
        // This imitates a torn write. If the hook lowers 100 to 40 and throws, the first 40 bytes
        // reach the file before the error goes on to the caller. Lowering the count without
        // throwing has no effect.
        if (count < bytes.size()) real_->writeAt(offset, bytes.first(count));
        throw;
      }
    }
    real_->writeAt(offset, bytes);
  }
  void truncate(std::uint64_t length) override { real_->truncate(length); }
  void sync() override {
    // A hook that throws leaves the counter as it was, so `syncs` counts only the flushes that
    // were let through to the real file.
    if (fs_.beforeSync) fs_.beforeSync(path_);
    ++fs_.syncs;
    real_->sync();
  }

 private:
  std::unique_ptr<File> real_;
  std::filesystem::path path_;
  FaultyFileSystem& fs_;
};

}  // namespace

std::unique_ptr<File> FaultyFileSystem::open(const std::filesystem::path& path) {
  return std::make_unique<FaultyFile>(real_->open(path), path, *this);
}

std::unique_ptr<File> FaultyFileSystem::create(const std::filesystem::path& path) {
  return std::make_unique<FaultyFile>(real_->create(path), path, *this);
}

void FaultyFileSystem::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  // The hook sees the old name, and if it throws, nothing has been renamed.
  if (beforeRename) beforeRename(from);
  real_->rename(from, to);
}

LogSink LogLines::sink() {
  return [this](LogLevel, const std::string& message) {
    std::lock_guard lock(mutex_);
    lines_.push_back(message);
  };
}

std::vector<std::string> LogLines::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool LogLines::contains(std::string_view text) const {
  std::lock_guard lock(mutex_);
  for (const auto& line : lines_) {
    // The text has to lie within a single message; it is not matched across two.
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

std::shared_ptr<Patient> PatientAdapter::read(ValueReader& reader) const {
  const RecordFields fields = RecordFields::read(reader);
  auto patient = std::make_shared<Patient>();
  patient->name = fields.get<std::string>(0, "");
  // The fallback of -1 differs from the type's own default of 0, so a test can tell a missing
  // field from a fresh object.
  patient->age = fields.get<std::int64_t>(1, -1);
  return patient;
}

void PatientAdapter::write(ValueWriter& writer, const Patient& patient) const {
  writeRecord(writer, {{0, patient.name}, {1, patient.age}});
}

}  // namespace hc::store::test
