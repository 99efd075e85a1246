#pragma once
// Constants of the box file format.
//
// The format is described once, in prose with a byte diagram and worked
// examples, in docs/store_format.md. Change neither this header nor that
// document without the other. Numbers that reach the disk (type ids, key
// types) are never renumbered; a retired value stays here as a comment.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace hc::store::format {

// --- typed values ---------------------------------------------------------------
// One type-id byte precedes every stored value.
enum class TypeId : std::uint8_t {
  null = 0,
  integer = 1,     // float64 of the integer
  real = 2,        // float64
  boolean = 3,     // one byte, non-zero is true
  text = 4,        // uint32 byte count, UTF-8
  bytes = 5,       // uint32 length, raw bytes
  intList = 6,     // uint32 count, float64 each
  doubleList = 7,  // uint32 count, float64 each
  boolList = 8,    // uint32 count, one byte each
  textList = 9,    // uint32 count, (uint32 byte count, UTF-8) each
  list = 10,       // uint32 count, typed value each
  map = 11,        // uint32 count, (typed key, typed value) each
  zorelList = 12,  // uint32 count, box-name length byte, Latin-1 name, keys
  // 13 to 15: unassigned
  zonelessDateTime = 16,  // float64 milliseconds since the epoch
  bigInt = 17,            // length byte, decimal text
  dateTime = 18,          // float64 milliseconds since the epoch, UTC flag byte
  // 19 to 31: unassigned
};

// Adapter values: stored id = the adapter's typeId + kAdapterIdBase.
inline constexpr int kAdapterIdBase = 32;
inline constexpr int kMaxAdapterTypeId = 223;
static_assert(kMaxAdapterTypeId + kAdapterIdBase == 255);

// --- keys -------------------------------------------------------------------------
inline constexpr std::uint8_t kIntKeyType = 0;
inline constexpr std::uint8_t kTextKeyType = 1;
inline constexpr std::uint64_t kMaxIntKey = 0xFFFFFFFFu;
inline constexpr std::size_t kMaxTextKeyBytes = 255;
// Box names inside a box-linked list and big-integer texts carry a one-byte length too.
inline constexpr std::size_t kMaxShortTextBytes = 255;

// --- frames -----------------------------------------------------------------------
inline constexpr std::size_t kLengthFieldSize = 4;
inline constexpr std::size_t kCrcSize = 4;
inline constexpr std::size_t kMinFrameLength = kLengthFieldSize + kCrcSize;
inline constexpr std::size_t kIntKeySize = 1 + 4;
inline constexpr std::size_t kDeletionFrameLengthOfIntKey =
    kLengthFieldSize + kIntKeySize + kCrcSize;
static_assert(kMinFrameLength == 8);
static_assert(kDeletionFrameLengthOfIntKey == 13);

// --- cipher -----------------------------------------------------------------------
inline constexpr std::size_t kAesKeySize = 32;
inline constexpr std::size_t kAesBlockSize = 16;
inline constexpr std::size_t kIvSize = 16;
// IV plus at most one block of padding.
inline constexpr std::size_t kMaxCipherOverhead = kIvSize + kAesBlockSize;
static_assert(kMaxCipherOverhead == 32);

// Size of the encrypted value region for a typed value of `plainBytes` bytes.
constexpr std::size_t encryptedSize(std::size_t plainBytes) {
  return kIvSize + kAesBlockSize * (plainBytes / kAesBlockSize + 1);
}
static_assert(encryptedSize(0) == 32 && encryptedSize(15) == 32 && encryptedSize(16) == 48);

// --- values -------------------------------------------------------------------------
// Date-times lie within +-8.64e15 milliseconds of the epoch.
inline constexpr std::int64_t kMaxEpochMilliseconds = 8'640'000'000'000'000;
// Lists and maps nest at most this deep (deeper data is refused, written or read).
inline constexpr int kMaxNestingDepth = 256;
inline constexpr std::size_t kWriterInitialCapacity = 4096;

// --- files and compaction -----------------------------------------------------------
inline constexpr std::string_view kBoxFileExtension = ".zorel";
inline constexpr std::string_view kCompactionFileExtension = ".zorelc";
inline constexpr std::string_view kLockFileExtension = ".lock";
// A box file that held no readable frame is kept as "<name>.zorel.set-aside[-<n>]".
inline constexpr std::string_view kSetAsideSuffix = ".set-aside";
// The bytes recovery cuts off a box file (from its first invalid frame to the
// end) are kept as "<name>.zorel.cut[-<n>]".
inline constexpr std::string_view kCutSuffix = ".cut";
// Of a box's cut files, an open keeps the newest few (the highest numbers),
// and of those only as many as fit together within kMaxCutBytes; the newest
// is kept whatever its size. The rest is removed.
inline constexpr std::size_t kMaxCutFiles = 3;
inline constexpr std::uint64_t kMaxCutBytes = std::uint64_t{32} << 20;

// A durable box writes room of zero bytes ahead of its frames: a quarter of the
// file, within these bounds. A tail of zero bytes is such room, never damage.
inline constexpr std::uint64_t kMinRoomBytes = std::uint64_t{1} << 20;
inline constexpr std::uint64_t kMaxRoomBytes = std::uint64_t{16} << 20;
inline constexpr std::uint64_t kRoomFileDivisor = 4;

inline constexpr std::size_t kCompactionMinObsoleteFrames = 60;  // strictly more than this
inline constexpr double kCompactionObsoleteRatio = 0.15;         // strictly more than this
inline constexpr std::size_t kCompactionBufferSize = 64000;

}  // namespace hc::store::format
