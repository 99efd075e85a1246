// The blood bank and the donor screening driven as a technician would
// against the loopback server: what each unit shows and offers, what a
// crossmatch and a screening send, and the verdicts and failures.

#include "features/lab/ui/blood_bank_screen.h"
#include "features/lab/data/blood_bank_repository.h"
#include "features/lab/data/lis_services_repository.h"
#include "features/lab/ui/blood_donor_screen.h"

#include "lab_test_fixture.h"
#include "support/await.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::ServerJson;

// Builds a complete unit in which only the id and the status vary. The id is also the last digit
// of the DIN, so unit 1 ends in 400501. The volume has a fraction on purpose, to show how it is
// cut.
ServerJson unitJson(long long id, const char* status) {
  return {{"id", id},
          {"isbt_128_din", "W0000 26 40050" + std::to_string(id)},
          {"product_code", "E0336V00"},
          {"blood_group", "O-"},
          {"expiration_date", "2027-01-01T12:00:00Z"},
          {"volume_ml", 450.7},
          {"status", status}};
}

// Absent facts become empty optionals instead of zeros or blank texts, so the screen can tell
// "unknown" from a real value. An id given as text is accepted: "7" becomes 7.
TEST(BloodUnitRecord, MissingFactsStayUnknown) {
  const BloodUnit bare = BloodUnit::fromJson(Json{{"id", "7"}});
  EXPECT_EQ(bare.id, 7);
  EXPECT_FALSE(bare.bloodGroup);
  EXPECT_FALSE(bare.status);
  EXPECT_FALSE(bare.volumeMl);
  EXPECT_FALSE(bare.expiresAt);
  EXPECT_FALSE(bare.offersCrossmatch());
  // The fraction is dropped, not rounded: 450.7 gives 450, where rounding would give 451.
  EXPECT_EQ(BloodUnit::fromJson(Json{{"volume_ml", 450.7}}).volumeMl, 450);
  // Unreadable values are not treated alike. A date that cannot be parsed becomes unknown, while a
  // volume sent as text makes the whole record throw.
  EXPECT_EQ(BloodUnit::fromJson(Json{{"expiration_date", "soon"}}).expiresAt, std::nullopt);
  EXPECT_ANY_THROW(BloodUnit::fromJson(Json{{"volume_ml", "450"}}));
  struct Case {
    const char* status;
    bool available;
  };
  // The status comparison is exact, so "AVAILABLE" does not offer a crossmatch even with a known
  // blood group.
  for (const Case& c :
       {Case{"available", true}, Case{"AVAILABLE", false}, Case{"reserved", false}}) {
    const BloodUnit unit = BloodUnit::fromJson(Json{{"status", c.status}, {"blood_group", "A+"}});
    EXPECT_EQ(unit.offersCrossmatch(), c.available) << c.status;
  }
}

class BloodBankTest : public test::LabTest {
 protected:
  void SetUp() override {
    LabTest::SetUp();
    setLanguage("en");
    // Three units in a fixed order that the tests index by: one available, one with the status in
    // capitals, and one with nothing but its id and DIN. Only the first can be crossmatched.
    server.on("GET", u"/api/lis/blood-bank/units/"_s,
              Reply::json(200, {{"results",
                                 {unitJson(1, "available"), unitJson(2, "AVAILABLE"),
                                  ServerJson{{"id", 3}, {"isbt_128_din", "W0000 26 400503"}}}}}));
  }

  // Waits for the end of loading, whether it succeeded or failed, so the failure test can use it
  // too.
  BloodBankScreen* openScreen() {
    auto* screen =
        new BloodBankScreen(serviceLocator().get<BloodBankRepository>(), nullptr, &window);
    screen->setGeometry(window.rect());
    screen->show();
    EXPECT_TRUE(test::waitUntil([screen] { return !screen->isLoading(); }));
    return screen;
  }

  // Clicks the first crossmatch button, which belongs to unit 1 with the units from SetUp. Returns
  // null when no unit offers one, so callers assert the result.
  CrossmatchSheet* openSheet(BloodBankScreen* screen) {
    const auto buttons = screen->findChildren<QPushButton*>(u"crossmatchButton"_s);
    if (buttons.isEmpty()) return nullptr;
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    return openOverlay<CrossmatchSheet>();
  }

  static void fill(CrossmatchSheet* sheet, const QString& requisition, const QString& patient) {
    sheet->findChild<QLineEdit*>(u"crossmatchRequisitionField"_s)->setText(requisition);
    sheet->findChild<QLineEdit*>(u"crossmatchPatientField"_s)->setText(patient);
  }
};

