/*
 * Pins down the byte layout of store frames and how damaged ones are reported. Most tests build a
 * frame, turn it into bytes through zorelFrameWriter and read it back through zorelFrameReader,
 * with or without a cipher; others feed hand-made bytes to the reader. Damaged input yields no
 * frame plus a FrameDamage reason, while an unknown key type under a valid checksum throws. The
 * checksum itself is first compared with zlib, since the frame tests build on it.
 */
#include "store/frame.h"
#include "store/aes_box_cipher.h"
#include "store/crc32.h"
#include "store/format.h"
#include "store_test_support.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <random>

namespace hc::store {
namespace {

using test::ByteVector;
using test::hexBytes;
using test::hexText;

// The bytes count up from the seed, so seeds 1 and 2 give keys that differ at every position.
std::array<std::uint8_t, 32> keyOf(std::uint8_t seed) {
  std::array<std::uint8_t, 32> key{};
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(seed + i);
  return key;
}

// The writer starts empty, so the length returned for the frame must equal the writer's offset.
ByteVector frameBytes(const Frame& frame, const BoxCipher* cipher = nullptr) {
  ValueWriter writer;
  const std::uint32_t length = zorelFrameWriter(writer, frame, cipher);
  EXPECT_EQ(length, writer.offset());
  return ByteVector(writer.toBytes().begin(), writer.toBytes().end());
}

std::optional<Frame> readAt(const ByteVector& image, std::size_t position,
                            const BoxCipher* cipher = nullptr, FrameDamage* damage = nullptr) {
  ValueReader reader(image);
  return zorelFrameReader(reader, cipher, position, damage);
}

// The checksum continues from a seed exactly as zlib's crc32 does, for every
// length (the folded bulk, the table-driven tail and the short runs) and any
// alignment.
TEST(FrameCrc, MatchesZlibForEveryLengthAlignmentAndSeed) {
  // This is the standard CRC-32 check input, which ties the result to a fixed number as well as to
  // zlib.
  const std::string check = "123456789";
  EXPECT_EQ(crc32(0, reinterpret_cast<const std::uint8_t*>(check.data()), check.size()),
            0xCBF43926u);
  // A fixed seed makes a failure repeatable. The 1100 bytes leave room for the largest offset, 15,
  // plus the longest run.
  std::mt19937 random(7);
  std::vector<std::uint8_t> bytes(1100);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  for (const std::uint32_t seed : {0u, 0xFFFFFFFFu, 0x1D2C3B4Au}) {
    for (std::size_t offset = 0; offset < 16; offset += 5) {
      // Goes one by one up to 300, then in steps of 37, which keeps the long runs few.
      for (std::size_t n = 0; n <= 1000; n = n < 300 ? n + 1 : n + 37) {
        ASSERT_EQ(crc32(seed, bytes.data() + offset, n),
                  static_cast<std::uint32_t>(crc32_z(seed, bytes.data() + offset, n)))
            << "seed " << seed << ", offset " << offset << ", length " << n;
      }
    }
  }
}

TEST(Frame, ReproducesTheDocumentedExamples) {
  // The leading 0E is 14, the size of the whole frame including the length field and the checksum.
  // The text key follows as 01, its size 02 and its two bytes; then come the value and four
  // checksum bytes.
  EXPECT_EQ(hexText(frameBytes(Frame::valueFrame("ab", true))),
            "0E 00 00 00 01 02 61 62 03 01 7D 34 3C D8");
  EXPECT_EQ(hexText(frameBytes(Frame::deletion(5))), "0D 00 00 00 00 05 00 00 00 CB 03 98 20");

  const auto value = readAt(hexBytes("0E 00 00 00 01 02 61 62 03 01 7D 34 3C D8"), 0);
  ASSERT_TRUE(value);
  EXPECT_EQ(value->key, Key("ab"));
  EXPECT_EQ(value->value, Value(true));
  EXPECT_FALSE(value->deleted);
  EXPECT_EQ(value->length, 14u);
  EXPECT_EQ(value->offset, 0);
  EXPECT_EQ(value->toString(), "Frame(key: ab, value: true, length: 14, offset: 0)");

  const auto deletion = readAt(hexBytes("0D 00 00 00 00 05 00 00 00 CB 03 98 20"), 0);
  ASSERT_TRUE(deletion);
  EXPECT_TRUE(deletion->deleted);
  EXPECT_EQ(deletion->key, Key(5));
  EXPECT_EQ(deletion->toString(), "Frame.deleted(key: 5, length: 13)");
}

TEST(Frame, ReaderFindsNoFrameWhereTheBytesDoNotHoldOne) {
  const ByteVector good = hexBytes("0D 00 00 00 00 05 00 00 00 CB 03 98 20");
  struct Case {
    const char* name;
    ByteVector image;
    FrameDamage damage;
  };
  ByteVector crc = good;
  // Byte 5 is the first byte of the key, after four of length and one of key type. The length
  // stays valid, so only the checksum can notice the change.
  crc[5] ^= 1;
  ByteVector longer = good;
  longer[0] = 14;  // says one byte more than there is
  const Case cases[] = {
      {"one byte", hexBytes("0D"), FrameDamage::shortLengthField},
      {"three bytes", hexBytes("0D 00 00"), FrameDamage::shortLengthField},
      {"length 0", hexBytes("00 00 00 00 00 00 00 00"), FrameDamage::lengthTooSmall},
      {"length 7", hexBytes("07 00 00 00 00 00 00 00"), FrameDamage::lengthTooSmall},
      {"length past the end", longer, FrameDamage::lengthPastEnd},
      {"flipped bit", crc, FrameDamage::crcMismatch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as none, so a reader that fails without giving a reason does not match any case.
    FrameDamage damage = FrameDamage::none;
    EXPECT_FALSE(readAt(c.image, 0, nullptr, &damage));
    EXPECT_EQ(damage, c.damage);
  }
}

TEST(Frame, AKeyTypeOtherThanIntegerOrTextFailsAfterTheCrc) {
  // Nine bytes whose length field says 13, which already counts the four checksum bytes appended
  // below. The key type is 7.
  ByteVector bytes = hexBytes("0D 00 00 00 07 05 00 00 00");
  const std::uint32_t crc = frameCrc(bytes.data(), bytes.size(), 0);
  // The checksum is stored low byte first.
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
  try {
    readAt(bytes, 0);
    ADD_FAILURE() << "no error";
  } catch (const ZorelError& e) {
    EXPECT_STREQ(e.what(), "Unsupported key type. Frame might be corrupted.");
  }
}

TEST(Frame, SizesFollowTheLayout) {
  // 4 + 1 + 1 + n + typed value + 4
  EXPECT_EQ(frameBytes(Frame::valueFrame("key", "v")).size(), 4u + 2 + 3 + (1 + 4 + 1) + 4);
  const AesBoxCipher cipher(keyOf(1));
  // With five bytes ahead of the text, 10 and 11 give typed sizes of 15 and 16, on either side of
  // a full AES block; 27 gives 32, exactly two blocks.
  for (const std::size_t textBytes : {0u, 10u, 11u, 27u, 1000u}) {
    const Value value(std::string(textBytes, 'x'));
    const std::size_t typed = 1 + 4 + textBytes;
    EXPECT_EQ(frameBytes(Frame::valueFrame("key", value), &cipher).size(),
              4u + 2 + 3 + format::encryptedSize(typed) + 4)
        << textBytes;
  }
  EXPECT_EQ(frameBytes(Frame::deletion(5), &cipher).size(), 13u);  // deletions carry no value
}

TEST(Frame, EncryptedFramesReadOnlyWithTheSameKey) {
  const AesBoxCipher cipher(keyOf(1));
  // A separate cipher built from the same key bytes, so reading back depends on the key and not on
  // the object that wrote.
  const AesBoxCipher sameKey(keyOf(1));
  const AesBoxCipher otherKey(keyOf(2));
  const Value value(Map{{"name", "سارة"}, {"visits", IntList{1, 2, 3}}});
  const ByteVector bytes = frameBytes(Frame::valueFrame(42, value), &cipher);

  const auto back = readAt(bytes, 0, &sameKey);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->key, Key(42));
  EXPECT_EQ(back->value, value);
  // Keys stay in clear; the value does not.
  EXPECT_EQ(hexText({bytes.data() + 4, 5}), "00 2A 00 00 00");

  // A wrong key, or none, is reported just as a flipped bit is, so the reason alone cannot tell
  // the two apart.
  FrameDamage damage = FrameDamage::none;
  EXPECT_FALSE(readAt(bytes, 0, &otherKey, &damage));
  EXPECT_EQ(damage, FrameDamage::crcMismatch);
  EXPECT_FALSE(readAt(bytes, 0, nullptr, &damage));
  EXPECT_EQ(damage, FrameDamage::crcMismatch);
  // A plain frame does not pass under a cipher either.
  EXPECT_FALSE(readAt(frameBytes(Frame::valueFrame(42, 1)), 0, &cipher));
}

TEST(Frame, ReaderMovesPastEachFrameAndSkipsUnreadValueBytes) {
  ByteVector image = frameBytes(Frame::valueFrame(1, "one"));
  const ByteVector second = frameBytes(Frame::valueFrame("two", 2.0));
  image.insert(image.end(), second.begin(), second.end());
  ValueReader reader(image);
  // One reader serves both frames. The first starts at 0, so its length is also the position of
  // the second.
  const auto first = zorelFrameReader(reader, nullptr, 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(reader.offset(), first->length);
  const auto next = zorelFrameReader(reader, nullptr, first->length);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->offset, first->length);
  EXPECT_EQ(next->value, Value(2.0));
  EXPECT_EQ(reader.offset(), image.size());
}

}  // namespace
}  // namespace hc::store
