#include "core/platform/secure_storage.h"

#include "core/errors.h"

#include <coroutine>
#include <utility>

namespace hc {

namespace {

// What the read and the time-out both race to settle; the first one wins.
struct ReadRace {
  Clock* clock = nullptr;
  Clock::TimerId timer = 0;
  bool settled = false;
  std::optional<QString> value;
  std::exception_ptr error;
  std::coroutine_handle<> waiter;

  void settle() {
    settled = true;
    if (auto handle = std::exchange(waiter, {})) handle.resume();
  }
};

// Awaited as a named local: GCC 12 mishandles non-trivial temporaries in a
// co_await expression.
struct RaceAwaiter {
  ReadRace* race;
  bool await_ready() const noexcept { return race->settled; }
  void await_suspend(std::coroutine_handle<> handle) noexcept { race->waiter = handle; }
  void await_resume() const noexcept {}
};

// Runs on its own; keeps the storage alive for as long as the read takes.
QCoro::Task<> runRead(std::shared_ptr<SecureStorage> storage, QString key,
                      std::shared_ptr<ReadRace> race) {
  std::optional<QString> value;
  std::exception_ptr error;
  try {
    value = co_await storage->read(key);
  } catch (...) {
    error = std::current_exception();
  }
  if (race->settled) co_return;  // too late: the time-out has answered
  race->clock->cancel(race->timer);
  race->value = std::move(value);
  race->error = error;
  race->settle();
}

}  // namespace

QCoro::Task<std::optional<QString>> readWithTimeout(std::shared_ptr<SecureStorage> storage,
                                                    QString key, std::chrono::milliseconds limit,
                                                    Clock& clock) {
  auto race = std::make_shared<ReadRace>();
  race->clock = &clock;
  race->timer = clock.schedule(limit, nullptr, [race, key, limit] {
    if (race->settled) return;
    race->error = std::make_exception_ptr(TimeoutError("Secure storage read of \"" +
                                                       key.toStdString() + "\" timed out after " +
                                                       std::to_string(limit.count()) + " ms"));
    race->settle();
  });
  // The read starts after the timer, so a read that answers at once cancels it.
  runRead(std::move(storage), key, race);
  RaceAwaiter settled{race.get()};
  co_await settled;
  if (race->error) std::rethrow_exception(race->error);
  co_return std::move(race->value);
}

}  // namespace hc