TEST_F(BloodBankTest, OnlyAnAvailableUnitOfKnownGroupOffersACrossmatch) {
  BloodBankScreen* screen = openScreen();
  EXPECT_EQ(screen->findChildren<QPushButton*>(u"crossmatchButton"_s).size(), 1);
  const auto products = screen->findChildren<QLabel*>(u"unitProduct"_s);
  ASSERT_EQ(products.size(), 3);
  // The served 450.7 mL appears as 450mL here as well.
  EXPECT_EQ(products[0]->text(), u"Product: E0336V00 • Vol: 450mL"_s);
  // A missing product code leaves an empty gap after "Product:", while a missing volume, group,
  // status or expiry is shown as "--".
  EXPECT_EQ(products[2]->text(), u"Product:  • Vol: --"_s);
  const auto groups = screen->findChildren<QLabel*>(u"unitBloodGroup"_s);
  EXPECT_EQ(groups[2]->text(), u"--"_s);
  const auto statuses = screen->findChildren<QLabel*>(u"unitStatus"_s);
  EXPECT_EQ(statuses[1]->text(), u"AVAILABLE"_s);
  // The badge text looks the same as that of an available unit, but the colour follows the exact
  // status, so "AVAILABLE" is shown in red.
  EXPECT_EQ(statuses[1]->property("badgeColor").value<QColor>(), QColor(0xF4, 0x43, 0x36));
  EXPECT_EQ(statuses[2]->text(), u"--"_s);
  EXPECT_EQ(screen->findChildren<QLabel*>(u"unitExpiry"_s)[2]->text(), u"Expires: --"_s);
}

TEST_F(BloodBankTest, AFailedFirstLoadSaysWhyAndARefreshRecovers) {
  // This reply serves a single request. The refresh further down gets the three units from SetUp
  // again, so nothing has to be registered a second time.
  server.once("GET", u"/api/lis/blood-bank/units/"_s, Reply::error(500, u"down"_s));
  BloodBankScreen* screen = openScreen();
  auto* failure = screen->findChild<QLabel*>(u"bloodUnitsFailure"_s);
  EXPECT_TRUE(failure->isVisible());
  EXPECT_FALSE(failure->text().isEmpty());
  // A successful load must also hide the failure label left by the one before.
  test::await(screen->loadBloodUnits());
  EXPECT_EQ(screen->units().size(), 3u);
  EXPECT_FALSE(failure->isVisible());
}

TEST_F(BloodBankTest, ACrossmatchSendsTheTrimmedTextsAndShowsTheVerdict) {
  struct Case {
    ServerJson reply;
    const char* message;
  };
  // Only the JSON boolean true releases a unit. False, a missing verdict and even the text "true"
  // are all shown as incompatible, so an unclear answer blocks the transfusion.
  const Case cases[] = {
      {{{"is_compatible", true}}, "✅ Unit Compatible & Reserved for 48 Hours!"},
      {{{"is_compatible", false}}, "🚨 INCOMPATIBLE! Transfusion Blocked."},
      {ServerJson::object(), "🚨 INCOMPATIBLE! Transfusion Blocked."},
      {{{"is_compatible", "true"}}, "🚨 INCOMPATIBLE! Transfusion Blocked."},
  };
  BloodBankScreen* screen = openScreen();
  for (const Case& c : cases) {
    server.on("POST", u"/api/lis/blood-bank/units/crossmatch/"_s, Reply::json(200, c.reply));
    // Cleared in each pass so that the exact comparison below sees the message of this case alone.
    messages->clear();
    CrossmatchSheet* sheet = openSheet(screen);
    ASSERT_TRUE(sheet);
    fill(sheet, u" REQ-12 "_s, u" PT-153 "_s);
    test::await(sheet->submitCrossmatch());
    EXPECT_EQ(messages->texts(), QStringList{QString::fromUtf8(c.message)});
    // Every verdict closes the sheet, incompatible ones included. Both waits are needed before the
    // next pass: the old sheet must not be found again, and the list must be settled before its
    // button is looked up.
    ASSERT_TRUE(test::waitUntil([this] { return !openOverlay<CrossmatchSheet>(); }));
    ASSERT_TRUE(test::waitUntil([screen] { return !screen->isLoading(); }));
  }
  const auto posted = this->posted(u"/api/lis/blood-bank/units/crossmatch/"_s);
  ASSERT_EQ(posted.size(), 4u);
  // Both texts are trimmed and the unit id is a number. The method is not filled in by the test,
  // so "antiglobulin" is what the sheet sends by itself.
  EXPECT_EQ(posted[0], (ServerJson{{"requisition_number", "REQ-12"},
                                   {"patient_id", "PT-153"},
                                   {"blood_unit_id", 1},
                                   {"method", "antiglobulin"}}));
}

