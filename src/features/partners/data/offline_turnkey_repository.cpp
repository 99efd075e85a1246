/*
 * Reads the facility network and each facility's dashboard, and sends deploys and proxied writes,
 * with kept copies in the tenant's cache box to answer from when the server cannot. Both reads
 * parse a reply before storing it and fall back to the kept copy when anything on the way throws.
 * Writes leave through sendOrQueue with a fresh "offline_id" in the payload. A deploy also puts a
 * provisional row into the kept network list before it is sent; its outcome then confirms the row,
 * removes it or leaves it pending. The helpers at the top read and edit that kept JSON.
 */
#include "features/partners/data/offline_turnkey_repository.h"

#include "core/app_logger.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"
#include "core/offline/connectivity_watcher.h"
#include "core/storage/encrypted_storage.h"
#include "core/uuid.h"

#include <QDateTime>

#include <utility>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// The map rows of the kept network list; anything else stored there (a
// damaged copy) counts as no list.
std::vector<Json> turnkeyKeptNetworkRows(const JsonBox& box) {
  std::vector<Json> rows;
  const std::optional<Json> kept = box.find(turnkey_cache::network);
  // An absent or null entry is the normal state before the first fetch, so it gives an empty list
  // without the warning that a damaged one gets.
  if (!kept || kept->is_null()) return rows;
  if (!kept->is_array()) {
    logWarning(u"[TurnkeyRepository] The kept network list is not a list"_s);
    return rows;
  }
  for (const Json& row : *kept) {
    if (row.is_object()) rows.push_back(row);
  }
  return rows;
}

std::vector<ManagedFacility> turnkeyFacilitiesOf(const std::vector<Json>& rows) {
  std::vector<ManagedFacility> facilities;
  facilities.reserve(rows.size());
  for (const Json& row : rows) facilities.push_back(ManagedFacility::fromJson(row));
  return facilities;
}

// The kept dashboard of a facility, parsed; none when absent or unreadable.
std::optional<ProxyDashboard> turnkeyKeptDashboard(const JsonBox& box, const QString& key) {
  const std::optional<Json> kept = box.find(key);
  if (!kept || !kept->is_object()) return std::nullopt;
  // A copy that fails to parse is reported as absent instead of throwing, so
  // fetchFacilityDashboard can go on to the server or the placeholder.
  try {
    return parseProxyDashboard(*kept);
  } catch (const std::exception& e) {
    logWarning(u"[TurnkeyRepository] A kept facility dashboard could not be read"_s,
               QString::fromUtf8(e.what()));
    return std::nullopt;
  }
}

// The text of `key` in `body` when present and not null.
std::optional<std::string> turnkeyBodyText(const Json& body, std::string_view key) {
  const Json& value = member(body, key);
  if (value.is_null()) return std::nullopt;
  return textForm(value);
}

// The row this device keeps for a deploy until the server's list has it.
Json turnkeyLocalFacilityRow(bool isHospital, const Json& body, const QString& offlineId) {
  // The first name that is present wins: "clinic_name", then "hospital_name", then the fixed text.
  // An empty "clinic_name" still counts as present and is kept as it is.
  const std::string name =
      turnkeyBodyText(body, "clinic_name")
          .value_or(turnkeyBodyText(body, "hospital_name").value_or(std::string("Deployed Node")));
  // The offline id as "id" together with "pending_sync" true is what turnkeyChangeLocalRow
  // searches for later, so both must stay in step with that search.
  return Json{{"id", toStd(offlineId)},
              {"name", name},
              {"facility_type", isHospital ? "hospital" : "clinic"},
              {"facility_type_display", isHospital ? "Hospital" : "Clinic"},
              {"subdomain", turnkeyBodyText(body, "subdomain").value_or(std::string())},
              {"phone", turnkeyBodyText(body, "phone_number").value_or(std::string())},
              {"is_active", true},
              {"created_at", toStd(QDateTime::currentDateTime().toString(Qt::ISODate))},
              {"pending_sync", true}};
}

