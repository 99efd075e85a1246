// The turnkey screens driven as a user would: the deploy wizard and its
// specialty picker and credentials dialog, and the deployed network, over the
// loopback server through the real notifier.

#include "core/app_settings.h"
#include "core/i18n/texts/partners_texts.h"
#include "core/service_locator.h"
#include "features/partners/partners_area.h"
#include "features/partners/turnkey_fixture.h"
#include "features/partners/ui/deploy_facility_screen.h"
#include "features/partners/ui/deployed_network_screen.h"
#include "features/partners/ui/deployment_credentials_dialog.h"
#include "features/partners/ui/specialty_picker_sheet.h"
#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/ui/navigator_host.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/profile/profile_settings_rules.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/clipboard.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "support/await.h"
#include "support/fake_url_launcher.h"
#include "support/recording_message_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::waitUntil;

// Drives the deploy wizard, specialty picker, credentials dialog and network list with clicks and
// keys, then checks what reaches the server, the outbox, the router and the message bar. This
// fixture holds the router, the recorders and the shared steps: openWizard, fillRequired, then
// press on the submit button. DeployedNetworkTest adds a reply with two facilities. Replies are
// registered before the screen that needs them is created, and results that arrive later are
// awaited with waitUntil before they are checked. Only the last test lets a NavigatorHost build
// the screens from their routes.
class TurnkeyScreensTest : public test::TurnkeyFixture {
 protected:
  TurnkeyScreensTest() {
    BottomSheet::setAnimationDuration(0);
    // Two different hosts, so a test can tell which setting an address came from: shared links use
    // sites.example, the sign-in page and the network cards central.example.
    AppSettings settings;
    settings.deployedSitesDomain = u"sites.example"_s;
    settings.centralWebUrl = u"https://central.example/"_s;
    setAppSettings(settings);
    // Gives the wizard a page to return to; the tests that expect it to leave count one page
    // fewer.
    router.go(u"/b2b/network"_s);
  }
  // The settings outlive the fixture, so the defaults are put back for the tests that follow.
  ~TurnkeyScreensTest() override { setAppSettings(AppSettings{}); }

