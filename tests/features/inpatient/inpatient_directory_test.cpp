// The inpatient notifier over the loopback server and real cache boxes, and
// the directory screen as a user drives it: what each load sends and falls
// back to, a chart that never shows another admission's, the admission of an
// emergency case (offline, refused, unconfirmed), and a sorted grid whose
// "View Chart" opens its own row.

#include "ward_map_fixture.h"

#include "features/inpatient/state/inpatient_notifier.h"
#include "features/inpatient/ui/inpatient_chart_screen.h"
#include "features/inpatient/ui/inpatient_directory_screen.h"

#include <QTabWidget>

#include <QSortFilterProxyModel>
#include <QTableView>

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::FakeDeviceAuthenticator;
using test::Reply;

// Checks the inpatient list, the charts and the emergency admission against scripted replies,
// partly on the notifier alone and partly through the two screens. Each test sets replies by path,
// drives the notifier or a screen, then reads the notifier's state, the widgets, the outbox or the
// requests received. Both screens share one notifier, whose online loads are stored and answer
// later when the server cannot. Switching the offline flag between steps moves a test from one
// source to the other.
const QString kDirectoryPath = u"/api/hospital/patients/"_s;

class InpatientDirectoryTest : public test::WardMapFixture {
 protected:
  // The screens are built on the notifier, so they must go before it does. A QPointer turns null
  // when its widget is deleted, which makes both deletes harmless in tests that opened no screen.
  void TearDown() override {
    delete directory.data();
    delete chartScreen.data();
    WardMapFixture::TearDown();
  }

  static Json row(int id, const char* name, const char* bed) {
    return Json{{"id", id},
                {"patient_name", name},
                {"ward_name", "ICU"},
                {"bed_number", bed},
                {"admitted_at", "2026-03-04T22:30:00Z"}};
  }

  std::shared_ptr<InpatientDirectoryRepository> directoryRepository =
      std::make_shared<InpatientDirectoryRepository>(channel());
  InpatientNotifier inpatients{directoryRepository, [] { return false; }};
  QPointer<InpatientDirectoryScreen> directory;
  QPointer<InpatientChartScreen> chartScreen;
  // Gives a marker text when the label does not exist, so a test can tell a missing line from an
  // empty one. Call openChart() first, since chartScreen is used unchecked.
  QString shown(const char* name) const {
    auto* label = chartScreen->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : u"<none>"_s;
  }
  void openChart(qint64 admission) {
    delete chartScreen.data();
    chartScreen = new InpatientChartScreen(inpatients, admission);
    chartScreen->resize(900, 700);
    chartScreen->show();
    // Waiting for the request comes first because isLoading may still be false before the load
    // begins, and the second wait would then pass too early. Requests are counted over the whole
    // test, so this guards only the first opening of an admission.
    ASSERT_TRUE(
        test::waitUntil([this, admission] { return requests("GET", chartPath(admission)) > 0; }));
    ASSERT_TRUE(test::waitUntil([this] { return !inpatients.state().isLoading; }));
    QCoreApplication::processEvents();
  }
  static QString chartPath(qint64 admission) {
    return u"/api/hospital/inpatient/chart/%1/"_s.arg(admission);
  }
};

TEST_F(InpatientDirectoryTest, DirectoryLoadsSendBothFiltersAndFallBackToTheLastList) {
  // Replies given with once() are used in order: the list for the first load, null data for the
  // second. The stray string among the rows must not break the load.
  server.once("GET", kDirectoryPath,
              Reply::success(Json::array({row(7, "Mona Hassan", "ICU-1"), Json("not a row")})));
  server.once("GET", kDirectoryPath, Reply::success(nullptr));
  test::await(inpatients.loadDirectory(u"mona"_s, u"icu"_s));
  const auto gets = server.received("GET", kDirectoryPath);
  ASSERT_EQ(gets.size(), 1);
  EXPECT_EQ(gets[0].queryItem(u"q"_s), u"mona"_s);
  EXPECT_EQ(gets[0].queryItem(u"ward_type"_s), u"icu"_s);
  test::await(inpatients.loadDirectory());
  EXPECT_TRUE(server.received("GET", kDirectoryPath)[1].query.contains("ward_type="))
      << "sent even when empty";
  EXPECT_TRUE(inpatients.state().inpatients.empty()) << "null data is an empty list";

  server.once("GET", kDirectoryPath, Reply::success(Json::array({row(7, "Mona Hassan", "ICU-1")})));
  test::await(inpatients.loadDirectory(u"mona"_s, u"icu"_s));
  offline = true;
  // Offline, the filters are not applied to the stored list: other search terms still bring back
  // the row of the last online load.
  test::await(inpatients.loadDirectory(u"someone else"_s, u"maternity"_s));
  ASSERT_EQ(inpatients.state().inpatients.size(), 1u);
  EXPECT_EQ(inpatients.state().inpatients[0]["patient_name"], "Mona Hassan");
  EXPECT_EQ(server.received("GET", kDirectoryPath).size(), 3) << "nothing asked offline";
}

