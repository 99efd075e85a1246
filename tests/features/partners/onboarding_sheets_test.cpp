// The distributor board's supplier and clinic onboarding sheets, opened from
// their tabs and driven as a user would over the loopback server through the
// real notifier: what each sends, when it sends nothing, and how it closes.

#include "features/partners/ui/onboarding_sheets.h"
#include "features/partners/distributor_fixture.h"
#include "features/partners/state/distributor_texts.h"
#include "features/partners/ui/animated_section_stack.h"
#include "features/partners/ui/distributor_board_screen.h"
#include "features/partners/ui/onboarded_tabs.h"
#include "features/partners/ui/withdrawal_payout_dialog.h"
#include "shell/navigation/route_table.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/sheet_card.h"
#include "support/recording_message_bar.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <chrono>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::waitUntil;

// Drives the two sheets from button press to sent body. openSheet builds the board on its first
// call, moves to a tab, presses its onboarding button and returns the sheet that opened; type,
// typeArea and press then find fields and buttons by object name. Results are read from three
// places: the requests the server received, the writes the outbox kept, and the texts the message
// bar showed. A closed sheet may be destroyed while a test still refers to it, so tests that watch
// one close hold it in a QPointer and ask isOpen.
const QString kOnboardClinic = u"/api/partners/distributor/onboard-clinic/"_s;
const QString kOnboardSupplier = u"/api/partners/distributor/onboard-supplier/"_s;

class OnboardingSheetsTest : public test::DistributorFixture {
 protected:
  // The tab builders and the dashboard reply are in place before a board exists, because openSheet
  // casts the tab's view to OnboardedListTab and uses it at once. With the animation at zero a
  // sheet does not have to slide before it counts as open or closed.
  OnboardingSheetsTest() {
    BottomSheet::setAnimationDuration(0);
    registerOnboardedTabs();
    serveDashboard(demoPayload());
  }
  // The body runs before members are destroyed, so the board and what it leaves for later deletion
  // go while the router and the message bar still exist.
  ~OnboardingSheetsTest() override {
    board.reset();
    // With no receiver named, this delivers the pending deletions of the whole thread; otherwise
    // closed sheets would linger into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The builders are set through the class, not through a board, so they outlast this one; empty
    // builders keep the next test from inheriting them.
    DistributorBoardScreen::setTabBuilder(DistributorBoardScreen::clinics, {});
    DistributorBoardScreen::setTabBuilder(DistributorBoardScreen::suppliers, {});
  }

  // Opens the board on `tab` and presses the tab's onboarding button.
  template <typename Sheet>
  Sheet* openSheet(int tab) {
    // A second call in the same test reuses the board and does not fetch again, which lets a test
    // reopen a sheet on the board that closed it.
    if (!board) {
      board = std::make_unique<DistributorBoardScreen>(router, distributor.get());
      board->resize(900, 900);
      board->show();
      fetch();
    }
    board->tabBar()->setCurrentIndex(tab);
    auto* view = qobject_cast<OnboardedListTab*>(board->tabView(tab));
    QTest::mouseClick(view->onboardButton(), Qt::LeftButton);
    // A sheet that has closed can remain a child of the board until its deletion is delivered, so
    // finding one by type is not enough: the one that is open is picked.
    const QList<Sheet*> open = board->findChildren<Sheet*>();
    for (Sheet* sheet : open) {
      if (BottomSheet::of(sheet)->isOpen()) return sheet;
    }
    // The callers turn this null into a failed ASSERT_NE.
    return nullptr;
  }
  // A destroyed sheet nulls the QPointer, and both that and a sheet with no BottomSheet around it
  // count as closed.
  static bool isOpen(const QPointer<SheetCard>& sheet) {
    return sheet && BottomSheet::of(sheet) && BottomSheet::of(sheet)->isOpen();
  }
  // The keys go in one by one as from a keyboard, and add to what the field already holds.
  // ASSERT_NE returns from this helper, not from the test, and needs it to return void.
  static void type(SheetCard* sheet, const char* field, const QString& text) {
    auto* edit = sheet->findChild<QLineEdit*>(QString::fromLatin1(field));
    ASSERT_NE(edit, nullptr) << field;
    QTest::keyClicks(edit, text);
  }
  // The multi-line counterpart: a QPlainTextEdit is no QLineEdit, so type would not find it.
  static void typeArea(SheetCard* sheet, const char* field, const QString& text) {
    auto* edit = sheet->findChild<QPlainTextEdit*>(QString::fromLatin1(field));
    ASSERT_NE(edit, nullptr) << field;
    QTest::keyClicks(edit, text);
  }
  static void press(SheetCard* sheet, const char* button) {
    QTest::mouseClick(sheet->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
  }

  // Declared before the board that is given it, so it is destroyed after the board.
  Router router{appRouterConfig({{true, u"DISTRIBUTOR"_s}, {}, std::nullopt})};
  test::ScopedMessageBar messages;
  std::unique_ptr<DistributorBoardScreen> board;
};

TEST_F(OnboardingSheetsTest, SupplierSheetSendsOnlyWithANameAndAPhoneAndOnlyOnce) {
  QPointer<SheetCard> sheet = openSheet<SupplierOnboardingSheet>(DistributorBoardScreen::suppliers);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->findChild<QLabel*>(u"sheetCardTitle"_s)->text(), u"Onboard Supply Partner"_s);

