// The management of a deployed facility by proxy, driven as a partner does:
// the tabs that follow the facility's type, the builder and its three forms
// and what they send, the staff cards, the credentials of a hire, and the
// notifier's texts shown once each.

#include "features/partners/ui/turnkey_proxy_screen.h"

#include "core/service_locator.h"
#include "features/partners/partners_area.h"
#include "features/partners/turnkey_fixture.h"
#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/router.h"
#include "shell/navigation/ui/navigator_host.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/message_bar.h"
#include "support/await.h"
#include "support/fake_url_launcher.h"
#include "support/recording_message_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QUrlQuery>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::waitUntil;

// These tests show the real screen over the fixture's notifier and loopback server, then click and
// type as a user would. An action runs from a form through the notifier to a POST, and comes back
// as a message, a reloaded dashboard or a credentials dialog. The screen and the test share one
// notifier, so a test can reload or emit a state itself and watch the screen follow. Much of this
// is asynchronous, so checks wait for a widget, a request or the end of loading before they read
// anything.
const char* const kProxyDashboard = "/api/b2b/turnkey/proxy/7001/dashboard/";

// The dashboard reply for a facility of the given type. The ward is there whatever the type, so a
// missing wards tab can be due to the type alone. One staff member is active and the other is not,
// in that order, which the card test relies on.
Json proxyDashboard(const char* type) {
  return {{"clinic", {{"id", 7001}, {"name", "Al-Salam"}, {"facility_type", type}}},
          {"staff", Json::array({{{"id", 1},
                                  {"full_name", "Amal Saleh"},
                                  {"role_display", "Receptionist"},
                                  {"phone", "+967733100400"},
                                  {"is_active", true}},
                                 {{"id", 2},
                                  {"full_name", "Yahya Noman"},
                                  {"role_display", "Surgeon"},
                                  {"phone", "+967711902331"},
                                  {"is_active", false}}})},
          {"departments", Json::array({{{"id", 1}, {"name", "Surgery"}, {"code", "SUR"}}})},
          {"wards", Json::array({{{"id", 1}, {"name", "ICU"}, {"total_beds", 6}}})}};
}

// Holds the router, the recorders for messages and opened links, and the helpers that find and
// drive widgets by object name.
class TurnkeyProxyScreenTest : public test::TurnkeyFixture {
 protected:
  // Sheets open and close without animation, so the tests need not wait for one. The proxy route
  // is pushed over the network page, which leaves the screen a page beneath it.
  TurnkeyProxyScreenTest() {
    BottomSheet::setAnimationDuration(0);
    router.go(u"/b2b/network"_s);
    router.push(u"/b2b/proxy/7001"_s);
  }

  // The screen once its first load has shown a facility of `type`.
  std::unique_ptr<TurnkeyProxyScreen> showScreen(const char* type) {
    server.on("GET", kProxyDashboard, Reply::success(proxyDashboard(type)));
    // The screen gets a plain pointer to the fixture's notifier and does not outlive it: the tests
    // hold the screen as a local, which is destroyed before the fixture's members.
    auto screen = std::make_unique<TurnkeyProxyScreen>(router, u"7001"_s, turnkey.get());
    screen->resize(900, 800);
    screen->show();
    // The type is compared as well, because screens shown one after another in a test share the
    // notifier, and it may still hold the facility of the screen before.
    EXPECT_TRUE(waitUntil([&] {
      return !screen->showsSpinner() && !turnkey->state().isLoading &&
             turnkey->state().facility->facilityType == QLatin1String(type);
    }));
    return screen;
  }
  // Changes what the server answers and loads again through the shared notifier, so a screen that
  // is already open has to adapt to the new type.
  void reload(const char* type, TurnkeyProxyScreen& screen) {
    server.on("GET", kProxyDashboard, Reply::success(proxyDashboard(type)));
    test::await(turnkey->loadFacility(u"7001"_s));
    EXPECT_FALSE(screen.showsSpinner());
  }
  // Searches from the top-level window, so that the contents of sheets and dialogs are found as
  // well as those of the screen. Null when there is no such widget, which some tests use as the
  // expected result.
  template <typename T>
  static T* in(QWidget& screen, const char* name) {
    return screen.window()->findChild<T*>(QString::fromLatin1(name));
  }
  // For widgets that appear some time after a click. A timeout is recorded as a failure but does
  // not stop the test, and the result is then null, so callers that go on to use it check it
  // first.
  template <typename T>
  static T* waitFor(QWidget& screen, const char* name) {
    T* found = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (found = in<T>(screen, name)) != nullptr; })) << name;
    return found;
  }
  // Opens the builder and taps one of its rows.
  static void openFromBuilder(TurnkeyProxyScreen& screen, const char* row) {
    QTest::mouseClick(in<QPushButton>(screen, "buildInfrastructureButton"), Qt::LeftButton);
    QTest::mouseClick(waitFor<QPushButton>(screen, row), Qt::LeftButton);
  }
  // Puts the text in place of what the field holds. The assertion ends this helper only, not the
  // test that called it.
  static void type(QWidget& screen, const char* field, const QString& text) {
    auto* edit = waitFor<QLineEdit>(screen, field);
    ASSERT_NE(edit, nullptr);
    // The ward form opens with values filled in; without clearing, typing 12 over 10 would give
    // 1012. With an empty text this leaves the field empty.
    edit->clear();
    QTest::keyClicks(edit, text);
  }
  // True once the sheet or dialog named `name` is gone (closed widgets are
  // deleted later).
  static bool gone(QWidget& screen, const char* name) {
    return waitUntil([&] {
      // Qt does not deliver deferred deletions while events are merely being processed inside a
      // test, so they are sent by hand on each try.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return in<QWidget>(screen, name) == nullptr;
    });
  }
  // The body of the newest POST to a path, or null when none has arrived, so a caller can also
  // wait on it.
  Json lastPost(const char* path) {
    const auto sent = server.received("POST", QString::fromLatin1(path));
    return sent.isEmpty() ? Json() : sent.back().json();
  }

  // Set up here because the constructor's body already navigates with it.
  Router router{appRouterConfig({{true, u"DISTRIBUTOR"_s}, {}, std::nullopt})};
  test::ScopedMessageBar messages;
  test::ScopedUrlLauncher launcher;
};