// Applies `change` to the kept row of a pending deploy `offlineId`.
template <typename Change>
void turnkeyChangeLocalRow(JsonBox box, const QString& offlineId, Change change) {
  // The list is read again here instead of being carried over from the deploy, because it may have
  // been rewritten while the request was under way. If no row matches any more, nothing is stored.
  std::vector<Json> rows = turnkeyKeptNetworkRows(box);
  const std::string id = toStd(offlineId);
  for (auto it = rows.begin(); it != rows.end(); ++it) {
    if (member(*it, "id") == id && member(*it, "pending_sync") == true) {
      // `change` may erase the row and so invalidate `it`; the loop therefore has to store the
      // list and return without touching the iterator again.
      change(rows, it);
      box.put(turnkey_cache::network, Json(rows));
      return;
    }
  }
}

QString turnkeyProxyPath(const QString& facilityId, const QString& tail) {
  // `tail` is appended as it stands and must bring its own closing slash: "ward/add/" ends up
  // directly after the facility's segment and one slash.
  return u"b2b/turnkey/proxy/"_s + pathSegment(facilityId) + u'/' + tail;
}

}  // namespace

OfflineTurnkeyRepository::OfflineTurnkeyRepository(WriteChannel channel)
    : channel_(std::move(channel)) {}

bool OfflineTurnkeyRepository::offline() const {
  // The channel's own check takes precedence when it is set; otherwise the application-wide one
  // answers. It is asked anew on each call, so a change of connectivity counts from the next call.
  return channel_.offline ? channel_.offline() : isOffline();
}

QString OfflineTurnkeyRepository::newOfflineId() const {
  return channel_.uuids ? channel_.uuids() : newUuidV4();
}

QCoro::Task<std::vector<ManagedFacility>> OfflineTurnkeyRepository::fetchNetwork() {
  EncryptedStorage& storage = encryptedStorage();
  JsonBox box = storage.openTenantCacheBox(turnkey_cache::box, storage.activeTenant());
  if (!offline()) {
    try {
      const ApiReply reply = co_await channel_.client->get(u"b2b/turnkey/network/"_s);
      checkTurnkeyReply(reply.body);
      const Json& data = member(reply.body, "data");
      // A reply without a proper list is thrown into the catch below, so it leaves the kept list
      // untouched instead of emptying it. An empty list is valid and does replace it.
      if (!data.is_array()) throw FormatError("The network reply's \"data\" is not a list.");
      std::vector<Json> rows;
      for (const Json& row : data) {
        if (row.is_object()) {
          rows.push_back(row);
        } else {
          logWarning(u"[TurnkeyRepository] A network row that is not a map was left out"_s);
        }
      }
      // Parsing comes before the put: if a row makes fromJson throw, the previous kept list
      // survives and is used for the answer.
      std::vector<ManagedFacility> facilities = turnkeyFacilitiesOf(rows);
      box.put(turnkey_cache::network, Json(rows));
      co_return facilities;
    } catch (...) {
      logWarning(u"[TurnkeyRepository] The network list answers from the kept copy"_s,
                 std::current_exception());
    }
  }
  co_return turnkeyFacilitiesOf(turnkeyKeptNetworkRows(box));
}

QCoro::Task<WriteOutcome> OfflineTurnkeyRepository::deployFacility(bool isHospital, Json body) {
  // A string key cannot be set on a list or a plain value, so anything but a map is replaced by an
  // empty map before the id goes in.
  if (!body.is_object()) body = Json::object();
  // The id goes with the write both ways (sendOrQueue keeps it), so the local
  // row names the deploy the server will receive.
  const QString offlineId = newOfflineId();
  body["offline_id"] = toStd(offlineId);

  EncryptedStorage& storage = encryptedStorage();
  JsonBox box = storage.openTenantCacheBox(turnkey_cache::box, storage.activeTenant());
  std::vector<Json> rows = turnkeyKeptNetworkRows(box);
  // The new row goes first in the list and is stored before the send, so a read from the kept copy
  // already shows the facility while the deploy is waiting. It is built from `body` here because
  // `body` is moved into the request below.
  rows.insert(rows.begin(), turnkeyLocalFacilityRow(isHospital, body, offlineId));
  box.put(turnkey_cache::network, Json(rows));

  WriteRequest request{
      .endpoint =
          isHospital ? u"b2b/turnkey/deploy/hospital/"_s : u"b2b/turnkey/deploy/solo-clinic/"_s,
      .payload = std::move(body),
      .priority = turnkey_priority::deploy,
      .refusalFallback = QString::fromUtf16(kTurnkeyReplyFallback),
      // Turned down: the facility does not exist, so its row goes.
      .rollback =
          [box, offlineId] {
            turnkeyChangeLocalRow(box, offlineId,
                                  [](std::vector<Json>& all, auto it) { all.erase(it); });
          },
  };
  const WriteOutcome outcome = co_await sendOrQueue(channel_, std::move(request));
  // Three endings are possible: posted confirms the row here, a refusal has it removed by the
  // rollback, and a queued write leaves it in place with "pending_sync" still set.
  if (outcome.isPosted()) {
    // The server has it: the row takes the server's id until the next list.
    const Json& serverId = member(member(outcome.reply, "data"), "clinic_id");
    turnkeyChangeLocalRow(box, offlineId, [&](std::vector<Json>&, auto it) {
      // Without a "clinic_id" in the reply the row keeps its offline id, but it still stops being
      // pending. After that turnkeyChangeLocalRow no longer finds it.
      if (!serverId.is_null()) (*it)["id"] = textForm(serverId);
      it->erase("pending_sync");
    });
  }
  co_return outcome;
}

