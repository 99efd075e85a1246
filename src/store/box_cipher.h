#pragma once
// BoxCipher: encrypts the value of every frame of a box on its way to the
// file and decrypts it when the box is read; its keyCrc seeds every frame CRC,
// so a frame only passes its check when read with the key it was written with.
// Keys, lengths and CRCs stay in clear.
//
// A cipher may be shared by several boxes and used from several threads.

#include <cstddef>
#include <cstdint>
#include <span>

namespace hc::store {

class BoxCipher {
 public:
  virtual ~BoxCipher() = default;

  virtual std::uint32_t keyCrc() const noexcept = 0;
  // Bytes to reserve for encrypting `plainBytes` bytes.
  virtual std::size_t maxEncryptedSize(std::size_t plainBytes) const noexcept = 0;
  // Encrypts `plain` into `out`, which has room for maxEncryptedSize(plain.size())
  // bytes; returns the bytes written. `plain` may lie at out + prefixSize()
  // already (encrypted in place).
  virtual std::size_t encrypt(std::span<const std::uint8_t> plain, std::uint8_t* out) const = 0;
  // The bytes encrypt() writes before the cipher text (an IV).
  virtual std::size_t prefixSize() const noexcept = 0;
  // Decrypts an encrypted value region into `out`, which has room for
  // region.size() bytes; returns the plain length.
  virtual std::size_t decrypt(std::span<const std::uint8_t> region, std::uint8_t* out) const = 0;

  // The bytes encrypt() produces for `plainBytes` plain bytes.
  virtual std::size_t encryptedSize(std::size_t plainBytes) const noexcept = 0;

  struct Job {
    std::span<const std::uint8_t> plain;  // may lie at out + prefixSize()
    std::uint8_t* out;                    // room for encryptedSize(plain.size()) bytes
  };
  // Encrypts many values at once (a write batch); the same bytes as encrypt() each.
  virtual void encryptAll(std::span<const Job> jobs) const {
    for (const Job& job : jobs) encrypt(job.plain, job.out);
  }
};

}  // namespace hc::store
