// The pushing half of the sync engine.

#include "core/offline/sync_engine.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/error_reporter.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/api_client_error.h"
#include "core/network/error_kinds.h"
#include "core/offline/connectivity_watcher.h"
#include "core/offline/delta_pull.h"
#include "core/offline/outbox_values.h"
#include "core/offline/push_order.h"
#include "core/session_manager.h"

#include "store/zorel.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>

namespace hc {

namespace {

const QString kPushPath = QStringLiteral("sync/push/");
constexpr std::chrono::milliseconds kFirstBackoff{5000};
constexpr std::chrono::milliseconds kLongestBackoff{5 * 60 * 1000};
const QString kConflictReason = QStringLiteral(
    "Conflict 409: Concurrently modified on another node. Logged in conflicts audit.");

const ApiClientError* asClientError(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ApiClientError& e) {
    return &e;  // lives as long as `failure`
  } catch (...) {
    return nullptr;
  }
}

bool isPermanent(int status) {
  return status == 400 || status == 404 || status == 422;
}

// The 400 failure the client makes of a redirect: no reply headers, and the
// redirect message as the body's message.
bool isRedirectFailure(const ApiClientError& error) {
  if (error.status() != 400 || !error.headers().empty()) return false;
  static const QString redirectMessage = netErrorMessage(
      std::make_exception_ptr(ApiClientError(ClientFailureKind::badResponse, "GET", {}, 302)),
      true);
  return textOr(error.body(), "message") == redirectMessage;
}

// A refusal that a new sign-in repairs: the records wait for it.
bool isAuthFailure(const ApiClientError& error) {
  return error.status() == 401 || error.status() == 403 || isRedirectFailure(error);
}

// No answer from the server (no connection, refused, name resolution, TLS,
// time-out, cancelled), or an answer that says "try later": nothing the
// server decided about the records.
bool isUnanswered(const ApiClientError& error) {
  const int status = error.status();
  return !error.hasReply() || status == 429 || status == 502 || status == 503 || status == 504;
}

// A record goes only under the tenant it was queued under (none included),
// and only under its author: a record stamped with a user waits for that
// user's session. One stamped with no user goes with its tenant.
bool belongsTo(const std::optional<QString>& tenant, const std::optional<QString>& user,
               const PushSession& session) {
  if (tenant.value_or(QString()) != session.tenant.value_or(QString())) return false;
  return !user || user->isEmpty() || user == session.user;
}
bool belongsTo(const SyncQueueRecord& record, const PushSession& session) {
  return belongsTo(record.tenantId, record.userId, session);
}

// Where the accounts created offline that the server has accepted since are
// kept ("sync_metadata"): temporary tenant -> {"tenant", "user"} confirmed.
const QString kConfirmedAccountsKey = QStringLiteral("confirmed_offline_accounts");

// Re-stamps the records of an account created offline with the tenant and
// user the server gave it; true when any changed.
bool restampConfirmed(const std::vector<SyncQueueRecordPtr>& records, const Json& confirmed) {
  bool changed = false;
  for (const SyncQueueRecordPtr& record : records) {
    if (!record->tenantId || isQueuedRegistration(*record)) continue;
    const Json& account = member(confirmed, record->tenantId->toStdString());
    if (!account.is_object()) continue;
    record->tenantId = optionalText(account, "tenant");
    record->userId = optionalText(account, "user");
    if (record->isInBox()) record->save();
    changed = true;
  }
  return changed;
}

bool isMultipart(const Json& payload) {
  const Json& flag = member(payload, "_is_multipart");
  return flag.is_boolean() && flag.get<bool>();
}

Json mutationObject(const SyncQueueRecord& record, const Json& payload) {
  Json m = Json::object();
  m["mutation_id"] = toStd(record.id);
  m["entity_name"] = toStd(pushedEntityName(record));
  m["record_id"] = toStd(pushedRecordId(record));
  m["operation"] = toStd(operationForMethod(record.method));
  if (payload.is_object() && payload.contains("data")) {
    m["payload"] = payload.at("data");
  } else {
    m["payload"] = payload;
  }
  m["client_timestamp"] = toStd(isoUtc(record.createdAtUs));
  // Where the direct request would have gone, so that the server applies the
  // write to the record its path names ("appointments/5/status/").
  m["endpoint"] = toStd(pushedEndpoint(record));
  m["method"] = toStd(record.method.toUpper());
  return m;
}

void logPaused(int status) {
  logWarning(QStringLiteral("Outbox push paused until the next sign-in (HTTP %1)").arg(status));
}

// The stored payload text without the registration's password (an empty text
// when it cannot be read, since it may hold one).
QString withoutPassword(const QString& payloadText) {
  std::optional<Json> payload = tryParseJson(toStd(payloadText));
  if (!payload || !payload->is_object()) return {};
  if (payload->contains("data") && payload->at("data").is_object()) {
    payload->at("data").erase("password");
  }
  payload->erase("password");
  return fromStd(dumpCompact(*payload));
}

// Rewrites the outbox file without the frames of removed records, so that a
// registration's password leaves the disk too. A failure only leaves them
// until the next compaction.
void compactOutbox(const OutboxBox& box) {
  try {
    box->compact();
  } catch (...) {
    logWarning(QStringLiteral("Outbox compaction failed"), std::current_exception());
  }
}

// What the server said about a refused registration.
QString refusalText(const Json& body) {
  const std::optional<QString> message = extractApiErrorMessage(body);
  return message && !message->isEmpty() ? *message : QStringLiteral("Registration failed.");
}

}  // namespace

