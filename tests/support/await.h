#pragma once
// Blocking waits on QCoro tasks in tests.
//
// test::await(task) runs a nested event loop until the task ends and returns
// its result or rethrows its exception (QCoro::waitFor swallows exceptions and
// then never returns). A task that does not end within `limit` aborts the test
// program with a message, rather than hanging CI.

#include <qcoro/qcorotask.h>

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <type_traits>

namespace hc::test {

namespace detail {
[[noreturn]] inline void awaitTimedOut() {
  std::fprintf(stderr, "test::await: the task did not finish in time\n");
  std::abort();
}
}  // namespace detail

template <typename T>
T await(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  QEventLoop loop;
  bool done = false;
  std::exception_ptr error;
  using Stored = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;
  Stored result{};
  auto runner = [&]() -> QCoro::Task<> {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
      } else {
        result.emplace(co_await std::move(task));
      }
    } catch (...) {
      error = std::current_exception();
    }
    done = true;
    loop.quit();
  };
  auto running = runner();
  if (!done) {
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, [] { detail::awaitTimedOut(); });
    guard.start(limit);
    loop.exec();
  }
  if (error) std::rethrow_exception(error);
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// Processes events until `condition` holds or `limit` passes; returns whether it holds.
template <typename Pred>
bool waitUntil(Pred condition, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  QEventLoop loop;
  QTimer poll;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    loop.processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace hc::test
