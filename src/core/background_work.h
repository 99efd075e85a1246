#pragma once
// Work that would hold the main thread for longer than a frame (reading a
// large reply into records, sorting thousands of rows), run on Qt's global
// thread pool and awaited from a coroutine on the main thread:
//
//   std::vector<QueueEntry> rows =
//       co_await offMainThread([reply = std::move(reply)] { return worklistOf(reply); });
//   if (!self) co_return;   // as after any co_await
//
// The callable runs on a pool thread: it may read and build plain values
// (JSON, strings, records) that it owns or that nothing changes meanwhile, and
// must touch no QObject, widget, notifier, box or clock. What it returns, or
// the exception it throws, comes back from the co_await, which always resumes
// on the thread of the application object (through its event loop, so the
// screen paints while the work runs). Awaiting needs a running
// QCoreApplication.

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace hc {

namespace detail {

template <typename T>
struct BackgroundOutcome {
  std::optional<T> value;
  std::exception_ptr failure;
  bool done = false;  // set on the main thread
  std::coroutine_handle<> waiter;
};

template <>
struct BackgroundOutcome<void> {
  std::exception_ptr failure;
  bool done = false;
  std::coroutine_handle<> waiter;
};

// Awaited as a named local: GCC 12 mishandles non-trivial temporaries in a
// co_await expression (this one holds a plain pointer only).
template <typename T>
struct BackgroundAwaiter {
  BackgroundOutcome<T>* outcome;
  bool await_ready() const noexcept { return outcome->done; }
  void await_suspend(std::coroutine_handle<> handle) noexcept { outcome->waiter = handle; }
  void await_resume() const noexcept {}
};

}  // namespace detail

template <typename F>
QCoro::Task<std::invoke_result_t<F&>> offMainThread(F work) {
  using T = std::invoke_result_t<F&>;
  auto outcome = std::make_shared<detail::BackgroundOutcome<T>>();
  auto job = std::make_shared<F>(std::move(work));
  QObject* mainThread = QCoreApplication::instance();
  QThreadPool::globalInstance()->start([job, outcome, mainThread]() mutable {
    try {
      if constexpr (std::is_void_v<T>) {
        (*job)();
      } else {
        outcome->value.emplace((*job)());
      }
    } catch (...) {
      outcome->failure = std::current_exception();
    }
    job.reset();  // the callable's captures go with the pool thread's work
    QMetaObject::invokeMethod(
        mainThread,
        [outcome] {
          outcome->done = true;
          if (auto handle = std::exchange(outcome->waiter, {})) handle.resume();
        },
        Qt::QueuedConnection);
  });
  detail::BackgroundAwaiter<T> awaiter{outcome.get()};
  co_await awaiter;
  if (outcome->failure) std::rethrow_exception(outcome->failure);
  if constexpr (std::is_void_v<T>) {
    co_return;
  } else {
    T result = std::move(*outcome->value);
    co_return result;
  }
}

// A list at least this long is read or sorted off the main thread; a
// shorter one is done in place, which takes less than a frame.
inline constexpr std::size_t kManyRows = 1'000;

// offMainThread when `heavy`; otherwise runs `work` here and now, and the
// co_await answers at once (no wait for the event loop):
//
//   rows = co_await offMainThreadIf(list.size() >= kManyRows, [&list] { return rowsOf(list); });
//
// A callable that captures by reference must keep what it reads alive across
// the co_await, as a local of the awaiting coroutine does.
template <typename F>
QCoro::Task<std::invoke_result_t<F&>> offMainThreadIf(bool heavy, F work) {
  using T = std::invoke_result_t<F&>;
  if (heavy) {
    if constexpr (std::is_void_v<T>) {
      co_await offMainThread(std::move(work));
      co_return;
    } else {
      T result = co_await offMainThread(std::move(work));
      co_return result;
    }
  }
  if constexpr (std::is_void_v<T>) {
    work();
    co_return;
  } else {
    T result = work();
    co_return result;
  }
}

}  // namespace hc