TEST_F(TurnkeyProxyScreenTest, OnlyAHospitalHasTheWardsTabAndTheWardRow) {
  // The type is matched exactly: Hospital with a capital gets the two tabs of a clinic.
  for (const auto& [type, tabs] : {std::pair{"clinic", 2}, {"hospital", 3}, {"Hospital", 2}}) {
    SCOPED_TRACE(type);
    auto screen = showScreen(type);
    EXPECT_EQ(screen->tabBar()->count(), tabs);
    EXPECT_EQ(screen->tabBar()->tabText(0), u"Staff && Personnel"_s) << "&& shows one &";
    EXPECT_EQ(in<QLabel>(*screen, "proxyTitle")->text(), u"Proxy: Al-Salam"_s);
    QTest::mouseClick(in<QPushButton>(*screen, "buildInfrastructureButton"), Qt::LeftButton);
    ASSERT_NE(waitFor<QPushButton>(*screen, "builderHireRow"), nullptr);
    EXPECT_NE(in<QPushButton>(*screen, "builderDepartmentRow"), nullptr);
    // The row follows the same rule as the tab, so a facility without a wards tab offers no way to
    // add a ward.
    EXPECT_EQ(in<QPushButton>(*screen, "builderWardRow") != nullptr, tabs == 3);
    BottomSheet::of(in<QWidget>(*screen, "infrastructureBuilder"))->dismiss();
    EXPECT_TRUE(gone(*screen, "infrastructureBuilder"));
  }
}

// A reload that leaves the number of tabs alone must not move the user off the selected one. Going
// from three tabs to two makes them again and selects the first, since index 2 no longer exists.
TEST_F(TurnkeyProxyScreenTest, TabsAreMadeAgainOnlyWhenTheirCountChanges) {
  auto screen = showScreen("hospital");
  screen->tabBar()->setCurrentIndex(2);
  EXPECT_EQ(screen->tabView(2)->findChildren<QWidget*>(u"wardCard"_s).size(), 1);

  reload("hospital", *screen);
  EXPECT_EQ(screen->tabBar()->count(), 3);
  EXPECT_EQ(screen->tabBar()->currentIndex(), 2) << "the same count keeps the selected tab";

  reload("clinic", *screen);
  EXPECT_EQ(screen->tabBar()->count(), 2);
  EXPECT_EQ(screen->tabBar()->currentIndex(), 0);
}

