// SpecialtyClinicalRepository: specialty assessments, cure certificates and
// care protocols.

#include "core/app_logger.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"
#include "core/offline/connectivity_watcher.h"
#include "core/storage/encrypted_storage.h"
#include "core/uuid.h"
#include "features/acute/data/specialty_clinical_repository.h"

#include <chrono>
#include <utility>

namespace hc {

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Callers read the active tenant once, at the start of an operation, and pass it to each opening
// of the box. A reply or rollback that arrives after a tenant switch therefore still touches the
// box of the tenant that began the operation.
JsonBox specialtyCareBox(const QString& name, const std::optional<QString>& tenant) {
  return encryptedStorage().openTenantCacheBox(name, tenant);
}

// The channel's own connectivity check wins when it has one; the application-wide isOffline() is
// only the fallback. Calling an unset std::function would throw, hence the test.
bool channelOffline(const WriteChannel& channel) {
  return channel.offline ? channel.offline() : isOffline();
}

// The maps of a stored or received list; other entries are skipped.
Json specialtyCareRows(const Json& list, const QString& from) {
  // The result is an array whatever `list` holds, so callers can insert into it or iterate over it
  // without checking a missing or malformed stored value.
  Json rows = Json::array();
  if (!list.is_array()) return rows;
  for (const Json& row : list) {
    if (row.is_object()) {
      rows.push_back(row);
    } else {
      logWarning(from + u": a row that is not a map was skipped"_s);
    }
  }
  return rows;
}

// The "data" list of a "success" reply (null reads as an empty list); throws
// on another status and on data that is not a list.
Json specialtyCareReplyList(const Json& body, const QString& from) {
  // Each mismatch throws so that loadCareList leaves its try block before the stored list is
  // overwritten.
  if (textOr(body, "status") != u"success"_s) {
    throw FormatError(from.toStdString() + ": the reply's status is not success");
  }
  const Json& data = member(body, "data");
  if (data.is_null()) return Json::array();
  if (!data.is_array()) throw FormatError(from.toStdString() + ": the data is not a list");
  return specialtyCareRows(data, from);
}

template <typename Record>
std::vector<Record> careRecordsOf(const Json& rows, Record (*read)(const Json&)) {
  std::vector<Record> records;
  for (const Json& row : rows) records.push_back(read(row));
  return records;
}

// How the log names a patient's list.
struct CareListNames {
  QString cached;  // its stored rows
  QString reply;   // the server's reply
  QString fetch;   // a fetch that failed
};

// A patient's list, stored in `box` under `key`: the stored one when offline
// or when the server's (from `path`) cannot be had, else the server's, which
// replaces the stored one. A box that cannot be opened fails the load.
template <typename Record>
QCoro::Task<std::vector<Record>> loadCareList(const WriteChannel& channel, const QString& box,
                                              QString key, QString path, CareListNames names,
                                              Record (*read)(const Json&)) {
  // `channel` and `box` are references used after the await, so the repository that owns the
  // channel must outlive the task. The key, path and names are taken by value because callers pass
  // temporaries.
  const std::optional<QString> tenant = encryptedStorage().activeTenant();
  // Read outside the try, so a box that fails here fails the load. The rows are also kept as the
  // answer for the offline and failed-request paths below.
  const Json localRows = specialtyCareRows(specialtyCareBox(box, tenant).get(key), names.cached);
  if (channelOffline(channel)) co_return careRecordsOf(localRows, read);

  RequestOptions options;
  options.sendTimeout = 4s;
  options.receiveTimeout = 5s;
  try {
    QueryParams none;
    const ApiReply reply = co_await channel.client->get(path, none, options);
    const Json rows = specialtyCareReplyList(reply.body, names.reply);
    // Only a reply that passed specialtyCareReplyList gets here. The write is inside the try, so
    // if it throws, the load answers the rows read at the start.
    specialtyCareBox(box, tenant).put(key, rows);
    co_return careRecordsOf(rows, read);
  } catch (...) {
    logInfo(names.fetch + u" remote fetch skipped/failed, using local: "_s +
            QString::fromStdString(errorText(std::current_exception())));
  }
  co_return careRecordsOf(localRows, read);
}

// The payload's value of `key` when present and not null, else `fallback`.
Json payloadValueOr(const Json& payload, const char* key, Json fallback) {
  const Json& value = member(payload, key);
  // Only null or absent values give way to the fallback. An empty text or a zero counts as given:
  // a "planned_cycles_count" of 0 stays 0 and does not become 1.
  return value.is_null() ? std::move(fallback) : value;
}

// Removes from the stored list of `key` the first row for which `matches`
// holds (the rollback of a refused write).
void removeStoredRow(const QString& box, const std::optional<QString>& tenant, const QString& key,
                     const std::function<bool(const Json&)>& matches) {
  // The list is read again at rollback time instead of being restored from a snapshot, so rows
  // added since the write began are kept.
  JsonBox stored = specialtyCareBox(box, tenant);
  Json rows = stored.get(key, Json::array());
  if (!rows.is_array()) return;
  for (auto it = rows.begin(); it != rows.end(); ++it) {
    if (!matches(*it)) continue;
    // Erasing invalidates the iterator, so the function must return here and not continue the
    // loop. It also limits the rollback to one row, even if a second one matches.
    rows.erase(it);
    stored.put(key, rows);
    return;
  }
}

}  // namespace

