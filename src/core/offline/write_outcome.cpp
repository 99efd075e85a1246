/*
 * Sends a write to the server at once when possible and otherwise leaves it in the outbox for the
 * sync engine. A plain JSON write is first placed in the outbox as a held copy, then sent, and the
 * answer settles that copy. A failed attempt is sorted into three verdicts: keep the write, report
 * a refusal, or pass the exception on. The caller's rollback runs when the write is neither
 * delivered nor kept, so the local copy does not outlive it.
 */
#include "core/offline/write_outcome.h"

#include "core/app_logger.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/api_client_error.h"
#include "core/network/api_response.h"
#include "core/network/error_kinds.h"
#include "core/offline/connectivity_watcher.h"
#include "core/service_locator.h"
#include "core/session_manager.h"

#include <QFile>
#include <QMimeDatabase>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// Forwards to the sync engine and shares its ownership, so the engine lives as long as this
// outbox. Payloads go by reference; the caller must keep them alive until the task is done, as
// sendOrQueue does with its local.
class SyncEngineOutbox final : public WriteOutbox {
 public:
  explicit SyncEngineOutbox(std::shared_ptr<SyncEngine> engine) : engine_(std::move(engine)) {}

  QCoro::Task<QueuedMutation> queue(QString endpoint, QString method, Json& payload,
                                    int priority) override {
    return engine_->queueOfflineMutation(std::move(endpoint), std::move(method), payload, priority);
  }
  QCoro::Task<QueuedMutation> queueMultipart(QString endpoint, QString method, Json& fields,
                                             FormFiles files, int priority) override {
    return engine_->queueOfflineMultipartMutation(std::move(endpoint), std::move(method), fields,
                                                  std::move(files), priority);
  }
  QCoro::Task<QueuedMutation> queueHeld(QString endpoint, QString method, Json& payload,
                                        int priority) override {
    return engine_->queueHeldMutation(std::move(endpoint), std::move(method), payload, priority);
  }
  QCoro::Task<bool> settleHeld(QString mutationId, HeldWriteEnd end) override {
    return engine_->settleHeldMutation(std::move(mutationId), end);
  }

 private:
  std::shared_ptr<SyncEngine> engine_;
};

// queue keeps the write for a later push, refuse ends it with a refused outcome, and pass rethrows
// the exception to the caller.
enum class Verdict { queue, refuse, pass };

// What a failed attempt means for the write.
Verdict verdictOf(const std::exception_ptr& failure) {
  // Asked first, because ApiClientError covers refusals as well: a 400 is refused here, while a
  // 503 or a timeout falls through to the handler that queues.
  if (isServerRefusal(failure)) return Verdict::refuse;
  try {
    std::rethrow_exception(failure);
  } catch (const ApiClientError&) {
    // No answer, or none that can be read: the write is kept, not lost.
    return Verdict::queue;
  } catch (...) {
  }
  return Verdict::pass;
}

// Throws ApiReplyError when the reply turns the write down.
void checkReply(const Json& body, ReplyCheck check, const QString& fallback) {
  if (check == ReplyCheck::envelope) {
    checkApiReply(body, fallback);
    return;
  }
  // Outside the envelope check a reply without a status, or with "success", is accepted; any other
  // status goes to the full check.
  const Json& status = member(body, "status");
  if (!status.is_null() && status != "success") checkApiReply(body, fallback);
}

void runRollback(const std::function<void()>& rollback, const QString& endpoint) {
  // A rollback that throws is only logged, so the failure that caused it still reaches the caller.
  if (!rollback) return;
  try {
    rollback();
  } catch (...) {
    logWarning(u"Could not undo the local copy of a write to "_s + endpoint,
               std::current_exception());
  }
}

// The payload's "offline_id" as text, given one when it has none.
QString takeWriteOfflineId(Json& payload, const UuidGenerator& uuids) {
  // A given id of another type, such as a number, is written back as text. The same payload then
  // serves the direct request and the outbox.
  const Json& given = member(payload, "offline_id");
  QString id = given.is_null() ? QString() : textFormQ(given);
  if (id.isEmpty()) id = uuids ? uuids() : newUuidV4();
  payload["offline_id"] = toStd(id);
  return id;
}

}  // namespace

bool isServerRefusal(const std::exception_ptr& failure) {
  if (!failure) return false;
  try {
    std::rethrow_exception(failure);
  } catch (const ApiClientError& e) {
    if (e.kind() != ClientFailureKind::badResponse) return false;
    const int status = e.status();
    // 429 and 500 to 599 say that the server could not take the write now, not that it rejects the
    // content. So 409 is a refusal; 429 and 503 are not.
    return status != 429 && !(status >= 500 && status <= 599);
  } catch (const ApiReplyError&) {
    return true;
  } catch (...) {
  }
  return false;
}

std::shared_ptr<WriteOutbox> outboxOf(std::shared_ptr<SyncEngine> engine) {
  return std::make_shared<SyncEngineOutbox>(std::move(engine));
}

// A queued outcome may carry a failure too, but gives no message, since the write is kept.
QString WriteOutcome::message(bool arabic) const {
  if (status != WriteStatus::refused || !failure) return {};
  return netErrorMessage(failure, arabic);
}

// The session, offline check and id generator are not set here; sendOrQueue then uses the
// process-wide session, isOffline() and newUuidV4().
WriteChannel applicationWriteChannel() {
  ServiceLocator& locator = serviceLocator();
  return WriteChannel{.client = locator.get<ApiClient>(),
                      .outbox = outboxOf(locator.get<SyncEngine>())};
}

