/*
 * Runs the outbox's sync engine against a test server and a fake clock, and checks what each push
 * sends and what becomes of every queued write. A test queues writes under the session in
 * `storage`, sets the server's answer, calls `flush()`, then reads the requests received and the
 * three boxes: records still queued, conflicts and dead letters. Writes go as one batch to
 * `sync/push/`, while uploads and registrations use their own endpoints; a pull follows unless the
 * push was cut short. An answer must be set before the flush that meets it, and `restart()` leaves
 * only what was stored.
 */
#include "outbox_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

namespace hc::test {
namespace {

using Push = OutboxFixture;

// Returns the path whether or not the file could be opened, so a failed write shows up only later,
// in the test that uses it. The QFile closes as it goes out of scope, so the bytes are on disk
// before the caller sees the path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
  return path;
}

// The pull counter tells the two halves apart: an empty outbox still pulls once, and the offline
// flush leaves the count at 1 and the queued record in place.
TEST_F(Push, AnEmptyOutboxOnlyPullsAndAnOfflineDeviceDoesNothing) {
  flush();
  EXPECT_TRUE(server.received().isEmpty());
  EXPECT_EQ(engine->pulls, 1);

  queueQuietly("appointments/", "POST", Json::object());
  offline = true;
  flush();
  EXPECT_TRUE(server.received().isEmpty());
  EXPECT_EQ(engine->pulls, 1);
  EXPECT_EQ(records().size(), 1u);
}

// Higher priority goes first and age decides among equals: 100, then the three 90s from oldest to
// newest, then 50. The lowest priority is queued first on purpose, so plain queue order would fail
// at the first element.
TEST_F(Push, TheBatchCarriesEachRecordsMutationObjectInPushOrder) {
  answerEach("COMMITTED");
  const auto low = queueQuietly("finance/expenses/", "POST", {{"n", 1}}, 50);
  // Each step gives the next write a later timestamp, so age can break the tie between equal
  // priorities: `oldClinical` is stamped 1 ms after the start and `newClinical` 3 ms after it.
  clock.advance(std::chrono::milliseconds(1));
  const auto oldClinical = queueQuietly("appointments/", "PUT", {{"n", 2}}, 90);
  clock.advance(std::chrono::milliseconds(1));
  const auto urgent = queueQuietly("ipd/admit/", "POST", {{"n", 3}}, 100);
  clock.advance(std::chrono::milliseconds(1));
  const auto newClinical = queueQuietly("appointments/", "POST", {{"n", 4}}, 90);
  // Queued straight on the engine, where an enqueue may ask for a push of its own. Being offline
  // for that moment keeps everything in the outbox until the single `flush()` below.
  offline = true;
  const QString patient = await(engine->queuePatientInsert({{"full_name", "Ali"}}, "pat-1"));
  offline = false;
  flush();

  const Json m = pushed();
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(m[0]["mutation_id"], toStd(urgent.mutationId));
  EXPECT_EQ(m[1]["mutation_id"], toStd(oldClinical.mutationId));
  EXPECT_EQ(m[2]["mutation_id"], toStd(newClinical.mutationId));
  EXPECT_EQ(m[3]["mutation_id"], toStd(patient));  // queued last among the 90s
  EXPECT_EQ(m[4]["mutation_id"], toStd(low.mutationId));
  // The whole object is compared, so an extra or missing key fails as well. PUT becomes the
  // operation UPDATE, the entity comes from the endpoint, and the offline id appears twice: as the
  // record id and inside the payload, where the caller never put it.
  EXPECT_EQ(m[1], (Json{{"mutation_id", toStd(oldClinical.mutationId)},
                        {"entity_name", "appointment"},
                        {"record_id", toStd(oldClinical.offlineId)},
                        {"operation", "UPDATE"},
                        {"payload", {{"n", 2}, {"offline_id", toStd(oldClinical.offlineId)}}},
                        {"client_timestamp", "2026-01-15T09:00:00.001Z"},
                        {"endpoint", "appointments/"},
                        {"method", "PUT"}}));
  EXPECT_EQ(m[3]["entity_name"], "patient");
  EXPECT_EQ(m[3]["endpoint"], "sync/push/");
  // A patient insert keeps the id its caller gave, and its payload goes out unchanged, without the
  // `offline_id` that the other writes get.
  EXPECT_EQ(m[3]["record_id"], "pat-1");
  EXPECT_EQ(m[3]["payload"], (Json{{"full_name", "Ali"}}));
  const auto request = server.received("POST", "/api/sync/push/").first();
  EXPECT_EQ(request.signatureValid, true);
  EXPECT_EQ(request.header("X-Tenant-ID"), "tenant-a");
  EXPECT_TRUE(records().empty());
  EXPECT_EQ(engine->pulls, 1);
}

// Entity name and record id as known at queueing time do not outlive the process. After
// `restart()` the entity is worked out from the endpoint again and the mutation id stands in for
// the record id, so a patient insert, whose endpoint is `sync/push/`, becomes "general".
TEST_F(Push, AfterARestartTheEntityComesFromTheEndpointAndTheRecordIdFromTheMutation) {
  answerEach("COMMITTED");
  const auto put = queueQuietly("appointments/7/", "PUT", {{"n", 1}});
  offline = true;
  const QString patient = await(engine->queuePatientInsert({{"full_name", "Ali"}}, "pat-1"));
  offline = false;
  restart();
  flush();
  const Json m = pushed();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0]["entity_name"], "appointment");
  EXPECT_EQ(m[0]["record_id"], toStd(put.mutationId));
  EXPECT_EQ(m[0]["operation"], "UPDATE");
  EXPECT_EQ(m[0]["endpoint"], "appointments/7/");
  EXPECT_EQ(m[0]["method"], "PUT");
  EXPECT_EQ(m[1]["entity_name"], "general");
  EXPECT_EQ(m[1]["record_id"], toStd(patient));
}

// One reply carries a different status for each record, and each must act on its own record only.
// Committed, repeated and last-write-wins results remove the record silently; both conflict
// statuses remove it but leave a conflict and a dead letter; a rejection keeps it and counts one
// retry.
TEST_F(Push, EachResultSettlesItsOwnRecord) {
  struct Case {
    const char* status;
    bool leaves;
    bool conflict;
  };
  const Case cases[] = {
      {"COMMITTED", true, false},
      {"IGNORED_IDEMPOTENT", true, false},
      {"CONFLICT_LWW_DROPPED", true, false},
      {"CONFLICT_409", true, true},
      {"CONFLICT", true, true},
      {"REJECTED", false, false},
  };
  std::map<QString, const Case*> byId;
  for (const Case& c : cases) {
    const auto q = queueQuietly("reception/pos/adhoc-charge/", "POST", {{"s", c.status}});
    // The map points into `cases`, which outlives both the handler and the loops below. Its key
    // order is that of the mutation ids, not that of the push, so the results can be matched only
    // by id, not by position.
    byId[q.mutationId] = &c;
  }
  // Sent in the same batch but left out of the reply, to show that a record without a result is
  // neither removed nor charged a retry.
  const auto unanswered = queueQuietly("appointments/", "POST", Json::object());
  server.on("POST", "/api/sync/push/", [&](const ReceivedRequest&) {
    ServerJson results = ServerJson::array();
    for (const auto& [id, c] : byId)
      results.push_back({{"mutation_id", toStd(id)}, {"status", c->status}, {"error", "no stock"}});
    // Two results that belong to no record: one names an unknown id, the other has no id at all.
    // Both say COMMITTED, so applying either of them to a queued record would make that record
    // vanish.
    results.push_back({{"mutation_id", "not-in-the-batch"}, {"status", "COMMITTED"}});
    results.push_back({{"status", "COMMITTED"}});
    return Reply::json(200, {{"status", "success"}, {"results", results}});
  });
  flush();

  for (const auto& [id, c] : byId) {
    SCOPED_TRACE(c->status);
    EXPECT_EQ(record(id) == nullptr, c->leaves);
    EXPECT_EQ(entry(outbox_box::conflicts, id).is_object(), c->conflict);
    EXPECT_EQ(entry(outbox_box::deadLetters, id).is_object(), c->conflict);
  }
  const auto rejected = std::find_if(byId.begin(), byId.end(), [](const auto& p) {
    return QLatin1String(p.second->status) == QLatin1String("REJECTED");
  });
  // A rejected record goes back to pending with the server's error text kept on it, so the next
  // push takes it up again until its retries run out.
  const auto r = record(rejected->first);
  EXPECT_EQ(r->retryCount, 1);
  EXPECT_EQ(r->errorMessage, "no stock");
  EXPECT_EQ(r->status, SyncStatus::pending);
  EXPECT_EQ(record(unanswered.mutationId)->retryCount, 0);  // no result: as it was
}

