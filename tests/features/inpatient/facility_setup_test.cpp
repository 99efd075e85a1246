// The facility infrastructure screen over the loopback server: what the ward
// and department forms send, replies that fail a creation (no "data", a
// refusal inside a 2xx reply) and send no beds call, the outcome shown once
// with the roster loaded again, the ward type and gender kept through
// rebuilds until a ward is made, and the doctor matrix's assignment.

#include "ward_map_fixture.h"

#include "features/inpatient/data/facility_setup_repository.h"
#include "features/inpatient/state/facility_setup_notifier.h"
#include "features/inpatient/state/hospital_staff_notifier.h"
#include "features/inpatient/ui/facility_infrastructure_screen.h"

#include "shell/widgets/ui/message_bar.h"
#include "support/test_output.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;

const QString kSetupPath = u"/api/hospital/infrastructure/setup/"_s;
const QString kRosterPath = u"/api/hospital/staff/"_s;

// The username is built from the id, so id 12 gives "dr12". Rows are active unless the caller says
// otherwise.
Json doctorRow(int id, const char* name, const char* department, bool active = true) {
  return Json{{"id", id},
              {"username", "dr" + std::to_string(id)},
              {"full_name", name},
              {"role", "DOCTOR"},
              {"is_active", active},
              {"department", department}};
}

// Runs the real screen, notifiers and repository against the fixture's server. Members are built
// in the order they are declared, so repository must stay above setup, which is constructed from
// it. The base fixture's server, client and clock are built before these members and destroyed
// after them.
class FacilitySetupTest : public test::WardMapFixture {
 protected:
  void SetUp() override {
    WardMapFixture::SetUp();
    // Two doctors whose departments differ only in the case of one letter, the second of them
    // inactive, and a nurse: enough to show who gets a card and how a department name is matched.
    server.on(
        "GET", kRosterPath,
        Reply::success(Json::array({doctorRow(12, "Huda Saeed", "Cardiology"),
                                    doctorRow(13, "Ali Omar", "cardiology", false),
                                    Json{{"id", 14}, {"full_name", "Amal"}, {"role", "NURSE"}}})));
    // The ids 7 and 4 cannot be mistaken for positions in a list of two, so a card that gave back
    // an index instead of an id would fail the checks.
    server.on("GET", u"/api/catalog/departments/"_s,
              Reply::success(Json::array(
                  {{{"id", 7}, {"name", "Obstetrics"}}, {{"id", 4}, {"name", "Cardiology"}}})));
  }
  void TearDown() override {
    // The screen was given pointers to setup and staff, so it has to go before they do. In a test
    // that never opened it the QPointer is null, and deleting null does nothing.
    delete infrastructure.data();
    WardMapFixture::TearDown();
  }
  void openScreen() {
    infrastructure = new FacilityInfrastructureScreen(&setup, &staff);
    infrastructure->resize(900, 800);
    infrastructure->show();
    // Both conditions are needed: isLoading alone may be false before the load has begun, and a
    // received request alone does not mean its reply has been handled.
    ASSERT_TRUE(test::waitUntil([this] {
      return !server.received("GET", kRosterPath).isEmpty() && !staff.state().isLoading;
    }));
    // Runs the events still queued after the load, so that the widgets are looked up in their
    // settled state.
    QCoreApplication::processEvents();
  }
  QList<test::ReceivedRequest> setupCalls() const { return server.received("POST", kSetupPath); }
  void fill(const char* name, const QString& text) {
    child<QLineEdit>(infrastructure, name)->setText(text);
  }
  QComboBox* choice(const char* name) { return child<QComboBox>(infrastructure, name); }
  // Searched again on each call instead of being kept, because a roster load may replace the
  // cards.
  QList<DoctorAssignmentCard*> doctorCards() const {
    return infrastructure->findChildren<DoctorAssignmentCard*>();
  }

  // The client already has an owner in the fixture. The empty deleter lets the repository take a
  // shared_ptr without the client being deleted twice.
  std::shared_ptr<FacilitySetupRepository> repository = std::make_shared<FacilitySetupRepository>(
      std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {}));
  FacilitySetupNotifier setup{repository};
  HospitalStaffNotifier staff{{.channel = channel(), .clock = &clock}};
  QPointer<FacilityInfrastructureScreen> infrastructure;
};

