#pragma once
// The delta pull: the server's changes since the last watermark, written into
// the local record boxes ("patients_ssot", "appointments_ssot", ...), with
// deletions as tombstones.
//
//   GET "sync/pull/" ?last_synced_at=<watermark>   (no parameter on the first pull)
//   {"status": "success",
//    "delta": {"patients": [...], "appointments": [...]},   each list optional
//    "tombstones": {<entity name>: [<identifier>, ...]},
//    "server_timestamp": "<text>"}
//
// The watermark lives in the tenant's "sync_metadata" under "last_synced_at"
// and moves only after a complete pull. SyncEngine::pullDelta runs it; the facility hydration
// shares the row keys and the metadata keys.

#include "core/json.h"
#include "core/storage/json_box.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace hc {

class ApiClient;
class OutboxBoxes;

namespace sync_metadata_keys {
inline const QString lastSyncedAt = QStringLiteral("last_synced_at");
inline const QString isHydrated = QStringLiteral("is_hydrated");
}  // namespace sync_metadata_keys

// The local record box of an entity name (compared lower-cased): "patient" ->
// "patients_ssot", "appointment" -> "appointments_ssot", "prescription" ->
// "prescriptions_ssot", "emergency_triage" -> "er_triage_ssot"; none otherwise.
std::optional<QString> boxForEntity(const QString& entityName);

// The key of a received row: `primaryKey` as text, else "id" as text; none
// when the row has neither (or is not an object).
std::optional<QString> rowKey(const Json& row, std::string_view primaryKey);

// A server timestamp as it is kept under "last_synced_at": a text as it is, a
// number in its text form (a watermark is always text, so a numeric one never
// breaks later pulls); none for null. Other values are a FormatError.
std::optional<QString> watermarkText(const Json& serverTimestamp);

// The watermark stored in `metadata`, or none.
std::optional<QString> storedWatermark(const JsonBox& metadata);

// Whether the session still holds the tenant a pull was asked for.
using TenantStillCurrent = std::function<QCoro::Task<bool>()>;

// One delta pull of `tenant` (the session's when the request was made; none:
// no tenant) through `client` into that tenant's boxes and watermark, opened
// through `boxes`. Never fails: any failure (no reply, an error status, a
// missing or mistyped member, a box that cannot be written) is logged as the
// warning "Delta pull failure: <error>" and the watermark stays as it was. A
// reply other than 200 with "status" "success" writes and logs nothing. The
// whole reply is checked before the first row is written; when
// `stillCurrent` says the session moved to another tenant meanwhile, nothing
// is written.
QCoro::Task<> runDeltaPull(ApiClient& client, OutboxBoxes& boxes,
                           std::optional<QString> tenant = std::nullopt,
                           TenantStillCurrent stillCurrent = {});

}  // namespace hc