  // The wizard of `type`, pushed over the network page as the user opens it.
  std::unique_ptr<DeployFacilityScreen> openWizard(const QString& type) {
    // Pushing the route does not create the screen here. The helper does both, so that router and
    // screen agree when the wizard pops itself. The caller owns the screen and shares the notifier
    // with it.
    router.push(u"/b2b/deploy/"_s + type);
    auto screen = std::make_unique<DeployFacilityScreen>(router, type, turnkey.get());
    screen->resize(900, 900);
    screen->show();
    return screen;
  }
  static void type(QWidget& screen, const char* field, const QString& text) {
    auto* edit = screen.findChild<QLineEdit*>(QString::fromLatin1(field));
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_NE(edit, nullptr) << field;
    // Fields may already hold text: one test types the brand name a second time after
    // fillRequired.
    edit->clear();
    QTest::keyClicks(edit, text);
  }
  static void fillRequired(DeployFacilityScreen& screen) {
    // The spaces around the name are deliberate. The payload test expects "Al-Noor Clinic" without
    // them.
    type(screen, "brandNameField", u"  Al-Noor Clinic "_s);
    type(screen, "phoneField", u"777123456"_s);
    // A hospital is owned by a director, a clinic by a first and last name. The other group's
    // fields are hidden and stay untouched.
    if (screen.isHospital()) {
      type(screen, "directorField", u"Dr. Faisal"_s);
    } else {
      type(screen, "firstNameField", u"Sara"_s);
      type(screen, "lastNameField", u"Ali"_s);
    }
  }
  // A real mouse click rather than a call to click handlers, so a disabled button ignores it as it
  // would for a user.
  static void press(QWidget& screen, const char* button) {
    auto* b = screen.findChild<QPushButton*>(QString::fromLatin1(button));
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // Looks through the whole window and returns null when no dialog is open, which some tests wait
  // to see end and others expect.
  DeploymentCredentialsDialog* credentialsDialog(QWidget& screen) {
    return screen.window()->findChild<DeploymentCredentialsDialog*>();
  }

  Router router{appRouterConfig({{true, u"DISTRIBUTOR"_s}, {}, std::nullopt})};
  test::ScopedMessageBar messages;
  test::ScopedUrlLauncher launcher;
};

// --- the wizard ---------------------------------------------------------------------

TEST_F(TurnkeyScreensTest, OnlyTheHospitalTypeGivesTheHospitalForm) {
  // The type is compared exactly: "HOSPITAL" and an unknown "x" both give the clinic form.
  const std::pair<QString, bool> cases[] = {
      {u"hospital"_s, true}, {u"clinic"_s, false}, {u"HOSPITAL"_s, false}, {u"x"_s, false}};
  for (const auto& [kind, hospital] : cases) {
    SCOPED_TRACE(kind.toStdString());
    auto screen = openWizard(kind);
    EXPECT_EQ(screen->isHospital(), hospital);
    EXPECT_EQ(screen->accent(), hospital ? QColor(0x00, 0x88, 0xFE) : QColor(0x16, 0xC6, 0x0C));
    // Both owner groups exist in either form and only their visibility differs, so neither lookup
    // returns null.
    EXPECT_EQ(screen->findChild<QWidget*>(u"hospitalOwner"_s)->isVisible(), hospital);
    EXPECT_EQ(screen->findChild<QWidget*>(u"clinicOwner"_s)->isVisible(), !hospital);
    EXPECT_EQ(screen->findChild<QLabel*>(u"deployTitle"_s)->text(),
              hospital ? u"Deploy Hospital Infrastructure"_s : u"Deploy Solo Doctor Clinic"_s);
  }
}

TEST_F(TurnkeyScreensTest, BlankRequiredFieldsStopTheDeployWithRequiredField) {
  auto screen = openWizard(u"clinic"_s);
  fillRequired(*screen);
  // Replaces the valid name with three spaces, so this is the only bad field and it also shows
  // that blanks count as empty.
  type(*screen, "brandNameField", u"   "_s);
  press(*screen, "deploySubmit");
  auto* error = screen->findChild<QLabel*>(u"brandNameFieldError"_s);
  ASSERT_NE(error, nullptr);
  EXPECT_TRUE(error->isVisible());
  EXPECT_EQ(error->text(), u"Required field"_s);
  // The label is absent, not just hidden: no error was made for this field.
  EXPECT_FALSE(screen->findChild<QLabel*>(u"emailFieldError"_s)) << "e-mail is optional";
  // Both are checked because a deploy can leave by either way, as a request or as a queued write.
  EXPECT_TRUE(server.received().isEmpty());
  EXPECT_TRUE(outbox->writes.empty());
}

TEST_F(TurnkeyScreensTest, BothModesSendAllEighteenKeysAndAQueuedDeployLeavesInGreen) {
  // Offline, the deploy lands in the outbox, where its payload can be read key by key.
  setOffline(true);
  for (const QString& kind : {u"clinic"_s, u"hospital"_s}) {
    SCOPED_TRACE(kind.toStdString());
    // Emptied for each kind, so front() below is this round's write and message, not the clinic's
    // during the hospital's round.
    outbox->writes.clear();
    messages->clear();
    auto screen = openWizard(kind);
    fillRequired(*screen);
    // Counted after openWizard has pushed its page, so one page fewer at the end means the wizard
    // left.
    const auto pages = router.pages().size();
    press(*screen, "deploySubmit");
    // A write in the outbox does not yet mean the notifier has finished. The message and the page
    // count are only checked once isSubmitting is false as well.
    ASSERT_TRUE(
        waitUntil([&] { return !outbox->writes.empty() && !turnkey->state().isSubmitting; }));

    // Works on a copy. offline_id is taken out before counting, so the 18 keys are those of the
    // form itself.
    Json body = outbox->writes.front().payload;
    body.erase("offline_id");
    EXPECT_EQ(body.size(), 18u);
    EXPECT_EQ(body["clinic_name"], "Al-Noor Clinic") << "trimmed";
    EXPECT_EQ(body["hospital_name"], "Al-Noor Clinic");
    EXPECT_EQ(body["phone_code"], "+967");
    EXPECT_EQ(body["primary_color"], "#0A5C8E");
    // Keys of the hidden group are still sent. For a hospital the first name is empty, while the
    // fee of 5000 and orthopedics were not typed by the test and are the form's starting values.
    if (kind == u"hospital") {
      EXPECT_EQ(body["first_name"], "");
      EXPECT_EQ(body["consultation_fee"], "5000");
      EXPECT_EQ(body["specialization"], "orthopedics");
      EXPECT_EQ(body["director_name"], "Dr. Faisal");
    } else {
      EXPECT_EQ(body["first_name"], "Sara");
      EXPECT_EQ(body["director_name"], "");
    }
    // Kept in the outbox: no credentials to show; said in green, and the wizard leaves.
    EXPECT_EQ(credentialsDialog(*screen), nullptr);
    ASSERT_FALSE(messages->shown.empty());
    EXPECT_EQ(messages->shown.front().message.text, texts::partnerBranchQueued.en.toString());
    EXPECT_EQ(messages->shown.front().message.background, successMessageColor());
    EXPECT_EQ(router.pages().size(), pages - 1);
  }
}

TEST_F(TurnkeyScreensTest, DeployButtonIsInertWhileADeployRuns) {
  // The request arrives but gets no answer, which keeps the deploy running for the rest of the
  // test.
  server.on("POST", "/api/b2b/turnkey/deploy/solo-clinic/", Reply::stall());
  auto screen = openWizard(u"clinic"_s);
  fillRequired(*screen);
  press(*screen, "deploySubmit");
  ASSERT_TRUE(waitUntil(
      [&] { return server.received("POST", "/api/b2b/turnkey/deploy/solo-clinic/").size() == 1; }));
  // Two separate ways in: the click goes through the disabled button, while submit() goes round it
  // and has to be stopped by the code behind it.
  press(*screen, "deploySubmit");
  screen->submit();
  // Gives a second request time to arrive; counting at once could miss it.
  QTest::qWait(20);
  EXPECT_EQ(server.received("POST", "/api/b2b/turnkey/deploy/solo-clinic/").size(), 1);
  EXPECT_FALSE(screen->findChild<QPushButton*>(u"deploySubmit"_s)->isEnabled());
}

TEST_F(TurnkeyScreensTest, AnErrorIsShownOnceAndAgainOnlyAfterItWasCleared) {
  server.on("POST", "/api/b2b/turnkey/deploy/solo-clinic/",
            Reply::error(400, u"Subdomain already taken"_s));
  auto screen = openWizard(u"clinic"_s);
  fillRequired(*screen);
  press(*screen, "deploySubmit");
  ASSERT_TRUE(waitUntil([&] { return !messages->shown.empty(); }));
  // The list has exactly one entry, so the error was not shown again on a later state change.
  EXPECT_EQ(messages->texts(), QStringList{u"Subdomain already taken"_s});
  EXPECT_EQ(messages->last().background, errorMessageColor());
  EXPECT_FALSE(turnkey->state().errorMessage) << "cleared once shown";

  // A press during a running deploy does nothing, so the second attempt waits for the first to
  // end.
  ASSERT_TRUE(waitUntil([&] { return !turnkey->state().isSubmitting; }));
  press(*screen, "deploySubmit");
  // The same text appears a second time because the first was cleared from the state once shown.
  ASSERT_TRUE(waitUntil([&] { return messages->shown.size() == 2; }));
  EXPECT_EQ(router.location(), u"/b2b/deploy/clinic"_s) << "a refusal stays on the form";
}

TEST_F(TurnkeyScreensTest, ChosenSpecialtyAndColourGoWithTheDeploy) {
  setOffline(true);
  auto screen = openWizard(u"clinic"_s);
  fillRequired(*screen);
  // The swatches share one object name and are told apart by their position. Index 3, the fourth,
  // is #6366F1, which replaces the starting #0A5C8E in the payload.
  const QList<QPushButton*> swatches = screen->findChildren<QPushButton*>(u"brandSwatch"_s);
  ASSERT_EQ(swatches.size(), 12);
  QTest::mouseClick(swatches[3], Qt::LeftButton);
  EXPECT_EQ(screen->brandColour(), u"#6366F1"_s);

  press(*screen, "specialtySelector");
  auto* picker = screen->window()->findChild<SpecialtyPickerSheet*>();
  ASSERT_NE(picker, nullptr);
  // Capitals on purpose, as the filter ignores case. Two rows remain and the first is neurology.
  QTest::keyClicks(picker->searchField(), u"NEURO"_s);
  ASSERT_EQ(picker->list()->count(), 2);
  QListWidgetItem* first = picker->list()->item(0);
  // A list item is not a widget, so the click goes to the list's viewport at the centre of the
  // item's rectangle.
  QTest::mouseClick(picker->list()->viewport(), Qt::LeftButton, {},
                    picker->list()->visualItemRect(first).center());
  ASSERT_TRUE(waitUntil([&] { return screen->specialtyCode() == u"neurology"; }));
  EXPECT_EQ(screen->findChild<QLabel*>(u"specialtyChosen"_s)->text(),
            u"Neurology / المخ والأعصاب"_s);

  press(*screen, "deploySubmit");
  ASSERT_TRUE(waitUntil([&] { return !outbox->writes.empty(); }));
  // The label shows both languages, but the payload carries the code.
  EXPECT_EQ(outbox->writes.front().payload["specialization"], "neurology");
  EXPECT_EQ(outbox->writes.front().payload["primary_color"], "#6366F1");
}

// --- the specialty picker -----------------------------------------------------------

TEST(SpecialtyPickerFilter, MatchesLabelsCaseBlindInOrderAndNeverCodes) {
  // Returns the keys of the matching entries in the order given, so comparing whole lists checks
  // the order as well as the content.
  const auto keys = [](const QString& text) {
    QStringList shown;
    for (const MedicalSpecialty& s : filterSpecialties(profileSpecialties(), text)) shown << s.key;
    return shown;
  };
  const QStringList surgical{u"general_surgery"_s,  u"neurosurgery"_s,
                             u"plastic_surgery"_s,  u"cardiothoracic_surgery"_s,
                             u"vascular_surgery"_s, u"pediatric_surgery"_s,
                             u"bariatric_surgery"_s};
  EXPECT_EQ(keys(u"surg"_s), surgical);
  EXPECT_EQ(keys(u"SURG"_s), surgical);
  EXPECT_EQ(keys(u"جراحة"_s).size(), 7) << "the Arabic half";
  EXPECT_TRUE(keys(u"obgyn"_s).isEmpty()) << "codes are not searched";
  EXPECT_EQ(keys(u"zzz"_s), QStringList{});
  // An empty text filters nothing out, unlike "zzz", which matches nothing.
  EXPECT_EQ(keys(QString()).size(), 37);
}

// --- the credentials dialog ---------------------------------------------------------

TEST_F(TurnkeyScreensTest, CredentialsDialogCopiesSharesAndClosesOnlyThroughClose) {
  server.on("POST", "/api/b2b/turnkey/deploy/solo-clinic/",
            Reply::success(
                {{"clinic_id", 41},
                 {"credentials",
                  {{"name", "Dr. Sara Ali"}, {"username", "777123456"}, {"password", "Tmp-9x"}}}}));
  // Answers a load of the network during this test. The wait for isLoading to clear comes before
  // the first click on the dialog.
  server.on("GET", "/api/b2b/turnkey/network/", Reply::success(Json::array()));
  auto screen = openWizard(u"clinic"_s);
  fillRequired(*screen);
  type(*screen, "subdomainField", u"alnoor"_s);
  const auto pages = router.pages().size();
  press(*screen, "deploySubmit");
  DeploymentCredentialsDialog* dialog = nullptr;
  // The assignment inside the condition keeps the pointer that ended the wait.
  ASSERT_TRUE(waitUntil([&] { return (dialog = credentialsDialog(*screen)) != nullptr; }));
  ASSERT_TRUE(waitUntil([&] { return !turnkey->state().isLoading; }));

  // Copy: the value on the clipboard, confirmed for a second.
  auto* password = dialog->findChild<QWidget*>(u"credentialPassword"_s);
  // The button is looked up inside the password's row, so that the value copied is the password.
  QTest::mouseClick(password->findChild<QToolButton*>(u"copyButton"_s), Qt::LeftButton);
  EXPECT_EQ(clipboardText(), u"Tmp-9x"_s);
  EXPECT_EQ(messages->last().text, u"Copied to clipboard!"_s);
  EXPECT_EQ(messages->last().duration, 1000ms);

  // Share: the chat with the username, the message with the site's address.
  press(*dialog, "deployCredentialsShare");
  ASSERT_TRUE(waitUntil([&] { return !launcher->opened.isEmpty(); }));
  EXPECT_TRUE(launcher->opened.front().contains(u"777123456"_s));
  EXPECT_TRUE(dialog->message().contains(u"🔗 رابط المنظومة: https://alnoor.sites.example"_s));
  EXPECT_TRUE(dialog->message().contains(u"🔑 كلمة المرور: Tmp-9x"_s));
  EXPECT_NE(credentialsDialog(*screen), nullptr) << "sharing keeps it open";

  // A click outside does nothing.
  CentredDialog* frame = CentredDialog::of(dialog);
  ASSERT_NE(frame, nullptr);
  // The point (3, 3) lies in the frame's top left corner, away from the dialog in its middle.
  // Escape is tried as well; after both, the credentials must still be in the state.
  QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(3, 3));
  QTest::keyClick(frame, Qt::Key_Escape);
  EXPECT_TRUE(frame->isOpen());
  EXPECT_TRUE(turnkey->state().issuedCredentials);

