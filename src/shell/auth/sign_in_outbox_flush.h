#pragma once
// Starts a push of the outbox whenever someone becomes signed in.
//
// The sync engine stops its push when the server refuses it for want of a
// valid session (401 or 403) and keeps the records for the next sign-in. This
// is that sign-in's trigger: without it the writes would wait for the next
// network change or the next enqueue.

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>

namespace hc {

class AuthRedirectFeed;
class ServiceLocator;

// Starts `flush` without waiting each time `feed` turns from signed out to
// signed in (not when only the role changes, not on signing out). A failure
// of `flush` is reported ("Outbox push after sign-in failed") and goes no
// further. The connection lasts as long as `feed`.
void flushOutboxOnSignIn(AuthRedirectFeed& feed, std::function<QCoro::Task<>()> flush);

// The application's flush: SyncEngine::flushOutbox() of the engine in
// `locator` at once (ending a back-off), when one is registered there
// (nothing otherwise). Fails when the engine cannot be built.
QCoro::Task<> flushRegisteredOutbox(ServiceLocator& locator);

}  // namespace hc
