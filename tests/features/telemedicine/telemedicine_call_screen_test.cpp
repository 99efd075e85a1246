// The call screen as a user meets it at "/telemedicine/<id>": the
// permission answer, who hosts, the layout by role and width, the waiting
// text, the controls, hanging up and coming back, and a device that cannot
// run calls. The media stack and the permission prompt are the test doubles;
// the signals go to a loopback server.

#include "features/telemedicine/ui/telemedicine_call_screen.h"
#include "core/network/api_client.h"
#include "core/service_locator.h"
#include "core/session_manager.h"
#include "features/telemedicine/data/video_call_session.h"
#include "features/telemedicine/state/video_call_notifier.h"
#include "features/telemedicine/telemedicine_area.h"
#include "features/telemedicine/ui/call_view.h"
#include "shell/auth/auth_notifier.h"
#include "shell/auth/user_profile.h"
#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/router.h"
#include "shell/navigation/ui/navigator_host.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/widget_test_fixture.h"
#include "support/fake_auth_repository.h"
#include "support/fake_clock.h"
#include "support/fake_media_engine.h"
#include "support/loopback_server.h"
#include "support/recording_message_bar.h"
#include "support/test_output.h"

#include <QLabel>
#include <QPointer>

#include <QTest>
#include <algorithm>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;

// Exercises the call screen through the real router, navigator host and API client, with fakes
// only at the edges. A test signs in with a role, which also builds the router and the host, then
// opens a call by its route and looks at the widgets, the session behind the provider and the
// requests the server received. Time moves only when a test advances the fake clock. That covers
// the signal polls and also the release of a call nobody watches, so leaving a call takes a flush
// of deferred deletes followed by a clock step.
const QString kCallSignalPath = u"/api/telemedicine/session/77/signal/"_s;