QCoro::Task<ProxyDashboard> OfflineTurnkeyRepository::fetchFacilityDashboard(QString facilityId) {
  // An empty id names no facility: nothing to ask the server for.
  if (facilityId.trimmed().isEmpty()) co_return placeholderProxyDashboard(facilityId);
  EncryptedStorage& storage = encryptedStorage();
  JsonBox box = storage.openTenantCacheBox(turnkey_cache::box, storage.activeTenant());
  const QString key = turnkey_cache::dashboardPrefix + facilityId;
  // Being offline only shortens the way when a readable copy exists. Without one the request is
  // still tried, unlike in fetchNetwork, which goes straight to the kept list.
  if (offline()) {
    if (std::optional<ProxyDashboard> kept = turnkeyKeptDashboard(box, key)) co_return *kept;
  }
  try {
    const ApiReply reply =
        co_await channel_.client->get(turnkeyProxyPath(facilityId, u"dashboard/"_s));
    checkTurnkeyReply(reply.body);
    const Json& data = member(reply.body, "data");
    // Read before it is kept: a dashboard that cannot be shown never
    // replaces one that can.
    ProxyDashboard dashboard = parseProxyDashboard(data);
    box.put(key, data);
    co_return dashboard;
  } catch (...) {
    logWarning(u"[TurnkeyRepository] A facility dashboard answers from the kept copy"_s,
               std::current_exception());
  }
  // Reached after any failure above. The placeholder is the last resort, so the caller gets a
  // dashboard even for a facility that was never fetched.
  co_return turnkeyKeptDashboard(box, key).value_or(placeholderProxyDashboard(facilityId));
}

QCoro::Task<WriteOutcome> OfflineTurnkeyRepository::write(QString path, Json payload,
                                                          int priority) {
  if (!payload.is_object()) payload = Json::object();
  // Each write is a new one to the server: it never reuses an id it was given.
  payload["offline_id"] = toStd(newOfflineId());
  // No rollback is set, since these writes change nothing in the kept copies that a refusal would
  // have to undo.
  WriteRequest request{.endpoint = std::move(path),
                       .payload = std::move(payload),
                       .priority = priority,
                       .refusalFallback = QString::fromUtf16(kTurnkeyReplyFallback)};
  co_return co_await sendOrQueue(channel_, std::move(request));
}

QCoro::Task<WriteOutcome> OfflineTurnkeyRepository::addWard(QString facilityId, Json payload) {
  // This is a plain function that hands on the task of write, not a coroutine. That works because
  // write takes the path and payload by value, so its coroutine owns them after this call has
  // returned.
  return write(turnkeyProxyPath(facilityId, u"ward/add/"_s), std::move(payload),
               turnkey_priority::ward);
}

QCoro::Task<WriteOutcome> OfflineTurnkeyRepository::addDepartment(QString facilityId,
                                                                  Json payload) {
  return write(turnkeyProxyPath(facilityId, u"department/add/"_s), std::move(payload),
               turnkey_priority::department);
}

QCoro::Task<WriteOutcome> OfflineTurnkeyRepository::hireStaff(QString facilityId, Json payload) {
  return write(turnkeyProxyPath(facilityId, u"staff/hire/"_s), std::move(payload),
               turnkey_priority::hire);
}

}  // namespace hc
