/*
 * Keeps the triage list on the server and the copy in each tenant's encrypted cache in step, and
 * sends the writes of the emergency room. A fetch checks the reply, turns it into cases and
 * replaces the cached list, while cachedCases, storeCases and updateCachedCase work on that copy
 * without the network. Cache failures end in the log, whereas a failed fetch or alarm throws to
 * the caller. Registrations and admissions pass through sendOrQueue and may wait in the outbox;
 * the alarms go straight to the client. All of them share the channel given at construction.
 */
#include "features/acute/data/er_triage_repository.h"

#include "core/app_logger.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/api_response.h"
#include "core/network/path_segment.h"
#include "core/offline/connectivity_watcher.h"
#include "core/storage/encrypted_storage.h"
#include "core/uuid.h"

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// The box is opened anew for each access with the tenant passed in, so a call keeps to its own
// tenant even when the session changes in between.
JsonBox erCacheOf(const std::optional<QString>& tenant) {
  return encryptedStorage().openTenantCacheBox(er_cache::box, tenant);
}

// The cases of a list; entries that are not maps are logged and skipped.
std::vector<TriageCase> triageCasesOf(const Json& list, const QDateTime& now, const QString& from) {
  // `now` is one instant for the whole list, so cases without an arrival time all get the same
  // one. A value that is not a list gives no cases; that matters for the cache, since the fetch
  // has already refused such a reply.
  std::vector<TriageCase> cases;
  if (!list.is_array()) return cases;
  cases.reserve(list.size());
  for (const Json& entry : list) {
    if (!entry.is_object()) {
      logWarning(from + u": a triage case that is not a map was skipped"_s);
      continue;
    }
    cases.push_back(triageCaseFromJson(entry, now));
  }
  return cases;
}

Json writtenCases(const std::vector<TriageCase>& cases) {
  Json list = Json::array();
  for (const TriageCase& c : cases) list.push_back(triageCaseToJson(c));
  return list;
}

}  // namespace

QString er_paths::admit(qint64 caseId) {
  return u"hospital/er/triage/"_s + pathSegment(QString::number(caseId)) + u"/admit/"_s;
}

QString er_paths::bedCodeBlue(qint64 bedId) {
  return u"hospital/beds/"_s + pathSegment(QString::number(bedId)) + u"/code-blue/"_s;
}

// The clock is held by reference and must outlive the repository.
ErTriageRepository::ErTriageRepository(WriteChannel channel, Clock& clock)
    : channel_(std::move(channel)), clock_(clock) {}

// A check supplied by the channel wins over the app-wide one; newOfflineId chooses its generator
// in the same way.
bool ErTriageRepository::offline() const {
  return channel_.offline ? channel_.offline() : isOffline();
}

QString ErTriageRepository::newOfflineId() const {
  return channel_.uuids ? channel_.uuids() : newUuidV4();
}

std::optional<QString> ErTriageRepository::activeTenant() {
  return encryptedStorage().activeTenant();
}

QCoro::Task<std::vector<TriageCase>> ErTriageRepository::fetchTriageCases() {
  // Taken before the request is sent: if the session changes while the reply is awaited, the list
  // still lands in the cache of the tenant that asked. No offline check is made here, so callers
  // consult offline() first.
  const std::optional<QString> tenant = activeTenant();
  const ApiReply reply = co_await channel_.client->get(er_paths::triage);
  checkApiReply(reply.body);
  const Json& data = member(reply.body, "data");
  // Thrown before storeCases runs, so an unusable reply leaves the previously cached list in
  // place.
  if (!data.is_array()) throw FormatError("the triage list is not a list");
  std::vector<TriageCase> cases = triageCasesOf(data, clock_.now(), u"Triage list"_s);
  storeCases(tenant, cases);
  co_return cases;
}

std::vector<TriageCase> ErTriageRepository::cachedCases(
    const std::optional<QString>& tenant) const {
  try {
    return triageCasesOf(erCacheOf(tenant).get(er_cache::casesKey, Json::array()), clock_.now(),
                         u"Cached triage list"_s);
  } catch (...) {
    logWarning(u"The cached triage list could not be read"_s, std::current_exception());
    return {};
  }
}

void ErTriageRepository::storeCases(const std::optional<QString>& tenant,
                                    const std::vector<TriageCase>& cases) const {
  try {
    erCacheOf(tenant).put(er_cache::casesKey, writtenCases(cases));
  } catch (...) {
    logWarning(u"The triage list could not be cached"_s, std::current_exception());
  }
}

void ErTriageRepository::updateCachedCase(const std::optional<QString>& tenant, qint64 caseId,
                                          const std::function<bool(TriageCase&)>& change) const {
  // An unreadable cache comes back as an empty list, so no case matches and nothing is written
  // over it. Reading, changing and storing happen without a suspension, so overlapping calls on
  // the main thread cannot lose each other's change.
  std::vector<TriageCase> cases = cachedCases(tenant);
  for (auto it = cases.begin(); it != cases.end(); ++it) {
    if (it->id != caseId) continue;
    // Erasing invalidates the iterator, which is why the loop ends with the return below. Only the
    // first case with this id is changed.
    if (!change(*it)) cases.erase(it);
    storeCases(tenant, cases);
    return;
  }
}

QCoro::Task<WriteOutcome> ErTriageRepository::submitTriage(Json body, int priority,
                                                           std::function<void()> rollback) {
  WriteRequest request{.endpoint = er_paths::calculate,
                       .payload = std::move(body),
                       .priority = priority,
                       .refusalFallback = u"Triage API Error"_s};
  // `rollback` undoes the caller's local change if the server refuses; it travels with the request
  // because the outcome is known only after the wait.
  request.rollback = std::move(rollback);
  co_return co_await sendOrQueue(channel_, std::move(request));
}

QCoro::Task<WriteOutcome> ErTriageRepository::admitToIpd(qint64 caseId, Json body,
                                                         std::function<void()> rollback) {
  WriteRequest request{.endpoint = er_paths::admit(caseId),
                       .payload = std::move(body),
                       .priority = 100,
                       .refusalFallback = u"Triage API Error"_s};
  request.rollback = std::move(rollback);
  co_return co_await sendOrQueue(channel_, std::move(request));
}

QCoro::Task<Json> ErTriageRepository::broadcastCodeBlue(QString emergencyType, QString location) {
  Json body{{"emergency_type", toStd(emergencyType)}, {"location", toStd(location)}};
  // Sent past sendOrQueue on purpose of the online-only rule: a failure reaches the caller at
  // once, and no alarm goes out later from the outbox.
  const ApiReply reply = co_await channel_.client->post(er_paths::codeBlue, std::move(body));
  checkApiReply(reply.body, u"The alarm was not confirmed by the server."_s);
  co_return reply.body;
}

QCoro::Task<Json> ErTriageRepository::dispatchBedCodeBlue(qint64 bedId) {
  const ApiReply reply = co_await channel_.client->post(er_paths::bedCodeBlue(bedId));
  checkApiReply(reply.body, u"The alarm was not confirmed by the server."_s);
  co_return reply.body;
}

}  // namespace hc
