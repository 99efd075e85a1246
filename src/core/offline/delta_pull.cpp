/*
 * Asks the server for changes since the stored watermark and applies them to one tenant's boxes.
 * The reply is first turned into a PullPlan in memory, so a malformed one throws before a row is
 * written. Then rows, deletions and finally the watermark are written in that order. The key and
 * watermark helpers are shared with the facility hydration, so both store patients under the same
 * keys.
 */
#include "core/offline/delta_pull.h"

#include "core/app_logger.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/offline/outbox_boxes.h"

#include <utility>
#include <vector>

namespace hc {

namespace {

// The delta lists that are stored, with their box and the member that keys a row.
struct DeltaList {
  const char* member;
  const char* box;
  const char* primaryKey;
};
// Rows are taken from these two lists only, while tombstones may name any entity that boxForEntity
// knows, such as "prescription".
constexpr DeltaList kDeltaLists[] = {
    {"patients", "patients_ssot", "patient_id"},
    {"appointments", "appointments_ssot", "appointment_id"},
};

using Entries = std::vector<std::pair<QString, Json>>;

// What one reply asks of the local boxes, read and checked as a whole before
// anything is written.
struct PullPlan {
  std::vector<std::pair<QString, Entries>> rows;         // box -> rows
  std::vector<std::pair<QString, QStringList>> deletes;  // box -> identifiers
  std::optional<QString> watermark;                      // always set once the plan is made
};

PullPlan planPull(const Json& body) {
  const Json& delta = requireObject(body, "delta");
  const Json& tombstones = requireObject(body, "tombstones");
  PullPlan plan;
  plan.watermark = watermarkText(member(body, "server_timestamp"));
  // A null timestamp fails the whole pull, because without a new watermark there would be nothing
  // to move on to.
  if (!plan.watermark) throw FormatError("Expected a text under \"server_timestamp\"");
  for (const auto& list : kDeltaLists) {
    if (!has(delta, list.member)) continue;
    Entries entries;
    for (const Json& row : requireArray(delta, list.member)) {
      // A row with no usable key is skipped and does not fail the pull.
      if (auto key = rowKey(row, list.primaryKey)) entries.emplace_back(*key, row);
    }
    plan.rows.emplace_back(QString::fromLatin1(list.box), std::move(entries));
  }
  for (const auto& [entity, ids] : tombstones.items()) {
    const auto box = boxForEntity(fromStd(entity));
    // An entity without a local box is passed over before its identifiers are checked, so it
    // cannot fail the pull.
    if (!box) continue;
    QStringList keys;
    // Box keys are text, so a numeric identifier 42 has to become "42" to match.
    for (const Json& id : requireArray(tombstones, entity)) keys.push_back(textFormQ(id));
    plan.deletes.emplace_back(*box, std::move(keys));
  }
  return plan;
}

}  // namespace

std::optional<QString> boxForEntity(const QString& entityName) {
  const QString name = entityName.toLower();
  if (name == QLatin1String("patient")) return QStringLiteral("patients_ssot");
  if (name == QLatin1String("appointment")) return QStringLiteral("appointments_ssot");
  if (name == QLatin1String("prescription")) return QStringLiteral("prescriptions_ssot");
  if (name == QLatin1String("emergency_triage")) return QStringLiteral("er_triage_ssot");
  return std::nullopt;
}

std::optional<QString> rowKey(const Json& row, std::string_view primaryKey) {
  if (auto key = optionalText(row, primaryKey)) return key;
  return optionalText(row, "id");
}

std::optional<QString> watermarkText(const Json& serverTimestamp) {
  if (serverTimestamp.is_null()) return std::nullopt;
  if (serverTimestamp.is_string() || serverTimestamp.is_number()) return textFormQ(serverTimestamp);
  throw FormatError("Expected a text under \"server_timestamp\"");
}

std::optional<QString> storedWatermark(const JsonBox& metadata) {
  const Json stored = metadata.get(sync_metadata_keys::lastSyncedAt);
  // Installations that kept a numeric watermark read it as its text form.
  if (stored.is_string() || stored.is_number()) return textFormQ(stored);
  return std::nullopt;
}

QCoro::Task<> runDeltaPull(ApiClient& client, OutboxBoxes& boxes, std::optional<QString> tenant,
                           TenantStillCurrent stillCurrent) {
  std::exception_ptr failure;
  try {
    JsonBox metadata(co_await boxes.openTenantBox(outbox_box::metadata, tenant));
    QueryParams query;
    if (const auto watermark = storedWatermark(metadata))
      query.emplace_back(sync_metadata_keys::lastSyncedAt, *watermark);

    const ApiReply reply = co_await client.get(QStringLiteral("sync/pull/"), std::move(query));
    // Leaves before the plan is made, so the watermark stays and the next pull asks for the same
    // span.
    if (reply.status != 200 || member(reply.body, "status") != "success") co_return;

    const PullPlan plan = planPull(reply.body);
    bool current = true;
    // Asked after the reply, since the session may have changed during the request. The writes
    // below name the tenant themselves, so they stay in its boxes even if it changes later.
    if (stillCurrent) current = co_await stillCurrent();
    if (!current) {
      logWarning(QStringLiteral("Delta pull dropped: the session changed tenant meanwhile"));
      co_return;
    }
    for (const auto& rows : plan.rows) {
      if (rows.second.empty()) continue;
      JsonBox box(co_await boxes.openTenantBox(rows.first, tenant));
      box.putAll(rows.second);
    }
    // Deletions follow the rows, so an identifier found in both ends up deleted.
    for (const auto& deletes : plan.deletes) {
      if (deletes.second.isEmpty()) continue;
      JsonBox box(co_await boxes.openTenantBox(deletes.first, tenant));
      box.removeAll(deletes.second);
    }
    // Written last: if a box throws above, the old watermark remains and the next pull fetches the
    // same changes again under the same keys.
    metadata.put(sync_metadata_keys::lastSyncedAt, toStd(*plan.watermark));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) logWarning(QStringLiteral("Delta pull failure: ") + errorTextQ(failure));
}

}  // namespace hc
