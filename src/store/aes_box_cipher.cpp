#include "store/aes_box_cipher.h"

#include "store/format.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <pthread.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace hc::store {

namespace {

[[noreturn]] void throwPadError() {
  throw std::invalid_argument("Invalid or corrupted pad block");
}

// IVs come from a buffer refilled with one call to the generator. A forked
// child discards the parent's buffer so the two never share an IV.
class RandomPool {
 public:
  static RandomPool& instance() {
    static RandomPool* pool = [] {
      auto* p = new RandomPool;  // never destroyed: used until the process ends
      pthread_atfork([] { instance().mutex_.lock(); }, [] { instance().mutex_.unlock(); },
                     [] {
                       instance().position_ = kSize;
                       instance().mutex_.unlock();
                     });
      return p;
    }();
    return *pool;
  }

  void take(std::span<std::uint8_t> out) {
    std::lock_guard lock(mutex_);
    if (kSize - position_ < out.size()) {
      secureRandomBytes(buffer_);
      position_ = 0;
    }
    std::memcpy(out.data(), buffer_.data() + position_, out.size());
    position_ += out.size();
  }

 private:
  static constexpr std::size_t kSize = 4096;
  std::mutex mutex_;
  std::array<std::uint8_t, kSize> buffer_{};
  std::size_t position_ = kSize;
};

}  // namespace

void secureRandomBytes(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const std::size_t chunk =
        std::min<std::size_t>(out.size() - done, std::numeric_limits<int>::max());
    if (RAND_bytes(out.data() + done, static_cast<int>(chunk)) != 1) {
      throw std::runtime_error("The secure random generator failed.");
    }
    done += chunk;
  }
}

void pooledRandomBytes(std::span<std::uint8_t> out) {
  if (out.size() > 64) return secureRandomBytes(out);
  RandomPool::instance().take(out);
}

// Each context runs one endless CBC stream; every value is made to start from
// its own IV by folding (IV xor the stream's last cipher block) into its first
// block, which saves setting up the context per value. The bytes produced are
// exactly those of AES-256-CBC over the value with that IV.
struct AesBoxCipher::Engine {
  std::mutex mutex;
  EVP_CIPHER_CTX* encryptor = nullptr;
  EVP_CIPHER_CTX* decryptor = nullptr;
  EVP_CIPHER_CTX* blocks = nullptr;             // the bare block cipher (ECB), for encryptAll
  std::array<std::uint8_t, 16> encryptChain{};  // last cipher block the encryptor produced
  std::array<std::uint8_t, 16> decryptChain{};  // last cipher block the decryptor consumed
  // Both streams from a zero chain (after set-up, or when a call failed midway).
  void restartStreams();
  ~Engine() {
    EVP_CIPHER_CTX_free(encryptor);
    EVP_CIPHER_CTX_free(decryptor);
    EVP_CIPHER_CTX_free(blocks);
  }
};

AesBoxCipher::AesBoxCipher(std::span<const std::uint8_t> key)
    : engine_(std::make_unique<Engine>()) {
  if (key.size() != format::kAesKeySize) {
    throw std::invalid_argument("The encryption key has to be a 32 byte (256 bit) array.");
  }
  std::array<std::uint8_t, SHA256_DIGEST_LENGTH> digest{};
  SHA256(key.data(), key.size(), digest.data());
  keyCrc_ = static_cast<std::uint32_t>(crc32_z(0, digest.data(), digest.size()));
  OPENSSL_cleanse(digest.data(), digest.size());

  // The round keys are derived once per direction.
  engine_->encryptor = EVP_CIPHER_CTX_new();
  engine_->decryptor = EVP_CIPHER_CTX_new();
  engine_->blocks = EVP_CIPHER_CTX_new();
  if (engine_->encryptor == nullptr || engine_->decryptor == nullptr ||
      engine_->blocks == nullptr ||
      EVP_EncryptInit_ex(engine_->blocks, EVP_aes_256_ecb(), nullptr, key.data(), nullptr) != 1 ||
      EVP_EncryptInit_ex(engine_->encryptor, EVP_aes_256_cbc(), nullptr, key.data(), nullptr) !=
          1 ||
      EVP_DecryptInit_ex(engine_->decryptor, EVP_aes_256_cbc(), nullptr, key.data(), nullptr) !=
          1) {
    throw std::runtime_error("Could not set up AES-256-CBC.");
  }
  EVP_CIPHER_CTX_set_padding(engine_->encryptor, 0);
  EVP_CIPHER_CTX_set_padding(engine_->decryptor, 0);
  EVP_CIPHER_CTX_set_padding(engine_->blocks, 0);
  engine_->restartStreams();
}

void AesBoxCipher::Engine::restartStreams() {
  encryptChain.fill(0);
  decryptChain.fill(0);
  if (EVP_EncryptInit_ex(encryptor, nullptr, nullptr, nullptr, encryptChain.data()) != 1 ||
      EVP_DecryptInit_ex(decryptor, nullptr, nullptr, nullptr, decryptChain.data()) != 1) {
    throw std::runtime_error("Could not set up AES-256-CBC.");
  }
}

AesBoxCipher::~AesBoxCipher() = default;  // EVP_CIPHER_CTX_free wipes the round keys

