#pragma once
// Secure storage in the operating system's secret store, through QtKeychain:
// the Credential Manager on Windows, the Keychain on macOS and the freedesktop
// Secret Service (GNOME Keyring, KWallet) on Linux.
//
// There is no fallback: where no secret store is reachable (no session bus, no
// Secret Service, a keyring that stays locked), reads, writes and deletions
// fail with SecureStorageError and nothing is written to a file or QSettings.
// A locked keyring may ask the user to unlock it, so an answer can take as long
// as the user does; readWithTimeout() bounds the reads that must not wait.
//
// The secret store runs one request at a time, in the order they were made.
// Calls come from the main thread, which must run an event loop.

#include "core/platform/secure_storage.h"

namespace hc {

class KeychainSecureStorage final : public SecureStorage {
 public:
  // `service` names this application's entries in the secret store; each
  // edition passes its application id so that editions never share entries.
  explicit KeychainSecureStorage(QString service);

  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<> write(QString key, QString value) override;
  QCoro::Task<> remove(QString key) override;

  const QString& service() const { return service_; }

 private:
  QString service_;
};

}  // namespace hc
