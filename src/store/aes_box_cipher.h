#pragma once
// AesBoxCipher: AES-256 in CBC mode with PKCS#7 padding and a fresh 16-byte IV
// per value drawn from the OS-backed secure random generator. An encrypted
// value region is the IV followed by the cipher text (a whole number of
// 16-byte blocks): 16 + 16 * (n / 16 + 1) bytes for n plain bytes.
//
// keyCrc is the CRC-32 of the SHA-256 digest of the key, so two ciphers built
// from one key accept each other's frames. On processors with AES
// instructions the cipher runs them itself (no lock, no library call per
// value); elsewhere the AES transform comes from libcrypto. SHA-256 and the
// random bytes always come from libcrypto. The
// key is copied, kept only inside the cipher and wiped on destruction.
// Thread-safe.

#include "store/box_cipher.h"

#include <cstdint>
#include <memory>
#include <span>

namespace hc::store {

class AesBoxCipher final : public BoxCipher {
 public:
  // Throws std::invalid_argument "The encryption key has to be a 32 byte (256
  // bit) array." for any other key length.
  explicit AesBoxCipher(std::span<const std::uint8_t> key);
  ~AesBoxCipher() override;
  AesBoxCipher(const AesBoxCipher&) = delete;
  AesBoxCipher& operator=(const AesBoxCipher&) = delete;

  std::uint32_t keyCrc() const noexcept override { return keyCrc_; }
  std::size_t maxEncryptedSize(std::size_t plainBytes) const noexcept override {
    return plainBytes + 32;
  }
  std::size_t encrypt(std::span<const std::uint8_t> plain, std::uint8_t* out) const override;
  std::size_t prefixSize() const noexcept override { return 16; }  // the IV
  std::size_t encryptedSize(std::size_t plainBytes) const noexcept override {
    return 16 + 16 * (plainBytes / 16 + 1);
  }
  // Runs the CBC chains of several values side by side, so that the AES unit
  // works on independent blocks instead of waiting for each previous one.
  void encryptAll(std::span<const Job> jobs) const override;
  // Throws std::invalid_argument "Invalid or corrupted pad block" when the
  // padding does not check out (or the region is not IV plus whole blocks).
  std::size_t decrypt(std::span<const std::uint8_t> region, std::uint8_t* out) const override;

 private:
  struct Engine;
  std::unique_ptr<Engine> engine_;
  std::uint32_t keyCrc_ = 0;
};

// Fills `out` from the secure random generator (libcrypto, seeded by the OS).
// Throws std::runtime_error when the generator fails.
void secureRandomBytes(std::span<std::uint8_t> out);

// Fills `out` (at most 64 bytes) from a process-wide buffer of secure random
// bytes that is refilled in one call; used for IVs. Safe across fork().
void pooledRandomBytes(std::span<std::uint8_t> out);

}  // namespace hc::store
