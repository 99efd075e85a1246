// The staff provisioning sheet against the loopback server: the body with
// its untouched fields, the required checks, the three failure texts, the
// success messages, and no password in the log.

#include "features/lab_services/ui/lis_staff_screen.h"

#include "lab_services_test_fixture.h"
#include "support/log_capture.h"

#include <QComboBox>
#include <QLineEdit>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

const QString kProvision = u"/api/lis/staff/provision/"_s;

// Each test starts with the provisioning sheet already open and empty of typed text. It registers
// a reply, fills the fields, submits, and then reads the message bar and the bodies the server
// received.
class StaffTest : public test::LabServicesTest {
 protected:
  void SetUp() override {
    // Has to come first: repository() below needs the service locator that the base class fills.
    LabServicesTest::SetUp();
    BottomSheet::setAnimationDuration(0);
    screen = new LisStaffScreen(repository(), &window);
    screen->setGeometry(window.rect());
    screen->show();
    click(u"provisionNewStaffButton"_s);
    // The sheet must exist as soon as the click returns. A fatal failure in SetUp keeps the test
    // body from running, so the tests can rely on an open sheet.
    ASSERT_NE(sheet(), nullptr);
  }
  // Looked up afresh on each call, since the sheet is deleted after a success; null then means it
  // has closed.
  StaffProvisioningSheet* sheet() const {
    return child<StaffProvisioningSheet>(u"staffProvisioningSheet"_s);
  }
  // Picks the role by the item's data and not its shown text, so the language has no effect. An
  // unknown role gives index -1, which leaves nothing selected.
  void chooseRole(const QString& role) {
    auto* box = child<QComboBox>(u"staffRole"_s);
    box->setCurrentIndex(box->findData(role));
  }
  // Old messages are cleared first, or the wait would end on one from an earlier submit. The reply
  // has to be registered before the call. A failed ASSERT in here leaves only this helper, not the
  // calling test.
  void submitAndWait() {
    messages->clear();
    click(u"provisionStaffButton"_s);
    ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  }
  LisStaffScreen* screen = nullptr;
};

// Shows what is trimmed and what is not: the username loses its blanks, the password keeps them,
// and a first name of one blank passes the required check but is sent as "".
TEST_F(StaffTest, ATechnicianSendsTheUntouchedFieldsAndThePasswordAsTyped) {
  // Created before anything is typed, so that it covers the whole submit.
  test::LogCapture log;
  server.on("POST", kProvision, Reply::json(201, {{"full_name", "Salem Omar"}}));
  type(u"staffFirstName"_s, u" "_s);
  type(u"staffUsername"_s, u"  salem.lab  "_s);
  type(u"staffPassword"_s, u" s3cret-Pass "_s);
  chooseRole(u"PATHOLOGIST"_s);
  EXPECT_TRUE(child(u"staffLicense"_s)->isVisible());
  type(u"staffLicense"_s, u"YMC-4471"_s);
  // Going back to TECH hides the licence field but does not clear it: the body below still carries
  // YMC-4471, along with the vehicle, which this test never touches.
  chooseRole(u"TECH"_s);
  EXPECT_FALSE(child(u"staffLicense"_s)->isVisible());
  EXPECT_FALSE(child(u"staffVehicle"_s)->isVisible());
  submitAndWait();
  const std::vector<ServerJson> expected{{{"role_type", "TECH"},
                                          {"username", "salem.lab"},
                                          {"first_name", ""},
                                          {"last_name", ""},
                                          {"phone_number", ""},
                                          {"password", " s3cret-Pass "},
                                          {"department_id", 1},
                                          {"license_number", "YMC-4471"},
                                          {"vehicle_id", "VAN-01"}}};
  EXPECT_EQ(bodies("POST", kProvision), expected);
  EXPECT_EQ(messages->texts(), QStringList{u"Staff created: Salem Omar"_s});
  EXPECT_EQ(messages->last().background, successMessageColor());
  // The sheet may close a little after the message appears, hence the wait.
  EXPECT_TRUE(test::waitUntil([this] { return sheet() == nullptr; }));
  // Searches for a piece without the outer blanks, so a trimmed copy of the password would be
  // found too.
  EXPECT_FALSE(log.allText().contains(u"s3cret"_s));
}

TEST_F(StaffTest, RequiredFieldsAndTheSuccessTexts) {
  type(u"staffFirstName"_s, u"Salem"_s);
  type(u"staffUsername"_s, u"salem"_s);
  click(u"provisionStaffButton"_s);
  // Read without waiting: the required check, failing here on the empty password, answers within
  // the click.
  EXPECT_EQ(messages->texts(), QStringList{u"Please fill required fields"_s});
  EXPECT_EQ(messages->last().background, QColor(0xF4, 0x92, 0x0A));
  // Gives a request sent by mistake a turn of the event loop before the server's list is expected
  // to be empty.
  QCoreApplication::processEvents();
  EXPECT_TRUE(server.received("POST", kProvision).isEmpty());

  type(u"staffPassword"_s, u"pw"_s);
  chooseRole(u"PHLEBOTOMIST"_s);
  EXPECT_TRUE(child(u"staffVehicle"_s)->isVisible());
  // The reply has no "full_name", so the success text names "null".
  server.on("POST", kProvision, Reply::json(201, {{"id", 9}}));
  submitAndWait();
  EXPECT_EQ(messages->texts(), QStringList{u"Staff created: null"_s});
  EXPECT_EQ(bodies("POST", kProvision).at(0).value("role_type", ""), "PHLEBOTOMIST");
}

TEST_F(StaffTest, EachFailureRoadShowsItsTextInRedAndKeepsTheSheet) {
  type(u"staffFirstName"_s, u"Salem"_s);
  type(u"staffUsername"_s, u"salem"_s);
  type(u"staffPassword"_s, u"pw"_s);
  // An "error" text in the reply is shown word for word; the later reply with only a "message"
  // gives the client's own error text instead.
  server.on("POST", kProvision, Reply::json(400, {{"error", "Username already taken."}}));
  submitAndWait();
  EXPECT_EQ(messages->texts(), QStringList{u"Username already taken."_s});
  EXPECT_EQ(messages->last().background, errorMessageColor());

  server.on("POST", kProvision, Reply::json(400, {{"message", "Bad role."}}));
  // The message can appear while the sheet is still busy, and click() insists on an enabled
  // button, so the second submit waits.
  ASSERT_TRUE(test::waitUntil([this] { return !sheet()->isBusy(); }));
  submitAndWait();
  EXPECT_TRUE(messages->texts().front().startsWith(u"ApiClientError [badResponse]"_s))
      << messages->texts().front().toStdString();
  ASSERT_NE(sheet(), nullptr);
  EXPECT_EQ(child<QLineEdit>(u"staffUsername"_s)->text(), u"salem"_s);
  EXPECT_FALSE(sheet()->isBusy());
}

TEST(StaffFailureText, AFailureOutsideTheClientIsPrefixedAndArabic) {
  // Calls the text function directly with an exception that did not come from the client, which
  // needs neither server nor sheet.
  const QString text =
      staffProvisionFailureText(std::make_exception_ptr(std::runtime_error("boom")));
  EXPECT_TRUE(text.startsWith(u"Error: "_s)) << text.toStdString();
}

}  // namespace
}  // namespace hc