// The first card belongs to the active member and the second to the inactive one, as in the reply.
// Colour and icon both have to follow the flag.
TEST_F(TurnkeyProxyScreenTest, StaffCardsShowWhetherTheMemberIsActive) {
  auto screen = showScreen("clinic");
  const QList<QWidget*> avatars = screen->findChildren<QWidget*>(u"staffAvatar"_s);
  const QList<QLabel*> marks = screen->findChildren<QLabel*>(u"staffStatus"_s);
  ASSERT_EQ(avatars.size(), 2);
  ASSERT_EQ(marks.size(), 2);
  const QColor green(0x16, 0xC6, 0x0C), red(0xF4, 0x43, 0x36);
  EXPECT_EQ(avatars[0]->property("iconColour").value<QColor>(), green);
  EXPECT_EQ(marks[0]->property("iconName").toString(), u"check_circle"_s);
  EXPECT_EQ(avatars[1]->property("iconColour").value<QColor>(), red);
  // The avatar's fill is see-through: an alpha of 26 out of 255 is about a tenth.
  EXPECT_EQ(avatars[1]->property("fillColour").value<QColor>().alpha(), 26);
  EXPECT_EQ(marks[1]->property("iconName").toString(), u"cancel"_s);
  EXPECT_EQ(marks[1]->property("iconColour").value<QColor>(), red);
  const auto subtitles = screen->tabView(0)->findChildren<QLabel*>(u"rowSubtitle"_s);
  ASSERT_EQ(subtitles.size(), 2);
  EXPECT_EQ(subtitles[1]->text(), u"Surgeon • +967711902331"_s);
}

// Text that is not a whole number falls back to the value the form opened with: x for the capacity
// is sent as 10 and an empty bed count as 5, while 12 and 8 are sent as typed.
TEST_F(TurnkeyProxyScreenTest, WardFormSendsWholeNumbersElseTenAndFiveWithItsShownDefaults) {
  const char* path = "/api/b2b/turnkey/proxy/7001/ward/add/";
  server.on("POST", path, Reply::success(nullptr));
  auto screen = showScreen("hospital");
  struct Case {
    QString capacity, beds;
    int sentCapacity, sentBeds;
  };
  for (const Case& c : {Case{u"x"_s, QString(), 10, 5}, Case{u"12"_s, u"8"_s, 12, 8}}) {
    SCOPED_TRACE(c.capacity.toStdString());
    openFromBuilder(*screen, "builderWardRow");
    // Checked in the second round too, so the form must open with its defaults again and not with
    // what was typed before.
    EXPECT_EQ(waitFor<QLineEdit>(*screen, "wardCapacityField")->text(), u"10"_s);
    EXPECT_EQ(in<QLineEdit>(*screen, "wardBedsField")->text(), u"5"_s);
    EXPECT_EQ(in<QLineEdit>(*screen, "wardPrefixField")->text(), u"BED"_s);
    type(*screen, "wardNameField", u"ICU Wing A"_s);
    type(*screen, "wardCapacityField", c.capacity);
    type(*screen, "wardBedsField", c.beds);
    // The server's log still holds the first round's request. The second round therefore waits for
    // the count to grow, not just for a request to be there.
    const auto before = server.received("POST", QString::fromLatin1(path)).size();
    QTest::mouseClick(in<QPushButton>(*screen, "wardSubmitButton"), Qt::LeftButton);
    EXPECT_TRUE(gone(*screen, "wardGeneratorSheet")) << "the form closes at once";
    ASSERT_TRUE(waitUntil(
        [&] { return server.received("POST", QString::fromLatin1(path)).size() > before; }));
    Json sent = lastPost(path);
    // A posted write carries an id as well, not only a queued one. It changes with each write and
    // is left out of the comparison.
    sent.erase("offline_id");
    // The whole object is compared, so the fields the test never touched, such as the floor and
    // the daily rate, must be sent with their defaults.
    EXPECT_EQ(sent, (Json{{"name", "ICU Wing A"},
                          {"ward_type", "general_medical"},
                          {"floor", "1st Floor"},
                          {"daily_rate", 0.0},
                          {"gender_restriction", "unisex"},
                          {"total_capacity", c.sentCapacity},
                          {"bed_count", c.sentBeds},
                          {"bed_prefix", "BED"}}));
    // The next round starts only when the write and the reload after it are over.
    ASSERT_TRUE(
        waitUntil([&] { return !screen->showsSpinner() && !turnkey->state().isSubmitting; }));
  }
  // One message for each write, although the text is the same both times: a new write's text is
  // shown again once the one before it has been cleared.
  EXPECT_EQ(messages->shown.size(), 2u);
  EXPECT_EQ(messages->last(), successMessage(u"Ward & Beds generated."_s));
}