SyncEngine::SyncEngine(std::shared_ptr<ApiClient> client, std::shared_ptr<OutboxBoxes> boxes,
                       SessionManager& session, Clock& clock, UuidGenerator uuids,
                       OfflineCheck offline, QObject* parent)
    : QObject(parent),
      client_(std::move(client)),
      boxes_(std::move(boxes)),
      session_(session),
      clock_(clock),
      uuids_(std::move(uuids)),
      offline_(std::move(offline)) {}

SyncEngine::~SyncEngine() = default;

bool isRegistrationEndpoint(const QString& endpoint) {
  QString path = endpoint.trimmed();
  while (path.startsWith(u'/')) path.remove(0, 1);
  return path == kRegistrationEndpoint;
}

bool isQueuedRegistration(const SyncQueueRecord& record) {
  return isRegistrationEndpoint(record.endpoint) &&
         record.method.toUpper() == QLatin1String("POST");
}

std::int64_t SyncEngine::nowUs() const {
  return clock_.nowMs() * 1000;
}

QCoro::Task<OutboxBox> SyncEngine::recordsBox() {
  return boxes_->openOutboxBox(outbox_box::records);
}

QCoro::Task<PushSession> SyncEngine::pushSession() {
  PushSession session;
  session.tenant = co_await requestTenant();
  session.user = co_await session_.readUserId();
  if (session.user && session.user->isEmpty()) session.user.reset();
  const std::optional<QString> token = co_await session_.readAccessToken();
  session.offline = isOfflineSessionToken(token);
  co_return session;
}

QCoro::Task<Json> SyncEngine::confirmedAccounts() {
  OutboxBox metadata = co_await boxes_->openOutboxBox(outbox_box::metadata);
  const std::optional<store::Value> stored = metadata->find(kConfirmedAccountsKey.toStdString());
  Json accounts = stored ? outbox_values::toJson(*stored) : Json::object();
  if (!accounts.is_object()) accounts = Json::object();
  co_return accounts;
}

