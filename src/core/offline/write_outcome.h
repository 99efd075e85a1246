#pragma once
// The write outcome: one server write, sent now or kept in the outbox, and
// what became of it.
//
// Every repository write that must not be lost goes through sendOrQueue():
//
//   WriteRequest request{.endpoint = u"finance/expenses/"_s, .payload = body, .priority = 50};
//   request.rollback = [box, key] { box.remove(key); };    // undoes the local copy
//   const WriteOutcome outcome = co_await sendOrQueue(channel_, std::move(request));
//   switch (outcome.status) {
//     case WriteStatus::posted:  // outcome.reply is the server's reply body
//     case WriteStatus::queued:  // in the outbox; it goes when the server answers again
//     case WriteStatus::refused: // nothing kept; show outcome.message(arabic)
//   }
//
// What happens, in order:
//  1. The payload gets its "offline_id" (the one it has, as text, else a new
//     UUID). The online request and the queued one carry the same id, so the
//     server can tell a repeat of a write whose reply was lost.
//  2. Offline (the channel's check): queued at once, nothing is sent.
//  3. Otherwise the request is sent once (JSON, or a multipart form when
//     `multipart` is set or files are given). A JSON write is first stored
//     in the outbox held (WriteOutbox::queueHeld), so that it is kept should
//     the application end before the answer; the answer settles it (dropped
//     when posted or refused, released to the push when unanswered). One
//     write thus goes one way: by its request or by the outbox, never both.
//     When the held copy cannot be stored, the request is sent all the same
//     and the write is queued after it as in step 4.
//  4. Queued when the server gave no answer or said "try later": no
//     connection, a time-out, a TLS failure, a cancelled exchange, a reply
//     too large to read, any 5xx, 429. A session of an offline sign-in
//     queues without asking (the server knows no such token; its 401 would
//     start a refresh that ends the session); the write waits for an
//     online sign-in.
//  5. Refused, and nothing is queued, for any other 4xx (a redirect arrives
//     as 400) and for a 2xx reply that the check turns down: with
//     ReplyCheck::envelope unless its "status" is "success", with
//     ReplyCheck::lenient only when it carries a "status" other than
//     "success". `rollback` runs; the failure is kept for the message.
//  6. Posted otherwise, with the reply body.
//
// A write the outbox does not keep throws OutboxWriteError (its message is
// for the user) after `rollback` ran: it is never reported as saved. A
// failure that is neither the server's answer nor its silence (the session's
// secure storage failing, for instance) is thrown as it is, also after
// `rollback`. Nothing else throws.
//
// Main thread only. The channel's client and outbox are kept alive by the
// call.

#include "core/json.h"
#include "core/network/api_request.h"
#include "core/offline/sync_engine.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>

namespace hc {

class ApiClient;
class SessionManager;

// Where writes go that the server did not take. SyncEngine's queueing in the
// application (outboxOf), a recording double in tests
// (tests/support/recording_outbox.h).
class WriteOutbox {
 public:
  virtual ~WriteOutbox() = default;
  // SyncEngine::queueOfflineMutation: stores the JSON write; `payload` has
  // its "offline_id". Throws OutboxWriteError when nothing was kept.
  virtual QCoro::Task<QueuedMutation> queue(QString endpoint, QString method, Json& payload,
                                            int priority) = 0;
  // SyncEngine::queueOfflineMultipartMutation: the same with files.
  virtual QCoro::Task<QueuedMutation> queueMultipart(QString endpoint, QString method, Json& fields,
                                                     FormFiles files, int priority) = 0;
  // SyncEngine::queueHeldMutation: stores the JSON write that is about to be
  // sent directly, held back from pushes until settleHeld. Throws
  // OutboxWriteError when nothing was kept.
  virtual QCoro::Task<QueuedMutation> queueHeld(QString endpoint, QString method, Json& payload,
                                                int priority) = 0;
  // SyncEngine::settleHeldMutation: the direct request ended; posted or
  // refused drops the held write, unanswered releases it to the push. Never
  // throws.
  virtual QCoro::Task<bool> settleHeld(QString mutationId, HeldWriteEnd end) = 0;
};

// The outbox of `engine`.
std::shared_ptr<WriteOutbox> outboxOf(std::shared_ptr<SyncEngine> engine);

// How a 2xx reply is read (see above).
enum class ReplyCheck {
  envelope,  // "status" must be "success" (checkApiReply)
  lenient,   // posted unless an explicit "status" says otherwise
};

struct WriteRequest {
  QString endpoint;  // relative to the API base, ids through pathSegment()
  QString method = QStringLiteral("POST");
  // A JSON object (null counts as an empty one); the form fields of a
  // multipart write.
  Json payload = Json::object();
  // The outbox priority: 50 administrative, 90 clinical and front desk, 100
  // admissions, dispensing and other writes that others wait for.
  int priority = 90;
  ReplyCheck check = ReplyCheck::envelope;
  // The message of a refusal inside a 2xx reply that carries none.
  QString refusalFallback = QStringLiteral("API Error");
  // Form field -> local file. With files, or with `multipart`, the write is
  // sent as a multipart form; it is queued as one only when it has files.
  FormFiles files = {};
  bool multipart = false;
  // Time-outs and headers of the online attempt.
  RequestOptions options = {};
  // Undoes the caller's optimistic local copy (written before the call) when
  // the write is refused or cannot be kept. A failure of it is logged.
  std::function<void()> rollback = {};
};

enum class WriteStatus { posted, queued, refused };

struct WriteOutcome {
  WriteStatus status = WriteStatus::refused;
  // The "offline_id" the write carries.
  QString offlineId;
  // posted: the reply body.
  Json reply;
  // queued: what the outbox stored.
  QueuedMutation queued;
  // refused: why (the ApiClientError or ApiReplyError); queued: what made it
  // wait (null when the device was offline).
  std::exception_ptr failure;

  bool isPosted() const { return status == WriteStatus::posted; }
  bool isQueued() const { return status == WriteStatus::queued; }
  bool isRefused() const { return status == WriteStatus::refused; }
  // A refusal's message for the user, through the shared error mapper
  // (netErrorMessage); empty unless refused.
  QString message(bool arabic = true) const;
};

// What a write needs: the server client, the outbox, the session the client
// signs its requests for, and the connectivity check.
struct WriteChannel {
  std::shared_ptr<ApiClient> client;
  std::shared_ptr<WriteOutbox> outbox;
  SessionManager* session = nullptr;   // SessionManager::instance() when null
  std::function<bool()> offline = {};  // isOffline() when empty
  UuidGenerator uuids = {};            // newUuidV4 when empty
};

// The channel over the service locator's ApiClient and SyncEngine and the
// session of this execution context.
WriteChannel applicationWriteChannel();

QCoro::Task<WriteOutcome> sendOrQueue(WriteChannel channel, WriteRequest request);

// True when `failure` is the server's answer turning a request down, the
// case in which sendOrQueue refuses: a reply outside 2xx other than a 5xx
// or 429 (4xx, redirects), or a 2xx reply its check turned down
// (ApiReplyError). No answer, a time-out, a 5xx or 429 reply and failures
// on this machine are not.
bool isServerRefusal(const std::exception_ptr& failure);

// The form of a multipart write: every member of `fields` that is not null
// as a text field (its text form), then each file under its field name with
// its own file name. Throws when a file cannot be read.
MultipartForm multipartFormOf(const Json& fields, const FormFiles& files);

}  // namespace hc
