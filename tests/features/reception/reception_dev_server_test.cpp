// The front desk against the development server, as ./run.sh serves it to the
// demo receptionist: the day's queue, the doctors, a check-in, a booking that
// joins the queue, a visit booked and paid at once, a portal credential
// reset, vitals and follow-ups taken at the desk, and the queue row's fast
// track, fast check-in, quick patient update, and insurance check.

#include "dev_server.h"

#include "features/practice/data/offline_doctor_emr_repository.h"
#include "features/reception/data/reception_repository.h"

#include "core/network/api_client.h"
#include "core/network/api_response.h"
#include "core/network/error_kinds.h"
#include "core/session_manager.h"
#include "support/await.h"
#include "support/cache_box_fixture.h"
#include "support/fake_secure_storage.h"
#include "support/recording_outbox.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Runs the real client and repositories against a development server started inside the test. The
// fixture is built anew for each test, and the server with it, so check-ins and bookings made in
// one do not reach another. Both repositories share one channel and one signed-in session.
class ReceptionDevServerTest : public ::testing::Test, protected test::CacheBoxFixture {
 protected:
  // Order matters: the client needs the server's address, signing in needs the client, and the
  // tokens must be in the session before a repository sends its first request.
  ReceptionDevServerTest() {
    ApiClientConfig config;
    config.serverAddress = dev.baseUrl();
    // The same key the server is started with below, so that both sides sign and check alike.
    config.signingKey = QString::fromLatin1(test::LoopbackServer::testSigningKey());
    config.appVersion = [] { return u"1.0.0+1"_s; };
    config.clockOffset = [] { return qint64{0}; };
    client = std::make_shared<ApiClient>(std::move(config), session);
    const ApiReply signIn = test::await(
        client->post(u"token/"_s, Json{{"username", "receptionist"}, {"password", "demo-pass"}}));
    // Stored in the session the client was built on, which is how later requests come to be made
    // as the receptionist.
    test::await(session.saveTokens(textOr(signIn.body["data"], "access"),
                                   textOr(signIn.body["data"], "refresh")));
    // The channel always reports being online, and the outbox merely records. A write that was
    // queued instead of sent would therefore show up in the outbox, which two of the tests check
    // at their end.
    const WriteChannel channel{.client = client,
                               .outbox = outbox,
                               .session = &session,
                               .offline = [] { return false; },
                               .uuids = {}};
    desk = std::make_unique<ReceptionRepository>(
        ReceptionRepository::Dependencies{.channel = channel});
    practice = std::make_unique<OfflineDoctorEmrRepository>(
        OfflineDoctorEmrRepository::Dependencies{.channel = channel});
  }

  // Members are built in the order they are declared, so the server is up before the constructor's
  // body asks for its address. Port 0 lets the system pick a free one.
  devserver::DevServer dev{devserver::DevServerOptions{0, test::LoopbackServer::testSigningKey(),
                                                       u"demo-pass"_s, std::chrono::seconds(60)}};
  std::shared_ptr<test::FakeSecureStorage> secure = std::make_shared<test::FakeSecureStorage>();
  // Declared after the storage it is given, because it is built from it.
  SessionManager session{secure};
  std::shared_ptr<ApiClient> client;
  std::shared_ptr<test::RecordingOutbox> outbox = std::make_shared<test::RecordingOutbox>();
  std::unique_ptr<ReceptionRepository> desk;
  std::unique_ptr<OfflineDoctorEmrRepository> practice;
};

