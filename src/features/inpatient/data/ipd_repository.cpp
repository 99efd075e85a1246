/*
 * Serves the inpatient board: reads of statistics, emergency cases and ward rounds, and the writes
 * that admit, transfer, discharge and record vitals. Reads try the server unless the device is
 * offline, store a reply that passes its checks, and otherwise answer from the tenant's cache.
 * Writes share one path through `write` into sendOrQueue, each carrying a fresh offline id.
 * Admitting a patient and recording a round also change the cache before sending, and pass along
 * an undo step that takes the change back.
 */
#include "features/inpatient/data/ipd_repository.h"

#include "core/app_logger.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"
#include "core/offline/connectivity_watcher.h"
#include "core/storage/encrypted_storage.h"
#include "core/uuid.h"
#include "features/inpatient/data/bed.h"

namespace hc {

namespace {

using namespace Qt::StringLiterals;

std::optional<QString> ipdActiveTenant() {
  return encryptedStorage().activeTenant();
}

// The board's cache box of `tenant`: a reply that arrives after the user
// changed never lands in the next facility's copy.
JsonBox ipdCacheOf(const std::optional<QString>& tenant) {
  return encryptedStorage().openTenantCacheBox(ipd_cache::box, tenant);
}

QString wardRoundsPath(qint64 wardId) {
  return u"hospital/ward/"_s + pathSegment(QString::number(wardId)) + u"/rounds/"_s;
}

// The "data" list of a read reply: missing is empty, anything but a list is
// malformed.
const Json& replyDataList(const Json& body) {
  // Static because a reference to it is returned. Otherwise the result points into `body`, which
  // must outlive its use.
  static const Json empty = Json::array();
  const Json& data = member(body, "data");
  if (data.is_null()) return empty;
  if (!data.is_array()) throw FormatError("\"data\" is not a list");
  return data;
}

}  // namespace

QString ipd_cache::wardRoundsKey(qint64 wardId) {
  return u"ward_rounds_"_s + QString::number(wardId);
}

IpdRepository::IpdRepository(WriteChannel channel, Clock& clock)
    : channel_(std::move(channel)), clock_(clock) {}

bool IpdRepository::offline() const {
  return channel_.offline ? channel_.offline() : isOffline();
}

QString IpdRepository::newOfflineId() const {
  return channel_.uuids ? channel_.uuids() : newUuidV4();
}

// The single way out for the board's writes, so they all share the channel and the fallback
// message for refusals. `rollback` may be empty, as it is for transfers and discharges, which
// change nothing in the cache.
QCoro::Task<WriteOutcome> IpdRepository::write(QString endpoint, Json payload, int priority,
                                               std::function<void()> rollback) {
  WriteRequest request{.endpoint = std::move(endpoint),
                       .payload = std::move(payload),
                       .priority = priority,
                       .refusalFallback = u"IPD API Error"_s};
  request.rollback = std::move(rollback);
  co_return co_await sendOrQueue(channel_, std::move(request));
}

QCoro::Task<Json> IpdRepository::fetchHospitalStats() {
  const std::optional<QString> tenant = ipdActiveTenant();
  if (!offline()) {
    try {
      const ApiReply reply = co_await channel_.client->get(u"hospital-stats/"_s);
      checkIpdReply(reply.body);
      const Json& data = member(reply.body, "data");
      // Called only as a check. The map is stored and returned as the server sent it, so keys that
      // hospitalStatsFrom would leave out stay available.
      hospitalStatsFrom(data);  // throws unless both lists are lists
      ipdCacheOf(tenant).put(ipd_cache::hospitalStatsKey, data);
      co_return data;
    } catch (...) {
      logWarning(u"Online hospital stats fetch failed, reading offline cache"_s,
                 std::current_exception());
    }
  }
  const std::optional<Json> stored = ipdCacheOf(tenant).find(ipd_cache::hospitalStatsKey);
  // With no usable copy the caller still gets both lists, empty, so it need not tell a first
  // offline start from an empty hospital.
  if (!stored || !stored->is_object()) {
    co_return Json{{"beds", Json::array()}, {"wards", Json::array()}};
  }
  co_return *stored;
}

// Shows the bed as taken in the cached statistics before the server has answered, and returns the
// function that reverses this. The result is empty when nothing was changed: no stored statistics,
// no matching bed, or a cache error.
std::function<void()> IpdRepository::markBedOccupiedInCache(qint64 bedId) {
  try {
    const std::optional<QString> tenant = ipdActiveTenant();
    JsonBox box = ipdCacheOf(tenant);
    const std::optional<Json> stored = box.find(ipd_cache::hospitalStatsKey);
    if (!stored || !stored->is_object()) return {};
    Json stats = *stored;
    // A copy, so `*stored` keeps the statistics as they were, which is what the undo step needs.
    Json beds = member(stats, "beds").is_array() ? stats["beds"] : Json::array();
    bool changed = false;
    for (Json& bed : beds) {
      // Ids are compared as JSON values: the number 7 matches bed 7, the text "7" does not.
      if (!bed.is_object() || member(bed, "id") != Json(bedId)) continue;
      bed["status"] = "occupied";
      bed["patient_name"] = "Admitted Patient";
      changed = true;
    }
    if (!changed) return {};
    stats["beds"] = std::move(beds);
    box.put(ipd_cache::hospitalStatsKey, stats);
    // The undo step owns copies of the tenant and of both states, since it can run long after this
    // call has ended. It puts back the whole earlier map, not just the one bed, hence the check
    // that the cache still holds exactly what was written here.
    return [tenant, before = *stored, written = stats] {
      JsonBox cache = ipdCacheOf(tenant);
      // A load that replaced the statistics since has the server's word.
      if (cache.find(ipd_cache::hospitalStatsKey) == written) {
        cache.put(ipd_cache::hospitalStatsKey, before);
      }
    };
  } catch (...) {
    // Marking the bed is only a convenience for display, so a cache error is logged and the
    // admission goes ahead without an undo step.
    logWarning(u"Could not mark the admitted bed in the cached ward layout"_s,
               std::current_exception());
    return {};
  }
}

QCoro::Task<WriteOutcome> IpdRepository::admitPatient(QString patientId, qint64 bedId,
                                                      QString reason) {
  Json payload{{"offline_id", toStd(newOfflineId())},
               {"patient_id", toStd(patientId)},
               {"bed_id", bedId},
               {"admission_reason", toStd(reason)}};
  // Done before the write starts, so the cached layout shows the bed as occupied while the request
  // is under way, and the undo step is ready to go with it.
  std::function<void()> undo = markBedOccupiedInCache(bedId);
  co_return co_await write(u"hospital/admit/"_s, std::move(payload), 100, std::move(undo));
}

QCoro::Task<std::vector<Json>> IpdRepository::fetchErTriage() {
  const QString context = u"Emergency list"_s;
  const std::optional<QString> tenant = ipdActiveTenant();
  if (!offline()) {
    try {
      const ApiReply reply = co_await channel_.client->get(u"hospital/er/triage/"_s);
      checkIpdReply(reply.body);
      std::vector<Json> rows = readableErCaseRows(replyDataList(reply.body), context);
      ipdCacheOf(tenant).put(ipd_cache::erTriageKey, Json(rows));
      co_return rows;
    } catch (...) {
      // The cached list answers.
    }
  }
  // The stored rows pass through the same reader as a fresh reply, so a row that no longer reads
  // is skipped here too.
  co_return readableErCaseRows(ipdCacheOf(tenant).get(ipd_cache::erTriageKey, Json::array()),
                               context);
}

QCoro::Task<WriteOutcome> IpdRepository::requestBedTransfer(qint64 admissionId,
                                                            qint64 targetBedId) {
  Json payload{{"offline_id", toStd(newOfflineId())},
               {"admission_id", admissionId},
               {"target_bed_id", targetBedId}};
  co_return co_await write(u"hospital/beds/transfer-patient/"_s, std::move(payload), 90);
}

QCoro::Task<std::vector<WardRound>> IpdRepository::fetchWardRounds(qint64 wardId) {
  const QString context = u"Ward rounds"_s;
  const QString key = ipd_cache::wardRoundsKey(wardId);
  const std::optional<QString> tenant = ipdActiveTenant();
  // Unset means that the server gave no usable answer. A list that is set but empty is a real
  // answer, a ward without rounds, and must not fall back to the cache.
  std::optional<std::vector<Json>> rows;
  if (!offline()) {
    try {
      const ApiReply reply = co_await channel_.client->get(wardRoundsPath(wardId));
      checkIpdReply(reply.body);
      rows = readableWardRoundRows(replyDataList(reply.body), context);
      ipdCacheOf(tenant).put(key, Json(*rows));
    } catch (...) {
      // Needed when the reply was read but storing it failed: `rows` is already set then, and
      // clearing it sends the call to the cached copy.
      rows.reset();
    }
  }
  if (!rows) rows = readableWardRoundRows(ipdCacheOf(tenant).get(key, Json::array()), context);
  std::vector<WardRound> rounds;
  rounds.reserve(rows->size());
  // Cannot meet a wrong type: each row has already passed this same reader in
  // readableWardRoundRows.
  for (const Json& row : *rows) rounds.push_back(wardRoundFromJson(row));
  co_return rounds;
}

// Puts the round at the top of the ward's cached list first, then sends it, and returns the
// outcome with the round to show. That is the server's round if it was posted and its reply reads,
// and the local one otherwise.
QCoro::Task<RoundWrite> IpdRepository::recordWardRound(BedsideVitals vitals) {
  // One clock reading serves the payload and the local row, so both carry the same recorded time.
  const QDateTime now = clock_.now();
  const QString recordedAt = localIsoText(now);
  Json payload{{"offline_id", toStd(newOfflineId())},
               {"patient_id", vitals.patientId},
               {"notes", toStd(vitals.notes)},
               {"temperature", vitals.temperature},
               {"systolic_bp", vitals.systolicBp},
               {"diastolic_bp", vitals.diastolicBp},
               {"pulse_rate", vitals.pulseRate},
               {"resp_rate", vitals.respRate},
               {"oxygen_saturation", vitals.oxygenSaturation},
               {"recorded_at", toStd(recordedAt)}};
  const Json localRow{{"id", now.toMSecsSinceEpoch()},
                      {"temperature", vitals.temperature},
                      {"systolic_bp", vitals.systolicBp},
                      {"diastolic_bp", vitals.diastolicBp},
                      {"pulse_rate", vitals.pulseRate},
                      {"resp_rate", vitals.respRate},
                      {"oxygen_saturation", vitals.oxygenSaturation},
                      {"clinical_notes", toStd(vitals.notes)},
                      {"recorded_by_name", "Nurse"},
                      {"recorded_at", toStd(recordedAt)},
                      {"_is_offline", true}};

  const QString key = ipd_cache::wardRoundsKey(vitals.wardId);
  const std::optional<QString> tenant = ipdActiveTenant();
  {
    JsonBox box = ipdCacheOf(tenant);
    Json rows = box.get(key, Json::array());
    // A stored value that is not a list is replaced by a new one, since inserting a row needs an
    // array.
    if (!rows.is_array()) rows = Json::array();
    rows.insert(rows.begin(), localRow);
    box.put(key, rows);
  }
  // Captures values only, so it does not depend on this object or on the coroutine still being
  // there. It reads the box again because the list may have changed since the insert.
  auto removeLocalRow = [tenant, key, localRow] {
    JsonBox box = ipdCacheOf(tenant);
    Json rows = box.get(key, Json::array());
    if (!rows.is_array()) return;
    for (auto it = rows.begin(); it != rows.end(); ++it) {
      // The whole row is compared, not only its id. If a newer server list has replaced the cached
      // one, nothing matches and the list stays as it is.
      if (*it == localRow) {
        rows.erase(it);
        box.put(key, rows);
        return;
      }
    }
  };

  WriteOutcome outcome = co_await write(wardRoundsPath(vitals.wardId), std::move(payload), 90,
                                        std::move(removeLocalRow));
  // Starting from the local row gives the caller a round for every outcome, posted or not.
  RoundWrite result{.outcome = std::move(outcome), .round = wardRoundFromJson(localRow)};
  if (result.outcome.isPosted()) {
    try {
      // A reply without "data" gives null here, which the reader rejects, so the local round set
      // above remains.
      result.round = wardRoundFromJson(member(result.outcome.reply, "data"));
    } catch (...) {
      logWarning(u"The posted round's reply does not read; showing the local row"_s,
                 std::current_exception());
    }
  }
  co_return result;
}

// The admission is named in the path, not in the payload, and no cached list is touched, so there
// is no undo step.
QCoro::Task<WriteOutcome> IpdRepository::requestDischarge(qint64 admissionId, QString notes) {
  Json payload{{"discharge_notes", toStd(notes)}, {"offline_id", toStd(newOfflineId())}};
  co_return co_await write(
      u"hospital/discharge/"_s + pathSegment(QString::number(admissionId)) + u'/',
      std::move(payload), 90);
}

}  // namespace hc
