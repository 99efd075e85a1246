#pragma once
// The operating system's protected key-value store for tokens and keys.
//
// Every call is asynchronous and may fail (throws) or never answer; callers
// that must not hang put their own time-out around a read. Implementations:
// the desktop's secret store (platform/keychain_secure_storage.h) and the
// fake in tests/support.

#include <QString>

#include <qcoro/qcorotask.h>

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

}  // namespace hc