TEST_F(ReceptionDevServerTest, TheDemoReceptionistRunsTheDesk) {
  LiveQueue queue = test::await(desk->loadLiveQueue(std::nullopt));
  EXPECT_EQ(queue.source, LiveQueueSource::server);
  EXPECT_EQ(queue.current.size(), 1u);
  EXPECT_EQ(queue.waiting.size(), 3u);
  // The total is not the sum of the two lists: 1 in session and 3 waiting make 4, yet the day
  // counts 5.
  EXPECT_EQ(queue.total, 5);

  const std::vector<Json> doctors = test::await(desk->loadDoctors());
  ASSERT_FALSE(doctors.empty());
  const qint64 doctor = doctors[0]["id"].get<qint64>();
  // The first doctor has the whole demo day, so filtering by that id changes nothing. An id no
  // doctor has gives an empty day and not an error.
  EXPECT_EQ(test::await(desk->loadLiveQueue(doctor)).total, 5);
  EXPECT_EQ(test::await(desk->loadLiveQueue(doctor + 1000)).total, 0);

  EXPECT_EQ(test::await(desk->loadPendingTasks()).size(), 1u);  // the waiting visit, unpaid
  // The check-in goes straight to the server and turns a second visit into a pending task, so the
  // count goes from 1 to 2.
  EXPECT_TRUE(test::await(desk->checkInPatient(504)).isPosted());
  EXPECT_EQ(test::await(desk->loadPendingTasks()).size(), 2u);

  const Written<Json> booked = test::await(practice->bookAppointmentLocalFirst(
      {{"patient_name", "Walk-in"}, {"doctor_id", doctor}, {"time", "15:00"}}));
  EXPECT_FALSE(booked.isQueued());
  EXPECT_EQ(booked.value["status"], "scheduled");
  EXPECT_FALSE(booked.value.contains("_is_offline"));  // the server's appointment
  queue = test::await(desk->loadLiveQueue(std::nullopt));
  // The booking raises the day from 5 to 6, and its 15:00 slot puts it at the end of the waiting
  // list.
  EXPECT_EQ(queue.total, 6);
  EXPECT_EQ(queue.waiting.back().timeSlot, u"15:00"_s);

  // Booked and paid in one step: queued today, with the receipt to print.
  EXPECT_TRUE(doctors[0].contains("consultation_fee"));
  // Posted through the client itself, so the checks below read the server's raw reply. The visit
  // it creates brings the total from 6 to 7.
  const ApiReply collected = test::await(
      client->post(u"reception/booking-and-pos/"_s, Json{{"patient_id", "demo-patient-1"},
                                                         {"doctor_id", doctor},
                                                         {"consultation_fee", 5000.0},
                                                         {"procedure_service_ids", Json::array()},
                                                         {"chief_complaint", "Fever"},
                                                         {"payment_method", "cash"}}));
  EXPECT_EQ(collected.body["status"], "success");
  EXPECT_TRUE(collected.body["data"]["queue_number"].is_number_integer());
  EXPECT_TRUE(collected.body["data"]["receipt"].contains("receipt_number"));
  EXPECT_EQ(test::await(desk->loadLiveQueue(std::nullopt)).total, 7);

  const Json credential =
      test::await(practice->resetPatientPortalPassword(u"demo-patient-1"_s, std::nullopt));
  // The reset returns a ready link and a new PIN of six characters, and the test checks their form
  // since the PIN's value is not known beforehand.
  EXPECT_TRUE(textOr(credential, "wa_url").startsWith(u"https://wa.me/"_s));
  EXPECT_EQ(textOr(credential, "pin").size(), 6);
}

TEST_F(ReceptionDevServerTest, VitalsAndFollowUpsTakenAtTheDeskReachTheDay) {
  const LiveQueue before = test::await(desk->loadLiveQueue(std::nullopt));
  // Two different visits are needed: the first gets vitals and stays, the second is marked as a
  // no-show and leaves.
  ASSERT_GE(before.waiting.size(), 2u);
  const qint64 first = before.waiting[0].appointmentId;
  const qint64 second = before.waiting[1].appointmentId;

  // The readings are sent as text, "131" and "77", and must come back in the queue as numbers.
  test::await(desk->saveVitals(
      first, {{"module_type", "bp_pulse"}, {"systolic_bp", "131"}, {"pulse_rate", "77"}}));
  // Asking for the outreach just returns a link to open. The visit stays in the queue, so the same
  // one can be marked as a no-show next.
  const Json link = test::await(
      desk->postFollowUp(second, {{"action", "whatsapp_outreach"}, {"template_type", "reminder"}}));
  EXPECT_TRUE(textOr(link["data"], "wa_url").startsWith(u"https://wa.me/"_s)) << link.dump();
  test::await(desk->postFollowUp(second, {{"action", "mark_no_show"}, {"reason", "No-Show"}}));

  const LiveQueue after = test::await(desk->loadLiveQueue(std::nullopt));
  // Found by its id and not by position, because removing the other visit may shift the rows.
  const auto row = std::find_if(after.waiting.begin(), after.waiting.end(),
                                [&](const QueueEntry& e) { return e.appointmentId == first; });
  ASSERT_NE(row, after.waiting.end());
  EXPECT_EQ(row->vitalsSystolicBp, 131);
  EXPECT_EQ(row->vitalsPulseRate, 77);
  EXPECT_EQ(after.waiting.size(), before.waiting.size() - 1);  // the no-show left the queue

  // An unknown action is the server's refusal, told in its own words.
  try {
    test::await(desk->postFollowUp(first, {{"action", "dance"}}));
    ADD_FAILURE() << "an unknown action was taken";
  } catch (const std::exception&) {
    // The exception being handled can be fetched only inside the catch block, so its text is
    // checked here.
    EXPECT_EQ(netErrorMessage(std::current_exception(), false), u"Unknown follow-up action."_s);
  }
  EXPECT_TRUE(outbox->writes.empty());
}