  // Close clears the credentials and leaves the wizard.
  press(*dialog, "deployCredentialsClose");
  // Checked without a wait: clearing the credentials and popping the page both happen within the
  // click.
  EXPECT_FALSE(turnkey->state().issuedCredentials);
  EXPECT_EQ(router.pages().size(), pages - 1);
}

// Calls the link and message functions directly with settings of its own, so it needs neither the
// fixture nor the global settings.
TEST(DeploymentCredentialsLink, BlankSubdomainGoesToTheCentralSignInPage) {
  AppSettings settings;
  settings.deployedSitesDomain = u"sites.example"_s;
  settings.centralWebUrl = u"https://central.example/"_s;
  EXPECT_EQ(deployedFacilityLink(QString(), settings),
            u"https://central.example/accounts/login/"_s);
  // Three spaces count as no subdomain, and " alnoor " is trimmed before it becomes part of the
  // host.
  EXPECT_EQ(deployedFacilityLink(u"   "_s, settings), u"https://central.example/accounts/login/"_s);
  EXPECT_EQ(deployedFacilityLink(u" alnoor "_s, settings), u"https://alnoor.sites.example"_s);
  const QStringList lines = deploymentCredentialsMessage({u"Sara"_s, u"ADMIN"_s, u"777"_s, u"p"_s},
                                                         u" Al-Noor "_s, QString(), settings)
                                .split(u'\n');
  ASSERT_EQ(lines.size(), 9);
  EXPECT_EQ(lines[0], u"مرحباً *Sara* 🏥"_s);
  EXPECT_EQ(lines[3], u"🏥 المنشأة: Al-Noor"_s);
  EXPECT_EQ(lines[4], u"🔗 رابط المنظومة: https://central.example/accounts/login/"_s);
}

