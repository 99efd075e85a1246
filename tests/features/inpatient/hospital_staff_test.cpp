// The facility's staff roster over the loopback server, real cache boxes and
// a recording outbox: what a staff map reads as, loads that fall back to the
// cache (and the departments that stay), registrations and access toggles
// offline, posted and refused; then the staff screen and its hire sheet as a
// user drives them.

#include "ward_map_fixture.h"

#include "features/inpatient/state/hospital_staff_notifier.h"
#include "features/inpatient/ui/staff_management_screen.h"

#include "core/errors.h"
#include "core/offline/write_report.h"
#include "shell/widgets/ui/message_bar.h"
#include "support/test_output.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;

const QString kStaffPath = u"/api/hospital/staff/"_s;
const QString kDepartmentsPath = u"/api/catalog/departments/"_s;

// The username comes from the id, so 5 gives "user5". The role code doubles as the display text,
// and the department is the same for each row.
Json staffRow(int id, const char* name, const char* role, bool active) {
  return Json{{"id", id},
              {"username", "user" + std::to_string(id)},
              {"full_name", name},
              {"role", role},
              {"role_display", role},
              {"is_active", active},
              {"department", "Surgery"}};
}
const Json kCardiology{{"id", 4}, {"name", "Cardiology"}};
const Json kSurgery{{"id", 2}, {"name", "Surgery"}};

// The notifier is tested alone first and then under the real screen. Tests that need no widgets
// leave staffScreen null.
class HospitalStaffTest : public test::WardMapFixture {
 protected:
  void TearDown() override {
    // The screen works on a pointer to staff, a member of this fixture, so it is deleted while
    // staff still exists.
    delete staffScreen.data();
    WardMapFixture::TearDown();
  }
  // A key that was never stored reads as a null value, which differs from an empty list. A check
  // against Json::array() therefore also shows that the list was really written.
  Json cached(const char* key) {
    return storedValue(QString::fromLatin1(hospital_staff_cache::box), QString::fromLatin1(key))
        .value_or(Json());
  }
  // These replies stay in force for later loads until the same path is given another one. A test
  // can therefore change what the server holds halfway by calling this again.
  void serveRoster(const Json& staff, const Json& departments = Json::array({kSurgery})) {
    server.on("GET", kStaffPath, Reply::success(staff));
    server.on("GET", kDepartmentsPath, Reply::success(departments));
  }
  QStringList names() const {
    QStringList shown;
    for (const StaffMember& member : staff.state().staff) shown << member.fullName;
    return shown;
  }
  void openScreen() {
    staffScreen = new StaffManagementScreen(&staff);
    staffScreen->resize(900, 700);
    staffScreen->show();
    // Offline no request will ever arrive, so only the end of the load is waited for. Online the
    // request must have been seen too, as isLoading may be false before the load starts.
    ASSERT_TRUE(test::waitUntil([this] {
      return (offline || !server.received("GET", kStaffPath).isEmpty()) && !staff.state().isLoading;
    }));
    QCoreApplication::processEvents();
  }
  // Tab 0 holds the active staff and tab 1 the suspended ones. The cards are searched for on each
  // call because a toggle moves them between the pages.
  QList<StaffCard*> cards(int tab) const {
    QWidget* page = staffScreen->tabs()->widget(tab);
    return page->findChildren<StaffCard*>(u"staffCard"_s);
  }

  HospitalStaffNotifier staff{{.channel = channel(), .clock = &clock}};
  QPointer<StaffManagementScreen> staffScreen;
};

TEST(StaffMemberTest, MapsReadWithTheirDefaultsAndWrongTypesDoNotRead) {
  // A missing field takes its default, and a missing is_active counts as suspended, so access is
  // not granted by omission.
  const StaffMember bare = staffMemberFromJson(Json{{"id", 3}});
  EXPECT_FALSE(bare.isActive);
  EXPECT_EQ(bare.fullName, u"Unnamed"_s);
  EXPECT_EQ(bare.role, u"NURSE"_s);
  EXPECT_EQ(bare.roleDisplay, u"Staff"_s);
  EXPECT_EQ(bare.department, u"General"_s);
  // These fields are present but of the wrong type. They throw instead of taking a default or
  // being converted: the text "3" is not accepted as the id 3.
  for (const Json& wrong :
       {Json{{"id", "3"}}, Json{{"username", 7}}, Json{{"is_active", "yes"}}, Json("not a map")}) {
    EXPECT_THROW(staffMemberFromJson(wrong), FormatError) << wrong.dump();
  }
  // With an empty last name, joining both names with a space would give "Salma " with the space
  // left on. A local row also shows the role code itself, where a server row without a display
  // text reads "Staff".
  const StaffMember cashier = localStaffMember(
      Json{{"first_name", "Salma"}, {"last_name", ""}, {"role", "CASHIER"}}, 1700000000000);
  EXPECT_EQ(cashier.fullName, u"Salma"_s) << "no trailing space";
  EXPECT_EQ(cashier.roleDisplay, u"CASHIER"_s);
  EXPECT_EQ(cashier.department, u"Assigned"_s);
  EXPECT_TRUE(cashier.isActive && cashier.isLocal);
}