TEST_F(BloodBankTest, BlankTextsSendNothingAndAFailureKeepsTheSheet) {
  // The connection is dropped without an answer, so the second attempt fails in transport and not
  // with a server message.
  server.on("POST", u"/api/lis/blood-bank/units/crossmatch/"_s, Reply::drop());
  CrossmatchSheet* sheet = openSheet(openScreen());
  ASSERT_TRUE(sheet);
  // One blank field is enough to hold the request back, even with a patient given.
  fill(sheet, u"   "_s, u"PT-153"_s);
  test::await(sheet->submitCrossmatch());
  EXPECT_TRUE(server.received("POST", u"/api/lis/blood-bank/units/crossmatch/"_s).isEmpty());
  fill(sheet, u"REQ-12"_s, u"PT-153"_s);
  test::await(sheet->submitCrossmatch());
  EXPECT_EQ(openOverlay<CrossmatchSheet>(), sheet);
  EXPECT_TRUE(sheet->findChild<QPushButton*>(u"crossmatchSubmitButton"_s)->isEnabled());
  // The single message belongs to the dropped request. The blank attempt before it added none.
  ASSERT_EQ(messages->texts().size(), 1);
  // "Error: " and the shared mapper's Arabic text.
  EXPECT_TRUE(messages->texts()[0].startsWith(u"Error: "_s));
  // The range is the Arabic Unicode block, and one letter from it is enough. The prefix is English
  // because SetUp chose that language.
  EXPECT_TRUE(messages->texts()[0].contains(QRegularExpression(u"[\\x{0600}-\\x{06FF}]"_s)));
}

// --- donor screening ----------------------------------------------------------

class BloodDonorTest : public test::LabTest {
 protected:
  void SetUp() override {
    LabTest::SetUp();
    setLanguage("en");
    // The donor identifier is taken from the clock, so a fixed time makes it predictable: the last
    // six digits of these milliseconds give DNR-612345.
    clock.setNow(QDateTime::fromMSecsSinceEpoch(1767225612345, QTimeZone::utc()));
  }

  // Fills in the name, with spaces around it, and the national ID. The other fields keep their
  // start values, so the form can be submitted as it stands and a test need only change the field
  // it is about.
  BloodDonorScreen* openScreen() {
    auto* screen = new BloodDonorScreen(serviceLocator().get<LisServicesRepository>(), clock,
                                        nullptr, &window);
    screen->setGeometry(window.rect());
    screen->show();
    screen->findChild<QLineEdit*>(u"donorNameField"_s)->setText(u" Salma Omar "_s);
    screen->findChild<QLineEdit*>(u"donorNationalIdField"_s)->setText(u"01-2345"_s);
    return screen;
  }
};

TEST_F(BloodDonorTest, StartValuesAreSentAsTheirNumbers) {
  server.on("POST", u"/api/lis/transfusion/donors/screen/"_s,
            Reply::json(200, {{"status", "accepted"},
                              {"isbt_din", "W0000 26 400504"},
                              {"blood_group", "O+"},
                              {"unit_status", "quarantine"}}));
  BloodDonorScreen* screen = openScreen();
  test::await(screen->submitDonorScreening());
  const auto posted = this->posted(u"/api/lis/transfusion/donors/screen/"_s);
  ASSERT_EQ(posted.size(), 1u);
  // The name is trimmed, the measurements go out as JSON numbers and not as the field texts, and
  // the phone that was left blank is sent as an empty string instead of being omitted.
  EXPECT_EQ(posted[0], (ServerJson{{"donor_id", "DNR-612345"},
                                   {"full_name", "Salma Omar"},
                                   {"national_id", "01-2345"},
                                   {"blood_group", "O+"},
                                   {"phone", ""},
                                   {"dob", "1995-05-15"},
                                   {"gender", "M"},
                                   {"hb_g_dl", 14.2},
                                   {"systolic_bp", 120},
                                   {"diastolic_bp", 80},
                                   {"pulse", 72},
                                   {"weight_kg", 72.0}}));
  // Asserted first because the next line dereferences the result.
  ASSERT_TRUE(screen->result());
  EXPECT_TRUE(screen->result()->isAccepted());  // "accepted" in lower case
  EXPECT_EQ(messages->texts(), QStringList{u"✅ Donor Eligible & Unit Created: W0000 26 400504"_s});
  EXPECT_EQ(screen->findChild<QLabel*>(u"donorResultTitle"_s)->text(),
            u"DONOR ELIGIBILITY CONFIRMED"_s);
}

