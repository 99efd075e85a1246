/*
 * Keeps values in memory and passes each read, write and remove through gate(), which logs it,
 * then may delay, park or throw; the map is touched only once gate() returns normally.
 */
#include "support/fake_secure_storage.h"

#include <coroutine>

namespace hc::test {

namespace {
// Parks the read until the test releases it.
struct Hold {
  std::vector<std::coroutine_handle<>>& held;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) const { held.push_back(handle); }
  void await_resume() const noexcept {}
};
}  // namespace

void FakeSecureStorage::releaseHangingReads() {
  // Moved to a local first, since a resumed read may lead to another that parks in held_ during
  // the loop; that one waits for the next release.
  auto held = std::move(held_);
  held_.clear();
  for (auto handle : held) handle.resume();
}

// The references stay valid across suspension because the caller's co_await expression keeps op
// and key alive.
QCoro::Task<> FakeSecureStorage::gate(const QString& op, const QString& key) {
  calls << op + u':' + key;
  if (clock_ && delay.count() > 0) co_await sleepFor(*clock_, delay);
  // Checked before the failure flags, so a hanging read parks even while unavailable is set.
  if (op == u"read" && hangingReads.contains(key)) {
    co_await Hold{held_};
    throw SecureStorageError("secure storage read abandoned: " + key.toStdString());
  }
  if (unavailable || failingKeys.contains(key)) {
    throw SecureStorageError("secure storage unavailable: " + op.toStdString() + " " +
                             key.toStdString());
  }
}

QCoro::Task<std::optional<QString>> FakeSecureStorage::read(QString key) {
  co_await gate(QStringLiteral("read"), key);
  auto it = values.constFind(key);
  if (it == values.constEnd()) co_return std::nullopt;
  co_return *it;
}

QCoro::Task<> FakeSecureStorage::write(QString key, QString value) {
  co_await gate(QStringLiteral("write"), key);
  values.insert(key, value);
}

QCoro::Task<> FakeSecureStorage::remove(QString key) {
  co_await gate(QStringLiteral("remove"), key);
  values.remove(key);
}

}  // namespace hc::test
