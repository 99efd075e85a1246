// The patient's home as a patient sees it: which visit is upcoming and
// which are past, the balance notice, the timeline tiles and where every
// link leads.

#include "features/patient/ui/patient_dashboard_screen.h"
#include "features/patient/patient_screens_fixture.h"

#include "core/notifications/notification_centre_notifier.h"
#include "support/gate.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Serves health records to the patient's dashboard and checks which parts it shows and where their
// links go. openDashboard registers a record, builds the screen and returns once the record is in;
// the tests then look widgets up by object name, count the visible ones and click them. A click is
// judged by the router's location, and pop brings the router back before the next link is tried.
// The function here builds one appointment row, with an appointment_id only if one is given.
ServerJson visit(int id, const char* status, std::optional<int> appointmentId = std::nullopt) {
  ServerJson row{{"id", id},
                 {"doctor_name", "Samir Haddad"},
                 {"date", "2027-01-04"},
                 {"time", "10:30"},
                 {"status", status}};
  // Left out and not set to null, so a row without the id has no such key.
  if (appointmentId) row["appointment_id"] = *appointmentId;
  return row;
}

class PatientDashboardTest : public test::PatientScreensFixture {
 protected:
  PatientDashboardTest() { setLanguage("en"); }

  // The record must be registered before the screen is built, as the load that follows fetches it.
  std::unique_ptr<PatientDashboardScreen> openDashboard(const ServerJson& record) {
    server.on("GET", u"/api/patient/my-health-record/"_s, Reply::success(record));
    auto screen = std::make_unique<PatientDashboardScreen>(
        router, PatientDashboardScreen::Dependencies{
                    .portal = appPortal(),
                    .user = [this] { return std::optional<UserProfile>(user); },
                    .centre = &centre});
    screen->resize(800, 1200);
    screen->show();
    // A received request is not enough, since its reply may still be on the way; the wait ends
    // once loading has stopped and a record is there.
    EXPECT_TRUE(test::waitUntil([&] {
      return !server.received("GET", u"/api/patient/my-health-record/"_s).isEmpty() &&
             !appPortal().state().isLoading && appPortal().state().healthRecord;
    }));
    QCoreApplication::processEvents();
    return screen;
  }

  // findChildren also returns hidden widgets, so those are left out by isVisibleTo, which looks at
  // the widgets up to the screen and not at whether the screen itself is shown.
  template <typename W = QWidget>
  static QList<W*> visible(QWidget& screen, const QString& name) {
    QList<W*> shown;
    for (W* w : screen.findChildren<W*>(name)) {
      if (w->isVisibleTo(&screen)) shown << w;
    }
    return shown;
  }

  // The fixture owns the client, so this shared_ptr has a deleter that does nothing; a normal one
  // would delete the client twice. Screens point to this member and are locals of the tests, so
  // they are gone before it.
  NotificationCentreNotifier centre{std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {}),
                                    session, fakeClock};
};

TEST_F(PatientDashboardTest, UpcomingAndPastVisitsAndWhereTheyLead) {
  // Row 5 is the past visit and row 6, which is waiting, the upcoming one. Row 7 gets no second
  // join button, and row 8 fits neither group because the status is compared with its case.
  const ServerJson record{
      {"appointments", ServerJson::array({visit(5, "completed", 9), visit(6, "waiting", 16),
                                          visit(7, "scheduled"), visit(8, "Scheduled")})}};
  auto screen = openDashboard(record);
  EXPECT_EQ(screen->findChild<QLabel*>(u"patientDashboardGreeting"_s)->text(), u"Welcome, Mona"_s);
  ASSERT_EQ(visible<QPushButton>(*screen, u"patientJoinVirtualClinic"_s).size(), 1);
  const QList<QWidget*> past = visible(*screen, u"patientPastVisit"_s);
  ASSERT_EQ(past.size(), 1) << "only the completed row; \"Scheduled\" is neither";
  EXPECT_TRUE(visible(*screen, u"patientBalanceNotice"_s).isEmpty());

  QTest::mouseClick(visible<QPushButton>(*screen, u"patientJoinVirtualClinic"_s)[0],
                    Qt::LeftButton);
  // The link carries appointment_id 16 and not the row's id 6.
  EXPECT_EQ(router.location(), u"/telemedicine/16"_s);
  router.pop();
  // Row 5 has appointment_id 9, so the two ids cannot be confused in the address.
  QTest::mouseClick(past[0]->findChild<QPushButton*>(u"patientPastVisitRecord"_s), Qt::LeftButton);
  EXPECT_EQ(router.location(), u"/doctor/workspace/9"_s) << "the appointment id, not the row's";
}