TEST_F(HospitalStaffTest, LoadsCacheWhatReadsAndFallBackKeepingTheDepartments) {
  // One good row, one that is not a map and one whose id is text. The two bad ones are dropped
  // singly, without failing the load, and the cache receives the list without them.
  serveRoster(Json::array({staffRow(5, "Khaled Nasser", "SURGEON", true), Json("not a member"),
                           Json{{"id", "x"}}}),
              Json::array({kSurgery, kCardiology}));
  test::await(staff.loadStaff());
  EXPECT_EQ(names(), QStringList{u"Khaled Nasser"_s}) << "rows that do not read are skipped";
  EXPECT_EQ(cached(hospital_staff_cache::staffKey),
            Json::array({staffRow(5, "Khaled Nasser", "SURGEON", true)}));
  EXPECT_EQ(staff.state().departments.size(), 2u);
  EXPECT_TRUE(log.allText().contains(u"does not read"_s));

  // A refused staff list: the cached staff, the departments as they were.
  server.on("GET", kStaffPath, Reply::json(200, Json{{"status", "error"}, {"message", "Busy"}}));
  // The departments reply is a valid empty list, yet the two known departments stay: while the
  // staff list is refused, the departments reply is not applied.
  server.on("GET", kDepartmentsPath, Reply::success(Json::array()));
  test::await(staff.loadStaff());
  EXPECT_EQ(names(), QStringList{u"Khaled Nasser"_s});
  EXPECT_EQ(staff.state().departments.size(), 2u);
  EXPECT_FALSE(staff.state().isLoading);

  // A refused departments list, or one that is no list, keeps them; a
  // success without a list empties them, in the cache too.
  server.on("GET", kStaffPath, Reply::success(Json::array()));
  for (const Reply& departments :
       {Reply::json(200, Json{{"status", "error"}}), Reply::success(Json{{"id", 1}})}) {
    server.on("GET", kDepartmentsPath, departments);
    test::await(staff.loadStaff());
    EXPECT_EQ(staff.state().departments.size(), 2u);
    EXPECT_EQ(cached(hospital_staff_cache::departmentsKey).size(), 2u);
  }
  // Success with no "data" counts as an empty list, unlike the object above, which is data of the
  // wrong kind and changes nothing.
  server.on("GET", kDepartmentsPath, Reply::json(200, Json{{"status", "success"}}));
  test::await(staff.loadStaff());
  EXPECT_TRUE(staff.state().departments.empty());
  EXPECT_EQ(cached(hospital_staff_cache::departmentsKey), Json::array());

  // Offline: both from the cache, nothing asked.
  putRows(hospital_staff_cache::box,
          {{hospital_staff_cache::staffKey, Json::array({staffRow(6, "Amal", "NURSE", false)})},
           {hospital_staff_cache::departmentsKey, Json::array({kCardiology})}});
  offline = true;
  server.clearReceived();
  test::await(staff.loadStaff());
  EXPECT_EQ(names(), QStringList{u"Amal"_s});
  EXPECT_EQ(staff.state().departments, std::vector<Json>{kCardiology});
  EXPECT_TRUE(server.received().isEmpty());
}