// --- the deployed network -----------------------------------------------------------

class DeployedNetworkTest : public TurnkeyScreensTest {
 protected:
  // Runs after the base constructor, so settings and router are ready. The second row leaves out
  // type, subdomain and phone to show how a sparse row is displayed.
  DeployedNetworkTest() {
    server.on("GET", "/api/b2b/turnkey/network/",
              Reply::success(Json::array(
                  {Json{{"id", 7001},
                        {"name", "Al-Salam Hospital"},
                        {"facility_type", "hospital"},
                        {"subdomain", "alsalam"},
                        {"phone", "+967 777 410 200"},
                        {"is_active", true}},
                   Json{{"id", 7003}, {"name", "Al-Amal Dental"}, {"is_active", false}}})));
  }
  std::unique_ptr<DeployedNetworkScreen> showNetwork(int width) {
    auto screen = std::make_unique<DeployedNetworkScreen>(router, turnkey.get());
    screen->resize(width, 700);
    screen->show();
    // EXPECT and not ASSERT, since a fatal check cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(waitUntil([&] { return screen->cards().size() == 2; }));
    return screen;
  }
};

TEST_F(DeployedNetworkTest, OverEightHundredTwoColumnsAtThreeElseOneAtTwoAndAHalf) {
  // 801 is the narrowest width with two columns; 800, tried below, still gives one.
  auto screen = showNetwork(801);
  EXPECT_EQ(screen->columnCount(), 2);
  EXPECT_EQ(screen->cardRatio(), 3.0);
  const QRect first = screen->cards()[0]->geometry();
  EXPECT_EQ(screen->cards()[1]->geometry().top(), first.top()) << "side by side";
  // Card sizes are whole pixels, so the measured ratio can miss 3.0 by a little.
  EXPECT_NEAR(first.width() / static_cast<double>(first.height()), 3.0, 0.05);

  screen->resize(800, 700);
  // Lets the pending layout work run before the new positions are read.
  QCoreApplication::processEvents();
  EXPECT_EQ(screen->columnCount(), 1);
  EXPECT_EQ(screen->cardRatio(), 2.5);
  EXPECT_GT(screen->cards()[1]->geometry().top(), screen->cards()[0]->geometry().bottom());
}