TEST_F(PatientDashboardTest, BalanceNoticeTilesAndTheEmptyState) {
  struct Case {
    const char* name;
    ServerJson record;
    QString balance;  // empty: no notice
    QStringList tiles;
    bool emptyState;
  };
  // The number 250 is shown as 250.0. The texts "0" and "-5" give no notice, so a balance has to
  // be above zero to be shown, and it may arrive as a number or as text.
  const Case cases[] = {
      {"balance 250, only prescriptions",
       {{"unpaid_balance", 250},
        {"prescriptions",
         ServerJson::array({{{"id", 1}, {"medication", 31}, {"medication_name", "Amoxicillin"}}})}},
       u"You have an outstanding balance of 250.0 YER."_s,
       {u"patientTilePrescriptions"_s},
       false},
      {"no balance, nothing at all", {{"unpaid_balance", "0"}}, {}, {}, true},
      {"all three lists",
       {{"unpaid_balance", "-5"},
        {"prescriptions", ServerJson::array({{{"id", 1}}})},
        {"lab_results", ServerJson::array({{{"id", 2}, {"service_name", "CBC"}}})},
        {"radiology_reports", ServerJson::array({{{"id", 3}}})}},
       {},
       {u"patientTilePrescriptions"_s, u"patientTileLab"_s, u"patientTileRadiology"_s},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own portal notifier; an old one could still hold the record of the case
    // before and end the wait in openDashboard too early.
    hc::testing::installPatientPortalFactory(
        [this] { return std::make_unique<PatientPortalNotifier>(channel()); });
    // Drops the earlier requests, so that openDashboard waits for the one made in this case.
    server.clearReceived();
    auto screen = openDashboard(c.record);
    const QList<QLabel*> balance = visible<QLabel>(*screen, u"patientBalanceText"_s);
    if (c.balance.isEmpty()) {
      EXPECT_TRUE(balance.isEmpty());
    } else {
      ASSERT_EQ(balance.size(), 1);
      EXPECT_EQ(balance[0]->text(), c.balance);
    }
    // Collected in a fixed order, the same as in the table, because QStringList compares element
    // by element.
    QStringList tiles;
    for (const QString& name :
         {u"patientTilePrescriptions"_s, u"patientTileLab"_s, u"patientTileRadiology"_s}) {
      if (!visible(*screen, name).isEmpty()) tiles << name;
    }
    EXPECT_EQ(tiles, c.tiles);
    EXPECT_EQ(!visible(*screen, u"patientEmptyHistory"_s).isEmpty(), c.emptyState);
    // The heading and the empty state exclude each other: a record with any of these lists shows
    // the heading, an empty one the other text.
    EXPECT_EQ(!visible(*screen, u"patientPastVisitsHeading"_s).isEmpty(), !c.emptyState);
    // Booking is offered in every case, with or without a history.
    EXPECT_EQ(!visible(*screen, u"patientBookAppointment"_s).isEmpty(), true);
  }
}

TEST_F(PatientDashboardTest, TimelineTilesOpenTheirPages) {
  const ServerJson record{
      {"prescriptions", ServerJson::array({{{"id", 1}, {"medication", 31}}})},
      {"lab_results", ServerJson::array({{{"id", 2}, {"service_name", "CBC"}}})},
      {"radiology_reports", ServerJson::array({{{"id", 3}}})}};
  auto screen = openDashboard(record);
  QTest::mouseClick(visible<QPushButton>(*screen, u"patientTileLab"_s)[0], Qt::LeftButton);
  EXPECT_EQ(router.location(), u"/lab/viewer"_s);
  EXPECT_FALSE(router.currentPage().state.extra.isValid()) << "no report, no extra value";
  router.pop();
  QTest::mouseClick(visible<QPushButton>(*screen, u"patientTilePrescriptions"_s)[0],
                    Qt::LeftButton);
  // The address has the medication's id 31 and not the prescription's id 1.
  EXPECT_EQ(router.location(), u"/public/medications/31"_s);
  router.pop();
  QTest::mouseClick(visible<QPushButton>(*screen, u"patientTileRadiology"_s)[0], Qt::LeftButton);
  // For radiology the report's own id, 3, goes in the address; the lab page above has no id in its
  // address at all.
  EXPECT_EQ(router.location(), u"/radiology/viewer/3"_s);
}

TEST_F(PatientDashboardTest, WhileALoadRunsTheBodyIsAProgressIndicator) {
  auto screen = openDashboard({{"appointments", ServerJson::array({visit(5, "completed")})}});
  EXPECT_EQ(screen->shownPage(), u"content"_s);
  // Replaces the reply that openDashboard registered. The delay of 300 milliseconds keeps the load
  // running while the page is checked.
  server.on("GET", u"/api/patient/my-health-record/"_s,
            Reply::success(ServerJson::object()).after(std::chrono::milliseconds(300)));
  // The future is kept and awaited only after the check; awaiting it here would miss the loading
  // page. The page has changed by the time the call returns, with no events processed in between.
  auto reload = appPortal().loadMyHealthRecord();
  EXPECT_EQ(screen->shownPage(), u"loading"_s);
  test::await(std::move(reload));
  EXPECT_EQ(screen->shownPage(), u"content"_s);
  // Changing the user does not redraw the greeting, so refreshGreeting is called to read it again.
  // An empty name leaves the comma and the space after it.
  user.fullName = QString();
  screen->refreshGreeting();
  EXPECT_EQ(screen->findChild<QLabel*>(u"patientDashboardGreeting"_s)->text(), u"Welcome, "_s);
}

}  // namespace
}  // namespace hc