TEST_F(HospitalStaffTest, OfflineRegistrationAndTogglesWaitInTheOutbox) {
  // The test is offline from its first load, so the cached row is the whole starting roster.
  putRows(hospital_staff_cache::box,
          {{hospital_staff_cache::staffKey, Json::array({staffRow(5, "Huda", "NURSE", true)})}});
  offline = true;
  test::await(staff.loadStaff());
  const Json payload{{"first_name", "Salma"}, {"last_name", ""},       {"username", "salma"},
                     {"email", ""},           {"password", " secret"}, {"role", "CASHIER"}};
  EXPECT_TRUE(test::await(staff.registerStaff(payload)));
  ASSERT_EQ(staff.state().staff.size(), 2u);
  // The new row goes in front of the cached ones, so Salma is at 0 and Huda, id 5, moves to 1. The
  // toggle checks below rely on these positions.
  const StaffMember& first = staff.state().staff[0];
  EXPECT_EQ(first.fullName, u"Salma"_s);
  EXPECT_EQ(first.role, u"CASHIER"_s);
  EXPECT_EQ(first.department, u"Assigned"_s);
  EXPECT_TRUE(first.isActive && first.isLocal);
  EXPECT_EQ(staff.state().successMessage, write_texts::queued.pick(false));
  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(outbox->writes[0].endpoint, u"hospital/staff/"_s);
  EXPECT_EQ(outbox->writes[0].priority, 90);
  // The leading space is part of the password and must survive the trip through the outbox.
  EXPECT_EQ(outbox->writes[0].payload["password"], " secret");
  // The payload handed in had no offline_id; registering adds it to the queued write.
  EXPECT_TRUE(outbox->writes[0].payload["offline_id"].is_string());

  // A member known only here cannot be toggled: nothing changes or waits.
  test::await(staff.toggleStaffAccess(first.id));
  EXPECT_TRUE(staff.state().staff[0].isActive);
  EXPECT_EQ(outbox->writes.size(), 1u);

  // Each toggle flips the row at once and queues its own write. Two toggles that cancel out on
  // screen still leave two writes, which with the registration makes three.
  test::await(staff.toggleStaffAccess(5));
  EXPECT_FALSE(staff.state().staff[1].isActive);
  test::await(staff.toggleStaffAccess(5));
  EXPECT_TRUE(staff.state().staff[1].isActive) << "back to where it was";
  ASSERT_EQ(outbox->writes.size(), 3u);
  // Index 0 is the registration, so the toggles are at 1 and 2.
  for (std::size_t i : {1u, 2u}) {
    EXPECT_EQ(outbox->writes[i].endpoint, u"hospital/staff/5/toggle/"_s);
    EXPECT_EQ(outbox->writes[i].priority, 50);
  }
  // Salma's unsent row is missing from the cache: rows made on this device stay in memory and in
  // the outbox.
  EXPECT_EQ(cached(hospital_staff_cache::staffKey),
            Json::array({staffRow(5, "Huda", "NURSE", true)}))
      << "the cache keeps the server's roster";
}

TEST_F(HospitalStaffTest, RefusedWritesUndoTheirRowAndSayWhy) {
  serveRoster(Json::array({staffRow(5, "Huda", "NURSE", true)}));
  test::await(staff.loadStaff());
  // The reply serves one request, so the registration later in the test can succeed on the same
  // path.
  server.once("POST", kStaffPath, Reply::error(400, u"This username is already taken."_s));
  const Json payload{
      {"first_name", "Salma"}, {"username", "huda"}, {"password", "x"}, {"role", "NURSE"}};
  EXPECT_FALSE(test::await(staff.registerStaff(payload)));
  EXPECT_EQ(names(), QStringList{u"Huda"_s}) << "the local row went";
  EXPECT_EQ(staff.state().errorMessage, u"This username is already taken."_s);
  EXPECT_FALSE(staff.state().successMessage);
  // A refusal is an answer from the server, so the write is dropped. Only writes that could not be
  // sent wait in the outbox.
  EXPECT_TRUE(outbox->writes.empty()) << "nothing queued";

  server.once("POST", u"/api/hospital/staff/5/toggle/"_s, Reply::error(403, u"Not allowed."_s));
  test::await(staff.toggleStaffAccess(5));
  EXPECT_TRUE(staff.state().staff[0].isActive) << "flipped back";
  EXPECT_EQ(staff.state().errorMessage, u"Not allowed."_s);
  EXPECT_TRUE(outbox->writes.empty());

  // Posted: the roster is loaded again and the server's record replaces
  // the local one.
  server.on("POST", kStaffPath, Reply::success(Json::object()));
  // The new roster has to be in place before the call, because registerStaff loads it again before
  // it finishes. The names are checked right after the await, with no further waiting.
  serveRoster(
      Json::array({staffRow(5, "Huda", "NURSE", true), staffRow(9, "Salma", "NURSE", true)}));
  EXPECT_TRUE(test::await(staff.registerStaff(payload)));
  // Had the local row stayed beside the server's record with id 9, there would be three names
  // here.
  EXPECT_EQ(names(), (QStringList{u"Huda"_s, u"Salma"_s}));
  EXPECT_FALSE(staff.state().staff[1].isLocal);
  EXPECT_EQ(staff.state().successMessage, u"Staff member registered & queued for cloud sync."_s);
}