QCoro::Task<> SyncEngine::confirmOfflineAccount(QString temporaryTenant,
                                                std::optional<QString> tenant,
                                                std::optional<QString> user) {
  Json accounts = co_await confirmedAccounts();
  Json account = Json::object();
  account["tenant"] = tenant ? Json(toStd(*tenant)) : Json(nullptr);
  account["user"] = user ? Json(toStd(*user)) : Json(nullptr);
  accounts[toStd(temporaryTenant)] = std::move(account);
  OutboxBox metadata = co_await boxes_->openOutboxBox(outbox_box::metadata);
  metadata->put(kConfirmedAccountsKey.toStdString(), outbox_values::fromJson(accounts));

  OutboxBox box = co_await recordsBox();
  std::vector<SyncQueueRecordPtr> records;
  for (const store::Value& value : box->values()) {
    if (auto record = value.object<SyncQueueRecord>()) records.push_back(std::move(record));
  }
  if (restampConfirmed(records, accounts)) {
    logInfo(
        QStringLiteral("The writes of an account created offline now carry its confirmed "
                       "facility and user."));
  }
}

QCoro::Task<std::optional<QString>> SyncEngine::requestTenant() {
  // The same choice the request headers make: the signed-in user's tenant.
  std::optional<QString> tenant = co_await session_.readTenantId();
  if (tenant && tenant->isEmpty()) tenant.reset();
  co_return tenant;
}

QCoro::Task<> SyncEngine::pullDelta() {
  const std::shared_ptr<SyncEngine> keepAlive = weak_from_this().lock();
  const std::shared_ptr<ApiClient> client = client_;
  const std::shared_ptr<OutboxBoxes> boxes = boxes_;
  std::optional<QString> tenant = co_await requestTenant();
  // The pull's rows go to the tenant it asked for, and only while that tenant
  // is still signed in. Built before the co_await (no temporaries inside it).
  TenantStillCurrent stillCurrent = [this, tenant]() -> QCoro::Task<bool> {
    const std::optional<QString> now = co_await requestTenant();
    co_return now == tenant;
  };
  co_await runDeltaPull(*client, *boxes, std::move(tenant), std::move(stillCurrent));
}

bool SyncEngine::isBackingOff() const {
  return backoffUntilMs_ && clock_.nowMs() < *backoffUntilMs_;
}

void SyncEngine::resetBackoff() {
  backoffStep_ = 0;
  backoffUntilMs_.reset();
  if (backoffTimer_) clock_.cancel(*backoffTimer_);
  backoffTimer_.reset();
}

void SyncEngine::backOff(const QString& what) {
  std::chrono::milliseconds delay = kFirstBackoff;
  for (int i = 0; i < backoffStep_ && delay < kLongestBackoff; ++i) delay *= 2;
  delay = std::min(delay, kLongestBackoff);
  ++backoffStep_;
  backoffUntilMs_ = clock_.nowMs() + delay.count();
  if (backoffTimer_) clock_.cancel(*backoffTimer_);
  scheduleBackoffEnd(delay, false);
  logWarning(QStringLiteral("Outbox push got no answer (%1); next try in %2 s")
                 .arg(what)
                 .arg(delay.count() / 1000));
}

void SyncEngine::scheduleBackoffEnd(std::chrono::milliseconds delay, bool last) {
  backoffTimer_ = clock_.schedule(delay, this, [this, last] {
    backoffTimer_.reset();
    // A timer may fire a little before its time (a coarse system timer by up
    // to 5 %): wait out the rest once, and then push whatever the clock says,
    // so that the push that ends the wait is never skipped.
    if (!last && backoffUntilMs_) {
      const std::int64_t rest = *backoffUntilMs_ - clock_.nowMs();
      if (rest > 0) {
        scheduleBackoffEnd(std::chrono::milliseconds(rest), true);
        return;
      }
    }
    backoffUntilMs_.reset();  // the wait is over; the next failure waits longer
    fireAndForget(flushOutbox());
  });
}

void SyncEngine::start() {
  if (started_) return;
  started_ = true;
  connect(&ConnectivityWatcher::instance(), &ConnectivityWatcher::connectivityChanged, this,
          [this](const QStringList& kinds) { fireAndForget(onNetworkRestored(kinds)); });
}

QCoro::Task<> SyncEngine::onNetworkRestored(QStringList kinds) {
  if (isOfflineList(kinds)) co_return;
  const std::shared_ptr<SyncEngine> keepAlive = weak_from_this().lock();
  resetBackoff();  // a new network: the server may answer at once
  logInfo(QStringLiteral("Active network restored. Initiating delta-pull and outbox flush..."));
  co_await pullDelta();
  co_await flushOutbox();
}