std::size_t AesBoxCipher::encrypt(std::span<const std::uint8_t> plain, std::uint8_t* out) const {
  constexpr std::size_t kBlock = format::kAesBlockSize;
  const std::size_t padded = kBlock * (plain.size() / kBlock + 1);
  if (padded > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throw std::length_error("Value too large to encrypt.");
  }
  std::uint8_t* iv = out;
  std::uint8_t* body = out + format::kIvSize;
  pooledRandomBytes({iv, format::kIvSize});
  // PKCS#7: the last block is filled with bytes of the pad length (16 when the
  // plain text fills whole blocks).
  if (!plain.empty()) std::memmove(body, plain.data(), plain.size());
  const auto pad = static_cast<std::uint8_t>(padded - plain.size());
  std::memset(body + plain.size(), pad, pad);

  std::lock_guard lock(engine_->mutex);
  for (std::size_t i = 0; i < kBlock; ++i) body[i] ^= iv[i] ^ engine_->encryptChain[i];
  int written = 0;
  if (EVP_EncryptUpdate(engine_->encryptor, body, &written, body, static_cast<int>(padded)) != 1 ||
      static_cast<std::size_t>(written) != padded) {
    engine_->restartStreams();
    throw std::runtime_error("AES-256-CBC encryption failed.");
  }
  std::memcpy(engine_->encryptChain.data(), body + padded - kBlock, kBlock);
  return format::kIvSize + padded;
}

void AesBoxCipher::encryptAll(std::span<const Job> jobs) const {
  constexpr std::size_t kBlock = format::kAesBlockSize;
  constexpr std::size_t kLanes = 64;
  if (jobs.size() < kLanes) return BoxCipher::encryptAll(jobs);

  // Fresh IVs for every value, drawn 256 at a time; plain text padded in place.
  constexpr std::size_t kIvsPerDraw = 256;
  std::array<std::uint8_t, kIvsPerDraw * format::kIvSize> ivs;
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    const Job& job = jobs[j];
    if (j % kIvsPerDraw == 0) {
      secureRandomBytes({ivs.data(), std::min(kIvsPerDraw, jobs.size() - j) * format::kIvSize});
    }
    std::memcpy(job.out, ivs.data() + (j % kIvsPerDraw) * format::kIvSize, format::kIvSize);
    std::uint8_t* body = job.out + format::kIvSize;
    const std::size_t n = job.plain.size();
    const std::size_t padded = kBlock * (n / kBlock + 1);
    if (padded > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
      throw std::length_error("Value too large to encrypt.");
    }
    if (n > 0) std::memmove(body, job.plain.data(), n);
    std::memset(body + n, static_cast<int>(padded - n), padded - n);
  }

  // CBC: C[i] = AES(P[i] xor C[i-1]), C[-1] = IV. Up to 64 values advance
  // together, one block each per call of the block cipher.
  struct Lane {
    std::uint8_t* chain;  // the previous cipher block (the IV at first)
    std::uint8_t* next;   // the next plain block, encrypted in place
    std::size_t left;     // blocks to go
  };
  std::array<Lane, kLanes> lanes{};
  std::size_t active = 0;
  std::size_t queued = 0;
  alignas(16) std::array<std::uint8_t, kLanes * kBlock> work{};
  std::lock_guard lock(engine_->mutex);
  while (true) {
    while (active < kLanes && queued < jobs.size()) {
      const Job& job = jobs[queued++];
      lanes[active++] = Lane{job.out, job.out + format::kIvSize, job.plain.size() / kBlock + 1};
    }
    if (active == 0) break;
    for (std::size_t l = 0; l < active; ++l) {
      // Sixteen bytes as two words (a byte loop costs more than the AES round).
      std::uint64_t p[2];
      std::uint64_t c[2];
      std::memcpy(p, lanes[l].next, kBlock);
      std::memcpy(c, lanes[l].chain, kBlock);
      p[0] ^= c[0];
      p[1] ^= c[1];
      std::memcpy(work.data() + l * kBlock, p, kBlock);
    }
    int written = 0;
    if (EVP_EncryptUpdate(engine_->blocks, work.data(), &written, work.data(),
                          static_cast<int>(active * kBlock)) != 1 ||
        static_cast<std::size_t>(written) != active * kBlock) {
      throw std::runtime_error("AES-256 encryption failed.");
    }
    for (std::size_t l = 0; l < active;) {
      Lane& lane = lanes[l];
      std::memcpy(lane.next, work.data() + l * kBlock, kBlock);
      lane.chain = lane.next;
      lane.next += kBlock;
      if (--lane.left == 0) {
        // Done: the last lane takes this place (and this slot of `work`).
        lanes[l] = lanes[--active];
        std::memcpy(work.data() + l * kBlock, work.data() + active * kBlock, kBlock);
      } else {
        ++l;
      }
    }
  }
}

std::size_t AesBoxCipher::decrypt(std::span<const std::uint8_t> region, std::uint8_t* out) const {
  constexpr std::size_t kBlock = format::kAesBlockSize;
  if (region.size() < format::kIvSize + kBlock || (region.size() - format::kIvSize) % kBlock != 0 ||
      region.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throwPadError();
  }
  const std::size_t cipherBytes = region.size() - format::kIvSize;
  {
    std::lock_guard lock(engine_->mutex);
    int written = 0;
    if (EVP_DecryptUpdate(engine_->decryptor, out, &written, region.data() + format::kIvSize,
                          static_cast<int>(cipherBytes)) != 1 ||
        static_cast<std::size_t>(written) != cipherBytes) {
      engine_->restartStreams();
      throw std::runtime_error("AES-256-CBC decryption failed.");
    }
    // The stream chained the first block to the previous value; chain it to this IV.
    for (std::size_t i = 0; i < kBlock; ++i) out[i] ^= engine_->decryptChain[i] ^ region[i];
    std::memcpy(engine_->decryptChain.data(), region.data() + region.size() - kBlock, kBlock);
  }
  const std::uint8_t pad = out[cipherBytes - 1];
  if (pad < 1 || pad > kBlock) throwPadError();
  for (std::size_t i = cipherBytes - pad; i < cipherBytes; ++i) {
    if (out[i] != pad) throwPadError();
  }
  return cipherBytes - pad;
}

}  // namespace hc::store
