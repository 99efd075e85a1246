/*
 * Registers the outbox's two type adapters; the check before each makes repeated calls on the same
 * store harmless.
 */
#include "core/offline/outbox_types.h"

#include "core/offline/sync_queue_record.h"

#include "store/zorel.h"

namespace hc {

void registerOutboxAdapters(store::Zorel& zorel) {
  if (!zorel.isAdapterRegistered(kSyncStatusTypeId))
    zorel.registerAdapter(std::make_shared<SyncStatusAdapter>());
  if (!zorel.isAdapterRegistered(kSyncQueueRecordTypeId))
    zorel.registerAdapter(std::make_shared<SyncQueueRecordAdapter>());
}

}  // namespace hc
