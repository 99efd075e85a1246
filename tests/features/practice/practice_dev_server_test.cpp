// The practice repository against the development server, as ./run.sh
// serves it to the demo doctor: the day, a status change, the inbox and a
// counter-report; the doctor's team through the auth repository; a patient
// found by the search and opened in the dossier; the booking form's doctors
// and a procedure's price.

#include "dev_server.h"

#include "features/practice/data/booking_doctors.h"
#include "features/practice/data/offline_doctor_emr_repository.h"
#include "features/practice/state/patient_dossier_notifier.h"

#include "core/network/api_client.h"
#include "core/offline/clinical_catalog_repository.h"
#include "core/session_manager.h"
#include "core/storage/encrypted_storage.h"
#include "shell/auth/auth_repository.h"
#include "support/await.h"
#include "support/cache_box_fixture.h"
#include "support/fake_secure_storage.h"
#include "support/recording_outbox.h"

#include <gtest/gtest.h>

#include <QDate>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Each test signs the demo doctor in to a server held by the fixture, then works through the
// repository or another client of the same ApiClient and reads the result back from the server.
// The constructor signs in and saves the tokens in the session before any test body runs, so the
// requests that follow go out as that doctor. The recording outbox shows which way a write went:
// where a test ends with it empty, no write fell back to the queue. Each test gets its own
// fixture, and with it its own server, session and cache storage.
class PracticeDevServerTest : public ::testing::Test, protected test::CacheBoxFixture {
 protected:
  // The members below are initialised before this body runs, so the server already has an address
  // to connect to. The client has to exist before the sign-in, and the tokens have to be saved
  // before a test sends anything.
  PracticeDevServerTest() {
    ApiClientConfig config;
    config.serverAddress = dev.baseUrl();
    // The same key the server member is built with; both ends must use one key for signed requests
    // to match.
    config.signingKey = QString::fromLatin1(test::LoopbackServer::testSigningKey());
    config.appVersion = [] { return u"1.0.0+1"_s; };
    config.clockOffset = [] { return qint64{0}; };
    client = std::make_shared<ApiClient>(std::move(config), session);
    const ApiReply signIn = test::await(
        client->post(u"token/"_s, Json{{"username", "doctor"}, {"password", "demo-pass"}}));
    // The client was built on this session, so tokens saved here serve its later requests; the
    // answer nests them under "data".
    test::await(session.saveTokens(textOr(signIn.body["data"], "access"),
                                   textOr(signIn.body["data"], "refresh")));
    // offline always answers false, so writes take the direct path to the server; the outbox is
    // there to record one that does not.
    repo = std::make_unique<OfflineDoctorEmrRepository>(
        OfflineDoctorEmrRepository::Dependencies{.channel = {.client = client,
                                                             .outbox = outbox,
                                                             .session = &session,
                                                             .offline = [] { return false; },
                                                             .uuids = {}}});
  }

  devserver::DevServer dev{devserver::DevServerOptions{0, test::LoopbackServer::testSigningKey(),
                                                       u"demo-pass"_s, std::chrono::seconds(60)}};
  std::shared_ptr<test::FakeSecureStorage> secure = std::make_shared<test::FakeSecureStorage>();
  // Declared after the storage it is built from and before the client and the repository that use
  // it, so it is destroyed after both.
  SessionManager session{secure};
  std::shared_ptr<ApiClient> client;
  std::shared_ptr<test::RecordingOutbox> outbox = std::make_shared<test::RecordingOutbox>();
  std::unique_ptr<OfflineDoctorEmrRepository> repo;
};

TEST_F(PracticeDevServerTest, TheDemoDoctorWorksThroughTheDay) {
  const QString today = QDate::currentDate().toString(Qt::ISODate);
  Json day = test::await(repo->fetchTodayAppointments(today));
  ASSERT_EQ(day["appointments"].size(), 5u);
  EXPECT_EQ(day["kpis"]["total_for_day"], 5);
  // The starting values for the changes below: 3 pending visits become 2, and 2 pending referrals
  // become 1.
  EXPECT_EQ(day["kpis"]["pending_count"], 3);
  EXPECT_EQ(day["kpis"]["pending_referrals_count"], 2);

  EXPECT_TRUE(test::await(repo->updateAppointmentStatus(503, u"with_doctor"_s)).isPosted());
  // A status the server does not know comes back as refused, not queued, and leaves the visit as
  // the previous line set it.
  EXPECT_TRUE(test::await(repo->updateAppointmentStatus(503, u"lunch"_s)).isRefused());
  day = test::await(repo->fetchTodayAppointments(today));
  EXPECT_EQ(day["appointments"][2]["status"], "with_doctor");
  EXPECT_EQ(day["kpis"]["pending_count"], 2);

  const Json inbox = test::await(repo->fetchReferrals());
  // The inbox lists 3 referrals while the day's total counts 2 as pending, so the two numbers are
  // not interchangeable.
  ASSERT_EQ(inbox["incoming"].size(), 3u);
  EXPECT_TRUE(test::await(repo->postCounterReport(71, u"Seen; ECG normal."_s)).isPosted());
  EXPECT_TRUE(test::await(repo->postCounterReport(74, u"Not mine to answer."_s)).isRefused());
  // Read again from the server, so the counter-report is checked by its effect and not just by the
  // outcome of the write.
  EXPECT_EQ(test::await(repo->fetchReferrals())["incoming"][0]["status"], "completed");
  EXPECT_EQ(test::await(repo->fetchTodayAppointments(today))["kpis"]["pending_referrals_count"], 1);
  // Covers the refused writes too: neither the unknown status nor the reply to referral 74 was
  // kept for a later push.
  EXPECT_TRUE(outbox->writes.empty());
}