// Two forms of a 200 that settles nothing: an empty result list, and a body with no list at all.
// Neither removes the record nor counts a retry, and each flush still ends with a pull, hence 2.
TEST_F(Push, ASuccessWithoutResultsChangesNothing) {
  const auto q = queueQuietly("appointments/", "POST", Json::object());
  server.on("POST", "/api/sync/push/",
            Reply::json(200, {{"status", "success"}, {"results", ServerJson::array()}}));
  flush();
  EXPECT_EQ(record(q.mutationId)->retryCount, 0);
  server.on("POST", "/api/sync/push/", Reply::json(200, {{"status", "pending"}}));
  flush();
  EXPECT_EQ(record(q.mutationId)->retryCount, 0);
  EXPECT_EQ(engine->pulls, 2);
}

// A 409 for the push as a whole turns every record in it into a conflict. The restart comes first
// so that entity, operation and policy have to be derived from the stored record alone.
TEST_F(Push, ConflictsAreLoggedWithTheirPolicyAlsoAfterARestart) {
  const auto charge = queueQuietly("reception/pos/adhoc-charge/", "POST", {{"amount", 10}});
  const auto lab = queueQuietly("doctor/labs/review/", "PATCH", {{"ok", true}});
  restart();
  LogCapture log;
  const ServerJson body{{"status", "error"}, {"message", "stale"}};
  server.on("POST", "/api/sync/push/", Reply::json(409, body));
  // Moves the clock between queueing and settling, so the two times in the audit entry can be told
  // apart: `client_timestamp` stays at 09:00:00 and `resolved_at` reads 09:00:05.
  clock.advance(std::chrono::seconds(5));
  flush();

  EXPECT_TRUE(records().empty());
  const Json c = entry(outbox_box::conflicts, charge.mutationId);
  EXPECT_EQ(c["mutation_id"], toStd(charge.mutationId));
  EXPECT_EQ(c["entity_name"], "revenue");
  // After the restart the record id is the mutation id, as for any write whose offline id was
  // known only to the process that queued it.
  EXPECT_EQ(c["record_id"], toStd(charge.mutationId));
  EXPECT_EQ(c["operation"], "INSERT");
  EXPECT_EQ(c["client_timestamp"], "2026-01-15T09:00:00.000Z");
  // The client's payload is logged as JSON text, not as a nested object, and the caller's fields
  // sit under "data" inside it; it has to be parsed before a field can be read.
  EXPECT_EQ(parseJson(c["client_payload"].get<std::string>())["data"]["amount"], 10);
  EXPECT_EQ(c["server_response"], body);
  EXPECT_EQ(c["resolved_at"], "2026-01-15T09:00:05.000Z");
  // The policy follows the entity: the charge, a "revenue" entry, is preserved as append-only,
  // while for the lab review the server's version wins. The same 409 therefore logs two different
  // policies.
  EXPECT_EQ(c["resolution_policy"], "APPEND_ONLY_IMMUTABLE_PRESERVE");
  EXPECT_EQ(entry(outbox_box::conflicts, lab.mutationId)["resolution_policy"],
            "SERVER_POST_VERIFICATION_WINS");
  EXPECT_EQ(entry(outbox_box::conflicts, lab.mutationId)["operation"], "UPDATE");
  const Json d = entry(outbox_box::deadLetters, charge.mutationId);
  EXPECT_EQ(d["error_reason"],
            "Conflict 409: Concurrently modified on another node. Logged in conflicts audit.");
  EXPECT_EQ(d["endpoint"], "reception/pos/adhoc-charge/");
  // A conflict settles the record at its first answer, so it reaches the dead letters with no
  // retry counted.
  EXPECT_EQ(d["retry_count"], 0);
  EXPECT_TRUE(log.contains(
      LogLevel::warning,
      QStringLiteral("Resolving HTTP 409 Conflict: [revenue] ID: %1").arg(charge.mutationId)));
}

// Trying again cannot help with these statuses, so the record goes to the dead letters on the
// first answer, with no retries used up. Each of the three rounds still pulls, which gives the 3
// at the end.
TEST_F(Push, APermanentStatusSetsTheBatchAside) {
  // A 400 of the server itself is permanent; only the 400 a redirect becomes waits.
  for (int status : {400, 404, 422}) {
    SCOPED_TRACE(status);
    const auto q = queueQuietly("appointments/", "POST", Json::object());
    server.on("POST", "/api/sync/push/", Reply::error(status, "Refused"));
    flush();
    EXPECT_TRUE(records().empty());
    const Json d = entry(outbox_box::deadLetters, q.mutationId);
    // One `arg` call fills both places marked %1, so for 404 the text reads "Permanent HTTP 404
    // Error" and later "status code 404".
    EXPECT_EQ(d["error_reason"],
              toStd(QStringLiteral("Permanent HTTP %1 Error: ApiClientError [badResponse]: status "
                                   "code %1 (POST sync/push/)")
                        .arg(status)));
    EXPECT_EQ(d["id"], toStd(q.mutationId));
    EXPECT_EQ(d["method"], "POST");
    EXPECT_EQ(d["entity_name"], "appointment");
    // No restart here, so the record id is still the offline id and not the mutation id.
    EXPECT_EQ(d["record_id"], toStd(q.offlineId));
  }
  EXPECT_EQ(engine->pulls, 3);
}

// A 500 is an answer, so each one costs a retry: four flushes take the count from 0 to 4 with the
// record still queued, and the fifth reaches the limit and moves it out within the same flush.
TEST_F(Push, FiveFailedAnswersGiveTheRecordUp) {
  const auto q = queueQuietly("appointments/", "POST", Json::object());
  server.on("POST", "/api/sync/push/", Reply::error(500, "oops"));
  for (int i = 1; i <= 4; ++i) {
    flush();
    ASSERT_TRUE(record(q.mutationId)) << i;
    EXPECT_EQ(record(q.mutationId)->retryCount, i);
  }
  restart();  // the count is stored
  flush();
  EXPECT_FALSE(record(q.mutationId));
  EXPECT_EQ(entry(outbox_box::deadLetters, q.mutationId)["error_reason"],
            "Max Retries Exceeded (5)");
  EXPECT_EQ(entry(outbox_box::deadLetters, q.mutationId)["retry_count"], 5);
}