TEST_F(InpatientDirectoryTest, FailedChartOfAnAdmissionNeverCachedShowsNoChart) {
  server.on("GET", u"/api/hospital/inpatient/chart/7/"_s,
            Reply::success(Json{{"patient", {{"full_name", "Mona Hassan"}}}}));
  server.on("GET", u"/api/hospital/inpatient/chart/8/"_s, Reply::error(500, u"down"_s));
  test::await(inpatients.loadChart(7));
  ASSERT_TRUE(inpatients.state().chart.has_value());
  // Nothing is stored for admission 8, so its 500 must leave the chart empty and not keep the one
  // on view.
  test::await(inpatients.loadChart(8));
  EXPECT_FALSE(inpatients.state().chart.has_value()) << "never admission 7's chart";
  offline = true;
  test::await(inpatients.loadChart(7));
  EXPECT_EQ((*inpatients.state().chart)["patient"]["full_name"], "Mona Hassan");
}

TEST_F(InpatientDirectoryTest, EmergencyAdmissionAsksQueuesOfflineAndTellsRefusals) {
  const QString admitPath = u"/api/hospital/er/triage/31/admit/"_s;
  device->answer = FakeDeviceAuthenticator::Answer::no;
  // The confirmation on the device comes before anything else: a no stops the admission before the
  // server or the outbox sees it.
  EXPECT_FALSE(test::await(inpatients.admitFromEr(31, 5, u"Sepsis"_s)));
  EXPECT_TRUE(outbox->writes.empty());
  EXPECT_TRUE(server.received().isEmpty());
  EXPECT_EQ(inpatients.state().errorMessage,
            u"Biometric authentication required to authorize admission."_s);

  device->answer = FakeDeviceAuthenticator::Answer::yes;
  offline = true;
  // Being queued counts as success. Of the arguments, 31 goes into the endpoint and 5 into the
  // payload as bed_id.
  EXPECT_TRUE(test::await(inpatients.admitFromEr(31, 5, u"Sepsis"_s)));
  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(outbox->writes[0].endpoint, u"hospital/er/triage/31/admit/"_s);
  EXPECT_EQ(outbox->writes[0].priority, 100);
  EXPECT_TRUE(outbox->writes[0].payload.contains("offline_id"));
  EXPECT_EQ(outbox->writes[0].payload["bed_id"], 5);
  EXPECT_EQ(inpatients.state().message, u"Patient admitted from ER to Bed."_s);

  // Removes the success text of the queued admission, so that the last check proves the refusal
  // set none.
  inpatients.clearMessage();
  offline = false;
  // The refusal arrives with HTTP 200, so the outcome has to be read from the status in the body.
  server.on("POST", admitPath,
            Reply::json(200, Json{{"status", "error"}, {"message", "Bed is not available."}}));
  EXPECT_FALSE(test::await(inpatients.admitFromEr(31, 5, u"Sepsis"_s)));
  EXPECT_EQ(inpatients.state().errorMessage, u"Bed is not available."_s);
  EXPECT_FALSE(inpatients.state().message);
}