QCoro::Task<> SyncEngine::flushOutbox() {
  Q_EMIT outboxActivity();
  // A push asked for while one runs goes once that one ends: the running push
  // may have read its records or its session before the reason for this one
  // (a new write, a sign-in) came.
  if (syncing_) {
    flushAgain_ = true;
    co_return;
  }
  // While backing off, the push that ends the wait is scheduled already.
  if (isBackingOff()) co_return;
  syncing_ = true;
  const std::shared_ptr<SyncEngine> keepAlive = weak_from_this().lock();
  do {
    flushAgain_ = false;
    setAside_ = 0;
    std::exception_ptr failure;
    std::string stackTrace;
    try {
      co_await pushOutbox();
    } catch (...) {
      failure = std::current_exception();
      stackTrace = currentStackTrace();
    }
    if (failure) co_await reportError(QStringLiteral("Sync flush exception"), failure, stackTrace);
    if (setAside_ > 0) Q_EMIT changesSetAside(std::exchange(setAside_, 0));
  } while (flushAgain_ && !isBackingOff());
  flushAgain_ = false;
  syncing_ = false;
  Q_EMIT outboxActivity();
}

QCoro::Task<WaitingWrites> SyncEngine::waitingWrites() {
  const std::shared_ptr<SyncEngine> keepAlive = weak_from_this().lock();
  const PushSession session = co_await pushSession();
  const Json confirmed = co_await confirmedAccounts();
  OutboxBox box = co_await recordsBox();
  WaitingWrites waiting;
  for (const store::Value& value : box->values()) {
    const SyncQueueRecordPtr record = value.object<SyncQueueRecord>();
    if (!record || held_.contains(record->mutationKey())) continue;
    if (isQueuedRegistration(*record)) {
      ++waiting.own;
      continue;
    }
    // As the next push stamps it.
    std::optional<QString> tenant = record->tenantId;
    std::optional<QString> user = record->userId;
    if (tenant) {
      const Json& account = member(confirmed, tenant->toStdString());
      if (account.is_object()) {
        tenant = optionalText(account, "tenant");
        user = optionalText(account, "user");
      }
    }
    if (belongsTo(tenant, user, session)) {
      ++waiting.own;
    } else if (tenant.value_or(QString()) == session.tenant.value_or(QString())) {
      ++waiting.otherUsers;
    }
  }
  co_return waiting;
}