// The box is left as it opens, ticked, and has to arrive as true and not be left out.
TEST_F(TurnkeyProxyScreenTest, DepartmentFormSendsItsTextsAndTheClinicalBox) {
  const char* path = "/api/b2b/turnkey/proxy/7001/department/add/";
  server.on("POST", path, Reply::success(nullptr));
  auto screen = showScreen("clinic");
  openFromBuilder(*screen, "builderDepartmentRow");
  EXPECT_TRUE(waitFor<QCheckBox>(*screen, "departmentClinicalBox")->isChecked());
  type(*screen, "departmentNameField", u"Cardiology"_s);
  type(*screen, "departmentCodeField", u"CARD"_s);
  QTest::mouseClick(in<QPushButton>(*screen, "departmentSubmitButton"), Qt::LeftButton);
  // A click returns before the request is made, so the test waits until the server has a body to
  // show.
  ASSERT_TRUE(waitUntil([&] { return !lastPost(path).is_null(); }));
  Json sent = lastPost(path);
  sent.erase("offline_id");
  EXPECT_EQ(sent, (Json{{"name", "Cardiology"}, {"code", "CARD"}, {"is_clinical", true}}));
}

// The name goes out whole as the first name, and the phone number without its prefix, which has a
// field of its own. The login in the dialog is the server's, not one put together from the form.
TEST_F(TurnkeyProxyScreenTest, AHireSendsTheCodeAndRoleAndHandsTheServersLoginOver) {
  const char* path = "/api/b2b/turnkey/proxy/7001/staff/hire/";
  server.on("POST", path,
            Reply::success({{"credentials",
                             {{"name", "Huda Qasem"},
                              {"role", "NURSE"},
                              {"username", "+967770111222"},
                              {"password", "Tk-4821"}}}}));
  auto screen = showScreen("clinic");
  openFromBuilder(*screen, "builderHireRow");
  auto* role = waitFor<QComboBox>(*screen, "hireRoleField");
  ASSERT_NE(role, nullptr);
  // The role chosen at first is the third in the list, not the first, so a form sent untouched
  // hires a receptionist.
  EXPECT_EQ(role->currentData().toString(), u"receptionist"_s);
  QStringList roles;
  for (int i = 0; i < role->count(); ++i) roles << role->itemData(i).toString();
  EXPECT_EQ(roles, (QStringList{u"doctor"_s, u"nurse"_s, u"receptionist"_s, u"cashier"_s}));
  EXPECT_EQ(in<QLabel>(*screen, "hirePhonePrefix")->text(), u"+967 "_s);
  type(*screen, "hireNameField", u"Huda Qasem"_s);
  type(*screen, "hirePhoneField", u"770111222"_s);
  role->setCurrentIndex(1);
  QTest::mouseClick(in<QPushButton>(*screen, "hireSubmitButton"), Qt::LeftButton);

  // The dialog comes up after the server has replied, so the request is certain to be in the log
  // from here on.
  auto* dialog = waitFor<QWidget>(*screen, "staffCredentialsDialog");
  ASSERT_NE(dialog, nullptr);
  Json sent = lastPost(path);
  sent.erase("offline_id");
  EXPECT_EQ(sent, (Json{{"first_name", "Huda Qasem"},
                        {"phone_number", "770111222"},
                        {"phone_code", "+967"},
                        {"role", "nurse"}}));
  EXPECT_EQ(in<QLabel>(*screen, "credentialUser")->text(), u"User: +967770111222"_s);
  EXPECT_EQ(in<QLabel>(*screen, "credentialPass")->text(), u"Pass: Tk-4821"_s);

  // A tap outside and Escape leave it open; sharing keeps it too.
  CentredDialog* frame = CentredDialog::of(dialog);
  // A point near the frame's corner, away from the dialog's content. Closing drops the login from
  // the state, so a stray tap or key must not do it.
  QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(3, 3));
  QTest::keyClick(frame, Qt::Key_Escape);
  QTest::mouseClick(in<QPushButton>(*screen, "staffCredentialsShare"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !launcher->opened.isEmpty(); }));
  const QUrl link(launcher->opened.front());
  EXPECT_TRUE(link.path().endsWith(u"/+967770111222"_s)) << link.toString().toStdString();
  // Fully decoded, so that the line breaks and the Arabic text can be compared as they read and
  // not as percent codes.
  EXPECT_EQ(QUrlQuery(link).queryItemValue(u"text"_s, QUrl::FullyDecoded),
            u"مرحباً Huda Qasem، تم توظيفك وإعداد حسابك بنجاح.\n\nالمستخدم: +967770111222\n"
            u"المرور: Tk-4821"_s);
  EXPECT_TRUE(frame->isOpen());

  QTest::mouseClick(in<QPushButton>(*screen, "staffCredentialsClose"), Qt::LeftButton);
  // Read straight after the click, with no waiting: closing clears the login at once, while the
  // widget itself goes later.
  EXPECT_FALSE(turnkey->state().issuedCredentials);
  EXPECT_TRUE(gone(*screen, "staffCredentialsDialog"));
}