TEST_F(FacilitySetupTest, TheWardFormSendsItsFieldsAndFailedCreationsMakeNoBeds) {
  openScreen();
  // Neither "abc" nor "12a" is a number. The expected body below shows what they become: a rate of
  // 0.0 and a capacity of 10, not 12.
  fill("wardName", u"ICU Wing A"_s);
  fill("wardDailyRate", u"abc"_s);
  fill("wardCapacity", u"12a"_s);
  // Entries are found by their stored value, not their label, so the lookup does not depend on the
  // language. A missing entry gives index -1, which clears the choice and would fail the body
  // check.
  choice("wardType")->setCurrentIndex(choice("wardType")->findData(u"icu"_s));
  choice("wardGender")->setCurrentIndex(choice("wardGender")->findData(u"female"_s));

  // No "data" in the created ward's reply, then a refusal inside a 2xx one.
  const struct {
    Reply reply;
    // An empty text means that only the message's colour is checked for that reply.
    QString shown;
  } failures[] = {
      {Reply::json(200, Json{{"status", "success"}}), QString()},
      {Reply::json(200, Json{{"status", "error"}, {"message", "Ward name already used."}}),
       u"Ward name already used."_s},
  };
  for (const auto& failure : failures) {
    // Both records are emptied each round, so the counts below belong to this attempt alone.
    server.clearReceived();
    messages->clear();
    server.once("POST", kSetupPath, failure.reply);
    click(child<QPushButton>(infrastructure, "provisionWard"));
    // The failure message marks the end of the attempt. Only then does a count of one POST say
    // that no create_beds call followed the creation.
    ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
    ASSERT_EQ(setupCalls().size(), 1) << "no beds call";
    EXPECT_EQ(messages->last().background, errorMessageColor());
    if (!failure.shown.isEmpty()) {
      EXPECT_EQ(messages->texts(), QStringList{failure.shown});
    }
    const Json body = setupCalls()[0].json();
    // The floor, the capacity of 10 and the empty extension show what goes out for fields the test
    // left alone or filled with text that is no number.
    EXPECT_EQ(body, (Json{{"action", "create_ward"},
                          {"name", "ICU Wing A"},
                          {"ward_type", "icu"},
                          {"floor", "1st Floor"},
                          {"daily_rate", 0.0},
                          {"gender_restriction", "female"},
                          {"total_capacity", 10},
                          {"nurse_station_extension", ""}}));
    EXPECT_EQ(choice("wardType")->currentData(), u"icu"_s) << "a failure keeps the choice";
    EXPECT_EQ(choice("wardGender")->currentData(), u"female"_s);
  }

  // A roster reload and a language change keep the choices too.
  test::await(staff.loadStaff());
  // The round trip ends in English because the message texts compared later are the English ones.
  setLanguage("ar");
  setLanguage("en");
  EXPECT_EQ(choice("wardType")->currentData(), u"icu"_s);
  EXPECT_EQ(choice("wardGender")->currentData(), u"female"_s);

  // Success: both calls, the message once, the roster again, the texts kept
  // and the choices back at the usual ones.
  server.clearReceived();
  messages->clear();
  fill("wardDailyRate", u"1500"_s);
  fill("wardCapacity", u"25"_s);
  // Two replies for the same path, used in order: the first answers create_ward and its id 31 must
  // come back as ward_id in the second call, create_beds.
  server.once("POST", kSetupPath, Reply::success(Json{{"id", 31}}));
  server.once("POST", kSetupPath, Reply::success(Json::object()));
  click(child<QPushButton>(infrastructure, "provisionWard"));
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  // Waited for separately, since the message can be shown before the roster request reaches the
  // server.
  ASSERT_TRUE(test::waitUntil([this] { return !server.received("GET", kRosterPath).isEmpty(); }))
      << "the roster is loaded again";
  QCoreApplication::processEvents();
  EXPECT_EQ(messages->texts(), QStringList{u"Ward and Beds Generated Successfully."_s});
  ASSERT_EQ(setupCalls().size(), 2);
  EXPECT_EQ(setupCalls()[0].json()["daily_rate"], 1500.0);
  EXPECT_EQ(setupCalls()[0].json()["total_capacity"], 25);
  // bed_count is 0 although the capacity sent was 25: the one is not taken from the other.
  EXPECT_EQ(
      setupCalls()[1].json(),
      (Json{{"action", "create_beds"}, {"ward_id", 31}, {"bed_count", 0}, {"prefix", "BED"}}));
  EXPECT_EQ(child<QLineEdit>(infrastructure, "wardName")->text(), u"ICU Wing A"_s);
  EXPECT_EQ(choice("wardType")->currentData(), u"general_medical"_s);
  EXPECT_EQ(choice("wardGender")->currentData(), u"unisex"_s);
  // The notifier's message is emptied once shown, so a later state change has nothing to show a
  // second time.
  EXPECT_FALSE(setup.state().successMessage);
}