  type(sheet, "supplierPhoneField", u"777 300 310"_s);
  press(sheet, "supplierSubmit");
  EXPECT_TRUE(isOpen(sheet));
  EXPECT_TRUE(messages->texts().isEmpty()) << "an empty name does nothing, silently";

  type(sheet, "supplierNameField", u"Saba Pharma"_s);
  type(sheet, "supplierContactField", u"Ali Saleh"_s);
  // The 200 ms delay keeps the request under way while the test looks at the button and presses it
  // again.
  server.on("POST", kOnboardSupplier, Reply::success(nullptr).after(200ms));
  press(sheet, "supplierSubmit");
  EXPECT_FALSE(sheet->findChild<QPushButton*>(u"supplierSubmit"_s)->isEnabled())
      << "busy while the onboarding is being sent";
  // A disabled button ignores the click; the single request counted below proves it.
  press(sheet, "supplierSubmit");
  ASSERT_TRUE(waitUntil([&] { return !isOpen(sheet); }));
  const auto sent = server.received("POST", kOnboardSupplier);
  ASSERT_EQ(sent.size(), 1);
  Json body = sent[0].json();
  EXPECT_TRUE(body.contains("offline_id"));
  // The id is made for each write and cannot be predicted, so its presence is checked and it is
  // taken out. The rest is compared whole: an extra key would fail, and the phone keeps its inner
  // spaces.
  body.erase("offline_id");
  EXPECT_EQ(
      body,
      (Json{{"name", "Saba Pharma"}, {"contact_person", "Ali Saleh"}, {"phone", "777 300 310"}}));
  // The text may come after the sheet has closed, so it is waited for separately.
  ASSERT_TRUE(waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_EQ(messages->last(), successMessage(u"Supplier onboarded successfully."_s));

  // Delivers the closed sheet's deletion, so the next one opens on a board without it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  SheetCard* again = openSheet<SupplierOnboardingSheet>(DistributorBoardScreen::suppliers);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->findChild<QLineEdit*>(u"supplierNameField"_s)->text().isEmpty())
      << "empty each time it opens";
}

TEST_F(OnboardingSheetsTest, ClinicSheetNeedsANameAndAPhoneAndSendsAllFifteenKeys) {
  QPointer<SheetCard> sheet = openSheet<ClinicOnboardingSheet>(DistributorBoardScreen::clinics);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->findChild<QLineEdit*>(u"recPasswordField"_s)->echoMode(), QLineEdit::Password);
  type(sheet, "clinicNameField", u"Al-Noor"_s);
  press(sheet, "clinicSubmit");
  EXPECT_EQ(messages->last(), errorMessage(u"Facility Name and Phone are required."_s));
  EXPECT_TRUE(isOpen(sheet));
  // The refusal is decided in the sheet: the error is there right after the press, and no request
  // went out.
  EXPECT_TRUE(server.received("POST", kOnboardClinic).isEmpty());

  type(sheet, "clinicPhoneField", u"777100200"_s);
  // Typed with a space on each side, sent as "alnoor".
  type(sheet, "clinicSubdomainField", u" alnoor "_s);
  typeArea(sheet, "clinicAddressField", u"Taiz Street"_s);
  type(sheet, "docFirstNameField", u"Huda"_s);
  type(sheet, "experienceField", u"7"_s);
  type(sheet, "recPasswordField", u"s3cret"_s);
  // The doctor's section gives way to the director's; what it holds stays.
  auto* sections = sheet->findChild<AnimatedSectionStack*>();
  // Index 1 is the hospital, sent below as "hospital".
  sheet->findChild<QComboBox*>(u"clinicTypeBox"_s)->setCurrentIndex(1);
  EXPECT_EQ(sections->currentSection()->objectName(), u"hospitalSection"_s);
  EXPECT_FALSE(sheet->findChild<QLineEdit*>(u"docFirstNameField"_s)->isVisible());
  type(sheet, "directorNameField", u"Ali Saleh"_s);