// Pins the look of each role. Nurse and cashier share one colour, both technician roles share icon
// and colour, and PHARMACY gets the plain person icon. The last row shows that suspending a
// surgeon changes the colour to grey and leaves the icon.
TEST(StaffRoleLookTest, RolesTakeTheirIconAndColourAndSuspendedOnesGrey) {
  const struct {
    const char* role;
    bool active;
    const char* icon;
    QColor colour;
  } cases[] = {
      {"SURGEON", true, "medical_services", QColor(0x00, 0x88, 0xFE)},
      {"NURSE", true, "monitor_heart", QColor(0x16, 0xC6, 0x0C)},
      {"CASHIER", true, "point_of_sale", QColor(0x16, 0xC6, 0x0C)},
      {"RECEPTIONIST", true, "headset_mic", QColor(0xFF, 0x98, 0x00)},
      {"LAB_TECH", true, "biotech", QColor(0x9C, 0x27, 0xB0)},
      {"RAD_TECH", true, "biotech", QColor(0x9C, 0x27, 0xB0)},
      {"PHARMACY", true, "person", QColor(0x00, 0x88, 0xFE)},
      {"SURGEON", false, "medical_services", QColor(0x9E, 0x9E, 0x9E)},
  };
  for (const auto& c : cases) {
    const StaffRoleLook look = staffRoleLook(QString::fromLatin1(c.role), c.active);
    EXPECT_EQ(look.icon, QString::fromLatin1(c.icon)) << c.role;
    EXPECT_EQ(look.colour, c.colour) << c.role;
  }
}

TEST_F(HospitalStaffTest, ASwitchMovesItsCardAtOnceAndAnUnsyncedOneRests) {
  serveRoster(
      Json::array({staffRow(5, "Huda", "NURSE", true), staffRow(6, "Omar", "CASHIER", false)}));
  server.on("POST", u"/api/hospital/staff/5/toggle/"_s, Reply::success(Json::object()));
  openScreen();
  ASSERT_EQ(cards(0).size(), 1);
  ASSERT_EQ(cards(1).size(), 1);
  // Anything shown while the screen opened is dropped, so the texts below come from the toggle
  // alone.
  messages->clear();
  click(cards(0)[0]->accessSwitch());
  // No events are run between the click and this check, so the card has to move before the server
  // has answered.
  EXPECT_TRUE(cards(0).isEmpty()) << "moved at once";
  EXPECT_EQ(cards(1).size(), 2);
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->texts(), QStringList{u"Access status toggled."_s});
  EXPECT_EQ(server.received("POST", u"/api/hospital/staff/5/toggle/"_s).size(), 1);

  offline = true;
  // Registering offline leaves a row that is known only on this device, which is the case where
  // the switch must be disabled.
  test::await(staff.registerStaff(
      Json{{"first_name", "New"}, {"username", "n"}, {"password", "p"}, {"role", "NURSE"}}));
  QCoreApplication::processEvents();
  // The new row is first in the roster, so its card is the first one. value(0) gives null for an
  // empty list, which the next check reports instead of crashing.
  StaffCard* local = cards(0).value(0);
  ASSERT_NE(local, nullptr);
  EXPECT_FALSE(local->accessSwitch()->isEnabled());
  EXPECT_NE(local->findChild<QLabel*>(u"staffPendingSync"_s), nullptr);
}