// No login exists until the server has seen the hire, so the user gets a message in place of the
// dialog. The role was not touched and is queued as the default.
TEST_F(TurnkeyProxyScreenTest, AHireKeptOfflineShowsNoLoginOnlyThatItWasSaved) {
  auto screen = showScreen("clinic");
  setOffline(true);
  openFromBuilder(*screen, "builderHireRow");
  type(*screen, "hireNameField", u"Huda Qasem"_s);
  type(*screen, "hirePhoneField", u"770111222"_s);
  QTest::mouseClick(in<QPushButton>(*screen, "hireSubmitButton"), Qt::LeftButton);
  // Waits for both, since the write and its message need not come at the same moment.
  ASSERT_TRUE(waitUntil([&] { return !outbox->writes.empty() && !messages->shown.empty(); }));
  EXPECT_EQ(outbox->writes.front().payload["role"], "receptionist");
  EXPECT_EQ(messages->last().text,
            u"Saved offline: the login credentials will be issued once this reaches the server."_s);
  // Gives a dialog that might be on its way the chance to open; without this its absence would
  // prove little.
  QCoreApplication::processEvents();
  EXPECT_EQ(in<QWidget>(*screen, "staffCredentialsDialog"), nullptr);
}

TEST_F(TurnkeyProxyScreenTest, EachTextIsShownOnceAndThenCleared) {
  auto screen = showScreen("clinic");
  messages->clear();
  TurnkeyState state = turnkey->state();
  state.successMessage = u"Department added."_s;
  // Emitted by hand from a copy of the state, which repeats a text without a second write. Two
  // states with one text must give one message.
  Q_EMIT turnkey->stateChanged(state);
  Q_EMIT turnkey->stateChanged(state);  // the same text again
  EXPECT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(messages->last(), successMessage(u"Department added."_s));

  // A refused write says so in red, once, and is then cleared.
  messages->clear();
  server.on("POST", "/api/b2b/turnkey/proxy/7001/department/add/",
            Reply::error(400, u"Department code taken"_s));
  openFromBuilder(*screen, "builderDepartmentRow");
  type(*screen, "departmentNameField", u"Cardiology"_s);
  QTest::mouseClick(in<QPushButton>(*screen, "departmentSubmitButton"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->last(), errorMessage(u"Department code taken"_s));
  // The screen has the notifier clear the error after showing it. That changes the state once
  // more, and the count below shows that this adds no second message.
  EXPECT_TRUE(waitUntil([&] { return !turnkey->state().errorMessage; }));
  EXPECT_EQ(messages->shown.size(), 1u);
  EXPECT_FALSE(screen->showsSpinner());
}

// The one test here that goes through the registered route, so the screen finds its notifier by
// itself and not from the fixture. The id has a slash in it, to show that it comes through routing
// and the request in one piece.
TEST_F(TurnkeyProxyScreenTest, TheRouteOpensTheScreenWithItsFacility) {
  // Hands out the fixture's repository, so the notifier made for the route talks to the loopback
  // server too.
  serviceLocator().registerLazySingleton<TurnkeyRepository>([r = turnkeyRepository] { return r; });
  server.on("GET", "/api/b2b/turnkey/proxy/a/b/dashboard/",
            Reply::success({{"clinic", {{"id", "a/b"}, {"name", "Slash"}}}}));
  // Declared outside the block below, so the registries outlive the host that reads them.
  ScreenRegistry screens;
  FeatureDialogRegistry dialogs;
  HomeFigureRegistry figures;
  registerPartners(FeatureRegistries{screens, dialogs, figures});
  {
    NavigatorHost host(router, screens);
    host.resize(1000, 700);
    host.show();
    // The slash is encoded to keep the id in one path segment; the screen then holds it decoded,
    // as a/b.
    router.push(u"/b2b/proxy/a%2Fb"_s);
    auto* screen = qobject_cast<TurnkeyProxyScreen*>(host.currentPageWidget());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->facilityId(), u"a/b"_s);
    ASSERT_TRUE(waitUntil([&] { return !screen->showsSpinner(); }));
    EXPECT_EQ(screen->findChild<QLabel*>(u"proxyTitle"_s)->text(), u"Proxy: Slash"_s);
  }
  // The host is gone by now; this also removes any page that was left for later deletion.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // With its last screen gone the shared notifier must be released as well. This is checked before
  // the locator is emptied, so the clearing cannot be what released it.
  EXPECT_TRUE(waitUntil([] { return turnkeyProvider().peek() == nullptr; }));
  serviceLocator().clear();
}

}  // namespace
}  // namespace hc