class TelemedicineScreenTest : public test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    setLanguage("en");
    // By default posts succeed and polls bring an empty list, so a call stays in its waiting state
    // until a test makes the fake peer receive a track.
    server.on("POST", kCallSignalPath, Reply::success(nullptr));
    server.on("GET", kCallSignalPath, Reply::success(test::ServerJson::array()));
    ApiClientConfig config;
    config.serverAddress = server.baseUrl();
    config.signingKey = QString::fromLatin1(test::LoopbackServer::testSigningKey());
    config.appVersion = [] { return u"1.0.0+1"_s; };
    config.clockOffset = [] { return qint64{0}; };
    client = std::make_shared<ApiClient>(std::move(config), SessionManager::instance(), clock);
    // The locator and the dialog registry are shared by the whole process. They are emptied here
    // and again in TearDown, because the entries added below capture this fixture and must not
    // outlive it.
    serviceLocator().clear();
    serviceLocator().registerLazySingleton<ApiClient>([this] { return client; });
    serviceLocator().registerLazySingleton<AuthRepository>(
        [] { return std::make_shared<test::FakeAuthRepository>(); });
    featureDialogRegistry().clear();
    // The clinical area's workspace, as this build would open it.
    featureDialogRegistry().addDialog(
        u"ClinicalWorkspaceScreen"_s, [this](const DialogArguments& arguments) {
          // Noting the id lets a test check that the text "77" in the route reaches the workspace
          // as the integer 77.
          workspaceVisitIds.push_back(arguments.integer(u"visitId"_s));
          return new QLabel(u"workspace"_s);
        });
    registerTelemedicine(FeatureRegistries{screens, featureDialogRegistry(), figures});
  }

  void TearDown() override {
    // The order matters. Dropping the host removes the screens, the flush carries out their
    // deferred deletes, and only then does the clock step find the call unwatched. The second
    // flush clears what that release leaves behind. The router goes after the host, which was
    // built on a reference to it.
    host.reset();
    flushDeletes();
    clock.advance(0ms);  // the provider lets the notifier go
    flushDeletes();
    router.reset();
    featureDialogRegistry().clear();
    serviceLocator().clear();
    // A count of one means that the session, the locator and requests still under way have let go
    // of the client. Going on earlier could leave one of them using it after the fixture has gone.
    EXPECT_TRUE(test::waitUntil([this] { return client.use_count() == 1; }));
    client.reset();
    WidgetTest::TearDown();
  }

  void signInAs(const QString& role) {
    UserProfile profile;
    profile.username = role.toLower();
    profile.role = role;
    authNotifier().applyRegisteredUser(profile);
    // Only the first sign-in builds the router and the host. A later one changes just the
    // signed-in user, so a test can switch roles and open another call in the same window.
    if (!router) {
      router = std::make_unique<Router>(appRouterConfig({{true, role}, {}, std::nullopt}));
      host = std::make_unique<NavigatorHost>(*router, screens);
    }
  }

  // Opens the call of appointment `id` at `width` px and waits until the
  // screen has asked for the devices.
  TelemedicineCallScreen* openCall(const QString& id = u"77"_s, int width = 1280) {
    // Read before the push, since opening the screen may ask for the devices at once and that
    // request has to count as new.
    const int asked = permissions.permissions->requests;
    router->push(u"/telemedicine/"_s + id);
    host->resize(width, 800);
    host->show();
    auto* screen = qobject_cast<TelemedicineCallScreen*>(host->currentPageWidget());
    EXPECT_NE(screen, nullptr);
    if (screen) {
      QPointer<TelemedicineCallScreen> alive(screen);
      // Started, asked or gone each end the wait. A refused call closes without starting, so
      // waiting for the start alone would use up the whole time limit.
      test::waitUntil(
          [&] { return !alive || alive->started() || permissions.permissions->requests > asked; });
      QCoreApplication::processEvents();
    }
    return screen;
  }

  VideoCallSession* session() {
    // Null when no notifier is alive, so callers check the result, or rely on a started call,
    // before using it.
    VideoCallNotifier* notifier = videoCallProvider().peek();
    return notifier ? notifier->session() : nullptr;
  }
  // Types come in the order the server received the posts. A body without a type yields an empty
  // string, so it still counts towards the size.
  std::vector<std::string> postedTypes() {
    std::vector<std::string> types;
    for (const auto& r : server.received("POST", kCallSignalPath))
      types.push_back(r.json().value("sdp_type", ""));
    return types;
  }
  long postedCount(const std::string& type) {
    const std::vector<std::string> types = postedTypes();
    return std::count(types.begin(), types.end(), type);
  }
  bool closed(TelemedicineCallScreen* screen) {
    QPointer<TelemedicineCallScreen> alive(screen);
    // Closed means that another page is on top or that the widget has been deleted. The QPointer
    // covers the second case without touching freed memory.
    return test::waitUntil([&] { return host->currentPageWidget() != alive.data() || !alive; });
  }
  template <typename T>
  T* find(const QString& name) {
    return host->findChild<T*>(name);
  }

  test::LoopbackServer server;
  test::FakeClock clock;
  // Has to stay below the clock: members are built from top to bottom and this one is given the
  // clock.
  test::ScopedAppClock appClockScope{clock};
  std::shared_ptr<ApiClient> client;
  ScreenRegistry screens;
  HomeFigureRegistry figures;
  std::unique_ptr<Router> router;
  std::unique_ptr<NavigatorHost> host;
  test::ScopedMessageBar messages;
  test::ScopedMediaEngine engines;
  test::ScopedMediaPermissions permissions{true, true};
  std::vector<qint64> workspaceVisitIds;
};

