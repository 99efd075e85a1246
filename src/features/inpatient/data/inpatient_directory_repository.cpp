/*
 * Reads the admitted patients and single charts from the server, with a per-tenant cached copy
 * behind each read, and sends emergency admissions through the shared write channel. Both reads
 * fix the tenant first, check the reply before storing it, and turn a failed request into a cached
 * answer rather than an error. The admission keeps nothing in the cache; its outcome is whatever
 * sendOrQueue reports.
 */
#include "features/inpatient/data/inpatient_directory_repository.h"

#include "core/app_logger.h"
#include "core/network/api_client.h"
#include "core/network/api_response.h"
#include "core/network/path_segment.h"
#include "core/offline/connectivity_watcher.h"
#include "core/storage/encrypted_storage.h"
#include "core/uuid.h"

namespace hc {

// Only strings and numbers have a text here: 12 shows as "12" and " A+ " as "A+", while a string
// of blanks, a boolean, a list or a map shows as "--".
QString inpatientShownText(const Json& map, const char* key) {
  const Json& value = member(map, key);
  QString text;
  if (value.is_string()) {
    text = fromStd(value.get<std::string>());
  } else if (value.is_number()) {
    text = fromStd(value.dump());
  }
  text = text.trimmed();
  return text.isEmpty() ? QStringLiteral("--") : text;
}

namespace {

using namespace Qt::StringLiterals;

JsonBox inpatientCacheOf(const std::optional<QString>& tenant) {
  return encryptedStorage().openTenantCacheBox(inpatient_cache::box, tenant);
}

// The maps of a list; anything else in it is left out.
std::vector<Json> inpatientRows(const Json& list) {
  std::vector<Json> rows;
  if (!list.is_array()) return rows;
  for (const Json& row : list) {
    if (row.is_object()) {
      rows.push_back(row);
    } else {
      logWarning(u"Inpatient directory: a row that is not a map was skipped"_s);
    }
  }
  return rows;
}

}  // namespace

QString inpatient_cache::chartKey(qint64 admissionId) {
  return u"inpatient_chart_"_s + QString::number(admissionId);
}

InpatientDirectoryRepository::InpatientDirectoryRepository(WriteChannel channel)
    : channel_(std::move(channel)) {}

// The channel's own probe wins when one is set; the global connectivity state is the fallback.
bool InpatientDirectoryRepository::offline() const {
  return channel_.offline ? channel_.offline() : isOffline();
}

QCoro::Task<std::vector<Json>> InpatientDirectoryRepository::fetchDirectory(QString search,
                                                                            QString wardType) {
  // Taken before the await, because the active tenant can change while the request is pending; the
  // reply must be stored for the tenant that asked.
  const std::optional<QString> tenant = encryptedStorage().activeTenant();
  if (!offline()) {
    try {
      QueryParams query{{u"q"_s, search}, {u"ward_type"_s, wardType}};
      const ApiReply reply =
          co_await channel_.client->get(u"hospital/patients/"_s, std::move(query));
      checkApiReply(reply.body);
      const Json& data = member(reply.body, "data");
      // Thrown inside the try on purpose: a malformed reply takes the same way out as a network
      // failure and leaves the cached list untouched.
      if (!data.is_null() && !data.is_array()) throw FormatError("\"data\" is not a list");
      std::vector<Json> rows = inpatientRows(data);
      inpatientCacheOf(tenant).put(inpatient_cache::directoryKey, Json(rows));
      co_return rows;
    } catch (...) {
      logWarning(u"loadDirectory offline fallback"_s, std::current_exception());
    }
  }
  co_return inpatientRows(
      inpatientCacheOf(tenant).get(inpatient_cache::directoryKey, Json::array()));
}

QCoro::Task<std::optional<Json>> InpatientDirectoryRepository::fetchChart(qint64 admissionId) {
  const std::optional<QString> tenant = encryptedStorage().activeTenant();
  const QString key = inpatient_cache::chartKey(admissionId);
  std::optional<Json> cached = inpatientCacheOf(tenant).find(key);
  // A stored value that is not a map counts as no copy, so it can neither end the call early when
  // offline nor be answered after a failed request.
  if (cached && !cached->is_object()) cached.reset();
  if (offline() && cached) co_return cached;
  try {
    const QString path =
        u"hospital/inpatient/chart/"_s + pathSegment(QString::number(admissionId)) + u'/';
    const ApiReply reply = co_await channel_.client->get(path);
    checkApiReply(reply.body);
    const Json& data = member(reply.body, "data");
    if (!data.is_object()) throw FormatError("the chart is not a map");
    inpatientCacheOf(tenant).put(key, data);
    co_return data;
  } catch (...) {
    // The cached chart of this admission answers, or none.
  }
  co_return cached;
}

QCoro::Task<WriteOutcome> InpatientDirectoryRepository::admitFromEr(qint64 caseId, qint64 bedId,
                                                                    QString diagnosis) {
  // The id is fixed in the payload before the first attempt, so it belongs to this admission and
  // not to one particular try at sending it.
  const QString offlineId = channel_.uuids ? channel_.uuids() : newUuidV4();
  WriteRequest request{
      .endpoint = u"hospital/er/triage/"_s + pathSegment(QString::number(caseId)) + u"/admit/"_s,
      .payload = Json{{"bed_id", bedId},
                      {"admitting_diagnosis", toStd(diagnosis)},
                      {"offline_id", toStd(offlineId)}},
      .priority = 100,
      .refusalFallback = u"IPD API Error"_s};
  co_return co_await sendOrQueue(channel_, std::move(request));
}

}  // namespace hc
