/*
 * Fills the local boxes from a single bootstrap reply and marks the facility as hydrated.
 * hydrateFacility notes the tenant, awaits the reply, plans all writes in memory, checks that the
 * tenant is still the same and only then writes. The stored watermark is the one runDeltaPull
 * sends, so later pulls continue from this reply.
 */
#include "core/offline/facility_hydration_service.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/error_reporter.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/offline/delta_pull.h"
#include "core/storage/encrypted_storage.h"

#include <utility>
#include <vector>

namespace hc {

namespace {

using Entries = std::vector<std::pair<QString, Json>>;

// The rows of one list keyed by "id" as text ("null" for a row without one).
Entries rowsById(const Json& list, std::string_view name) {
  Entries entries;
  for (const Json& row : list) {
    // One row that is not an object rejects the whole reply, before anything is written.
    if (!row.is_object()) throw FormatError("Expected objects in \"" + std::string(name) + "\"");
    entries.emplace_back(textFormQ(member(row, "id")), row);
  }
  return entries;
}

// An optional member of the given kind: absent (or null) gives an empty value.
const Json& optionalMember(const Json& object, std::string_view key, bool list) {
  // Static, because the function returns references that must outlive the call.
  static const Json emptyObject = Json::object();
  static const Json emptyList = Json::array();
  const Json& value = member(object, key);
  if (value.is_null()) return list ? emptyList : emptyObject;
  // A value of the wrong kind throws here instead of passing as empty.
  return list ? requireArray(object, key) : requireObject(object, key);
}

struct HydrationPlan {
  std::vector<std::pair<QString, Entries>> boxes;
  std::optional<QString> watermark;
};

HydrationPlan planHydration(const Json& body) {
  const Json& catalogs = optionalMember(body, "catalogs", false);
  const Json& infrastructure = optionalMember(body, "infrastructure", false);
  const Json& patients = optionalMember(body, "patients", true);

  HydrationPlan plan;
  // The box name is derived from the list name: "medications" goes to "medications_catalog", and
  // "beds" below to "beds_ssot". A list that is absent gets no entry in the plan.
  for (const char* list : {"medications", "diagnoses", "procedures", "packages"}) {
    if (!has(catalogs, list)) continue;
    plan.boxes.emplace_back(QString::fromLatin1(list) + QStringLiteral("_catalog"),
                            rowsById(optionalMember(catalogs, list, true), list));
  }
  for (const char* list : {"beds", "wards", "doctors"}) {
    if (!has(infrastructure, list)) continue;
    plan.boxes.emplace_back(QString::fromLatin1(list) + QStringLiteral("_ssot"),
                            rowsById(optionalMember(infrastructure, list, true), list));
  }
  Entries patientRows;
  for (const Json& row : patients) {
    // Keyed by "patient_id" first, as in the delta pull, so that a later change to the patient
    // lands on the same key. A row with neither key is skipped, unlike in rowsById.
    if (auto key = rowKey(row, "patient_id")) patientRows.emplace_back(*key, row);
  }
  plan.boxes.emplace_back(QStringLiteral("patients_ssot"), std::move(patientRows));
  // May stay empty here, whereas the delta pull insists on a timestamp.
  plan.watermark = watermarkText(member(body, "server_timestamp"));
  return plan;
}

}  // namespace

FacilityHydrationService::FacilityHydrationService(std::shared_ptr<ApiClient> client)
    : client_(std::move(client)) {}

bool FacilityHydrationService::isFacilityHydrated() const {
  // Only a stored boolean true counts; a missing flag or another value reads as not hydrated.
  return openCacheBox(core_boxes::syncMetadata).get(sync_metadata_keys::isHydrated) == Json(true);
}

QCoro::Task<bool> FacilityHydrationService::hydrateFacility() {
  logInfo(QStringLiteral("Starting Initial Facility Hydration & Catalog Pre-population..."));
  std::exception_ptr failure;
  try {
    EncryptedStorage& storage = encryptedStorage();
    // Taken before the request, so the reply is tied to the tenant it was asked for.
    const std::optional<QString> tenant = storage.activeTenant();
    const ApiReply reply = co_await client_->get(QStringLiteral("sync/bootstrap/"));
    if (reply.status != 200 || member(reply.body, "status") != "success") {
      logWarning(QStringLiteral("Bootstrap hydration API responded with non-success state."));
      co_return false;
    }
    const HydrationPlan plan = planHydration(reply.body);
    // The session can change while the request is awaited. From here to the last write nothing is
    // awaited, so one check is enough.
    if (storage.activeTenant() != tenant) {
      logWarning(QStringLiteral("Hydration dropped: the session changed tenant meanwhile"));
      co_return false;
    }
    for (const auto& [box, entries] : plan.boxes) {
      JsonBox target = storage.openTenantCacheBox(box, tenant);
      // Rows are added to what the box holds; nothing is cleared first, so rows missing from the
      // reply stay.
      if (!entries.empty()) target.putAll(entries);
    }
    JsonBox metadata = storage.openTenantCacheBox(core_boxes::syncMetadata, tenant);
    if (plan.watermark) {
      metadata.put(sync_metadata_keys::lastSyncedAt, toStd(*plan.watermark));
    } else {
      // An older watermark does not belong to this reply. Without one, the next delta pull sends
      // no "last_synced_at" and runs as a first pull.
      metadata.remove(sync_metadata_keys::lastSyncedAt);
    }
    // Set after all other writes, so a first hydration that throws midway does not count as done.
    metadata.put(sync_metadata_keys::isHydrated, true);
    logInfo(QStringLiteral("✅ Initial Offline Hydration completed successfully."));
    co_return true;
  } catch (...) {
    // A handler cannot contain co_await, so the exception is carried out of it and reported below.
    failure = std::current_exception();
  }
  co_await reportError(QStringLiteral("Failed to complete Initial Hydration"), failure,
                       currentStackTrace());
  co_return false;
}

}  // namespace hc