TEST_F(PracticeDevServerTest, TheDemoDoctorRunsTheTeam) {
  // queueMutation stays empty and the channel is built on request from the fixture's members, with
  // offline answering false, so team writes are direct as well.
  ServerAuthRepository auth(
      {.client = *client,
       .session = session,
       .queueMutation = {},
       .writeChannel =
           [this] {
             return WriteChannel{
                 .client = client, .outbox = outbox, .session = &session, .offline = [] {
                   return false;
                 }};
           },
       .offlineCache = [this] { return storage().coreBox(core_boxes::emrOfflineCache); }});
  std::vector<TeamMember> team = test::await(auth.loadMyTeamRoster());
  ASSERT_EQ(team.size(), 3u);
  EXPECT_FALSE(team[2].isActive);

  // The third member starts inactive, so one toggle has to make them active; the roster read at
  // the end confirms it.
  EXPECT_EQ(test::await(auth.toggleStaffStatus(team[2].id)), WriteStatus::posted);
  const Json created =
      test::await(auth.quickCreateReceptionist({.firstName = u"Amal"_s,
                                                .password = u"Xk7mPq2r"_s,
                                                .dialCode = u"+967"_s,
                                                .phoneNumber = u"0777 555 123"_s}));
  // The login is the dial code plus the phone number without its spaces and leading zero: "+967"
  // and "0777 555 123" give "+967777555123".
  EXPECT_EQ(created["username"], "+967777555123");
  EXPECT_EQ(created["password"], "Xk7mPq2r");
  // The same login again is refused: nothing queued, the message thrown.
  EXPECT_ANY_THROW(test::await(
      auth.hireReceptionist({.password = u"Xk7mPq2r"_s, .username = u"+967777555123"_s})));

  team = test::await(auth.loadMyTeamRoster());
  // Three members plus the one created make four; the refused second hire added nobody. The new
  // member comes last, so index 2 is still the one toggled.
  ASSERT_EQ(team.size(), 4u);
  EXPECT_TRUE(team[2].isActive);
  EXPECT_EQ(team[3].fullName, u"Amal"_s);
  EXPECT_TRUE(outbox->writes.empty());
}

TEST_F(PracticeDevServerTest, TheDemoDoctorFindsAPatientAndOpensTheDossier) {
  // The search text is in lower case, and the first hit's id is what the dossier and the summary
  // are opened with.
  const std::vector<PatientRecord> found = test::await(repo->searchPatients(u"mona"_s, {}));
  ASSERT_FALSE(found.empty());
  PatientDossierNotifier dossier(found[0].patientId, client);
  test::await(dossier.load());
  // Must hold before the dossier is dereferenced below; on failure the notifier's own error text
  // is printed.
  ASSERT_TRUE(dossier.state().dossier) << dossier.state().error.value_or(QString()).toStdString();
  EXPECT_FALSE(dossier.state().dossier->appointments.empty());
  EXPECT_TRUE(dossier.state().dossier->insurance);

  const ApiReply summary =
      test::await(client->get(u"patients/"_s + found[0].patientId + u"/summary-ajax/"_s));
  EXPECT_EQ(summary.body["status"], "success");
  // Today's visit and one later in the week.
  EXPECT_EQ(summary.body["data"]["total_visits"], 2);
}

TEST_F(PracticeDevServerTest, TheDemoDoctorSeesTheClinicsDoctorsAndRepricesAProcedure) {
  const std::optional<std::vector<Json>> doctors = test::await(fetchBookingDoctors(client));
  // No value and an empty list are separate outcomes, and both have to be ruled out before front()
  // is read.
  ASSERT_TRUE(doctors);
  ASSERT_FALSE(doctors->empty());
  EXPECT_TRUE(doctors->front().contains("full_name"));

  ClinicalCatalogRepository catalogs(client,
                                     [this](const QString& name) { return openCacheBox(name); });
  // The sync has to finish first: the catalogue is then read without a request, from what the sync
  // stored.
  test::await(catalogs.syncEssentialFormulary());
  const std::vector<Json> procedures = catalogs.loadProcedureCatalog();
  ASSERT_EQ(procedures.size(), 4u);
  EXPECT_EQ(procedures[1]["category"], "surgery_minor");
  // The id comes from the catalogue just loaded, and the price travels as text, not as a JSON
  // number.
  const ApiReply changed = test::await(
      client->post(u"chargemaster/update/procedure/"_s + textOr(procedures[1], "id") + u"/"_s,
                   Json{{"new_price", "9000.00"}}));
  EXPECT_EQ(changed.body["status"], "success");
}

}  // namespace
}  // namespace hc