QCoro::Task<> SyncEngine::pushOutbox() {
  if (offline_ ? offline_() : isOffline()) co_return;
  OutboxBox box = co_await recordsBox();
  if (box->isEmpty()) {
    co_await pullDelta();
    co_return;
  }

  std::vector<SyncQueueRecordPtr> records;
  for (const store::Value& value : box->values()) {
    if (auto record = value.object<SyncQueueRecord>()) records.push_back(std::move(record));
  }
  records = inPushOrder(std::move(records));

  // Writes whose direct request is still out (settleHeldMutation decides
  // them) and uploads (sent after the JSON batch), with every write that must
  // follow one of them: those wait for a later push.
  QSet<QString> held;
  QSet<QString> uploads;
  for (const SyncQueueRecordPtr& record : records) {
    const QString key = record->mutationKey();
    if (held_.contains(key)) {
      held.insert(key);
    } else if (const std::optional<Json> payload = tryParseJson(toStd(record->payload));
               payload && isMultipart(*payload)) {
      uploads.insert(key);
    }
  }
  const QSet<QString> behindHeld = recordsWaitingBehind(records, held);
  QSet<QString> behindUploads = recordsWaitingBehind(records, uploads);
  behindUploads.subtract(uploads);

  const Json confirmed = co_await confirmedAccounts();
  restampConfirmed(records, confirmed);
  const PushSession session = co_await pushSession();
  std::vector<SyncQueueRecordPtr> registrations;
  std::vector<SyncQueueRecordPtr> batch;
  std::vector<SyncQueueRecordPtr> multipart;
  Json mutations = Json::array();
  for (const SyncQueueRecordPtr& record : records) {
    if (record->id.isEmpty()) record->id = record->mutationKey();
    if (behindHeld.contains(record->mutationKey())) continue;
    if (isQueuedRegistration(*record)) {
      registrations.push_back(record);  // of no session and no tenant
      continue;
    }
    // An offline sign-in's session sends nothing under its token (the server
    // knows none); other records wait for their own tenant and user.
    if (session.offline || !belongsTo(*record, session)) continue;
    if (record->retryCount >= record->maxRetries || record->status == SyncStatus::failed) {
      QString reason = record->errorMessage.value_or(QStringLiteral("Max Retries Exceeded"));
      co_await quarantineMutation(record, std::move(reason));
      continue;
    }
    std::optional<Json> payload = tryParseJson(toStd(record->payload));
    if (!payload) {
      QString reason = QStringLiteral("Unreadable payload: not valid JSON");
      co_await quarantineMutation(record, std::move(reason));
      continue;
    }
    if (isMultipart(*payload)) {
      multipart.push_back(record);
      continue;
    }
    if (behindUploads.contains(record->mutationKey())) continue;
    mutations.push_back(mutationObject(*record, *payload));
    batch.push_back(record);
  }

  for (const SyncQueueRecordPtr& record : registrations) {
    const Outcome outcome = co_await pushRegistration(record);
    if (outcome == Outcome::stop) co_return;
  }
  // A sign-out or another sign-in meanwhile: send nothing under it.
  if (!batch.empty()) {
    const PushSession now = co_await pushSession();
    if (now != session) co_return;
    const Outcome outcome = co_await pushBatch(std::move(batch), std::move(mutations));
    if (outcome == Outcome::stop) co_return;
  }
  for (const SyncQueueRecordPtr& record : multipart) {
    const PushSession now = co_await pushSession();
    if (now != session) co_return;
    const Outcome outcome = co_await pushMultipart(record);
    if (outcome == Outcome::stop) co_return;
  }
  // The writes that followed an upload go now, once every upload they wait
  // for has been delivered (one still waiting is tried at the next push).
  if (!behindUploads.isEmpty()) {
    bool delivered = true;
    for (const QString& key : uploads)
      delivered = delivered && !box->containsKey(key.toStdString());
    if (delivered) flushAgain_ = true;
  }
  co_await pullDelta();
}

QCoro::Task<SyncEngine::Outcome> SyncEngine::pushBatch(std::vector<SyncQueueRecordPtr> batch,
                                                       Json mutations) {
  Json body = Json::object();
  body["mutations"] = std::move(mutations);
  std::optional<ApiReply> reply;
  std::exception_ptr failure;
  try {
    reply = co_await client_->post(kPushPath, std::move(body));
  } catch (...) {
    failure = std::current_exception();
  }

  const ApiClientError* error = failure ? asClientError(failure) : nullptr;
  if (failure && !error) std::rethrow_exception(failure);
  if (error && isUnanswered(*error)) {
    backOff(QString::fromUtf8(error->what()));
    co_return Outcome::stop;
  }
  resetBackoff();  // the server answered

  std::vector<SyncQueueRecordPtr> delivered;
  if (error) {
    if (isAuthFailure(*error)) {
      logPaused(error->status());
      co_return Outcome::stop;
    }
    co_await settleBatchFailure(batch, *error, delivered);
  } else if (reply->status == 200 && textOr(reply->body, "status") == u"success") {
    const Json& results = member(reply->body, "results");
    if (!results.is_null() && !results.is_array())
      throw FormatError("The push reply's \"results\" is not a list.");
    if (results.is_array()) {
      for (const Json& result : results) {
        if (!result.is_object()) throw FormatError("A push result is not an object.");
      }
      QHash<QString, SyncQueueRecordPtr> byId;
      for (const SyncQueueRecordPtr& record : batch) byId.insert(record->id, record);
      QSet<QString> settled;
      for (const Json& result : results) {
        const Json& id = member(result, "mutation_id");
        if (id.is_null()) continue;
        const QString key = textFormQ(id);
        const auto it = byId.constFind(key);
        if (it == byId.cend() || settled.contains(key)) continue;
        settled.insert(key);
        co_await settleResult(it.value(), result, delivered);
      }
    }
  }
  OutboxBox box = co_await recordsBox();
  deleteDelivered(box, delivered);
  co_return Outcome::goOn;
}