QString specialty_care::assessmentKey(qint64 recordId) {
  return u"assessment_"_s + QString::number(recordId);
}

QString specialty_care::certificatesKey(const QString& patientId) {
  // The cache key holds the identifier as given, whereas the paths below pass it through
  // pathSegment. Changing this form would leave lists already stored under the old key unread.
  return u"cure_"_s + patientId;
}

QString specialty_care::protocolsKey(const QString& patientId) {
  return u"protocols_"_s + patientId;
}

QString assessmentPath(qint64 recordId) {
  return u"specialties/workspace-assessment/"_s + pathSegment(QString::number(recordId)) + u"/"_s;
}

QString cureCertificatesPath(const QString& patientId) {
  return u"specialties/cure-certificates/"_s + pathSegment(patientId) + u"/"_s;
}

QString protocolsPath(const QString& patientId) {
  return u"specialties/protocols/"_s + pathSegment(patientId) + u"/"_s;
}

// --- assessments ----------------------------------------------------------------

QCoro::Task<Json> SpecialtyClinicalRepository::fetchAssessment(qint64 recordId,
                                                               std::optional<QString> specialty) {
  const std::optional<QString> tenant = encryptedStorage().activeTenant();
  const QString key = specialty_care::assessmentKey(recordId);
  std::optional<Json> cached;
  try {
    cached = specialtyCareBox(specialty_care::assessmentBox, tenant).find(key);
    // A stored value that is not a map counts as no cached copy. A box that cannot be read is also
    // only logged, unlike in loadCareList, so the server still gets its chance.
    if (cached && !cached->is_object()) cached.reset();
  } catch (...) {
    logWarning(u"The cached specialty assessment could not be read"_s, std::current_exception());
  }
  // Being offline ends the call only when there is a cached copy. With none, the request is still
  // tried, and its failure leads to the empty fallback at the end.
  if (cached && channelOffline(channel_)) co_return *cached;

  QueryParams query;
  if (specialty) query.emplace_back(u"specialty"_s, *specialty);
  RequestOptions options;
  options.sendTimeout = 3s;
  options.receiveTimeout = 4s;
  try {
    const ApiReply reply = co_await channel_.client->get(assessmentPath(recordId), query, options);
    // Another status does not throw: control leaves the try without a log line and goes on to the
    // cached copy or the fallback.
    if (textOr(reply.body, "status") == u"success"_s) {
      const Json& data = member(reply.body, "data");
      if (!data.is_object()) throw FormatError("the specialty assessment is not a map");
      Json received = data;
      // The write has its own try so that a cache failure does not cost the caller the fresh
      // answer; the outer catch would otherwise replace it with the older copy.
      try {
        specialtyCareBox(specialty_care::assessmentBox, tenant).put(key, received);
      } catch (...) {
        logWarning(u"The specialty assessment could not be cached"_s, std::current_exception());
      }
      co_return received;
    }
  } catch (...) {
    logInfo(u"Specialty assessment remote fetch failed, using local: "_s +
            QString::fromStdString(errorText(std::current_exception())));
  }
  if (cached) co_return *cached;
  Json fallback = Json::object();
  // This fallback is returned but not stored, so it is not mistaken for a cached assessment on the
  // next call.
  fallback["specialty_key"] = toStd(specialty.value_or(u"general"_s));
  fallback["assessment"] = Json::object();
  co_return fallback;
}

