// The development server paused (as by kill -STOP) while a doctor changes a
// visit's status and books a visit, then resumed (kill -CONT). A paused
// server takes connections and answers nothing, so each direct request ends
// in a time-out and its write is pushed from the outbox; once resumed, the
// server reads everything that waited: the requests the client gave up on
// and the pushes that carry the same writes. Each write must be applied once.

#include "features/practice/data/offline_doctor_emr_repository.h"

#include "core/network/api_client.h"
#include "core/offline/outbox_boxes.h"
#include "core/offline/sync_engine.h"
#include "core/offline/write_outcome.h"
#include "core/session_manager.h"
#include "support/await.h"
#include "support/cache_box_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_secure_storage.h"
#include "support/loopback_server.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <csignal>
#include <memory>

#include <signal.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The development server as its own process, as ./run.sh starts it.
class DevServerProcess {
 public:
  DevServerProcess() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HC_REQUEST_SIGNING_KEY"_s,
               QString::fromLatin1(test::LoopbackServer::testSigningKey()));
    env.insert(u"HC_DEVSERVER_PASSWORD"_s, u"demo-pass"_s);
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(QString::fromUtf8(HC_DEVSERVER_EXECUTABLE), {u"--port"_s, u"0"_s});
    const QRegularExpression listening(u"listening on (\\S+)"_s);
    while (baseUrl_.isEmpty() && process_.waitForReadyRead(20000)) {
      while (process_.canReadLine()) {
        const QString line = QString::fromUtf8(process_.readLine()).trimmed();
        log_.push_back(line);
        if (const auto match = listening.match(line); match.hasMatch())
          baseUrl_ = match.captured(1);
      }
    }
  }
  ~DevServerProcess() {
    resume();
    process_.kill();
    process_.waitForFinished(5000);
  }

  QString baseUrl() const { return baseUrl_; }
  void pause() { ::kill(static_cast<pid_t>(process_.processId()), SIGSTOP); }
  void resume() { ::kill(static_cast<pid_t>(process_.processId()), SIGCONT); }

  // The lines the server logged so far, one per answered request.
  const QStringList& log() {
    process_.waitForReadyRead(50);
    while (process_.canReadLine()) log_.push_back(QString::fromUtf8(process_.readLine()).trimmed());
    return log_;
  }
  // How many log lines are exactly `line`.
  qsizetype count(const QString& line) { return log().count(line); }

 private:
  QProcess process_;
  QString baseUrl_;
  QStringList log_;
};

class PracticePausedServerTest : public ::testing::Test, protected test::CacheBoxFixture {
 protected:
  void SetUp() override {
    ASSERT_FALSE(server.baseUrl().isEmpty()) << "the development server did not start";
    ApiClientConfig config;
    config.serverAddress = server.baseUrl();
    config.signingKey = QString::fromLatin1(test::LoopbackServer::testSigningKey());
    config.appVersion = [] { return u"1.0.0+1"_s; };
    config.clockOffset = [] { return qint64{0}; };
    // Short waits: every request to the paused server ends in a time-out.
    config.timeouts = Timeouts{2s, 2s, 3s, 0ms};
    client = std::make_shared<ApiClient>(std::move(config), session);
    const ApiReply signedIn = test::await(
        client->post(u"token/"_s, Json{{"username", "doctor"}, {"password", "demo-pass"}}));
    const Json& data = member(signedIn.body, "data");
    test::await(session.saveTokens(textOr(data, "access"), textOr(data, "refresh")));
    engine = std::make_shared<SyncEngine>(client, outboxBoxesOf(storage()), session, clock,
                                          defaultUuidGenerator(), [] { return false; });
    repository =
        std::make_unique<OfflineDoctorEmrRepository>(OfflineDoctorEmrRepository::Dependencies{
            .channel = WriteChannel{.client = client,
                                    .outbox = outboxOf(engine),
                                    .session = &session,
                                    .offline = [] { return false; },
                                    .uuids = {}},
            .clock = &clock});
  }

  qsizetype waiting() {
    const OutboxBox box = test::await(engine->boxes().openOutboxBox(outbox_box::records));
    return static_cast<qsizetype>(box->values().size());
  }

  DevServerProcess server;
  SessionManager session{std::make_shared<test::FakeSecureStorage>()};
  test::FakeClock clock;
  std::shared_ptr<ApiClient> client;
  std::shared_ptr<SyncEngine> engine;
  std::unique_ptr<OfflineDoctorEmrRepository> repository;
};

TEST_F(PracticePausedServerTest, AStatusChangeAndABookingMadeWhileItIsPausedReachItOnce) {
  server.pause();
  const WriteOutcome status =
      test::await(repository->updateAppointmentStatus(503, u"with_doctor"_s));
  EXPECT_TRUE(status.isQueued());
  const Written<Json> booking = test::await(repository->bookAppointmentLocalFirst(Json{
      {"patient_id", "demo-patient-3"}, {"patient_name", "Paused Booking"}, {"time", "12:30"}}));
  EXPECT_TRUE(booking.isQueued());
  EXPECT_EQ(waiting(), 2);
  // The push the released writes started ends in a time-out too.
  test::await(engine->flushOutbox());
  EXPECT_EQ(waiting(), 2);

  server.resume();
  // Past any back-off, then pushed until the server has both.
  ASSERT_TRUE(test::waitUntil(
      [&] {
        clock.advance(10min);
        test::await(engine->flushOutbox());
        return waiting() == 0;
      },
      60s));

  const ApiReply day = test::await(client->get(u"doctor/appointments/today/"_s));
  int booked = 0;
  QString visitStatus;
  for (const Json& row : member(member(day.body, "data"), "appointments")) {
    if (textOr(member(row, "patient"), "full_name") == u"Paused Booking"_s) ++booked;
    if (member(row, "id") == Json(503)) visitStatus = textOr(row, "status");
  }
  EXPECT_EQ(booked, 1);
  EXPECT_EQ(visitStatus, u"with_doctor"_s);
  // Applied once each: a copy that came again is answered, not applied.
  EXPECT_EQ(server.count(u"POST /api/appointments/503/status/ -> 200"_s), 1)
      << server.log().join(u"\n"_s).toStdString();
  EXPECT_EQ(server.count(u"POST /api/appointments/ -> 200"_s) +
                server.count(u"POST /api/appointments/ -> 201"_s),
            1)
      << server.log().join(u"\n"_s).toStdString();
}

}  // namespace
}  // namespace hc