TEST_F(HospitalStaffTest, TheHireSheetSendsWhatTheRoleAsks) {
  serveRoster(Json::array({staffRow(5, "Huda", "NURSE", true)}),
              Json::array({kSurgery, kCardiology}));
  server.on("POST", kStaffPath, Reply::success(Json::object()));
  openScreen();
  // Fills in and submits one sheet, then returns the body that was posted, or a null value if no
  // sheet opened or nothing was sent. The department argument is an index in the combo box, not an
  // id.
  const auto hire = [this](const char* role, int department) -> Json {
    // Empties the record so that the first POST found below is the one from this call.
    server.clearReceived();
    staffScreen->openHireSheet();
    QCoreApplication::processEvents();
    auto* sheet = staffScreen->window()->findChild<HireFacilityStaffSheet*>();
    // A fatal assertion needs a function that returns nothing, and this lambda returns a value. So
    // the failure is recorded here and the next line leaves by hand.
    EXPECT_NE(sheet, nullptr);
    if (!sheet) return Json();
    // The spaces show which fields are trimmed: first name and username are, the password is not.
    child<QLineEdit>(sheet, "hireFirstName")->setText(u" "_s);
    child<QLineEdit>(sheet, "hireUsername")->setText(u" 777123456 "_s);
    child<QLineEdit>(sheet, "hirePassword")->setText(u" pass"_s);
    auto* roles = child<QComboBox>(sheet, "hireRole");
    auto* specialization = child<QComboBox>(sheet, "hireSpecialization");
    // Surgeon is chosen first whatever role was asked for. The specialization box then appears
    // with its first value set, and the cashier's body can show that a value left in the hidden
    // box is not sent.
    roles->setCurrentIndex(roles->findData(u"SURGEON"_s));
    EXPECT_FALSE(specialization->isHidden());
    EXPECT_EQ(specialization->currentData().toString(), u"orthopedics"_s);
    roles->setCurrentIndex(roles->findData(QString::fromLatin1(role)));
    child<QComboBox>(sheet, "hireDepartment")->setCurrentIndex(department);
    click(child<QPushButton>(sheet, "hireCreateButton"));
    if (!test::waitUntil([this] { return !server.received("POST", kStaffPath).isEmpty(); }))
      return Json();
    // Waits until the sheet is destroyed, which turns the QPointer null. Otherwise the next call's
    // findChild could return the old sheet.
    test::waitUntil([sheet = QPointer<HireFacilityStaffSheet>(sheet)] { return !sheet; });
    return server.received("POST", kStaffPath)[0].json();
  };
  // The departments are served as Surgery (2), then Cardiology (4). Index 2 gives id 4, so index 0
  // is an entry for no department, and the cashier's body below leaves department_id out.
  const Json surgeon = hire("SURGEON", 2);
  EXPECT_EQ(surgeon["specialization"], "orthopedics");
  EXPECT_EQ(surgeon["department_id"], 4);
  EXPECT_EQ(surgeon["first_name"], "") << "trimmed";
  EXPECT_EQ(surgeon["username"], "777123456");
  EXPECT_EQ(surgeon["password"], " pass") << "as typed";
  const Json cashier = hire("CASHIER", 0);
  EXPECT_EQ(cashier["role"], "CASHIER");
  EXPECT_FALSE(cashier.contains("specialization"));
  EXPECT_FALSE(cashier.contains("department_id"));

  // Required fields: nothing is sent.
  server.clearReceived();
  // A newly opened sheet with nothing typed. The message must come from the click itself, as
  // nothing is waited for.
  staffScreen->openHireSheet();
  QCoreApplication::processEvents();
  auto* sheet = staffScreen->window()->findChild<HireFacilityStaffSheet*>();
  ASSERT_NE(sheet, nullptr);
  messages->clear();
  click(child<QPushButton>(sheet, "hireCreateButton"));
  EXPECT_EQ(messages->texts(), QStringList{u"Please fill all required fields."_s});
  EXPECT_TRUE(server.received("POST", kStaffPath).isEmpty());
}

// Saves three images for each language: both tabs and the open hire sheet. The roster has three
// active members and one suspended, so neither tab is empty.
TEST_F(HospitalStaffTest, ScreenshotsInBothLanguages) {
  serveRoster(
      Json::array(
          {staffRow(5, "Khaled Nasser", "SURGEON", true), staffRow(6, "Huda Saeed", "NURSE", true),
           staffRow(7, "Sami Ali", "LAB_TECH", true), staffRow(8, "Omar Fadel", "CASHIER", false)}),
      Json::array({kSurgery, kCardiology}));
  openScreen();
  for (const char* code : {"ar", "en"}) {
    setLanguage(code);
    QCoreApplication::processEvents();
    const QString language = QLatin1String(code);
    staffScreen->tabs()->setCurrentIndex(0);
    test::saveScreenshot(*staffScreen, u"inpatient"_s, u"staff_active_"_s + language);
    staffScreen->tabs()->setCurrentIndex(1);
    test::saveScreenshot(*staffScreen, u"inpatient"_s, u"staff_suspended_"_s + language);
    staffScreen->openHireSheet();
    QCoreApplication::processEvents();
    auto* sheet = staffScreen->window()->findChild<HireFacilityStaffSheet*>();
    ASSERT_NE(sheet, nullptr);
    auto* roles = child<QComboBox>(sheet, "hireRole");
    // Surgeon is chosen so that the specialization box is visible in the image.
    roles->setCurrentIndex(roles->findData(u"SURGEON"_s));
    QCoreApplication::processEvents();
    // The sheet is found under the window, not under the screen, so the whole window is saved.
    test::saveScreenshot(*staffScreen->window(), u"inpatient"_s, u"staff_hire_sheet_"_s + language);
    // Closed before the next round, so that it does not cover the tabs and the next findChild does
    // not return it.
    BottomSheet::dismissOf(sheet);
    QCoreApplication::processEvents();
  }
}

}  // namespace
}  // namespace hc