TEST_F(DeployedNetworkTest, CardsShowTheirStateAndOpenTheirFacility) {
  auto screen = showNetwork(900);
  // Cards come in the order of the reply: the first facility is active, the second is not.
  const AppCard::Look active = screen->cards()[0]->lookAt(0);
  const AppCard::Look inactive = screen->cards()[1]->lookAt(0);
  EXPECT_EQ(active.border, QColor(0x00, 0x88, 0xFE));
  EXPECT_EQ(active.borderWidth, 1.0);
  EXPECT_EQ(inactive.border, QColor(0xD6, 0x3B, 0x3B));
  EXPECT_EQ(inactive.borderWidth, 2.0);
  // U+2066 and U+2069 isolate the address as left-to-right text, so it keeps its order inside an
  // Arabic line. The host is taken from centralWebUrl, not from the domain for deployed sites.
  EXPECT_EQ(screen->cards()[0]->findChild<QLabel*>(u"facilityAddress"_s)->text(),
            u"\u2066alsalam.central.example\u2069"_s);
  EXPECT_EQ(screen->cards()[1]->findChild<QLabel*>(u"facilityAddress"_s)->text(),
            u"\u2066.central.example\u2069"_s)
      << "no subdomain";

  // The card opens from the keyboard too, and the facility's id ends up in the route.
  QTest::keyClick(screen->cards()[0], Qt::Key_Space);
  EXPECT_EQ(router.location(), u"/b2b/proxy/7001"_s);
  router.pop();
  press(*screen, "deployClinicButton");
  EXPECT_EQ(router.location(), u"/b2b/deploy/clinic"_s);
  router.pop();
  press(*screen, "deployHospitalButton");
  EXPECT_EQ(router.location(), u"/b2b/deploy/hospital"_s);
}

