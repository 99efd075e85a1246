#pragma once
// The operating system's protected key-value store for tokens and keys.
//
// Every call is asynchronous and may fail (throws) or never answer; callers
// that must not hang put readWithTimeout() around a read. Implementations:
// the desktop's secret store (platform/keychain_secure_storage.h) and the
// fake in tests/support.

#include "core/clock.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

namespace hc {

// A failure of the secure store itself (locked, unreachable, refused).
class SecureStorageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SecureStorage {
 public:
  virtual ~SecureStorage() = default;

  // The value under `key`, or nullopt when nothing is stored there.
  virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
  virtual QCoro::Task<> write(QString key, QString value) = 0;
  // Deleting a key that holds nothing succeeds.
  virtual QCoro::Task<> remove(QString key) = 0;
};

// How long start-up waits for a box key before it goes on without it.
inline constexpr std::chrono::milliseconds kSecureReadTimeout = std::chrono::seconds(15);

// Reads `key`, racing the read against `limit` on `clock`. Returns the read's
// answer or rethrows its failure when it comes first; throws TimeoutError when
// the time runs out first. The read cannot be cancelled: an abandoned read
// keeps `storage` alive until it ends, and its late answer is dropped.
QCoro::Task<std::optional<QString>> readWithTimeout(
    std::shared_ptr<SecureStorage> storage, QString key,
    std::chrono::milliseconds limit = kSecureReadTimeout, Clock& clock = appClock());

}  // namespace hc
