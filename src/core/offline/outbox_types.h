#pragma once
// The outbox's stored record types, as the core boxes need them.

namespace hc::store {
class Zorel;
}

namespace hc {

// Registers with `zorel` the type adapters of the outbox records (the sync
// status, type id 1, and the queued record, type id 2), each only when no
// adapter is registered under its type id yet: it runs every time the core
// boxes are mounted, before "sync_queue_records" is opened.
void registerOutboxAdapters(store::Zorel& zorel);

}  // namespace hc