TEST_F(ReceptionDevServerTest, TheQueueRowsActionsServeTheDemoDay) {
  // The fast track puts the last waiting visit first; fast check-in takes
  // the fee, so the visit leaves the pending tasks.
  LiveQueue queue = test::await(desk->loadLiveQueue(std::nullopt));
  ASSERT_GE(queue.waiting.size(), 2u);
  // A copy, not a reference: the queue is loaded again below, and this visit's id and patient are
  // needed to the end of the test.
  const QueueEntry last = queue.waiting.back();
  EXPECT_EQ(textOr(test::await(desk->toggleVip(last.appointmentId, u"x"_s)), "message"),
            u"Patient moved to the front of the queue."_s);
  queue = test::await(desk->loadLiveQueue(std::nullopt));
  EXPECT_EQ(queue.waiting.front().appointmentId, last.appointmentId);
  // Counted after the move to the front and right before the fast check-in, so the comparison
  // covers that one step.
  const std::size_t tasks = test::await(desk->loadPendingTasks()).size();
  test::await(desk->fastCheckinCollect(last.appointmentId, u"x"_s));
  // In the first test a plain check-in raised this count by one. An unchanged count here shows
  // that the fee was settled in the same step.
  EXPECT_EQ(test::await(desk->loadPendingTasks()).size(), tasks);  // checked in and paid

  // The quick update reaches the queue's row, alerts included.
  const QString patient = last.patient.patientId;
  // Sends the same ten keys as the quick update form, with empty strings for what is not known.
  // The age goes out as "31" and is read back from the queue as the number 31.
  test::await(desk->postQuickPatientUpdate(patient, {{"full_name", "Nada Omar"},
                                                     {"phone", "777000111"},
                                                     {"gender", "F"},
                                                     {"age", "31"},
                                                     {"national_id", ""},
                                                     {"governorate", "Aden"},
                                                     {"address", ""},
                                                     {"allergies", "Penicillin"},
                                                     {"chronic_conditions", ""},
                                                     {"special_notes", ""}}));
  queue = test::await(desk->loadLiveQueue(std::nullopt));
  // The visit is still first after the fast track, so the front row is the one whose patient was
  // changed.
  EXPECT_EQ(queue.waiting.front().patient.fullName, u"Nada Omar"_s);
  EXPECT_EQ(queue.waiting.front().patient.allergies, u"Penicillin"_s);
  EXPECT_EQ(queue.waiting.front().patient.age, 31);

  // One active policy, one expired, none for the others.
  EXPECT_EQ(
      textOr(test::await(desk->fetchInsuranceEligibility(u"demo-patient-2"_s)), "policy_number"),
      u"POL-2026-0042"_s);
  // An expired policy is still returned, with its expiry date, and does not count as having none.
  EXPECT_FALSE(
      textOr(test::await(desk->fetchInsuranceEligibility(u"demo-patient-3"_s)), "expiry_date")
          .isEmpty());
  // A patient without a policy is reported as an exception and not as an empty result, so a caller
  // has to catch it.
  EXPECT_THROW(test::await(desk->fetchInsuranceEligibility(u"demo-patient-5"_s)), ApiReplyError);
  EXPECT_TRUE(outbox->writes.empty());
}

}  // namespace
}  // namespace hc