// Null fields are left out and files are read whole into memory. An unreadable file throws before
// anything is uploaded; in sendOrQueue that gets the verdict pass, so the write is rolled back and
// not queued.
MultipartForm multipartFormOf(const Json& fields, const FormFiles& files) {
  MultipartForm form;
  if (fields.is_object()) {
    for (const auto& [name, value] : fields.items()) {
      if (!value.is_null()) form.addField(fromStd(name), textFormQ(value));
    }
  }
  static const QMimeDatabase mimes;
  for (const auto& [field, path] : files) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      throw std::runtime_error("Cannot read the file to upload: " + path.toStdString());
    }
    form.addFile(field, uploadFileName(path), file.readAll(),
                 mimes.mimeTypeForFile(path).name().toUtf8());
  }
  return form;
}

QCoro::Task<WriteOutcome> sendOrQueue(WriteChannel channel, WriteRequest request) {
  SessionManager& session = channel.session ? *channel.session : SessionManager::instance();
  WriteOutcome outcome;
  Json payload = request.payload.is_null() ? Json::object() : std::move(request.payload);
  if (!payload.is_object()) {
    runRollback(request.rollback, request.endpoint);
    throw FormatError("The payload of a write is not a JSON object.");
  }
  outcome.offlineId = takeWriteOfflineId(payload, channel.uuids);

  // The exception is kept for later because C++ does not allow co_await inside a catch handler,
  // and settling the held copy needs one.
  std::exception_ptr attemptFailure;
  std::optional<QueuedMutation> held;  // the outbox's copy while the request runs
  const bool offline = channel.offline ? channel.offline() : isOffline();
  if (!offline) {
    try {
      // An offline sign-in's token only earns a 401 (whose refresh would end
      // the session): such a session queues without asking the server.
      const std::optional<QString> token = co_await session.readAccessToken();
      if (!isOfflineSessionToken(token)) {
        if (!request.multipart && request.files.empty()) {
          // Kept before it leaves; the answer settles it (below).
          try {
            held = co_await channel.outbox->queueHeld(request.endpoint, request.method, payload,
                                                      request.priority);
          } catch (...) {
            // Failing to keep a copy does not stop the request; held stays empty, and an
            // unanswered write is then queued further down.
            logWarning(u"Write to "_s + request.endpoint + u" not kept before it was sent"_s,
                       std::current_exception());
          }
        }
        ApiReply reply;
        if (request.multipart || !request.files.empty()) {
          MultipartForm form = multipartFormOf(payload, request.files);
          reply = co_await channel.client->upload(request.endpoint, std::move(form),
                                                  request.method.toLatin1(), request.options);
        } else {
          ApiRequest send{.method = request.method.toLatin1(),
                          .path = request.endpoint,
                          .query = {},
                          .body = payload,
                          .options = request.options};
          reply = co_await channel.client->send(std::move(send));
        }
        // Must come before the status is set: a reply that turns the write down throws here and
        // leaves the outcome not posted.
        checkReply(reply.body, request.check, request.refusalFallback);
        outcome.status = WriteStatus::posted;
        outcome.reply = std::move(reply.body);
      }
    } catch (...) {
      attemptFailure = std::current_exception();
    }
  }

  if (outcome.isPosted()) {
    if (held) co_await channel.outbox->settleHeld(held->mutationId, HeldWriteEnd::posted);
    co_return outcome;
  }
  if (attemptFailure) {
    const Verdict verdict = verdictOf(attemptFailure);
    if (held) {
      // Refuse and pass both settle the copy as refused, so a write reported as failed is not
      // pushed later.
      const HeldWriteEnd end =
          verdict == Verdict::queue ? HeldWriteEnd::unanswered : HeldWriteEnd::refused;
      co_await channel.outbox->settleHeld(held->mutationId, end);
    }
    switch (verdict) {
      case Verdict::queue: break;
      case Verdict::refuse:
        runRollback(request.rollback, request.endpoint);
        outcome.status = WriteStatus::refused;
        outcome.failure = attemptFailure;
        co_return outcome;
      case Verdict::pass:
        runRollback(request.rollback, request.endpoint);
        std::rethrow_exception(attemptFailure);
    }
    logWarning(u"Write to "_s + request.endpoint + u" not delivered; queued for sync"_s,
               attemptFailure);
    if (held) {
      // Released to the push by the settling above.
      outcome.status = WriteStatus::queued;
      // Queueing again would put the same write into the outbox twice.
      outcome.queued = *held;
      outcome.failure = attemptFailure;
      co_return outcome;
    }
  }

  std::exception_ptr queueFailure;
  try {
    if (request.files.empty()) {
      outcome.queued = co_await channel.outbox->queue(request.endpoint, request.method, payload,
                                                      request.priority);
    } else {
      outcome.queued = co_await channel.outbox->queueMultipart(
          request.endpoint, request.method, payload, request.files, request.priority);
    }
  } catch (...) {
    queueFailure = std::current_exception();
  }
  // Neither delivered nor kept: the local copy is undone before the caller sees the exception.
  if (queueFailure) {
    runRollback(request.rollback, request.endpoint);
    std::rethrow_exception(queueFailure);
  }
  outcome.status = WriteStatus::queued;
  // Empty when no attempt was made, as when offline or signed in offline.
  outcome.failure = attemptFailure;
  co_return outcome;
}

}  // namespace hc