QCoro::Task<WriteOutcome> SpecialtyClinicalRepository::saveAssessment(qint64 recordId, Json body,
                                                                      QString specialty) {
  // Added before the local copy is made, so the cached "assessment" and the posted payload are the
  // same map.
  body["specialty"] = toStd(specialty);
  const std::optional<QString> tenant = encryptedStorage().activeTenant();
  const QString key = specialty_care::assessmentKey(recordId);
  JsonBox box = specialtyCareBox(specialty_care::assessmentBox, tenant);
  // Must be read before the put below, which overwrites it. An empty optional records that nothing
  // was stored, which the rollback restores by removing the key.
  const std::optional<Json> previous = box.find(key);
  Json local = Json::object();
  local["specialty_key"] = toStd(specialty);
  // A copy, because `body` is moved into the request afterwards.
  local["assessment"] = body;
  box.put(key, local);

  WriteRequest request{.endpoint = assessmentPath(recordId), .payload = std::move(body)};
  // The rollback captures copies and opens the box itself, so it depends on neither this
  // coroutine's frame nor the repository.
  request.rollback = [tenant, key, previous] {
    JsonBox stored = specialtyCareBox(specialty_care::assessmentBox, tenant);
    if (previous) {
      stored.put(key, *previous);
    } else {
      stored.remove(key);
    }
  };
  co_return co_await sendOrQueue(channel_, std::move(request));
}

// --- cure certificates ------------------------------------------------------------

QCoro::Task<std::vector<CureCertificate>> SpecialtyClinicalRepository::loadCureCertificates(
    QString patientId) {
  co_return co_await loadCareList(
      channel_, specialty_care::certificateBox, specialty_care::certificatesKey(patientId),
      cureCertificatesPath(patientId),
      {u"Cached certificates"_s, u"Cure certificates"_s, u"Cure certificates"_s},
      &cureCertificateFromJson);
}

QCoro::Task<WriteOutcome> SpecialtyClinicalRepository::issueCureCertificate(QString patientId,
                                                                            Json body) {
  const std::optional<QString> tenant = encryptedStorage().activeTenant();
  const QString key = specialty_care::certificatesKey(patientId);
  JsonBox box = specialtyCareBox(specialty_care::certificateBox, tenant);
  const QDateTime now = appClock().now();
  // Epoch milliseconds have 13 digits today, so dropping the first six leaves seven: 1700000123456
  // gives "CERT-0123456".
  const QString certificateId = u"CERT-"_s + QString::number(now.toMSecsSinceEpoch()).mid(6);
  Json record = Json::object();
  record["certificate_id"] = toStd(certificateId);
  record["disease_condition_name"] =
      payloadValueOr(body, "disease_condition_name", "Clinical Pathology");
  record["cure_classification"] = payloadValueOr(body, "cure_classification", "complete_cure");
  record["objective_proof_summary"] =
      payloadValueOr(body, "objective_proof_summary", "Clinical & Imaging Confirmation");
  record["date_of_graduation"] = toStd(now.toLocalTime().date().toString(Qt::ISODate));
  // The hash is random and not computed from the certificate, so it cannot be recalculated from
  // the record's other fields.
  record["verification_hash"] = toStd(newUuidV4().remove(u'-').toLower());
  // The rollback below looks for this mark together with the identifier, so a server row that
  // happens to carry the same identifier is not removed.
  record["_is_offline_mock"] = true;
  Json rows = specialtyCareRows(box.get(key), u"Cached certificates"_s);
  rows.insert(rows.begin(), std::move(record));
  box.put(key, rows);

  // `body` is moved only here, after the local record has taken its values from it.
  WriteRequest request{.endpoint = cureCertificatesPath(patientId), .payload = std::move(body)};
  request.rollback = [tenant, key, certificateId] {
    removeStoredRow(specialty_care::certificateBox, tenant, key, [&](const Json& row) {
      // If a load has replaced the cached list with the server's in the meantime, the pending row
      // is gone, nothing matches and the list stays as it is.
      return flagOr(row, "_is_offline_mock") && textOr(row, "certificate_id") == certificateId;
    });
  };
  co_return co_await sendOrQueue(channel_, std::move(request));
}