// The form is submitted untouched. Both fields go out as empty strings, so the decision to refuse
// is the server's, and its text is shown unchanged.
TEST_F(FacilitySetupTest, DepartmentsAreSentAsTypedAndRefusalsShowTheServersMessage) {
  openScreen();
  server.once("POST", kSetupPath, Reply::error(400, u"Code already used."_s));
  click(child<QPushButton>(infrastructure, "saveDepartment"));
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->texts(), QStringList{u"Code already used."_s});
  ASSERT_EQ(setupCalls().size(), 1);
  EXPECT_EQ(setupCalls()[0].json(),
            (Json{{"action", "create_department"}, {"name", ""}, {"code", ""}}));
}

TEST_F(FacilitySetupTest, DoctorCardsPreselectTheirDepartmentAndAssignBothChoices) {
  openScreen();
  // The tabs run departments, wards, doctors, so index 2 is the doctor matrix.
  infrastructure->tabs()->setCurrentIndex(2);
  QCoreApplication::processEvents();
  const QList<DoctorAssignmentCard*> cards = doctorCards();
  // Three roster rows give two cards: the nurse is left out, while the inactive doctor 13 still
  // has one. The cards follow the roster's order.
  ASSERT_EQ(cards.size(), 2) << "doctors only";
  EXPECT_EQ(cards[0]->selectedDepartment(), 4) << "\"Cardiology\" is department 4";
  EXPECT_EQ(cards[1]->selectedDepartment(), std::nullopt) << "\"cardiology\" matches none";

  // Only a department chosen: the orange message, nothing sent.
  messages->clear();
  click(child<QPushButton>(cards[0], "doctorAssign"));
  // Checked without waiting, so the message has to come from within the click itself.
  EXPECT_EQ(messages->texts(), QStringList{u"Please select both Specialty and Department"_s});
  EXPECT_EQ(messages->last().background, QColor(0xFF, 0x98, 0x00));

  const QString assignPath = u"/api/hospital/doctors/12/assign/"_s;
  server.on("PATCH", assignPath, Reply::success(Json::object()));
  auto* specialty = child<QComboBox>(cards[0], "doctorSpecialty");
  specialty->setCurrentIndex(specialty->findData(u"obgyn"_s));
  auto* department = child<QComboBox>(cards[0], "doctorDepartment");
  // Replaces the preselected department 4, so the 7 in the body proves that the card sends its
  // current choice and not the roster's value.
  department->setCurrentIndex(department->findData(QVariant::fromValue(qint64(7))));
  messages->clear();
  click(child<QPushButton>(cards[0], "doctorAssign"));
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  const auto patches = server.received("PATCH", assignPath);
  // The received requests were not cleared after the refused click, so a count of one also shows
  // that the earlier click sent no PATCH here.
  ASSERT_EQ(patches.size(), 1);
  EXPECT_EQ(patches[0].json(), (Json{{"department_id", 7}, {"specialization", "obgyn"}}));
  EXPECT_EQ(messages->texts(), QStringList{u"Doctor Assigned Successfully."_s});
}

// Writes one image for each tab in each language, six in all, with names such as
// infrastructure_wards_ar. The names in tabs must stay in the order of the screen's tabs, as the
// index is used for both.
TEST_F(FacilitySetupTest, ScreenshotsInBothLanguages) {
  openScreen();
  for (const char* code : {"ar", "en"}) {
    setLanguage(code);
    QCoreApplication::processEvents();
    const QString language = QLatin1String(code);
    const char* tabs[] = {"departments", "wards", "doctors"};
    for (int tab = 0; tab < 3; ++tab) {
      infrastructure->tabs()->setCurrentIndex(tab);
      QCoreApplication::processEvents();
      test::saveScreenshot(*infrastructure, u"inpatient"_s,
                           u"infrastructure_"_s + QLatin1String(tabs[tab]) + u'_' + language);
    }
  }
}

}  // namespace
}  // namespace hc
