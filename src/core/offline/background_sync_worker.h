#pragma once
// The background sync task: the outbox delivered while no window is open.
//
// The operating system's scheduler starts the application's own binary with
// "--background-sync <task name>" (see the README for a systemd timer, a cron
// line and a Task Scheduler entry); main() hands over to callbackDispatcher(),
// which runs runBackgroundSync() in this process and turns its verdict into
// the exit status. Nothing in the application registers the task.
//
// The task is an execution context of its own: its store instance, secure
// storage, server client and sync engine are separate from the application's.
// It reaches the same box files with the same keys, but only while the
// application does not hold them (box locks): a run while the application is
// running fails without touching any box file.

#include "core/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace hc {

// One run: logs "Background sync task started: <task name>", opens the secure
// storage, the store and the core boxes as the application does, builds a
// server client and a sync engine of its own, starts the engine on the
// connectivity stream and awaits one outbox push (which ends with a delta
// pull). True when the push ran (also when it found no network and did
// nothing); any failure is reported as "Background sync task failed:" and
// gives false. The task name is used only in the log line; `input` is
// ignored. Uses the secure storage, session and encrypted storage of this
// execution context when they are installed, and installs the desktop ones
// otherwise. Never throws.
QCoro::Task<bool> runBackgroundSync(QString taskName, Json input = nullptr);

// The background entry point: runs runBackgroundSync(taskName) to its end in
// an event loop of its own and returns the process exit status, 0 for
// success and 1 for failure. Needs the application object of this process
// (a QCoreApplication: the task has no window and may run without a display).
int callbackDispatcher(const QString& taskName);

}  // namespace hc