TEST_F(InpatientDirectoryTest, SortedGridOpensTheChartOfItsOwnRow) {
  offline = true;  // first use offline, nothing cached
  directory = new InpatientDirectoryScreen(router, inpatients);
  directory->resize(1000, 700);
  directory->show();
  ASSERT_TRUE(test::waitUntil([this] { return !inpatients.state().isLoading; }));
  QCoreApplication::processEvents();
  EXPECT_TRUE(child<QLabel>(directory, "inpatientDirectoryEmpty")->isVisible());
  EXPECT_EQ(child<QLabel>(directory, "inpatientDirectoryEmpty")->text(),
            u"No admitted patients found."_s);

  offline = false;
  Json second = row(9, "Ali Saleh", "ICU-2");
  // A row without a name, to be shown as Unknown; it is row 1 until the grid is sorted.
  second.erase("patient_name");
  server.on("GET", kDirectoryPath,
            Reply::success(Json::array({row(7, "Mona Hassan", "ICU-1"), second})));
  directory->reload();
  ASSERT_TRUE(test::waitUntil([this] { return inpatients.state().inpatients.size() == 2; }));
  QTableView* grid = directory->grid();
  EXPECT_EQ(grid->model()->index(1, 0).data().toString(), u"Unknown"_s);
  // The day shown is the local one: 22:30 UTC on 4 March is already 5 March at UTC+3. The expected
  // text is converted the same way, so the check does not depend on the machine's time zone.
  EXPECT_EQ(grid->model()->index(0, 3).data().toString(),
            QDateTime(QDate(2026, 3, 4), QTime(22, 30), Qt::UTC)
                .toLocalTime()
                .date()
                .toString(u"yyyy-MM-dd"_s));
  // After this the top row on screen is admission 9, the second in the notifier's list. Using the
  // screen row as an index into that list would open admission 7.
  grid->sortByColumn(2, Qt::DescendingOrder);  // ICU-2 first
  ASSERT_EQ(grid->model()->index(0, 2).data().toString(), u"ICU-2"_s);
  const QRect action = grid->visualRect(grid->model()->index(0, 4));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, action.center());
  EXPECT_EQ(router.location(), u"/hospital/inpatient/9"_s);
}

TEST_F(InpatientDirectoryTest, ChartTabsShowWhatTheChartHoldsAndDashesForWhatItLacks) {
  const Json medication{{"medication_name", "Ceftriaxone"},
                        {"dosage", "1 g"},
                        {"route", "IV"},
                        {"frequency", "q12h"}};
  Json chart{
      {"patient",
       {{"full_name", "Mona Hassan"}, {"allergies", "Penicillin"}, {"chronic_conditions", ""}}},
      {"ward_name", "ICU"},
      {"bed_number", 3},
      {"admitting_doctor_name", "Khaled Nasser"},
      {"admission_reason", "Sepsis"},
      {"ward_rounds", Json::array()},
      {"active_medications", Json::array({medication})}};
  server.on("GET", chartPath(7), Reply::success(chart));
  openChart(7);
  EXPECT_EQ(child<QLabel>(chartScreen, "inpatientChartTitle")->text(), u"Mona Hassan - Chart"_s);
  EXPECT_EQ(shown("chartLocationValue"), u"ICU • Bed 3"_s);
  EXPECT_EQ(shown("chartDoctorValue"), u"Dr. Khaled Nasser"_s);
  EXPECT_EQ(shown("chartAllergies"), u"Allergies: Penicillin"_s);
  EXPECT_EQ(shown("chartChronic"), u"<none>"_s) << "only the line that has a text";
  EXPECT_EQ(shown("chartNoRounds"), u"No bedside vitals recorded yet."_s);
  EXPECT_EQ(shown("chartMedicationName"), u"Ceftriaxone"_s) << "the other tabs keep their content";

  chart["patient"]["allergies"] = "";
  // Temperature and diastolic pressure are left out and must read as dashes, so a systolic 120
  // alone gives 120/--. Saturation comes as text and is shown like a number.
  chart["ward_rounds"] = Json::array({{{"recorded_at", "2026-03-04T09:15:00"},
                                       {"recorded_by_name", "Nurse Huda"},
                                       {"systolic_bp", 120},
                                       {"pulse_rate", 80},
                                       {"oxygen_saturation", "97"}}});
  server.on("GET", chartPath(8), Reply::success(chart));
  openChart(8);
  EXPECT_EQ(chartScreen->findChild<QWidget*>(u"chartAlerts"_s), nullptr) << "no alerts, no box";
  EXPECT_EQ(shown("chartRoundValues"), u"Temp: --°C    BP: 120/--    HR: 80 bpm    SpO2: 97%"_s);
}

}  // namespace
}  // namespace hc