TEST_F(DeployedNetworkTest, AFacilityDeployedOfflineIsPendingAndOpensNothing) {
  setOffline(true);
  ASSERT_TRUE(test::await(turnkey->deployFacility(false, {{"clinic_name", "Al-Noor"}})));
  auto screen = std::make_unique<DeployedNetworkScreen>(router, turnkey.get());
  screen->resize(700, 700);
  screen->show();
  // Offline, the two facilities of the server's reply do not appear; the one card is the queued
  // deploy.
  ASSERT_TRUE(waitUntil([&] { return screen->cards().size() == 1; }));
  EXPECT_NE(screen->cards()[0]->findChild<QWidget*>(u"facilityPendingSync"_s), nullptr);
  // Drops messages left by the deploy, so the single one counted below comes from pressing the
  // card.
  messages->clear();
  QTest::keyClick(screen->cards()[0], Qt::Key_Space);
  EXPECT_EQ(router.location(), u"/b2b/network"_s);
  ASSERT_EQ(messages->shown.size(), 1u);
}

TEST_F(DeployedNetworkTest, AnEmptyNetworkSaysSo) {
  // Registered after the constructor's reply for the same path; the test relies on the later one
  // being used.
  server.on("GET", "/api/b2b/turnkey/network/", Reply::success(Json::array()));
  auto screen = std::make_unique<DeployedNetworkScreen>(router, turnkey.get());
  screen->show();
  // The label exists from the start and is hidden until the list is known to be empty, so the wait
  // is for its visibility.
  auto* empty = screen->findChild<QLabel*>(u"networkEmpty"_s);
  ASSERT_TRUE(waitUntil([&] { return empty->isVisible(); }));
  EXPECT_EQ(empty->text(), u"You have not deployed any facilities yet."_s);
}