  // The reply carries no data: the login stands only in the second line of its message.
  server.on("POST", kOnboardClinic,
            Reply::success(nullptr, u"Facility onboarded.\nDoctor Username: 777100200"_s));
  press(sheet, "clinicSubmit");
  ASSERT_TRUE(waitUntil([&] { return !isOpen(sheet); }));
  const auto sent = server.received("POST", kOnboardClinic);
  ASSERT_EQ(sent.size(), 1);
  Json body = sent[0].json();
  body.erase("offline_id");
  // Fields left alone are sent as empty text, not left out, and the years as the text "7". "Huda"
  // was typed in a section that is now hidden and is still sent; "general_surgery" is what the
  // untouched specialization gives.
  EXPECT_EQ(body, (Json{{"name", "Al-Noor"},
                        {"phone", "777100200"},
                        {"facility_type", "hospital"},
                        {"subdomain", "alnoor"},
                        {"address", "Taiz Street"},
                        {"doc_first_name", "Huda"},
                        {"doc_last_name", ""},
                        {"specialization", "general_surgery"},
                        {"experience_years", "7"},
                        {"consultation_fee", ""},
                        {"bio", ""},
                        {"rec_first_name", ""},
                        {"rec_username", ""},
                        {"rec_password", "s3cret"},
                        {"director_name", "Ali Saleh"}}));
  // A reply that names a login opens the board's credentials dialog.
  EXPECT_TRUE(waitUntil(
      [&] { return board->window()->findChild<RegistrationCredentialsDialog*>() != nullptr; }));
}

TEST_F(OnboardingSheetsTest, QueuedClinicOnboardingClosesTheSheetWithTheArabicNoticeInGreen) {
  test::await(LocaleNotifier::instance().setLanguage(u"ar"_s));
  QPointer<SheetCard> sheet = openSheet<ClinicOnboardingSheet>(DistributorBoardScreen::clinics);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->findChild<QLabel*>(u"sheetCardTitle"_s)->text(), u"تسجيل منشأة طبية جديدة"_s);
  type(sheet, "clinicNameField", u"Al-Amal Dental"_s);
  type(sheet, "clinicPhoneField", u"771009552"_s);
  // Set only after openSheet, so the board has already fetched its dashboard.
  setOffline(true);
  press(sheet, "clinicSubmit");
  ASSERT_TRUE(waitUntil([&] { return !isOpen(sheet); }));
  ASSERT_EQ(outbox->writes.size(), 1u);
  // The outbox keeps the path without the leading "/api/" that the server sees.
  EXPECT_EQ(outbox->writes[0].endpoint, u"partners/distributor/onboard-clinic/"_s);
  EXPECT_EQ(outbox->writes[0].payload.at("name"), "Al-Amal Dental");
  ASSERT_TRUE(waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_EQ(messages->last(), successMessage(distributor_texts::clinicQueuedOffline.ar));
}

TEST_F(OnboardingSheetsTest, RefusedOnboardingKeepsTheSheetOpenWithWhatWasTyped) {
  QPointer<SheetCard> sheet = openSheet<ClinicOnboardingSheet>(DistributorBoardScreen::clinics);
  ASSERT_NE(sheet, nullptr);
  type(sheet, "clinicNameField", u"Al-Noor"_s);
  type(sheet, "clinicPhoneField", u"777100200"_s);
  type(sheet, "docFirstNameField", u"Huda"_s);
  // A 400 is the server's decision, so the write is not kept for a later try: the outbox stays
  // empty below.
  server.on("POST", kOnboardClinic, Reply::error(400, u"Subdomain taken."_s));
  press(sheet, "clinicSubmit");
  ASSERT_TRUE(waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_EQ(messages->last(), errorMessage(u"Subdomain taken."_s));
  EXPECT_TRUE(isOpen(sheet));
  // The pointer is to the base SheetCard; form() and submitButton() need the sheet's own type.
  auto* form = qobject_cast<ClinicOnboardingSheet*>(sheet.data());
  EXPECT_EQ(form->form().name, u"Al-Noor"_s);
  EXPECT_EQ(form->form().doctorFirstName, u"Huda"_s);
  EXPECT_TRUE(form->submitButton()->isEnabled()) << "ready for another try";
  EXPECT_TRUE(outbox->writes.empty());
}

}  // namespace
}  // namespace hc
