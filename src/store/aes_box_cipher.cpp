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

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define HC_STORE_AESNI 1
#define HC_STORE_AESNI_TARGET __attribute__((target("aes,sse4.1")))
#endif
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

#if HC_STORE_AESNI
namespace {

bool hasAesInstructions() noexcept {
  static const bool has = __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse4.1");
  return has;
}

// The AES-256 key schedule (FIPS-197, 5.2) with the processor's key-generation
// assist: 15 round keys, each new pair from the two before it.
HC_STORE_AESNI_TARGET __m128i nextEvenKey(__m128i previous, __m128i assisted) noexcept {
  assisted = _mm_shuffle_epi32(assisted, 0xFF);
  previous = _mm_xor_si128(previous, _mm_slli_si128(previous, 4));
  previous = _mm_xor_si128(previous, _mm_slli_si128(previous, 8));
  return _mm_xor_si128(previous, assisted);
}

HC_STORE_AESNI_TARGET __m128i nextOddKey(__m128i even, __m128i previous) noexcept {
  const __m128i assisted = _mm_shuffle_epi32(_mm_aeskeygenassist_si128(even, 0x00), 0xAA);
  previous = _mm_xor_si128(previous, _mm_slli_si128(previous, 4));
  previous = _mm_xor_si128(previous, _mm_slli_si128(previous, 8));
  return _mm_xor_si128(previous, assisted);
}

HC_STORE_AESNI_TARGET void expandKey(const std::uint8_t* key, __m128i* rk) noexcept {
  rk[0] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key));
  rk[1] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key + 16));
  // The round constants must be immediates.
  rk[2] = nextEvenKey(rk[0], _mm_aeskeygenassist_si128(rk[1], 0x01));
  rk[3] = nextOddKey(rk[2], rk[1]);
  rk[4] = nextEvenKey(rk[2], _mm_aeskeygenassist_si128(rk[3], 0x02));
  rk[5] = nextOddKey(rk[4], rk[3]);
  rk[6] = nextEvenKey(rk[4], _mm_aeskeygenassist_si128(rk[5], 0x04));
  rk[7] = nextOddKey(rk[6], rk[5]);
  rk[8] = nextEvenKey(rk[6], _mm_aeskeygenassist_si128(rk[7], 0x08));
  rk[9] = nextOddKey(rk[8], rk[7]);
  rk[10] = nextEvenKey(rk[8], _mm_aeskeygenassist_si128(rk[9], 0x10));
  rk[11] = nextOddKey(rk[10], rk[9]);
  rk[12] = nextEvenKey(rk[10], _mm_aeskeygenassist_si128(rk[11], 0x20));
  rk[13] = nextOddKey(rk[12], rk[11]);
  rk[14] = nextEvenKey(rk[12], _mm_aeskeygenassist_si128(rk[13], 0x40));
}

// CBC over padded values in place, eight chains side by side so that the AES
// unit always has independent blocks to work on. `out` of each job holds the IV
// and then the padded plain text.
HC_STORE_AESNI_TARGET void encryptLanes(const __m128i* rk, std::span<const BoxCipher::Job> jobs) {
  constexpr std::size_t kLanes = 8;
  struct Lane {
    std::uint8_t* next;  // the next plain block, encrypted in place
    std::size_t left;    // blocks to go
    __m128i chain;       // the previous cipher block (the IV at first)
  };
  std::array<Lane, kLanes> lanes{};
  std::size_t active = 0;
  std::size_t queued = 0;
  while (true) {
    while (active < kLanes && queued < jobs.size()) {
      const BoxCipher::Job& job = jobs[queued++];
      lanes[active++] = Lane{job.out + 16, job.plain.size() / 16 + 1,
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(job.out))};
    }
    if (active == 0) break;
    // Every lane runs, whether in use or not: fixed loops keep the blocks in registers.
    __m128i x[kLanes];
    for (std::size_t l = 0; l < kLanes; ++l) {
      const __m128i plain = l < active
                                ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes[l].next))
                                : _mm_setzero_si128();
      x[l] = _mm_xor_si128(_mm_xor_si128(plain, lanes[l].chain), rk[0]);
    }
#pragma GCC unroll 13
    for (int r = 1; r < 14; ++r) {
#pragma GCC unroll 8
      for (std::size_t l = 0; l < kLanes; ++l) x[l] = _mm_aesenc_si128(x[l], rk[r]);
    }
#pragma GCC unroll 8
    for (std::size_t l = 0; l < kLanes; ++l) x[l] = _mm_aesenclast_si128(x[l], rk[14]);
    for (std::size_t l = 0; l < active;) {
      Lane& lane = lanes[l];
      _mm_storeu_si128(reinterpret_cast<__m128i*>(lane.next), x[l]);
      lane.chain = x[l];
      lane.next += 16;
      if (--lane.left == 0) {
        // Done: the last lane takes this place.
        lanes[l] = lanes[--active];
        x[l] = x[active];
      } else {
        ++l;
      }
    }
  }
}

