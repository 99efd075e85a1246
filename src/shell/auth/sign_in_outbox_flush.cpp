/*
 * Runs a push in the background when the feed goes from signed out to signed in. The connected
 * lambda remembers the previous sign-in state, and runReported() wraps the push so that its
 * failure ends in the error reporter.
 */
#include "shell/auth/sign_in_outbox_flush.h"

#include "core/async.h"
#include "core/error_reporter.h"
#include "core/offline/sync_engine.h"
#include "core/service_locator.h"
#include "shell/auth/auth_redirect_feed.h"

#include <exception>
#include <memory>
#include <utility>

namespace hc {

namespace {

QCoro::Task<> runReported(std::function<QCoro::Task<>()> flush) {
  std::exception_ptr failure;
  try {
    co_await flush();
  } catch (...) {
    // A coroutine cannot co_await inside a catch handler, so the failure is carried out and
    // reported below.
    failure = std::current_exception();
  }
  if (failure) co_await reportError(QStringLiteral("Outbox push after sign-in failed"), failure);
}

}  // namespace

void flushOutboxOnSignIn(AuthRedirectFeed& feed, std::function<QCoro::Task<>()> flush) {
  QObject::connect(
      &feed, &AuthRedirectFeed::changed, &feed,
      [&feed, flush = std::move(flush), wasSignedIn = feed.current().signedIn]() mutable {
        const bool signedIn = feed.current().signedIn;
        const bool becameSignedIn = signedIn && !wasSignedIn;
        // Updated on signing out too: from signed out, the changes in, in, out, in start two
        // pushes.
        wasSignedIn = signedIn;
        if (becameSignedIn) fireAndForget(runReported(flush));
      });
}

QCoro::Task<> flushRegisteredOutbox(ServiceLocator& locator) {
  if (!locator.isRegistered<SyncEngine>()) co_return;
  // This shared pointer keeps the engine alive while the flush is suspended.
  const std::shared_ptr<SyncEngine> engine = locator.get<SyncEngine>();
  engine->resetBackoff();  // someone just signed in: the server may answer now
  co_await engine->flushOutbox();
}

}  // namespace hc
