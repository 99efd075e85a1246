// The theatre's calls against the development server, as ./run.sh serves
// them to the demo surgeon: the stored report of case 2, a publish that
// keeps its implants, the hub's milestone and implant, and the theatre board
// with its milestones and bookings.

#include "dev_server.h"

#include "features/acute/data/operative_report.h"
#include "features/acute/data/surgery_repository.h"
#include "features/acute/state/operative_report_notifier.h"

#include "core/network/api_client.h"
#include "core/session_manager.h"
#include "features/acute/data/theatre_board.h"
#include "features/finance/state/hospital_operations_notifier.h"
#include "support/await.h"
#include "support/cache_box_fixture.h"
#include "support/fake_secure_storage.h"
#include "support/recording_outbox.h"

#include <gtest/gtest.h>

#include <set>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Signs a real ApiClient in to the development server and runs the operative report, theatre board
// and booking code through it, so that client and server are checked against each other. The
// constructor trades the demo credentials for tokens, stores them in the session the client was
// built on and then creates the repository, so a test body starts signed in. Within a test the
// steps build on one another: later counts depend on what earlier calls wrote to the server.
class TheatreDevServerTest : public ::testing::Test, public test::CacheBoxFixture {
 protected:
  TheatreDevServerTest() {
    ApiClientConfig config;
    config.serverAddress = dev.baseUrl();
    // The same key is handed to dev in its options below; client and server have to agree on it.
    config.signingKey = QString::fromLatin1(test::LoopbackServer::testSigningKey());
    config.appVersion = [] { return u"1.0.0+1"_s; };
    config.clockOffset = [] { return qint64{0}; };
    client = std::make_shared<ApiClient>(std::move(config), session);
    const ApiReply signIn = test::await(
        client->post(u"token/"_s, Json{{"username", "doctor"}, {"password", "demo-pass"}}));
    test::await(session.saveTokens(textOr(signIn.body["data"], "access"),
                                   textOr(signIn.body["data"], "refresh")));
    repo = std::make_shared<SurgeryRepository>(client);
  }

  // Declared ahead of the session and the client, so it exists before the constructor body asks
  // for its address and outlives the fixture's own hold on the client.
  devserver::DevServer dev{devserver::DevServerOptions{0, test::LoopbackServer::testSigningKey(),
                                                       u"demo-pass"_s, std::chrono::seconds(60)}};
  std::shared_ptr<test::FakeSecureStorage> secure = std::make_shared<test::FakeSecureStorage>();
  SessionManager session{secure};
  std::shared_ptr<ApiClient> client;
  std::shared_ptr<SurgeryRepository> repo;
};

TEST_F(TheatreDevServerTest, TheDemoSurgeonReportsAndLogs) {
  OperativeReportNotifier stored(repo, 2);
  test::await(stored.loadReport());
  // Guards the dereference of the report on the next line.
  ASSERT_TRUE(stored.state().hasAnswered);
  const OperativeReportForm form = operativeReportFormFrom(*stored.state().report);
  EXPECT_EQ(form.procedurePerformed, u"Laparoscopic appendectomy"_s);
  EXPECT_EQ(stored.state().implants.size(), 1u);

  // A hub implant joins the case's report; a publish keeps it.
  const Json implant = implantEntry(u"Drain 24Fr"_s, u"D-9"_s, u"1"_s);
  Json reply = test::await(repo->logImplant(2, implant));
  EXPECT_EQ(reply["status"], "success");
  // The implant was logged through the repository, not through this notifier, so its list is
  // loaded again before counting: one stored implant plus one logged makes two.
  test::await(stored.loadReport());
  ASSERT_EQ(stored.state().implants.size(), 2u);
  // The form was read while the report held one implant, yet both must still be there after
  // publishing it.
  EXPECT_TRUE(test::await(stored.submitReport(operativeReportPayload(form))));
  EXPECT_EQ((*stored.state().report)["implants_used"].size(), 2u);
  EXPECT_EQ((*stored.state().report)["procedure_performed"], "Laparoscopic appendectomy");

  // An answered load does not imply content: case 1 answers with an empty implant list.
  OperativeReportNotifier fresh(repo, 1);
  test::await(fresh.loadReport());
  EXPECT_TRUE(fresh.state().hasAnswered);
  EXPECT_TRUE(fresh.state().implants.empty());

  EXPECT_EQ(test::await(repo->recordMilestone(1, u"incision_time"_s))["status"], "success");
  // A milestone key the server doesn't know comes back as an error status in the reply body.
  EXPECT_EQ(test::await(repo->recordMilestone(1, u"coffee_break"_s))["status"], "error");
  EXPECT_EQ(test::await(repo->logImplant(1, implantEntry(u" "_s, u"X"_s, u"1"_s)))["status"],
            "error");
}

TEST_F(TheatreDevServerTest, TheDemoTheatreBoardRecordsMilestonesAndBookings) {
  auto outbox = std::make_shared<test::RecordingOutbox>();
  HospitalOperationsNotifier operations(
      {.channel = {.client = client, .outbox = outbox, .session = &session, .offline = [] {
                     // With the connection reported as present, writes go straight to the server,
                     // which the empty outbox confirms further down.
                     return false;
                   }}});
  test::await(operations.loadOtBoard());
  const std::vector<OtRoom> rooms = otBoardRooms(operations.state().otBoard);
  ASSERT_EQ(rooms.size(), 5u);
  std::set<OtRoomState> states;
  for (const OtRoom& room : rooms) states.insert(room.state);
  // Five rooms over four states means that exactly one state appears twice.
  EXPECT_EQ(states.size(), 4u);  // every state shows
  std::vector<OtActiveCase> cases = otBoardCases(operations.state().otBoard);
  ASSERT_EQ(cases.size(), 2u);
  EXPECT_FALSE(cases[0].isRecorded(ot_milestone::incisionTime));

  // An empty result means success; a value carries the refusal text in both languages.
  EXPECT_FALSE(test::await(operations.recordMilestone(501, ot_milestone::incisionTime)));
  // The cases are a parsed copy of the board, so they are read again to see the new milestone.
  cases = otBoardCases(operations.state().otBoard);
  EXPECT_TRUE(cases[0].isRecorded(ot_milestone::incisionTime));
  const std::optional<Bilingual> again =
      test::await(operations.recordMilestone(501, ot_milestone::incisionTime));
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->en, u"Milestone already recorded."_s);
  EXPECT_TRUE(outbox->writes.empty());

  const std::optional<SurgeryBookingLookups> lookups = test::await(repo->fetchBookingLookups());
  ASSERT_TRUE(lookups.has_value());
  EXPECT_FALSE(lookups->surgeons.empty());
  EXPECT_FALSE(lookups->packages.empty());
  EXPECT_EQ(lookups->rooms.size(), 5u);
  // The surgeon comes from the lookups and the date is counted from today, so the booking lies
  // ahead whenever the test runs.
  SurgeryBooking booking{.patientId = "P-1",
                         .surgeonId = lookups->surgeons[0]["id"].get<qint64>(),
                         .name = u"Appendectomy"_s,
                         .date = QDate::currentDate().addDays(1)};
  EXPECT_EQ(test::await(repo->bookSurgery(booking))["status"], "success");
  // Only the name differs from the booking accepted above.
  booking.name = u" "_s;
  EXPECT_EQ(test::await(repo->bookSurgery(booking))["status"], "error");
}

}  // namespace
}  // namespace hc