// CBC encryption of one value in place: `body` holds `blocks` padded plain
// blocks, chained from `iv`. One chain waits for each block in turn; for a
// single value that still beats a library call.
HC_STORE_AESNI_TARGET void encryptCbc(const __m128i* rk, const std::uint8_t* iv, std::uint8_t* body,
                                      std::size_t blocks) noexcept {
  __m128i chain = _mm_loadu_si128(reinterpret_cast<const __m128i*>(iv));
  for (std::size_t b = 0; b < blocks; ++b) {
    __m128i* block = reinterpret_cast<__m128i*>(body + 16 * b);
    __m128i x = _mm_xor_si128(_mm_xor_si128(_mm_loadu_si128(block), chain), rk[0]);
#pragma GCC unroll 13
    for (int r = 1; r < 14; ++r) x = _mm_aesenc_si128(x, rk[r]);
    chain = _mm_aesenclast_si128(x, rk[14]);
    _mm_storeu_si128(block, chain);
  }
}

// The decryption round keys of the equivalent inverse cipher (FIPS-197, 5.3.5):
// the encryption keys in reverse order, the inner ones through InvMixColumns.
HC_STORE_AESNI_TARGET void inverseKeys(const __m128i* rk, __m128i* dk) noexcept {
  dk[0] = rk[14];
  for (int r = 1; r < 14; ++r) dk[r] = _mm_aesimc_si128(rk[14 - r]);
  dk[14] = rk[0];
}

// CBC decryption of `blocks` blocks: P[i] = D(C[i]) xor C[i-1], C[-1] = `iv`.
// Every block decrypts on its own, so eight go through the AES unit side by
// side. `out` may be `in` (each group is loaded before it is stored).
HC_STORE_AESNI_TARGET void decryptCbc(const __m128i* dk, const std::uint8_t* iv,
                                      const std::uint8_t* in, std::size_t blocks,
                                      std::uint8_t* out) noexcept {
  constexpr std::size_t kLanes = 8;
  __m128i previous = _mm_loadu_si128(reinterpret_cast<const __m128i*>(iv));
  for (std::size_t done = 0; done < blocks; done += kLanes) {
    const std::size_t n = std::min(kLanes, blocks - done);
    __m128i c[kLanes];
    __m128i x[kLanes];
#pragma GCC unroll 8
    for (std::size_t l = 0; l < kLanes; ++l) {
      c[l] = l < n ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * (done + l)))
                   : _mm_setzero_si128();
      x[l] = _mm_xor_si128(c[l], dk[0]);
    }
#pragma GCC unroll 13
    for (int r = 1; r < 14; ++r) {
#pragma GCC unroll 8
      for (std::size_t l = 0; l < kLanes; ++l) x[l] = _mm_aesdec_si128(x[l], dk[r]);
    }
#pragma GCC unroll 8
    for (std::size_t l = 0; l < kLanes; ++l) x[l] = _mm_aesdeclast_si128(x[l], dk[14]);
    for (std::size_t l = 0; l < n; ++l) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * (done + l)),
                       _mm_xor_si128(x[l], previous));
      previous = c[l];
    }
  }
}

}  // namespace
#endif

// Each context runs one endless CBC stream; every value is made to start from
// its own IV by folding (IV xor the stream's last cipher block) into its first
// block, which saves setting up the context per value. The bytes produced are
// exactly those of AES-256-CBC over the value with that IV.
struct AesBoxCipher::Engine {
  std::mutex mutex;
#if HC_STORE_AESNI
  // The round keys for encryptAll and decrypt on processors with AES instructions.
  __m128i roundKeys[15] = {};
  __m128i inverseRoundKeys[15] = {};
  bool hasRoundKeys = false;
#endif
  EVP_CIPHER_CTX* encryptor = nullptr;
  EVP_CIPHER_CTX* decryptor = nullptr;
  EVP_CIPHER_CTX* blocks = nullptr;             // the bare block cipher (ECB), for encryptAll
  std::array<std::uint8_t, 16> encryptChain{};  // last cipher block the encryptor produced
  std::array<std::uint8_t, 16> decryptChain{};  // last cipher block the decryptor consumed
  // Both streams from a zero chain (after set-up, or when a call failed midway).
  void restartStreams();
  ~Engine() {
#if HC_STORE_AESNI
    OPENSSL_cleanse(roundKeys, sizeof roundKeys);
    OPENSSL_cleanse(inverseRoundKeys, sizeof inverseRoundKeys);
#endif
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
#if HC_STORE_AESNI
  if (hasAesInstructions()) {
    expandKey(key.data(), engine_->roundKeys);
    inverseKeys(engine_->roundKeys, engine_->inverseRoundKeys);
    engine_->hasRoundKeys = true;
  }
#endif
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

#if HC_STORE_AESNI
  if (engine_->hasRoundKeys) {
    encryptCbc(engine_->roundKeys, iv, body, padded / kBlock);
    return format::kIvSize + padded;
  }
#endif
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
#if HC_STORE_AESNI
  const std::size_t fewest = engine_->hasRoundKeys ? 8 : kLanes;
#else
  const std::size_t fewest = kLanes;
#endif
  if (jobs.size() < fewest) return BoxCipher::encryptAll(jobs);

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

#if HC_STORE_AESNI
  if (engine_->hasRoundKeys) return encryptLanes(engine_->roundKeys, jobs);
#endif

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
#if HC_STORE_AESNI
  if (engine_->hasRoundKeys) {
    // No shared state: no lock, and no library call per value.
    decryptCbc(engine_->inverseRoundKeys, region.data(), region.data() + format::kIvSize,
               cipherBytes / kBlock, out);
  } else
#endif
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
