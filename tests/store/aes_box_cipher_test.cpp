/*
 * Checks the box cipher against libcrypto, so that what it writes is standard AES-256-CBC and not
 * merely something it can read back itself. An encrypted value is a 16-byte IV followed by the
 * padded blocks, and the helpers and size checks build on that layout. Single values and batches
 * are encrypted with a fixed test key and decrypted by the reference. Further tests cover damaged
 * input, wrong key lengths and the checksum of the key.
 */
#include "store/aes_box_cipher.h"
#include "store/zorel.h"
#include "store_test_support.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

namespace hc::store {
namespace {

using test::ByteVector;

// Gives a fixed key with 32 different bytes: 3, 10, 17 and so on up to 31 * 7 + 3 = 220, which
// still fits a byte.
std::array<std::uint8_t, 32> testKey() {
  std::array<std::uint8_t, 32> key{};
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return key;
}

ByteVector encrypt(const AesBoxCipher& cipher, const ByteVector& plain) {
  // The buffer is made for the largest possible result, then cut to the length that encrypt()
  // returns.
  ByteVector out(cipher.maxEncryptedSize(plain.size()));
  out.resize(cipher.encrypt(plain, out.data()));
  return out;
}

// Decrypts with libcrypto's own PKCS#7 handling, independent of the cipher under test.
ByteVector referenceDecrypt(const std::array<std::uint8_t, 32>& key, const ByteVector& region) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ByteVector out(region.size());
  int n = 0;
  int tail = 0;
  // The first 16 bytes of the region serve as the IV, so the cipher text starts at offset 16.
  EXPECT_EQ(EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), region.data()), 1);
  EXPECT_EQ(EVP_DecryptUpdate(ctx, out.data(), &n, region.data() + 16,
                              static_cast<int>(region.size() - 16)),
            1);
  EXPECT_EQ(EVP_DecryptFinal_ex(ctx, out.data() + n, &tail), 1);
  EVP_CIPHER_CTX_free(ctx);
  // The update step holds back the last block until the final step has checked and removed its
  // padding, so the plain length is the sum of both counts.
  out.resize(static_cast<std::size_t>(n + tail));
  return out;
}

TEST(AesBoxCipher, EncryptedSizesAreIvPlusPaddedBlocks) {
  const AesBoxCipher cipher(testKey());
  for (const auto& [plain, expected] :
       {std::pair{0u, 32u}, {15u, 32u}, {16u, 48u}, {17u, 48u}, {100u, 128u}}) {
    EXPECT_EQ(encrypt(cipher, ByteVector(plain, 0xAB)).size(), expected) << plain;
  }
}

TEST(AesBoxCipher, IsStandardCbcWithPkcs7AndAFreshIv) {
  const auto key = testKey();
  const AesBoxCipher cipher(key);
  for (const std::size_t n : {0u, 1u, 15u, 16u, 33u, 4096u}) {
    ByteVector plain(n);
    for (std::size_t i = 0; i < n; ++i) plain[i] = static_cast<std::uint8_t>(i * 31);
    const ByteVector a = encrypt(cipher, plain);
    const ByteVector b = encrypt(cipher, plain);
    EXPECT_NE(a, b) << "the IV must differ";
    EXPECT_EQ(referenceDecrypt(key, a), plain) << n;
    ByteVector back(a.size());
    back.resize(cipher.decrypt(a, back.data()));
    EXPECT_EQ(back, plain) << n;
  }
}

// Many values at once (CBC chains run side by side) give standard CBC each,
// also when a value already lies where its cipher text goes (after the IV).
TEST(AesBoxCipher, EncryptingManyValuesAtOnceGivesStandardCbcEach) {
  const auto key = testKey();
  const AesBoxCipher cipher(key);
  std::vector<ByteVector> plains;
  // Lengths run from 0 to 69 and start over, so values of one to five cipher blocks are mixed in
  // one call.
  for (std::size_t i = 0; i < 150; ++i)
    plains.push_back(ByteVector(i % 70, static_cast<std::uint8_t>(i)));
  std::vector<ByteVector> outs;
  std::vector<BoxCipher::Job> jobs;
  // All outputs get their final size before the jobs are built, because the jobs hold raw pointers
  // into them; a later resize could leave those dangling.
  for (const auto& p : plains) outs.emplace_back(cipher.encryptedSize(p.size()));
  for (std::size_t i = 0; i < plains.size(); ++i) {
    if (i % 2 == 0) {
      jobs.push_back({plains[i], outs[i].data()});
    } else {
      // Odd jobs read their plain text from the output buffer itself, right behind the room for
      // the IV.
      std::copy(plains[i].begin(), plains[i].end(), outs[i].begin() + cipher.prefixSize());
      jobs.push_back({{outs[i].data() + cipher.prefixSize(), plains[i].size()}, outs[i].data()});
    }
  }
  cipher.encryptAll(jobs);
  for (std::size_t i = 0; i < plains.size(); ++i) {
    EXPECT_EQ(referenceDecrypt(key, outs[i]), plains[i]) << i;
    if (i > 0) {  // a fresh IV each
      EXPECT_NE(ByteVector(outs[i].begin(), outs[i].begin() + 16),
                ByteVector(outs[i - 1].begin(), outs[i - 1].begin() + 16));
    }
  }
}

TEST(AesBoxCipher, BadPaddingIsReported) {
  const AesBoxCipher cipher(testKey());
  const AesBoxCipher other(Zorel::generateSecureKey());
  // Room enough for the attempts below: 20 plain bytes become 48 encrypted ones, and the plain
  // text is shorter than that.
  ByteVector out(64);
  try {
    // The wrong key turns the last block into noise, whose padding passes by
    // chance about once in 256 tries; eight tries in a row do not all pass.
    for (int i = 0; i < 8; ++i) other.decrypt(encrypt(cipher, ByteVector(20, 1)), out.data());
    ADD_FAILURE() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Invalid or corrupted pad block");
  }
  EXPECT_THROW(cipher.decrypt(ByteVector(16, 0), out.data()), std::invalid_argument);  // IV only
  EXPECT_THROW(cipher.decrypt(ByteVector(40, 0), out.data()),
               std::invalid_argument);  // not whole blocks
}

TEST(AesBoxCipher, KeyMustBe32BytesAndFixesTheKeyCrc) {
  for (const std::size_t n : {0u, 31u, 33u}) {
    try {
      AesBoxCipher cipher(ByteVector(n, 1));
      ADD_FAILURE() << n;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "The encryption key has to be a 32 byte (256 bit) array.");
    }
  }
  const AesBoxCipher a(testKey());
  const AesBoxCipher b(testKey());
  const AesBoxCipher c(Zorel::generateSecureKey());
  EXPECT_EQ(a.keyCrc(), b.keyCrc());
  EXPECT_NE(a.keyCrc(), c.keyCrc());
  EXPECT_NE(a.keyCrc(), 0u);
}

TEST(AesBoxCipher, GeneratedKeysDiffer) {
  EXPECT_NE(Zorel::generateSecureKey(), Zorel::generateSecureKey());
}

}  // namespace
}  // namespace hc::store