TEST_F(TelemedicineScreenTest, TheRoleDecidesWhoHostsTheCall) {
  struct Case {
    std::optional<QString> role;
    bool host;
  };
  // The match is exact, without trimming or case folding: "DOCTOR" hosts, while "doctor" and "
  // DOCTOR" join as guests, as does a user with no role.
  const Case cases[] = {{u"DOCTOR"_s, true},  {u"SURGEON"_s, true},  {u"HOSPITAL_ADMIN"_s, true},
                        {u"doctor"_s, false}, {u"PATIENT"_s, false}, {u" DOCTOR"_s, false},
                        {std::nullopt, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(isVideoCallHostRole(c.role), c.host) << c.role.value_or(u"(none)"_s).toStdString();
  }

  signInAs(u"DOCTOR"_s);
  TelemedicineCallScreen* screen = openCall();
  ASSERT_TRUE(screen->started());
  ASSERT_TRUE(session() && session()->isInitiator());
  // The three posts are the offer and the fake peer's two candidates. They may arrive in a
  // different order, so the offer is counted rather than looked for at a fixed place.
  ASSERT_TRUE(test::waitUntil([&] { return postedTypes().size() == 3; }));
  EXPECT_EQ(postedCount("offer"), 1);

  for (const QString& role : {u"PATIENT"_s, u"doctor"_s}) {
    SCOPED_TRACE(role.toStdString());
    // The previous call has to be gone before the record is cleared. Otherwise its polls or posts
    // could be mistaken for the guest's.
    router->go(u"/"_s);
    flushDeletes();
    clock.advance(0ms);
    server.clearReceived();
    signInAs(role);
    TelemedicineCallScreen* guest = openCall();
    ASSERT_TRUE(guest->started());
    ASSERT_TRUE(session() && !session()->isInitiator());
    // One interval brings the guest's first poll. Waiting for that request shows the session is
    // running, which gives the check for no posts its meaning.
    clock.advance(kSignalPollInterval);
    ASSERT_TRUE(
        test::waitUntil([&] { return !server.received("GET", kCallSignalPath).isEmpty(); }));
    EXPECT_TRUE(postedTypes().empty()) << "a guest waits for the offer";
  }
}

TEST_F(TelemedicineScreenTest, RefusingOnlyTheMicrophoneClosesWithTheMessage) {
  // Replaced before the screen opens, because openCall takes its request count from the object
  // that is in place at that moment.
  permissions.permissions =
      std::make_shared<test::FakeMediaPermissions>(MediaPermissionGrant{true, false});
  signInAs(u"DOCTOR"_s);
  router->go(u"/"_s);
  TelemedicineCallScreen* screen = openCall();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(closed(screen));
  ASSERT_EQ(messages->texts(), QStringList{u"Camera & Mic permissions required."_s});
  EXPECT_EQ(messages->last().background, QColor(0xF4, 0x43, 0x36));
  EXPECT_EQ(messages->last().duration, 4000ms);
  EXPECT_TRUE(engines.engines.empty()) << "no session without both devices";
  EXPECT_TRUE(server.received().isEmpty());
}

TEST_F(TelemedicineScreenTest, ADeviceWithoutAMediaStackSaysSoAndCloses) {
  // Set before the call opens, so that the engine is already unavailable when the session first
  // asks it for media.
  engines.configure = [](test::FakeMediaEngine& engine) { engine.unavailable = true; };
  signInAs(u"PATIENT"_s);
  router->go(u"/"_s);
  TelemedicineCallScreen* screen = openCall();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(closed(screen));
  ASSERT_EQ(messages->texts(), QStringList{u"Video calls are not available on this device."_s});
  EXPECT_EQ(messages->last().background, QColor(0xF4, 0x43, 0x36));
}

TEST_F(TelemedicineScreenTest, TheWorkspaceSitsBesideTheCallOnlyForAWideHost) {
  struct Case {
    QString role;
    int width;
    bool workspace;
  };
  const Case cases[] = {
      {u"DOCTOR"_s, 1280, true}, {u"PATIENT"_s, 1280, false}, {u"DOCTOR"_s, 800, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 at %2").arg(c.role).arg(c.width).toStdString());
    signInAs(c.role);
    // Ends the call of the previous case, so that each width and role is laid out by a newly
    // opened screen.
    router->go(u"/"_s);
    flushDeletes();
    clock.advance(0ms);
    TelemedicineCallScreen* screen = openCall(u"77"_s, c.width);
    ASSERT_TRUE(screen && screen->started());
    auto* call = screen->findChild<CallView*>();
    ASSERT_NE(call, nullptr);
    EXPECT_TRUE(call->isVisible());
    QWidget* pane = screen->workspacePane();
    // A missing pane and a hidden one both count as no workspace.
    EXPECT_EQ(pane && pane->isVisible(), c.workspace);
    if (c.workspace) {
      EXPECT_EQ(workspaceVisitIds.back(), 77);
      // The call gets 4 parts of the width and the workspace 6. At 1280 px that is about 512 and
      // 768, and 512 / 768 is 0.667; the tolerance allows some pixels for rounding or a gap.
      EXPECT_NEAR(double(call->width()) / pane->width(), 4.0 / 6.0, 0.02);
    } else {
      EXPECT_EQ(call->width(), screen->width());
    }
  }
}

TEST_F(TelemedicineScreenTest, WaitingTextUntilThePeerAndTheMicButtonShowsItsState) {
  signInAs(u"PATIENT"_s);
  TelemedicineCallScreen* screen = openCall();
  ASSERT_TRUE(screen && screen->started());
  auto* waiting = screen->findChild<QLabel*>(u"callWaitingText"_s);
  ASSERT_NE(waiting, nullptr);
  EXPECT_TRUE(waiting->isVisible());
  EXPECT_EQ(waiting->text(), u"Waiting for peer to join securely..."_s);
  EXPECT_NE(screen->findChild<QWidget*>(u"callLocalPreview"_s), nullptr);

  auto* mic = screen->findChild<CallButton*>(u"callMicButton"_s);
  ASSERT_NE(mic, nullptr);
  EXPECT_EQ(mic->iconName(), u"mic"_s);
  QTest::mouseClick(mic, Qt::LeftButton);
  // Checked straight after the click with no wait, so the toggle and the repaint of the button's
  // state have to happen within the click itself.
  EXPECT_TRUE(session()->isMicMuted());
  EXPECT_EQ(mic->colour(), QColor(0xF4, 0x43, 0x36));
  EXPECT_EQ(mic->iconName(), u"mic_off"_s);
  QTest::mouseClick(mic, Qt::LeftButton);
  EXPECT_EQ(mic->iconName(), u"mic"_s);
  EXPECT_NE(mic->colour(), QColor(0xF4, 0x43, 0x36));

  auto* camera = screen->findChild<CallButton*>(u"callCameraButton"_s);
  QTest::mouseClick(camera, Qt::LeftButton);
  EXPECT_EQ(camera->iconName(), u"videocam_off"_s);
  EXPECT_TRUE(session()->isVideoOff());

  // The peer's track alone ends the waiting state; no answer has been exchanged in this test.
  engines.last()->peer()->receiveRemoteTrack();
  EXPECT_FALSE(waiting->isVisible());
}

TEST_F(TelemedicineScreenTest, HangingUpEndsTheCallAndReopeningStartsAFreshOne) {
  signInAs(u"DOCTOR"_s);
  router->go(u"/"_s);
  TelemedicineCallScreen* screen = openCall();
  ASSERT_TRUE(screen && screen->started());
  // Held from outside so that the tracks can still be examined once the session has dropped its
  // stream. The peer is only watched, since it may be destroyed together with the session.
  const std::shared_ptr<MediaStream> firstStream = engines.last()->localStream;
  QPointer<test::FakePeerConnection> firstPeer = engines.last()->peer();

  QTest::mouseClick(screen->findChild<CallButton*>(u"callHangUpButton"_s), Qt::LeftButton);
  ASSERT_TRUE(closed(screen));
  flushDeletes();
  clock.advance(0ms);
  EXPECT_EQ(videoCallProvider().peek(), nullptr) << "nobody watches the call any more";
  for (const auto& track : firstStream->tracks()) EXPECT_TRUE(track->isStopped());
  // Either outcome is a proper end: the connection was destroyed, or it is still there but closed.
  EXPECT_TRUE(!firstPeer || firstPeer->closed);

  server.clearReceived();
  // Opened by hand rather than with openCall, which may return as soon as the devices are asked
  // for. This test needs the second call to have started.
  router->push(u"/telemedicine/77"_s);
  auto* again = qobject_cast<TelemedicineCallScreen*>(host->currentPageWidget());
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return again->started(); }));
  // A second engine shows that a new session was built instead of the ended one being taken up
  // again.
  EXPECT_EQ(engines.engines.size(), 2u);
  ASSERT_TRUE(test::waitUntil([&] { return postedCount("offer") == 1; }));
  EXPECT_NE(session(), nullptr);
}

TEST_F(TelemedicineScreenTest, ScreenshotsInBothLanguages) {
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const QString suffix = u"_"_s + QString::fromLatin1(language);
    signInAs(u"DOCTOR"_s);
    router->go(u"/"_s);
    // Frees the call of the previous language, so the screen is built anew with the current texts
    // and is back in its waiting state for the first picture.
    flushDeletes();
    clock.advance(0ms);
    TelemedicineCallScreen* screen = openCall();
    ASSERT_TRUE(screen && screen->started());
    QCoreApplication::processEvents();
    test::saveScreenshot(*host, u"telemedicine"_s, u"call_waiting"_s + suffix);
    engines.last()->peer()->receiveRemoteTrack();
    QCoreApplication::processEvents();
    test::saveScreenshot(*host, u"telemedicine"_s, u"call_connected_host"_s + suffix);
  }
}

}  // namespace
}  // namespace hc
