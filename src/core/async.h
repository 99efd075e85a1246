#pragma once
// Starting asynchronous work.
//
// Asynchronous code is written as QCoro tasks. A task that nobody awaits is
// started with fireAndForget() or launch(): an exception escaping it goes to the
// uncaught-error handler (the start-up guard reports it as fatal) and never
// into Qt's event loop.
//
// Continuations that touch a widget or notifier check after every co_await that
// the object still exists:
//
//   QPointer<MyNotifier> self(this);
//   auto rows = co_await repo.load();
//   if (!self) co_return;
//
// Coroutine lambdas must not capture by reference or keep captures in a
// temporary closure: use launch(), which keeps the callable alive in the
// coroutine frame until it finishes.

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <string>

namespace hc {

using UncaughtErrorHandler = std::function<void(std::exception_ptr, std::string stackTrace)>;

// Replaces the handler for uncaught errors; returns the previous one.
UncaughtErrorHandler setUncaughtErrorHandler(UncaughtErrorHandler handler);
// Hands an uncaught error to the handler (stderr when none is set).
void handleUncaughtError(std::exception_ptr error, std::string stackTrace);

// The current call stack as text (empty where the platform gives none).
std::string currentStackTrace();

// Starts `task` (already running, QCoro tasks are eager) and lets it finish on
// its own.
void fireAndForget(QCoro::Task<> task);

namespace detail {
template <typename F>
QCoro::Task<> keepAlive(F callable) {
  co_await callable();
}
}  // namespace detail

// Runs the coroutine callable `f` without awaiting it; `f` lives until it ends.
template <typename F>
void launch(F f) {
  fireAndForget(detail::keepAlive(std::move(f)));
}

}  // namespace hc
