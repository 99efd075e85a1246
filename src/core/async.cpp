/*
 * Gives unawaited tasks a place for their errors to end up. fireAndForget() wraps a task in
 * guarded(), which catches what escapes and passes it with a stack trace to the installed handler,
 * or to stderr.
 */
#include "core/async.h"

#include "core/errors.h"

#include <cstdio>
#include <cstdlib>

#if defined(__GLIBC__)
#include <execinfo.h>
#endif

namespace hc {

namespace {

UncaughtErrorHandler& handlerSlot() {
  static UncaughtErrorHandler handler;
  return handler;
}

QCoro::Task<> guarded(QCoro::Task<> task) {
  try {
    co_await std::move(task);
  } catch (...) {
    // The trace is taken here in the catch block, so it shows where the error was caught, not
    // where it was thrown.
    handleUncaughtError(std::current_exception(), currentStackTrace());
  }
}

}  // namespace

UncaughtErrorHandler setUncaughtErrorHandler(UncaughtErrorHandler handler) {
  auto previous = std::move(handlerSlot());
  handlerSlot() = std::move(handler);
  return previous;
}

void handleUncaughtError(std::exception_ptr error, std::string stackTrace) {
  if (auto& handler = handlerSlot()) {
    handler(std::move(error), std::move(stackTrace));
    return;
  }
  std::fprintf(stderr, "Uncaught error: %s\n", errorText(error).c_str());
}

std::string currentStackTrace() {
#if defined(__GLIBC__)
  void* frames[64];
  int count = backtrace(frames, 64);
  char** symbols = backtrace_symbols(frames, count);
  if (!symbols) return {};
  std::string out;
  // Numbering starts at the caller: symbols[1] is printed as #0.
  for (int i = 1; i < count; ++i) {  // skip this function
    out += "#" + std::to_string(i - 1) + " " + symbols[i] + "\n";
  }
  // One free is enough, as backtrace_symbols puts the strings in the same block.
  std::free(symbols);
  return out;
#else
  return {};
#endif
}

void fireAndForget(QCoro::Task<> task) { guarded(std::move(task)); }

std::string errorText(const std::exception_ptr& error) {
  if (!error) return "null";
  try {
    // Rethrowing is the way to reach the exception's type.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error";
  }
}

}  // namespace hc