QCoro::Task<> SyncEngine::settleResult(const SyncQueueRecordPtr& record, const Json& result,
                                       std::vector<SyncQueueRecordPtr>& delivered) {
  // Removed meanwhile (a dead-letter move of this push): nothing to settle.
  if (!record->isInBox()) co_return;
  const QString status = textOr(result, "status");
  if (status == u"COMMITTED" || status == u"IGNORED_IDEMPOTENT" ||
      status == u"CONFLICT_LWW_DROPPED") {
    delivered.push_back(record);
  } else if (status == u"CONFLICT_409" || status == u"CONFLICT") {
    const bool logged = co_await logConflict(record, result);
    if (logged) delivered.push_back(record);
  } else {
    record->retryCount += 1;
    record->errorMessage = optionalText(result, "error");
    if (record->retryCount >= record->maxRetries) record->status = SyncStatus::failed;
    record->save();
  }
}

QCoro::Task<> SyncEngine::settleBatchFailure(const std::vector<SyncQueueRecordPtr>& batch,
                                             const ApiClientError& error,
                                             std::vector<SyncQueueRecordPtr>& delivered) {
  const int status = error.status();
  const QString message = QString::fromUtf8(error.what());
  for (const SyncQueueRecordPtr& record : batch) {
    if (!record->isInBox()) continue;  // removed meanwhile
    if (status == 409) {
      const bool logged = co_await logConflict(record, error.body());
      if (logged) delivered.push_back(record);
    } else if (isPermanent(status)) {
      QString reason = QStringLiteral("Permanent HTTP %1 Error: %2").arg(status).arg(message);
      const bool moved = co_await quarantineMutation(record, std::move(reason));
      if (moved) delivered.push_back(record);
    } else {
      record->retryCount += 1;
      record->errorMessage = message;
      if (record->retryCount < record->maxRetries) {
        record->save();
        continue;
      }
      QString reason = QStringLiteral("Max Retries Exceeded (%1)").arg(record->retryCount);
      const bool moved = co_await quarantineMutation(record, std::move(reason));
      if (moved) {
        delivered.push_back(record);
      } else {
        record->save();  // the next push tries the move again
      }
    }
  }
}