// A rejection inside a successful reply ends differently from a failed request. The fifth one only
// marks the record as failed and leaves it in the outbox; the sixth flush moves it out before
// sending, so the server has seen five pushes, and the reason is the server's own text instead of
// the retry message.
TEST_F(Push, TheFifthRejectionMarksTheRecordFailedAndTheNextPushSetsItAside) {
  const auto q = queueQuietly("appointments/", "POST", Json::object());
  server.on("POST", "/api/sync/push/", [&](const ReceivedRequest&) {
    return Reply::json(200, {{"status", "success"},
                             {"results",
                              {{{"mutation_id", toStd(q.mutationId)},
                                {"status", "FAILED"},
                                {"error", "bad doctor id"}}}}});
  });
  for (int i = 0; i < 5; ++i) flush();
  ASSERT_TRUE(record(q.mutationId));
  EXPECT_EQ(record(q.mutationId)->status, SyncStatus::failed);
  flush();
  EXPECT_FALSE(record(q.mutationId));
  EXPECT_EQ(entry(outbox_box::deadLetters, q.mutationId)["error_reason"], "bad doctor id");
  EXPECT_EQ(server.received("POST", "/api/sync/push/").size(), 5);
}

// The record may leave the outbox only once its dead letter is written. If that box cannot be
// opened, the write has to stay queued, or it would be lost from both places.
TEST_F(Push, AFailedDeadLetterMoveKeepsTheRecordForTheNextPush) {
  const auto q = queueQuietly("appointments/", "POST", Json::object());
  server.on("POST", "/api/sync/push/", Reply::error(500, "oops"));
  // Four counted failures bring the record one short of the limit, so the next flush is the one
  // that tries to move it.
  for (int i = 0; i < 4; ++i) flush();
  cipherFails = true;  // "dead_letter_queue" cannot be opened
  LogCapture log;
  flush();
  ASSERT_TRUE(record(q.mutationId));
  EXPECT_TRUE(log.contains(LogLevel::error, "Failed to move mutation to Dead Letter Queue"));
  cipherFails = false;
  restart();
  // The fifth retry was stored although the move failed. That count is what lets the next push set
  // the record aside without sending it.
  EXPECT_EQ(record(q.mutationId)->retryCount, 5);
  // Forgets the five earlier pushes, so the check for an empty list at the end covers the last
  // flush alone.
  server.clearReceived();
  flush();
  EXPECT_FALSE(record(q.mutationId));
  EXPECT_TRUE(entry(outbox_box::deadLetters, q.mutationId).is_object());
  EXPECT_TRUE(server.received().isEmpty());  // set aside, not sent again
}

