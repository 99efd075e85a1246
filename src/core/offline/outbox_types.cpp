#include "core/offline/outbox_types.h"

#include "store/zorel.h"

namespace hc {

// The outbox's records are not built yet: there is nothing to register.
void registerOutboxAdapters(store::Zorel& /*zorel*/) {}

}  // namespace hc