// An empty object is a valid reply, but without a status the donor is not accepted. The missing
// reason is shown as "--" both in the message and in the result.
TEST_F(BloodDonorTest, ARepliesWithoutStatusIsADeferral) {
  server.on("POST", u"/api/lis/transfusion/donors/screen/"_s,
            Reply::json(200, ServerJson::object()));
  BloodDonorScreen* screen = openScreen();
  test::await(screen->submitDonorScreening());
  ASSERT_TRUE(screen->result());
  EXPECT_FALSE(screen->result()->isAccepted());
  EXPECT_EQ(messages->texts(), QStringList{u"🚨 Donor Deferred: --"_s});
  EXPECT_EQ(screen->findChild<QLabel*>(u"donorResultReason"_s)->text(), u"Reason: --"_s);
}

TEST_F(BloodDonorTest, UnreadableFieldsAreRefusedByName) {
  BloodDonorScreen* screen = openScreen();
  struct Case {
    const char* field;
    const char* text;
    const char* message;
  };
  // Each case spoils one field. "12.5" is a number, but blood pressure must be whole; 1995-02-30
  // has the right shape but is no calendar day; an empty weight is refused and not replaced by its
  // start value.
  const Case cases[] = {
      {"donorNameField", "   ", "Please fill all mandatory donor fields."},
      {"donorHbField", "abc", "Please enter a valid value for Hb (g/dL)."},
      {"donorWeightField", "", "Please enter a valid value for Weight (kg)."},
      {"donorSystolicField", "12.5", "Please enter a valid value for SBP (mmHg)."},
      {"donorBirthField", "1995-02-30",
       "Please enter a valid value for Date of Birth (YYYY-MM-DD)."},
  };
  for (const Case& c : cases) {
    auto* field = screen->findChild<QLineEdit*>(QString::fromLatin1(c.field));
    // The old text is put back after each pass. Otherwise an earlier bad field would still be
    // there and could be the one reported in the next case.
    const QString kept = field->text();
    field->setText(QString::fromUtf8(c.text));
    messages->clear();
    test::await(screen->submitDonorScreening());
    EXPECT_EQ(messages->texts(), QStringList{QString::fromUtf8(c.message)}) << c.field;
    field->setText(kept);
  }
  EXPECT_TRUE(server.received("POST", u"/api/lis/transfusion/donors/screen/"_s).isEmpty());
}

TEST_F(BloodDonorTest, DonorIdentifiersTakeTheLastSixDigits) {
  // The identifier is the time in milliseconds modulo 1,000,000: 1767225612345 leaves 612345, and
  // adding 1,000,000 leaves the same digits.
  EXPECT_EQ(donorIdentifier(1767225612345), u"DNR-612345"_s);
  EXPECT_EQ(donorIdentifier(1767225612345 + 1'000'000), u"DNR-612345"_s);
  server.on("POST", u"/api/lis/transfusion/donors/screen/"_s,
            Reply::json(200, {{"status", "DEFERRED"}, {"reason", "Low Hb"}}));
  BloodDonorScreen* screen = openScreen();
  test::await(screen->submitDonorScreening());
  // Advancing by 1,000,000 ms, which is 1,000 seconds, brings the same six digits round again, so
  // both screenings carry the same donor id.
  clock.advance(1'000'000ms);
  test::await(screen->submitDonorScreening());
  const auto posted = this->posted(u"/api/lis/transfusion/donors/screen/"_s);
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0]["donor_id"], posted[1]["donor_id"]);
}

TEST_F(BloodDonorTest, AFailureClearsTheResultAndSaysWhy) {
  server.on("POST", u"/api/lis/transfusion/donors/screen/"_s, Reply::error(500, u"x"_s));
  BloodDonorScreen* screen = openScreen();
  test::await(screen->submitDonorScreening());
  EXPECT_FALSE(screen->result());
  ASSERT_EQ(messages->texts().size(), 1);
  EXPECT_TRUE(messages->texts()[0].startsWith(u"Error: "_s));
  // The button has to be usable after a failure so that the screening can be sent again.
  EXPECT_TRUE(screen->findChild<QPushButton*>(u"donorSubmitButton"_s)->isEnabled());
}

}  // namespace
}  // namespace hc