// A refused sign-in says nothing about the writes themselves. They stay without a retry or an
// error text, and the push stops right there: the upload, due after the batch, is not tried and no
// pull follows.
TEST_F(Push, AuthenticationRefusalsKeepTheRecordsQueuedAndStopThePush) {
  struct Case {
    const char* name;
    Reply reply;
  };
  const Case cases[] = {
      {"401 after a failed refresh", Reply::error(401, "expired")},
      {"403", Reply::error(403, "forbidden")},
      {"redirect to a sign-in page", Reply::redirect(302, "/accounts/login/")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every round starts from a signed-in session, whatever the refusal in the round before did to
    // the stored tokens.
    storage->values.insert(session_keys::accessToken, QStringLiteral("access-1"));
    storage->values.insert(session_keys::refreshToken, QStringLiteral("refresh-1"));
    const auto plain = queueQuietly("appointments/", "POST", Json::object());
    Json fields = Json::object();
    offline = true;
    const auto upload = await(
        engine->queueOfflineMultipartMutation("patients/upload-external/", "POST", fields, {}, 90));
    offline = false;
    server.on("POST", "/api/sync/push/", c.reply);
    server.clearReceived();
    // Set back so that the zero checked below belongs to this round's flush.
    engine->pulls = 0;
    flush();
    ASSERT_TRUE(record(plain.mutationId));
    EXPECT_EQ(record(plain.mutationId)->retryCount, 0);
    EXPECT_FALSE(record(plain.mutationId)->errorMessage);
    EXPECT_EQ(record(upload.mutationId)->retryCount, 0);
    EXPECT_TRUE(server.received("POST", "/api/patients/upload-external/").isEmpty());
    EXPECT_EQ(engine->pulls, 0);
    EXPECT_TRUE(box(outbox_box::deadLetters)->isEmpty());
    // Both records survive the refusal, so they are removed by hand; otherwise the next round's
    // push would carry them too.
    box(outbox_box::records)
        ->deleteAll({plain.mutationId.toStdString(), upload.mutationId.toStdString()});
  }
}

// Each write keeps the tenant it was queued under, and a push takes only those that match the
// current session. Three sessions in turn (B, none, A) must each send exactly one of the three
// writes.
TEST_F(Push, RecordsGoOnlyUnderTheTenantTheyWereQueuedUnder) {
  answerEach("COMMITTED");
  const auto ofA = queueQuietly("appointments/", "POST", {{"t", "a"}});
  storage->values.insert(session_keys::tenantId, QStringLiteral("tenant-b"));
  const auto ofB = queueQuietly("appointments/", "POST", {{"t", "b"}});
  storage->values.remove(session_keys::tenantId);
  // Priority 100 would put this write at the head of any batch, so its absence from B's push shows
  // that the tenant decides before the order does.
  const auto ofNone = queueQuietly("appointments/", "POST", {{"t", "none"}}, 100);
  // An index past the end gives an empty request, so when a push is missing the header checks fail
  // instead of reading out of range.
  const auto sent = [this](int n) {
    const auto requests = server.received("POST", "/api/sync/push/");
    return n < requests.size() ? requests[n] : ReceivedRequest{};
  };

  // Signed in to B: only B's write goes.
  storage->values.insert(session_keys::tenantId, QStringLiteral("tenant-b"));
  flush();
  ASSERT_EQ(pushed(0).size(), 1u);
  EXPECT_EQ(pushed(0)[0]["mutation_id"], toStd(ofB.mutationId));
  EXPECT_EQ(sent(0).header("X-Tenant-ID"), "tenant-b");
  // Being passed over is not a failure: A's write waits through another tenant's push without
  // losing a retry.
  EXPECT_EQ(record(ofA.mutationId)->retryCount, 0);

  // A session without a tenant, with a copy of B's header entry left behind:
  // only the write queued without a tenant goes, and it carries none.
  storage->values.remove(session_keys::tenantId);
  storage->values.insert(session_keys::tenantHeaderFallback, QStringLiteral("tenant-b"));
  flush();
  ASSERT_EQ(pushed(1).size(), 1u);
  EXPECT_EQ(pushed(1)[0]["mutation_id"], toStd(ofNone.mutationId));
  EXPECT_FALSE(sent(1).hasHeader("X-Tenant-ID"));

  // A signs in again.
  storage->values.insert(session_keys::tenantId, QStringLiteral("tenant-a"));
  flush();
  ASSERT_EQ(pushed(2).size(), 1u);
  EXPECT_EQ(pushed(2)[0]["mutation_id"], toStd(ofA.mutationId));
  EXPECT_EQ(sent(2).header("X-Tenant-ID"), "tenant-a");
  EXPECT_TRUE(records().empty());
}

// The push used to send every write of the facility under whoever was
// signed in, so the server took a nurse's entries for the doctor's.
TEST_F(Push, AWriteGoesOnlyUnderItsAuthorAndWaitsForTheirNextSignIn) {
  // The author is checked as well as the tenant. Four writes cover the cases: the nurse's, one
  // without an author, one of another facility, and the doctor's own.
  answerEach("COMMITTED");
  const auto ofNurse = queueQuietly("appointments/", "POST", {{"by", "nurse"}});
  const auto unstamped = queueQuietly("appointments/", "POST", {{"by", "nobody"}});
  const SyncQueueRecordPtr old = record(unstamped.mutationId);
  old->userId.reset();  // queued before writes carried their author
  old->save();
  storage->values.insert(session_keys::tenantId, QStringLiteral("tenant-b"));
  // Belongs to the same user under another tenant. It shows up in neither number of
  // `waitingWrites()` below and is still queued at the end of the test.
  queueQuietly("appointments/", "POST", {{"by", "another facility"}});

  // The doctor of the same facility signs in.
  storage->values.insert(session_keys::tenantId, QStringLiteral("tenant-a"));
  storage->values.insert(session_keys::userId, QStringLiteral("user-8"));
  // The first number counts what this session would push, the second what waits for other users of
  // the same tenant. Here that is the unstamped write and the nurse's; the write of tenant-b is in
  // neither.
  EXPECT_EQ(await(engine->waitingWrites()), (WaitingWrites{1, 1}));  // the unstamped one is "own"
  const auto ofDoctor = queueQuietly("appointments/", "POST", {{"by", "doctor"}});
  flush();
  ASSERT_EQ(pushed(0).size(), 2u);
  EXPECT_EQ(pushed(0)[0]["mutation_id"], toStd(unstamped.mutationId));
  EXPECT_EQ(pushed(0)[1]["mutation_id"], toStd(ofDoctor.mutationId));
  EXPECT_EQ(record(ofNurse.mutationId)->retryCount, 0);
  // The doctor's push took the two writes of the first number; the nurse's remains in the second.
  EXPECT_EQ(await(engine->waitingWrites()), (WaitingWrites{0, 1}));

  // The nurse's next sign-in pushes it, once.
  storage->values.insert(session_keys::userId, QStringLiteral("user-7"));
  flush();
  ASSERT_EQ(pushed(1).size(), 1u);
  EXPECT_EQ(pushed(1)[0]["mutation_id"], toStd(ofNurse.mutationId));
  // Only the other facility's write is left now, so this flush sends nothing and the number of
  // pushes stays at 2.
  flush();
  EXPECT_EQ(server.received("POST", "/api/sync/push/").size(), 2);
  EXPECT_EQ(records().size(), 1u);  // the other facility's, untouched
  EXPECT_EQ(await(engine->waitingWrites()), (WaitingWrites{0, 0}));
}

// An account created offline signs in with a session of its own making: its
// writes used to keep that session's temporary tenant after the server had
// accepted the account, so they never went.
TEST_F(Push, AnOfflineAccountsWritesTakeItsConfirmedTenantAndUserOnceAccepted) {
  // Writes token, tenant and user straight into the session storage, which is where new writes
  // take their tenant and author from.
  const auto signInAs = [this](const QString& token, const QString& tenant, const QString& user) {
    storage->values.insert(session_keys::accessToken, token);
    storage->values.insert(session_keys::tenantId, tenant);
    storage->values.insert(session_keys::userId, user);
  };
  answerEach("COMMITTED");
  signInAs(QStringLiteral("offline_token_1"), QStringLiteral("off-1"), QStringLiteral("1700"));
  // The registration's `offline_id` equals the tenant of the offline session, "off-1". That shared
  // value links the account to the writes queued under it.
  queueQuietly("auth/register/", "POST",
               {{"role", "DOCTOR"}, {"phone", "771234567"}, {"offline_id", "off-1"}}, 100);
  const auto first = queueQuietly("appointments/", "POST", {{"n", 1}});
  // The reply holds the confirmed identity: `clinic_id` replaces the temporary tenant "off-1", and
  // the numeric `id` 42 replaces the user "1700" and is stored as the text "42".
  server.on("POST", "/api/auth/register/",
            Reply::json(201, {{"status", "success"},
                              {"data",
                               {{"access", "a"},
                                {"refresh", "r"},
                                {"user_profile", {{"id", 42}, {"clinic_id", "clinic-9"}}}}}}));
  // A single flush both delivers the registration and restamps the appointment already waiting.
  // The appointment itself stays, because the session still holds its offline token.
  flush();

  // Accepted; the offline session itself sends nothing under its token.
  EXPECT_EQ(server.received("POST", "/api/auth/register/").size(), 1);
  EXPECT_TRUE(server.received("POST", "/api/sync/push/").isEmpty());
  EXPECT_EQ(record(first.mutationId)->tenantId, QStringLiteral("clinic-9"));
  EXPECT_EQ(record(first.mutationId)->userId, QStringLiteral("42"));
  // Still signed in offline with the old profile: a later write is mended too.
  const auto later = queueQuietly("appointments/", "POST", {{"n", 2}});
  // The session storage was not rewritten by the acceptance, so a write queued now still gets the
  // old tenant.
  EXPECT_EQ(record(later.mutationId)->tenantId, QStringLiteral("off-1"));

  restart();
  signInAs(QStringLiteral("access-2"), QStringLiteral("clinic-9"), QStringLiteral("42"));
  // Both writes count as the confirmed user's own, so the later one has moved from "off-1" to
  // "clinic-9" too. No flush ran since it was queued, so the link between the two identities
  // outlived the restart.
  EXPECT_EQ(await(engine->waitingWrites()), (WaitingWrites{2, 0}));
  flush();
  ASSERT_EQ(pushed(0).size(), 2u);
  EXPECT_EQ(server.received("POST", "/api/sync/push/").first().header("X-Tenant-ID"), "clinic-9");
  EXPECT_TRUE(records().empty());
}

// Only answers the server gave count toward a record's retries; no answer,
// or "try later", makes the engine wait instead.
TEST_F(Push, UnansweredPushesCountNoRetryAndBackOff) {
  struct Case {
    const char* name;
    Reply reply;
    bool counts;
  };
  const Case cases[] = {
      {"connection dropped", Reply::drop(), false},
      {"429", Reply::error(429, "slow down"), false},
      {"502", Reply::error(502, "bad gateway"), false},
      {"503", Reply::error(503, "maintenance"), false},
      {"504", Reply::error(504, "gateway timeout"), false},
      {"500", Reply::error(500, "oops"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the wait left by the round before, so that `isBackingOff()` below speaks of this
    // round's answer alone.
    engine->resetBackoff();
    const auto plain = queueQuietly("appointments/", "POST", Json::object());
    server.on("POST", "/api/sync/push/", c.reply);
    flush();
    EXPECT_EQ(record(plain.mutationId)->retryCount, c.counts ? 1 : 0);
    // Counting and waiting exclude each other: a 500 costs a retry and starts no wait, while a
    // dropped connection, 429, 502, 503 or 504 starts a wait and costs nothing.
    EXPECT_EQ(engine->isBackingOff(), !c.counts);

    // An upload on its own endpoint is settled the same way.
    box(outbox_box::records)->deleteKey(plain.mutationId.toStdString());
    engine->resetBackoff();
    Json fields = Json::object();
    offline = true;
    const auto upload = await(
        engine->queueOfflineMultipartMutation("patients/upload-external/", "POST", fields, {}, 90));
    offline = false;
    server.on("POST", "/api/patients/upload-external/", c.reply);
    flush();
    EXPECT_EQ(record(upload.mutationId)->retryCount, c.counts ? 1 : 0);
    EXPECT_EQ(engine->isBackingOff(), !c.counts);
    box(outbox_box::records)->deleteKey(upload.mutationId.toStdString());
  }
  EXPECT_TRUE(box(outbox_box::deadLetters)->isEmpty());
}

// The server is down (its gateway answers 503) while the machine is online:
// every save of the day is kept (none is given up behind the user's back),
// the engine tries again less and less often by itself, and everything goes
// once the server answers.
TEST_F(Push, SavesWhileTheServerIsDownAreKeptAndDeliveredOnceItAnswers) {
  using namespace std::chrono_literals;
  server.on("POST", "/api/sync/push/", Reply::error(503, "Service Unavailable"));
  const auto pushes = [this] { return server.received("POST", "/api/sync/push/").size(); };
  // The clock stands still unless a test moves it, but a push still runs through the event loop.
  // Each step has to wait for it to finish before the clock moves on or the pushes are counted.
  const auto settled = [this] { return waitUntil([this] { return !engine->isSyncing(); }); };
  std::vector<QueuedMutation> saves;
  for (int i = 0; i < 6; ++i) {
    // Uses `queue` and not `queueQuietly`, because the push that each enqueue asks for is what is
    // being tested: the first save triggers one and the other five must not.
    saves.push_back(queue("appointments/", "POST", {{"n", i}}));  // each enqueue asks for a push
    ASSERT_TRUE(settled());
  }
  EXPECT_EQ(pushes(), 1) << "while backing off, an enqueue does not push";

  clock.advance(5s);  // the first wait ends: the engine pushes by itself
  ASSERT_TRUE(waitUntil([&] { return pushes() == 2; }));
  ASSERT_TRUE(settled());
  // The second wait is 10 s, so after 5 s of it the count is still 2; the next 5 s complete it and
  // bring the third push.
  clock.advance(5s);  // the second wait is longer
  EXPECT_EQ(pushes(), 2);
  clock.advance(5s);
  ASSERT_TRUE(waitUntil([&] { return pushes() == 3; }));
  ASSERT_TRUE(settled());
  // The wait has doubled twice, from 5 to 10 to 20 s, counted from the third failed push.
  EXPECT_EQ(engine->backoffUntilMs(), clock.nowMs() + 20000);

  // A network change ends the wait at once.
  await(engine->onNetworkRestored({QStringLiteral("ethernet")}));
  EXPECT_EQ(pushes(), 4);
  for (const auto& q : saves) EXPECT_EQ(record(q.mutationId)->retryCount, 0);
  EXPECT_TRUE(box(outbox_box::deadLetters)->isEmpty());

  // The server answers again: the next try delivers all six, once.
  answerEach("COMMITTED");
  // Five seconds are enough because the network change also put the waits back to their start. Had
  // the doubling gone on after the fourth failure, no push would come yet.
  clock.advance(5s);
  ASSERT_TRUE(waitUntil([&] { return pushes() == 5; }));
  ASSERT_TRUE(settled());
  // Index 4 is the fifth push. All six saves travel in that one batch, so none was dropped or sent
  // by itself in the meantime.
  EXPECT_EQ(pushed(4).size(), 6u);
  EXPECT_TRUE(records().empty());
  EXPECT_FALSE(engine->isBackingOff());
  EXPECT_TRUE(box(outbox_box::deadLetters)->isEmpty());
}

// The signal comes once for each push that sets something aside and carries the number of records,
// so two refused writes give one signal with the value 2. A push that loses nothing emits none,
// and the count stays at 1.
TEST_F(Push, RecordsSetAsideAreAnnouncedOncePerPush) {
  QSignalSpy announced(engine.get(), &SyncEngine::changesSetAside);
  queueQuietly("appointments/", "POST", Json::object());
  queueQuietly("appointments/", "PUT", Json::object());
  server.on("POST", "/api/sync/push/", Reply::error(422, "invalid"));
  flush();
  ASSERT_EQ(announced.count(), 1);
  EXPECT_EQ(announced.at(0).at(0).toInt(), 2);
  queueQuietly("appointments/", "POST", Json::object());
  answerEach("COMMITTED");
  flush();
  EXPECT_EQ(announced.count(), 1);
}

// An account registered on this machine is nobody's session: it goes on its
// own, without the signed-in user's token or tenant, and leaves the outbox
// (with its password) once the server has answered.
TEST_F(Push, AQueuedRegistrationGoesAloneAndLeavesOnceAnswered) {
  struct Case {
    const char* name;
    Reply reply;
    bool leaves;
    const char* deadLetterReason;  // nullptr: none
  };
  // A registration can be refused in two ways: by an error status, or by a 200 whose body says
  // "error". Both remove the record and keep the server's message as the reason. A 503 is no
  // verdict, so the record stays.
  const Case cases[] = {
      {"accepted",
       Reply::json(201, {{"status", "success"}, {"data", {{"access", "a"}, {"refresh", "r"}}}}),
       true, nullptr},
      {"refused", Reply::error(400, "Phone already registered"), true,
       "Registration refused: Phone already registered"},
      {"refused in the envelope", Reply::json(200, {{"status", "error"}, {"message", "No role"}}),
       true, "Registration refused: No role"},
      {"server down", Reply::error(503, "maintenance"), false, nullptr},
  };
  answerEach("COMMITTED");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine->resetBackoff();
    // Only this round's requests may be counted, since exactly one registration is expected in
    // each.
    server.clearReceived();
    const auto signUp = queueQuietly("auth/register/", "POST",
                                     {{"role", "DOCTOR"},
                                      {"phone_code", "+967"},
                                      {"phone", "0771234567"},
                                      {"password", "S3cret-pw!"}},
                                     100);
    server.on("POST", "/api/auth/register/", c.reply);
    flush();

    const auto sent = server.received("POST", "/api/auth/register/");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_FALSE(sent[0].hasHeader("Authorization"));
    EXPECT_FALSE(sent[0].hasHeader("X-Tenant-ID"));
    EXPECT_EQ(sent[0].signatureValid, true);
    EXPECT_EQ(sent[0].json()["password"], "S3cret-pw!");
    // Checked over whatever batch pushes went out in this round; with none, the loop has nothing
    // to check and passes.
    for (const auto& push : server.received("POST", "/api/sync/push/"))
      EXPECT_FALSE(push.body.contains("S3cret-pw!")) << "never inside another session's push";
    EXPECT_EQ(record(signUp.mutationId) == nullptr, c.leaves);
    const Json d = entry(outbox_box::deadLetters, signUp.mutationId);
    if (c.deadLetterReason) {
      EXPECT_EQ(d["error_reason"], c.deadLetterReason);
      // The dead letter outlives the registration, so its stored payload must be without the
      // password; the other fields, such as the phone, stay readable in it.
      EXPECT_EQ(d["payload"].get<std::string>().find("S3cret-pw!"), std::string::npos);
      EXPECT_EQ(parseJson(d["payload"].get<std::string>())["data"]["phone"], "0771234567");
    } else {
      EXPECT_TRUE(d.is_null());
    }
    if (!c.leaves) {
      // The unanswered registration keeps its password in the outbox, as the next try needs it,
      // and is charged no retry.
      EXPECT_EQ(record(signUp.mutationId)->retryCount, 0);
      box(outbox_box::records)->deleteKey(signUp.mutationId.toStdString());
    }
  }
}

// One damaged record must not block the batch. It has the higher priority and so comes up first,
// yet the good write behind it is still sent in the same push.
TEST_F(Push, AnUnreadablePayloadIsSetAsideAndTheOthersGoOn) {
  answerEach("COMMITTED");
  const auto good = queueQuietly("appointments/", "POST", Json::object());
  const auto bad = queueQuietly("appointments/", "POST", Json::object(), 100);
  // JSON cut off in the middle. The two lines work only if both `record()` calls hand back the
  // same object: the first changes it, the second stores that change. The restart then makes the
  // engine read the text from storage.
  record(bad.mutationId)->payload = QStringLiteral("{\"_is_multipart\": fal");
  record(bad.mutationId)->save();
  restart();
  flush();
  EXPECT_TRUE(records().empty());
  ASSERT_EQ(pushed().size(), 1u);
  EXPECT_EQ(pushed()[0]["mutation_id"], toStd(good.mutationId));
  const Json d = entry(outbox_box::deadLetters, bad.mutationId);
  EXPECT_EQ(d["error_reason"], "Unreadable payload: not valid JSON");
  // The raw text is kept as it was, so what could not be parsed can still be looked at.
  EXPECT_EQ(d["payload"], "{\"_is_multipart\": fal");
}

// The reply first commits the record and then holds an entry that is not an object. The record
// must stay all the same: a reply is applied as a whole or not at all.
TEST_F(Push, AMalformedReplyEndsThePushWithoutTouchingRecords) {
  const auto q = queueQuietly("appointments/", "POST", Json::object());
  Json fields = Json::object();
  offline = true;
  const auto upload = await(
      engine->queueOfflineMultipartMutation("patients/upload-external/", "POST", fields, {}, 90));
  offline = false;
  server.on("POST", "/api/sync/push/",
            Reply::json(200, {{"status", "success"},
                              {"results",
                               {{{"mutation_id", toStd(q.mutationId)}, {"status", "COMMITTED"}},
                                "not an object"}}}));
  LogCapture log;
  flush();
  EXPECT_TRUE(log.contains(LogLevel::error, "Sync flush exception"));
  EXPECT_TRUE(record(q.mutationId));
  EXPECT_TRUE(record(upload.mutationId));
  // The error ends the whole push, so the upload due after the batch is not sent and no pull
  // follows.
  EXPECT_TRUE(server.received("POST", "/api/patients/upload-external/").isEmpty());
  EXPECT_EQ(engine->pulls, 0);
  // The running mark must be cleared on the error path too. Left set, it would make each later
  // flush believe that a push is still under way.
  EXPECT_FALSE(engine->isSyncing());
}

// Adds the two steps the upload tests share: queueing a form with one file, and finding the
// engine's own copy of that file.
class MultipartPush : public OutboxFixture {
 protected:
  QueuedMutation queueUpload(const QString& file) {
    // One field of each kind that matters for the form body: text, a number, which is sent as its
    // digits, and null, which is left out altogether.
    Json fields{{"title", "X-ray"}, {"pages", 2}, {"note", nullptr}};
    // Offline while queueing, so no push can start before the test has set the server's answer.
    offline = true;
    auto q = await(engine->queueOfflineMultipartMutation("patients/upload-external/", "PUT", fields,
                                                         {{"file", file}}, 90));
    offline = false;
    return q;
  }
  // Reads the copy's path from the stored payload, so the record must still be in the outbox.
  // Tests that expect it to leave fetch the path before they flush.
  QString bufferedCopy(const QueuedMutation& q) {
    return fromStd(
        parseJson(toStd(record(q.mutationId)->payload))["files"]["file"].get<std::string>());
  }
};

// An upload goes as its own form request, not inside the batch, but follows the same tenant rule.
// After delivery both the record and the buffered copy must be gone.
TEST_F(MultipartPush, ADeliveredUploadLeavesWithItsBufferedFile) {
  const auto q = queueUpload(writeFile(dir, "scan.pdf", "%PDF"));
  const QString copy = bufferedCopy(q);
  // Queued under A, pushed while the session is B's: it waits; back under A it goes.
  storage->values.insert(session_keys::tenantId, QStringLiteral("tenant-b"));
  flush();
  EXPECT_TRUE(server.received().isEmpty());
  storage->values.insert(session_keys::tenantId, QStringLiteral("tenant-a"));
  server.on("PUT", "/api/patients/upload-external/", Reply::json(201, {{"status", "success"}}));
  flush();

  const auto requests = server.received("PUT", "/api/patients/upload-external/");
  ASSERT_EQ(requests.size(), 1);
  const ReceivedRequest& r = requests.first();
  EXPECT_EQ(r.header("X-Tenant-ID"), "tenant-a");
  EXPECT_EQ(r.header("X-Is-Multipart"), "true");
  EXPECT_EQ(r.signatureValid, true);
  // The offline id travels as a form field of the request, not as its correlation id.
  EXPECT_NE(r.header("X-Correlation-ID"), q.offlineId.toUtf8());
  EXPECT_TRUE(r.body.contains("name=\"title\"\r\n\r\nX-ray\r\n"));
  EXPECT_TRUE(r.body.contains("name=\"pages\"\r\n\r\n2\r\n"));
  EXPECT_TRUE(r.body.contains("name=\"offline_id\"\r\n\r\n" + q.offlineId.toUtf8()));
  EXPECT_FALSE(r.body.contains("name=\"note\""));
  // The file goes out under the name of the buffered copy, which is what was read from disk, and
  // not necessarily under that of the file first chosen.
  EXPECT_TRUE(r.body.contains("filename=\"" + QFileInfo(copy).fileName().toUtf8() + "\""));
  EXPECT_TRUE(r.body.contains("%PDF"));
  EXPECT_FALSE(record(q.mutationId));
  EXPECT_FALSE(QFile::exists(copy));
  // Two flushes, two pulls: the first sent nothing, because the tenant did not match, but still
  // pulled.
  EXPECT_EQ(engine->pulls, 2);
}

// A 204 carries no body that confirms the upload, so it settles nothing: record and file stay, no
// retry is counted, and the second flush sends the same upload again.
TEST_F(MultipartPush, AnUploadAnswered204IsSentAgainNextTime) {
  const auto q = queueUpload(writeFile(dir, "scan.pdf", "%PDF"));
  server.on("PUT", "/api/patients/upload-external/", Reply::text(204, {}));
  flush();
  flush();
  EXPECT_EQ(server.received("PUT", "/api/patients/upload-external/").size(), 2);
  EXPECT_EQ(record(q.mutationId)->retryCount, 0);
  EXPECT_TRUE(QFile::exists(bufferedCopy(q)));
}

// An upload has no result list, so the HTTP status alone decides. 422 and 409 take it out at once,
// 500 counts one retry, and 403 and 503 leave it waiting with its count at 0.
TEST_F(MultipartPush, RefusalsSettleTheUploadByStatus) {
  struct Case {
    Reply reply;
    bool stays;
    int retries;
    const char* deadLetterReason;  // nullptr: none
    bool conflict;
  };
  const Case cases[] = {
      {Reply::error(422, "invalid"), false, 0, "Permanent Multipart HTTP 422", false},
      {Reply::error(409, "stale"), false, 0,
       "Conflict 409: Concurrently modified on another node. Logged in conflicts audit.", true},
      {Reply::error(500, "oops"), true, 1, nullptr, false},
      {Reply::error(403, "forbidden"), true, 0, nullptr, false},
      {Reply::error(503, "maintenance"), true, 0, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply.status);
    engine->resetBackoff();
    const auto q = queueUpload(writeFile(dir, "scan.pdf", "%PDF"));
    const QString copy = bufferedCopy(q);
    server.on("PUT", "/api/patients/upload-external/", c.reply);
    flush();
    EXPECT_EQ(record(q.mutationId) != nullptr, c.stays);
    // The count can be read only while the record exists; for the settled cases `record()` gives
    // null.
    if (c.stays) {
      EXPECT_EQ(record(q.mutationId)->retryCount, c.retries);
    }
    const Json d = entry(outbox_box::deadLetters, q.mutationId);
    if (c.deadLetterReason) {
      EXPECT_EQ(d["error_reason"], c.deadLetterReason);
    } else {
      EXPECT_TRUE(d.is_null());
    }
    EXPECT_EQ(entry(outbox_box::conflicts, q.mutationId).is_object(), c.conflict);
    EXPECT_TRUE(QFile::exists(copy));  // a set-aside upload keeps its file
    box(outbox_box::records)->deleteKey(q.mutationId.toStdString());
  }
}

// Without its file the upload could never be complete, so it is set aside before any request is
// made, and the reason names the missing path.
TEST_F(MultipartPush, AnUploadWhoseBufferedFileIsGoneIsSetAsideNotSent) {
  const auto q = queueUpload(writeFile(dir, "scan.pdf", "%PDF"));
  const QString copy = bufferedCopy(q);
  // As after a crash that kept the record but not its copy.
  ASSERT_TRUE(QFile::remove(copy));
  restart();
  flush();
  EXPECT_TRUE(server.received().isEmpty());
  EXPECT_FALSE(record(q.mutationId));
  EXPECT_EQ(entry(outbox_box::deadLetters, q.mutationId)["error_reason"],
            toStd(QStringLiteral("Buffered file missing: %1").arg(copy)));
}

// A write held while its direct request runs goes one way: no push sends it
// meanwhile; the request's answer drops it (posted, refused: nothing set
// aside or announced), its silence releases it to a push.
TEST_F(Push, AHeldWriteIsPushedOnlyWhenItsDirectRequestGetsNoAnswer) {
  answerEach("COMMITTED");
  QSignalSpy announced(engine.get(), &SyncEngine::changesSetAside);
  const auto held = [this](int n) {
    Json payload{{"n", n}};
    return await(engine->queueHeldMutation("appointments/", "POST", payload, 90));
  };
  const auto posted = held(1);
  const auto refused = held(2);
  const auto unanswered = held(3);
  // Goes to an endpoint that none of the held writes uses. On "appointments/" it would have to
  // wait behind them, as a later test shows.
  const auto other = queueQuietly("appointments/9/status/", "POST", {{"n", 4}});
  EXPECT_TRUE(server.received().isEmpty()) << "holding starts no push";
  EXPECT_EQ(await(engine->waitingWrites()).own, 1) << "held writes are not waiting";

  flush();
  ASSERT_EQ(pushed(0).size(), 1u);
  EXPECT_EQ(pushed(0)[0]["mutation_id"], toStd(other.mutationId));
  // The three held writes are still stored; a flush passes over them but does not remove them.
  EXPECT_EQ(records().size(), 3u);

  EXPECT_TRUE(await(engine->settleHeldMutation(posted.mutationId, HeldWriteEnd::posted)));
  EXPECT_TRUE(await(engine->settleHeldMutation(refused.mutationId, HeldWriteEnd::refused)));
  EXPECT_FALSE(record(posted.mutationId));
  EXPECT_FALSE(record(refused.mutationId));
  EXPECT_TRUE(entry(outbox_box::deadLetters, refused.mutationId).is_null());
  // The record left with the first call, so a second answer for the same id finds nothing to
  // settle and returns false.
  EXPECT_FALSE(await(engine->settleHeldMutation(posted.mutationId, HeldWriteEnd::unanswered)))
      << "settled once";
  // Neither "posted" nor "refused" started a push; the count is still the one from the flush
  // above.
  EXPECT_EQ(server.received("POST", "/api/sync/push/").size(), 1);

  // Released: the push it starts delivers it.
  EXPECT_TRUE(await(engine->settleHeldMutation(unanswered.mutationId, HeldWriteEnd::unanswered)));
  // Both conditions are needed: the record is removed while the push is still running, and the
  // checks below should see it finished.
  ASSERT_TRUE(waitUntil([&] { return records().empty() && !engine->isSyncing(); }));
  ASSERT_EQ(pushed(1).size(), 1u);
  EXPECT_EQ(pushed(1)[0]["mutation_id"], toStd(unanswered.mutationId));
  EXPECT_EQ(announced.count(), 0);
}

TEST_F(Push, AHeldWriteReleasedWhileAPushRunsGoesWithTheNextOne) {
  Json payload{{"n", 1}};
  const auto held = await(engine->queueHeldMutation("appointments/", "POST", payload, 90));
  const auto other = queueQuietly("appointments/9/status/", "POST", {{"n", 2}});
  server.on("POST", "/api/sync/push/", [](const ReceivedRequest& r) {
    ServerJson results = ServerJson::array();
    const ServerJson body = r.json();
    for (const auto& m : body["mutations"])
      results.push_back({{"mutation_id", m["mutation_id"]}, {"status", "COMMITTED"}});
    // The delay holds the first push open long enough for the held write to be released while it
    // runs.
    return Reply::json(200, {{"status", "success"}, {"results", results}})
        .after(std::chrono::milliseconds(50));
  });
  auto push = engine->flushOutbox();
  // Once the request has arrived, its batch is fixed without the held write. Released any earlier,
  // the write might have gone with the first push and nothing would be tested.
  ASSERT_TRUE(server.waitForRequests(1));
  EXPECT_TRUE(await(engine->settleHeldMutation(held.mutationId, HeldWriteEnd::unanswered)));
  // The release asks for another push while one runs. That one follows within the same task, so
  // awaiting the first covers both requests.
  await(std::move(push));  // ends with the push that sends the released write
  ASSERT_EQ(pushed(1).size(), 1u);
  EXPECT_EQ(pushed(0)[0]["mutation_id"], toStd(other.mutationId));
  EXPECT_EQ(pushed(1)[0]["mutation_id"], toStd(held.mutationId));
  EXPECT_TRUE(records().empty());
}

// A write queued while an older one to the same record is held, or one that
// names the record a held write creates, waits for the held one's answer:
// pushed first, it would be overtaken by the direct request (or name a
// record the server does not know yet). The answer lets it go at once.
TEST_F(Push, AWriteBehindAHeldOneWaitsForItsAnswer) {
  answerEach("COMMITTED");
  Json status{{"status", "waiting"}};
  const auto held = await(engine->queueHeldMutation("appointments/7/status/", "POST", status, 90));
  Json booking{{"patient_id", "p-1"}};
  const auto created = await(engine->queueHeldMutation("appointments/", "POST", booking, 90));
  const auto newer = queueQuietly("appointments/7/status/", "POST", {{"status", "with_doctor"}});
  // Has an endpoint of its own and depends on the held booking only through the offline id in its
  // payload.
  const auto naming =
      queueQuietly("billing/charges/", "POST", {{"appointment", toStd(created.offlineId)}});
  const auto unrelated = queueQuietly("doctor/referrals/3/counter-report/", "POST", {{"n", 1}});

  flush();
  // Four writes are kept back: the two held ones, the newer status behind the first, and the
  // charge that names the second. Only the unrelated one goes.
  ASSERT_EQ(pushed(0).size(), 1u);
  EXPECT_EQ(pushed(0)[0]["mutation_id"], toStd(unrelated.mutationId));

  EXPECT_TRUE(await(engine->settleHeldMutation(held.mutationId, HeldWriteEnd::posted)));
  // Settling as posted starts a push here, because a write was waiting behind the held one. The
  // wait is for that record alone, since the booking and the charge are still queued.
  ASSERT_TRUE(waitUntil([&] { return !record(newer.mutationId) && !engine->isSyncing(); }));
  ASSERT_EQ(pushed(1).size(), 1u);
  EXPECT_EQ(pushed(1)[0]["mutation_id"], toStd(newer.mutationId));
  EXPECT_TRUE(record(naming.mutationId)) << "its record's booking is still out";

  EXPECT_TRUE(await(engine->settleHeldMutation(created.mutationId, HeldWriteEnd::posted)));
  ASSERT_TRUE(waitUntil([&] { return records().empty() && !engine->isSyncing(); }));
  ASSERT_EQ(pushed(2).size(), 1u);
  EXPECT_EQ(pushed(2)[0]["mutation_id"], toStd(naming.mutationId));
}

// The application ended while the request ran: whether the server has the
// write is unknown, so the next process pushes it (its "offline_id" lets the
// server ignore a second copy).
TEST_F(Push, AHeldWriteIsPushedAfterARestart) {
  answerEach("COMMITTED");
  Json payload{{"n", 1}};
  const auto held = await(engine->queueHeldMutation("appointments/", "POST", payload, 90));
  // Shows the hold working before the restart; the push after it then proves that the hold itself
  // is not stored, only the write.
  flush();
  EXPECT_TRUE(server.received("POST", "/api/sync/push/").isEmpty());
  restart();
  flush();
  ASSERT_EQ(pushed(0).size(), 1u);
  EXPECT_EQ(pushed(0)[0]["mutation_id"], toStd(held.mutationId));
  EXPECT_EQ(pushed(0)[0]["payload"]["offline_id"], toStd(held.offlineId));
  EXPECT_TRUE(records().empty());
}

// A push asked for while one runs does not start beside it; it runs once the
// first ends (the first may have read its records before the reason for the
// second came): here it finds nothing left to send and only pulls.
TEST_F(Push, OnlyOnePushRunsAtATimeAndOneAskedMeanwhileFollowsIt) {
  const auto q = queueQuietly("appointments/", "POST", Json::object());
  // The late answer keeps the first push running while the second is asked for.
  server.on("POST", "/api/sync/push/", [&](const ReceivedRequest&) {
    return Reply::json(200, {{"status", "success"},
                             {"results",
                              {{{"mutation_id", toStd(q.mutationId)}, {"status", "COMMITTED"}}}}})
        .after(std::chrono::milliseconds(50));
  });
  auto first = engine->flushOutbox();
  EXPECT_TRUE(engine->isSyncing());
  await(engine->flushOutbox());  // returns at once
  EXPECT_TRUE(engine->isSyncing());
  // The first task ends only after the follow-up it took on, so there are two pulls but one batch:
  // the record was already gone when the second run looked.
  await(std::move(first));
  EXPECT_FALSE(engine->isSyncing());
  EXPECT_EQ(server.received("POST", "/api/sync/push/").size(), 1);
  EXPECT_EQ(engine->pulls, 2);
}

// A clock whose timers fire 5 % before they are due, as a coarse system timer
// may; the time itself is the fixture's fake clock.
class EarlyClock final : public Clock {
 public:
  // Keeps only a reference, so the clock passed in must outlive this one.
  explicit EarlyClock(FakeClock& time) : time_(time) {}
  QDateTime now() const override { return time_.now(); }
  TimerId schedule(std::chrono::milliseconds delay, const QObject* context,
                   std::function<void()> fn) override {
    // A wait of 5 s is scheduled as 4750 ms while `now()` is passed on unchanged, so a callback
    // can run while its deadline still lies ahead by the same clock.
    return time_.schedule(delay * 95 / 100, context, std::move(fn));
  }
  void cancel(TimerId id) override { time_.cancel(id); }

 private:
  FakeClock& time_;
};

// The push that ends a back-off comes however early its timer fires: the
// server is away for three pushes, and each wait, once over, pushes again.
TEST_F(Push, ABackOffWhoseTimerFiresEarlyStillEndsWithAPush) {
  using namespace std::chrono_literals;
  EarlyClock early(clock);
  // Replaces the fixture's engine with one that reads the early clock; client, boxes and session
  // stay the same, so the helpers keep working on the same outbox.
  engine = std::make_shared<CountingSyncEngine>(
      client, boxes, session, early, [] { return QStringLiteral("uuid"); },
      [this] { return offline; });
  int answers = 0;
  server.on("POST", "/api/sync/push/", [&answers](const ReceivedRequest& r) {
    // The first three pushes fail and the fourth is accepted, which gives three waits to end: 5,
    // 10 and 20 s.
    if (++answers <= 3) return Reply::error(503, "Service Unavailable");
    ServerJson results = ServerJson::array();
    const ServerJson body = r.json();
    for (const auto& m : body["mutations"])
      results.push_back({{"mutation_id", m["mutation_id"]}, {"status", "COMMITTED"}});
    return Reply::json(200, {{"status", "success"}, {"results", results}});
  });
  const auto pushes = [this] { return server.received("POST", "/api/sync/push/").size(); };
  queueQuietly("appointments/5/status/", "POST", {{"status", "with_doctor"}});
  flush();
  ASSERT_EQ(pushes(), 1);
  qsizetype expected = 1;
  for (const auto wait : {5s, 10s, 20s}) {
    SCOPED_TRACE(wait.count());
    ASSERT_TRUE(engine->isBackingOff());
    clock.advance(wait);
    // Each wait must bring exactly one more push. An engine that took the early timer for a wait
    // not yet over, and did nothing, would stay at the old count and time out here.
    ++expected;
    ASSERT_TRUE(waitUntil([&] { return pushes() == expected && !engine->isSyncing(); }));
  }
  EXPECT_EQ(pushes(), 4);
  EXPECT_TRUE(records().empty());
  EXPECT_FALSE(engine->isBackingOff());
}

// An admission made offline for a patient registered offline names the
// patient; it goes after the patient's insert although its priority is
// higher, and a later write to one endpoint never overtakes an earlier one.
TEST_F(Push, AWriteGoesAfterTheRecordItNamesAndAfterOlderWritesToItsEndpoint) {
  answerEach("COMMITTED");
  offline = true;
  await(engine->queuePatientInsert({{"patient_id", "pat-9"}, {"full_name", "Ali"}}, "pat-9"));
  offline = false;
  clock.advance(std::chrono::milliseconds(1));
  // By priority alone the three writes of 100 (admission, status and second note) would lead the
  // batch. Each of them has to follow one of lower priority: the patient it names, the booking it
  // names, and the older note to the same endpoint.
  const auto admission =
      queueQuietly("hospital/admit/", "POST", {{"patient_id", "pat-9"}, {"bed_id", 3}}, 100);
  clock.advance(std::chrono::milliseconds(1));
  const auto booking = queueQuietly("appointments/", "POST", {{"doctor_id", 2}}, 90);
  clock.advance(std::chrono::milliseconds(1));
  // Names the booking by its offline id in its path, and goes first by priority.
  const auto status = queueQuietly(QStringLiteral("appointments/%1/status/").arg(booking.offlineId),
                                   "POST", {{"status", "arrived"}}, 100);
  clock.advance(std::chrono::milliseconds(1));
  const auto firstNote = queueQuietly("doctor/workspace/4/", "POST", {{"n", 1}}, 50);
  clock.advance(std::chrono::milliseconds(1));
  const auto secondNote = queueQuietly("doctor/workspace/4/", "POST", {{"n", 2}}, 100);
  restart();  // the order holds from what is stored
  flush();

  const Json m = pushed();
  ASSERT_EQ(m.size(), 6u);
  std::map<std::string, std::size_t> at;
  for (std::size_t i = 0; i < m.size(); ++i) at[m[i]["mutation_id"].get<std::string>()] = i;
  // `at` throws for an id that was not pushed, so a missing write fails the test instead of
  // passing as position 0.
  const auto position = [&](const QueuedMutation& q) { return at.at(toStd(q.mutationId)); };
  EXPECT_EQ(m[0]["endpoint"], "sync/push/");  // the patient first
  EXPECT_GT(position(admission), 0u);
  EXPECT_LT(position(booking), position(status));
  EXPECT_LT(position(firstNote), position(secondNote));
  EXPECT_TRUE(records().empty());
}

}  // namespace
}  // namespace hc::test
