#pragma once
// What a push must leave for later: the writes that inPushOrder would send
// after a write this push does not send (one whose direct request is still
// out, or an upload that goes after the JSON batch). Sent without it, an
// older write would overtake a newer one to the same record, or a write
// would name a record the server does not know yet.

#include "core/offline/sync_queue_record.h"

#include <QSet>
#include <QString>

#include <memory>
#include <vector>

namespace hc {

// The mutation keys of `notPushed` and of every record of `records` that
// inPushOrder puts after one of them, directly or through others.
QSet<QString> recordsWaitingBehind(std::vector<std::shared_ptr<SyncQueueRecord>> records,
                                   const QSet<QString>& notPushed);

}  // namespace hc
