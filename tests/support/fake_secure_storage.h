#pragma once
// An in-memory secure store with injectable failures and delays.

#include "core/clock.h"
#include "core/platform/secure_storage.h"

#include <QMap>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <coroutine>
#include <vector>

namespace hc::test {

class FakeSecureStorage final : public SecureStorage {
 public:
  // With a clock, answers wait `delay` on it (FakeClock drives them).
  explicit FakeSecureStorage(Clock* clock = nullptr) : clock_(clock) {}

  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<> write(QString key, QString value) override;
  QCoro::Task<> remove(QString key) override;

  QMap<QString, QString> values;
  // Every call fails (throws SecureStorageError) while set.
  bool unavailable = false;
  // Calls on these keys fail.
  QSet<QString> failingKeys;
  // Answers wait this long on the clock (needs a clock).
  std::chrono::milliseconds delay{0};
  // Reads of these keys do not answer until releaseHangingReads().
  QSet<QString> hangingReads;
  // "read:key", "write:key", "remove:key" in call order.
  QStringList calls;

  // Reads held by hangingReads so far and not yet released.
  std::size_t heldReadCount() const { return held_.size(); }
  // Lets the held reads go on: each fails with SecureStorageError. A test
  // whose reads hang calls this before it ends, so that no read is left over.
  void releaseHangingReads();

 private:
  QCoro::Task<> gate(const QString& op, const QString& key);
  Clock* clock_;
  std::vector<std::coroutine_handle<>> held_;
};

}  // namespace hc::test