// --- care protocols ---------------------------------------------------------------

QCoro::Task<std::vector<CareProtocol>> SpecialtyClinicalRepository::fetchProtocols(
    QString patientId) {
  co_return co_await loadCareList(channel_, specialty_care::protocolBox,
                                  specialty_care::protocolsKey(patientId), protocolsPath(patientId),
                                  {u"Cached protocols"_s, u"Care protocols"_s, u"Protocols"_s},
                                  &careProtocolFromJson);
}

QCoro::Task<WriteOutcome> SpecialtyClinicalRepository::deployProtocol(QString patientId,
                                                                      Json payload) {
  const std::optional<QString> tenant = encryptedStorage().activeTenant();
  const QString key = specialty_care::protocolsKey(patientId);
  JsonBox box = specialtyCareBox(specialty_care::protocolBox, tenant);
  const QDateTime now = appClock().now();
  const qint64 localId = now.toSecsSinceEpoch();
  // Worked out once, so the regimen and its first cycle carry the same date, whether it came from
  // the payload or is today's local date.
  const Json startDate =
      payloadValueOr(payload, "start_date", toStd(now.toLocalTime().date().toString(Qt::ISODate)));
  Json regimen = Json::object();
  regimen["id"] = localId;
  regimen["protocol_type"] = payloadValueOr(payload, "protocol_type", "chemotherapy");
  regimen["regimen_name"] = payloadValueOr(payload, "regimen_name", "Care Regimen");
  regimen["planned_cycles_count"] = payloadValueOr(payload, "planned_cycles_count", 1);
  regimen["current_cycle"] = 1;
  regimen["cycle_interval_days"] = payloadValueOr(payload, "cycle_interval_days", 14);
  regimen["start_date"] = startDate;
  // No fallback here: a baseline that was not given stays null instead of becoming an invented
  // measurement.
  regimen["baseline_bsa"] = member(payload, "baseline_bsa");
  regimen["target_curative_goal"] = payloadValueOr(payload, "target_curative_goal", "");
  regimen["is_completed"] = false;
  Json cycle = Json::object();
  cycle["id"] = 1;
  cycle["cycle_number"] = 1;
  cycle["scheduled_date"] = startDate;
  cycle["status"] = "scheduled";
  cycle["dose_reduction_applied_pct"] = 0;
  cycle["clinical_toxicity_notes"] = "";
  // Only the first cycle is written, whatever the plan says: a regimen of 6 planned cycles is
  // cached with one entry in "cycles".
  regimen["cycles"] = Json::array({std::move(cycle)});
  Json rows = specialtyCareRows(box.get(key), u"Cached protocols"_s);
  // Copied and not moved, since the rollback needs the regimen exactly as stored to find it again.
  rows.insert(rows.begin(), regimen);
  box.put(key, rows);

  WriteRequest request{.endpoint = protocolsPath(patientId), .payload = std::move(payload)};
  request.rollback = [tenant, key, regimen] {
    // The regimen carries no pending mark, so the row is recognised by comparing all its fields.
    // Changing the stored row after the put would stop the rollback from finding it.
    removeStoredRow(specialty_care::protocolBox, tenant, key,
                    [&](const Json& row) { return row == regimen; });
  };
  co_return co_await sendOrQueue(channel_, std::move(request));
}

}  // namespace hc