QCoro::Task<SyncEngine::Outcome> SyncEngine::pushMultipart(SyncQueueRecordPtr record) {
  MultipartForm form;
  QStringList buffered;
  QString missing;
  std::exception_ptr failure;
  try {
    const Json payload = parseJson(toStd(record->payload));
    const Json& data = member(payload, "data");
    if (!data.is_object())
      throw FormatError("The form fields of a queued upload are not an object.");
    for (const auto& [name, value] : data.items()) {
      if (!value.is_null()) form.addField(fromStd(name), textFormQ(value));
    }
    const Json& files = member(payload, "files");
    if (files.is_object()) {
      for (const auto& [name, pathValue] : files.items()) {
        const QString path = textFormQ(pathValue);
        QFile file(path);
        if (!file.exists()) {
          missing = path;
          break;
        }
        if (!file.open(QIODevice::ReadOnly))
          throw std::runtime_error("Cannot read " + path.toStdString());
        form.addFile(fromStd(name), QFileInfo(path).fileName(), file.readAll());
        buffered << path;
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    record->retryCount += 1;
    record->save();
    co_return Outcome::goOn;
  }
  if (!missing.isEmpty()) {
    // Never sent without its file.
    QString reason = QStringLiteral("Buffered file missing: %1").arg(missing);
    co_await quarantineMutation(record, std::move(reason));
    co_return Outcome::goOn;
  }

  RequestOptions options;
  if (record->tenantId && !record->tenantId->isEmpty())
    options.headers.emplace_back("X-Tenant-ID", record->tenantId->toUtf8());
  QByteArray method = record->method.toUtf8();
  std::optional<ApiReply> reply;
  try {
    reply = co_await client_->upload(record->endpoint, std::move(form), std::move(method),
                                     std::move(options));
  } catch (...) {
    failure = std::current_exception();
  }

  if (!failure) {
    resetBackoff();
    if (reply->status == 200 || reply->status == 201) {
      OutboxBox box = co_await recordsBox();
      box->deleteKey(record->mutationKey().toStdString());
      for (const QString& path : buffered) QFile::remove(path);
    }
    co_return Outcome::goOn;
  }
  const ApiClientError* error = asClientError(failure);
  if (error && isUnanswered(*error)) {
    backOff(QString::fromUtf8(error->what()));
    co_return Outcome::stop;
  }
  resetBackoff();
  if (error && isAuthFailure(*error)) {
    logPaused(error->status());
    co_return Outcome::stop;
  }
  if (error && error->status() == 409) {
    co_await logConflict(record, error->body());
  } else if (error && isPermanent(error->status())) {
    QString reason = QStringLiteral("Permanent Multipart HTTP %1").arg(error->status());
    co_await quarantineMutation(record, std::move(reason));
  } else if (record->isInBox()) {  // not removed meanwhile
    record->retryCount += 1;
    record->save();
  }
  co_return Outcome::goOn;
}

QCoro::Task<SyncEngine::Outcome> SyncEngine::pushRegistration(SyncQueueRecordPtr record) {
  const std::optional<Json> payload = tryParseJson(toStd(record->payload));
  const Json* data = payload ? &*payload : nullptr;
  if (data && data->is_object() && data->contains("data")) data = &data->at("data");
  if (!data || !data->is_object()) {
    QString reason = QStringLiteral("Unreadable payload: not valid JSON");
    co_await quarantineMutation(record, std::move(reason));
    co_return Outcome::goOn;
  }

  // Sent by itself: not under the session or the tenant of whoever is signed in.
  RequestOptions options;
  options.withoutSession = true;
  Json body = *data;
  std::optional<ApiReply> reply;
  std::exception_ptr failure;
  try {
    reply = co_await client_->post(kRegistrationEndpoint, std::move(body), std::move(options));
  } catch (...) {
    failure = std::current_exception();
  }
  const ApiClientError* error = failure ? asClientError(failure) : nullptr;
  if (failure && !error) std::rethrow_exception(failure);
  if (error && isUnanswered(*error)) {
    backOff(QString::fromUtf8(error->what()));
    co_return Outcome::stop;
  }
  resetBackoff();

  if (!error && textOr(reply->body, "status") == u"success") {
    OutboxBox box = co_await recordsBox();
    box->deleteKey(record->mutationKey().toStdString());
    compactOutbox(box);
    logInfo(QStringLiteral("Queued registration delivered: %1").arg(record->mutationKey()));
    // What the account wrote while offline carries the temporary tenant of
    // its local session (its "offline_id"): from now on it is the server's.
    const QString temporaryTenant = textOr(*data, "offline_id");
    const Json& accepted = member(member(reply->body, "data"), "user_profile");
    if (!temporaryTenant.isEmpty() && accepted.is_object()) {
      std::optional<QString> tenant = optionalText(accepted, "clinic_id");
      if (tenant && tenant->isEmpty()) tenant.reset();
      std::optional<QString> user;
      if (const Json& id = member(accepted, "id"); !id.is_null()) user = textFormQ(id);
      co_await confirmOfflineAccount(temporaryTenant, std::move(tenant), std::move(user));
    }
    co_return Outcome::goOn;
  }
  // Refused: kept for the user's next sign-in, without the password.
  const QString message = refusalText(error ? error->body() : reply->body);
  QString reason = kRegistrationRefusedReason + message;
  co_await quarantineMutation(record, std::move(reason));
  co_return Outcome::goOn;
}

void SyncEngine::deleteDelivered(const OutboxBox& box,
                                 const std::vector<SyncQueueRecordPtr>& delivered) {
  // One append for the whole batch; keys already removed (records set aside)
  // are skipped.
  std::vector<store::Key> keys;
  keys.reserve(delivered.size());
  for (const SyncQueueRecordPtr& record : delivered)
    keys.emplace_back(record->mutationKey().toStdString());
  box->deleteAll(keys);
}

QCoro::Task<bool> SyncEngine::logConflict(SyncQueueRecordPtr record, Json serverResponse) {
  const std::shared_ptr<SyncEngine> keepAlive = weak_from_this().lock();
  logWarning(QStringLiteral("Resolving HTTP 409 Conflict: [%1] ID: %2")
                 .arg(pushedEntityName(*record), pushedRecordId(*record)));
  std::exception_ptr failure;
  try {
    OutboxBox conflicts = co_await boxes_->openOutboxBox(outbox_box::conflicts);
    conflicts->put(record->mutationKey().toStdString(),
                   outbox_values::fromJson(conflictLogEntry(*record, serverResponse, nowUs())));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    co_await reportError(QStringLiteral("Failed to execute conflict resolution handler"), failure);
    co_return false;
  }
  const bool moved = co_await quarantineMutation(record, kConflictReason);
  co_return moved;
}

QCoro::Task<bool> SyncEngine::quarantineMutation(SyncQueueRecordPtr record, QString reason) {
  const bool moved = co_await moveToDeadLetters(std::move(record), std::move(reason));
  if (moved) ++setAside_;
  co_return moved;
}

QCoro::Task<bool> SyncEngine::settleHeldMutation(QString mutationId, HeldWriteEnd end) {
  const std::shared_ptr<SyncEngine> keepAlive = weak_from_this().lock();
  if (!held_.remove(mutationId)) co_return false;
  if (end == HeldWriteEnd::unanswered) {
    logInfo(QStringLiteral("Outbox Action Released: %1").arg(mutationId));
    // A push running now listed the outbox without it: this one follows it.
    fireAndForget(flushOutbox());
    co_return true;
  }
  // The server answered the direct request: it has decided about the write.
  std::exception_ptr failure;
  bool othersWaited = false;
  try {
    OutboxBox records = co_await recordsBox();
    std::vector<SyncQueueRecordPtr> waiting;
    for (const store::Value& value : records->values()) {
      if (auto record = value.object<SyncQueueRecord>()) waiting.push_back(std::move(record));
    }
    othersWaited = recordsWaitingBehind(std::move(waiting), {mutationId}).size() > 1;
    records->deleteKey(mutationId.toStdString());
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    co_await reportError(QStringLiteral("Failed to drop a held mutation"), failure);
    co_return false;
  }
  // Writes queued behind it meanwhile go now.
  if (othersWaited) fireAndForget(flushOutbox());
  co_return true;
}

QCoro::Task<bool> SyncEngine::moveToDeadLetters(SyncQueueRecordPtr record, QString reason) {
  const std::shared_ptr<SyncEngine> keepAlive = weak_from_this().lock();
  const QString key = record->mutationKey();
  std::exception_ptr failure;
  try {
    Json entry = deadLetterEntry(*record, reason, nowUs());
    const bool registration = isQueuedRegistration(*record);
    if (registration) entry["payload"] = toStd(withoutPassword(record->payload));
    OutboxBox deadLetters = co_await boxes_->openOutboxBox(outbox_box::deadLetters);
    deadLetters->put(key.toStdString(), outbox_values::fromJson(entry));
    OutboxBox records = co_await recordsBox();
    records->deleteKey(key.toStdString());
    if (registration) compactOutbox(records);
    logWarning(
        QStringLiteral("Mutation quarantined in Dead Letter Queue: %1 (%2)").arg(key, reason));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    co_await reportError(QStringLiteral("Failed to move mutation to Dead Letter Queue"), failure);
    co_return false;
  }
  co_return true;
}

}  // namespace hc