TEST_F(TurnkeyScreensTest, RoutesOpenTheScreensThroughTheRegistry) {
  // The registered screens fetch their own notifier, so the locator has to hand out the fixture's
  // repository, which talks to the loopback server.
  serviceLocator().registerLazySingleton<TurnkeyRepository>([r = turnkeyRepository] { return r; });
  server.on("GET", "/api/b2b/turnkey/network/", Reply::success(Json::array()));
  ScreenRegistry screens;
  FeatureDialogRegistry dialogs;
  HomeFigureRegistry figures;
  registerPartners(FeatureRegistries{screens, dialogs, figures});
  {
    // The host is declared after the registries it uses, and the block destroys it with its pages
    // before the clean-up below begins.
    NavigatorHost host(router, screens);
    host.resize(1000, 700);
    host.show();
    router.go(u"/b2b/network"_s);
    EXPECT_NE(qobject_cast<DeployedNetworkScreen*>(host.currentPageWidget()), nullptr);
    router.push(u"/b2b/deploy/hospital"_s);
    auto* wizard = qobject_cast<DeployFacilityScreen*>(host.currentPageWidget());
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(wizard->isHospital());
  }
  // Pages handed to deleteLater() are destroyed here, which lets go of their hold on the shared
  // notifier.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The provider must have dropped its notifier before the locator is cleared, or it would carry
  // this test's repository into the next one.
  EXPECT_TRUE(waitUntil([] { return turnkeyProvider().peek() == nullptr; }));
  serviceLocator().clear();
}

}  // namespace
}  // namespace hc
