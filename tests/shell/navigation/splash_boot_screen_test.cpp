/*
 * Checks the start-up splash against a fake clock and fake work, and the storage pre-warm against
 * a real storage in a temporary folder. In the splash tests startApp() sets the sign-in state,
 * registers the page and shows the root; the tests then advance the clock and call settleSplash()
 * so that due steps run. They read the outcome from the page's progress and status, the router's
 * location and the first-frame hold, which stays held until the splash hands over. The pre-warm
 * tests call prewarmStorage() directly and steer it with hooks over a shared Hydration record.
 */
#include "shell/navigation/ui/splash_boot_screen.h"
#include "core/first_frame_hold.h"
#include "core/i18n/locale_notifier.h"
#include "core/storage/encrypted_storage.h"
#include "fake_auth_state.h"
#include "shell/navigation/router_provider.h"
#include "shell/navigation/ui/root_app.h"
#include "shell/navigation/ui/router_pages.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_secure_storage.h"
#include "support/log_capture.h"
#include "support/recording_crash_reporter.h"
#include "support/test_output.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace hc {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// Qt does not deliver deferred deletes in a plain processEvents() call made outside an event loop,
// so they are sent by hand. The first pass runs the work that replaces pages, the middle call
// deletes those pages, and the last pass handles whatever the deletion posted.
void settleSplash() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// The application's root over a provider whose splash pages use fake work on
// a fake clock.
class SplashTest : public ::testing::Test {
 protected:
  // The hold is taken before the app exists, so a test can tell that the splash itself let it go.
  void SetUp() override { FirstFrameHold::instance().hold(); }
  void TearDown() override {
    // Steps still waiting on the clock run out, so no page's work is left
    // suspended when the test ends.
    clock.advance(10s);
    settleSplash();
    FirstFrameHold::instance().release();
    testing::resetLocaleNotifier();
  }

  // The order matters: the sign-in state is set before the provider is made over it, and the
  // splash page is registered before the root is shown, as the root opens on it.
  void startApp(AuthRedirectInput auth) {
    authState.current = std::move(auth);
    provider = std::make_unique<RouterProvider>(RouterProvider::Options{authState.source(), {}},
                                                &authState, &test::FakeAuthState::changed);
    SplashBootWork work;
    work.clock = &clock;
    work.loadMasterKey = [this]() -> QCoro::Task<> {
      // The call is counted before it may throw, so a failed load still shows up in keyLoads.
      ++keyLoads;
      if (failKeyLoad) throw std::runtime_error("keystore unavailable");
      co_return;
    };
    work.prewarmStorage = [this]() -> QCoro::Task<> {
      ++prewarms;
      co_return;
    };
    registerSplashBootScreen(registry, *provider, work);
    root = std::make_unique<RootApp>(*provider, registry);
    root->resize(900, 700);
    root->show();
    settleSplash();  // the steps start from the event loop
  }

  // Gives null once the current page is something else; the cast is what tells a splash from the
  // screens that follow it.
  SplashBootScreen* splash() const {
    return qobject_cast<SplashBootScreen*>(root->navigator()->currentPageWidget());
  }
  // An empty string means there is no splash or no status label, so a comparison fails instead of
  // crashing.
  QString shownStatus() const {
    auto* label = splash() ? splash()->findChild<QLabel*>(u"splashStatus"_s) : nullptr;
    return label ? label->text() : QString();
  }
  QString shownScreen() const {
    auto* page = qobject_cast<ScreenPlaceholderPage*>(root->navigator()->currentPageWidget());
    return page ? page->screenName() : QString();
  }

  test::FakeClock clock;
  test::FakeAuthState authState;
  ScreenRegistry registry;
  std::unique_ptr<RouterProvider> provider;
  std::unique_ptr<RootApp> root;
  int keyLoads = 0;
  int prewarms = 0;
  bool failKeyLoad = false;
};

// The waits add up to 1040 ms: 180, 200, 220, 180 and 260. A step is looked at when it starts, one
// millisecond before its end and at its end, so being early or late by 1 ms fails the test.
TEST_F(SplashTest, RunsTheFiveTimedStepsInOrderThenHandsOverToTheRedirects) {
  struct Case {
    AuthRedirectInput auth;
    QString location;
    QString screen;
  };
  // The role of the second case has spaces around it and is in lower case, and must still lead to
  // the doctor's dashboard.
  const Case cases[] = {
      {{false, {}}, u"/login"_s, u"LoginScreen"_s},
      {{true, u" doctor "_s}, u"/doctor/dashboard"_s, u"DoctorDashboardScreen"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location.toStdString());
    // In the first case this repeats the hold from SetUp(), and one release still has to end it.
    // The second case needs it because the first one ended with the hold released.
    FirstFrameHold::instance().hold();
    startApp(c.auth);
    ASSERT_NE(splash(), nullptr);
    EXPECT_EQ(root->router().location(), u"/splash"_s);
    EXPECT_TRUE(splash()->started());

    // Arabic is the language until another is chosen.
    struct Step {
      std::chrono::milliseconds wait;
      double progress;
      QString arabic;
    };
    const auto& profile = EditionProfile::current();
    const Step steps[] = {
        {180ms, 0.22, u"التحقق من التشفير العتادي وقواعد البيانات المحلية..."_s},
        {200ms, 0.46, u"تهيئة بيئة العمل السريرية: "_s + profile.nameAr + u"..."_s},
        {220ms, 0.72, u"مزامنة كتالوج الفحوصات والتعرفة الطبية الموحدة..."_s},
        {180ms, 0.90, u"فحص تشفير الجلسة والاعتمادات السريرية..."_s},
        {260ms, 1.0, u"اكتملت التهيئة بنجاح! جاري إطلاق المنظومة..."_s},
    };
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(i + 1);
      ASSERT_NE(splash(), nullptr);
      EXPECT_DOUBLE_EQ(splash()->progress(), steps[i].progress);
      EXPECT_EQ(shownStatus(), steps[i].arabic);
      EXPECT_EQ(keyLoads, 1);
      // The key load belongs to the first step and the pre-warm to the second, so prewarms is 0 at
      // i = 0 and 1 from i = 1 on. Neither may run again in a later step.
      EXPECT_EQ(prewarms, i >= 1 ? 1 : 0);
      // Nothing moves a millisecond before the step's wait is over.
      clock.advance(steps[i].wait - 1ms);
      settleSplash();
      EXPECT_DOUBLE_EQ(splash()->progress(), steps[i].progress);
      EXPECT_TRUE(FirstFrameHold::instance().isHeld());
      // This last millisecond completes the wait: for the first step 179 + 1 = 180 ms. The next
      // round then finds the second step, at 0.46.
      clock.advance(1ms);
      settleSplash();
    }
    EXPECT_FALSE(FirstFrameHold::instance().isHeld());
    EXPECT_EQ(root->router().location(), c.location);
    EXPECT_EQ(shownScreen(), c.screen);

    // The root goes first because it was built over the provider and the registry. The registry is
    // replaced since its splash entry was registered with the provider that is now gone, and
    // startApp() registers a new one.
    root.reset();
    provider.reset();
    registry = ScreenRegistry();
    keyLoads = prewarms = 0;
    settleSplash();
  }
}

// The key load fails in the first step, so the clock need not move to reach the login page, and
// the second step's pre-warm is never called.
TEST_F(SplashTest, AFailedStepReportsAndGoesToLoginAtOnce) {
  test::LogCapture log;
  failKeyLoad = true;
  startApp({false, {}});
  settleSplash();
  EXPECT_EQ(root->router().location(), u"/login"_s);
  EXPECT_EQ(shownScreen(), u"LoginScreen"_s);
  EXPECT_FALSE(FirstFrameHold::instance().isHeld());
  EXPECT_EQ(prewarms, 0);
  EXPECT_TRUE(log.contains(LogLevel::error, u"Initialization pipeline execution failure"_s))
      << log.allText().toStdString();
  EXPECT_TRUE(log.allText().contains(u"keystore unavailable"_s));
  // The failed page's timers are gone: nothing navigates later.
  clock.advance(2s);
  settleSplash();
  EXPECT_EQ(root->router().location(), u"/login"_s);
}

// The first page's steps end at 180, 380, 600, 780 and 1040 ms. The new page starts at 400 ms, so
// its own 1040 ms end at 1440. The test stops at 400, 1040 and 1440 ms to see that the first
// page's end changes nothing and the second one's releases the hold and navigates.
TEST_F(SplashTest, APageReplacedWhileItsStepsRunLeavesNavigationAndTheHoldToTheNewPage) {
  startApp({false, {}});
  clock.advance(400ms);  // the first page is in its third step
  settleSplash();
  // Publishing a new sign-in state makes the provider build again, which puts a second splash in
  // place of the first; hence two builds and two key loads.
  authState.publish({true, u"LAB_TECH"_s});
  settleSplash();
  ASSERT_NE(splash(), nullptr);
  EXPECT_EQ(root->router().location(), u"/splash"_s);
  EXPECT_EQ(provider->builds(), 2);
  EXPECT_EQ(keyLoads, 2);

  // The first page's steps end now; it was removed, so nothing happens.
  clock.advance(640ms);
  settleSplash();
  EXPECT_TRUE(FirstFrameHold::instance().isHeld());
  EXPECT_EQ(root->router().location(), u"/splash"_s);

  clock.advance(400ms);  // the new page's steps end
  settleSplash();
  EXPECT_FALSE(FirstFrameHold::instance().isHeld());
  // The destination comes from the state published at 400 ms, not from the signed-out state the
  // app started with, which would lead to /login.
  EXPECT_EQ(root->router().location(), u"/lis/accession"_s);
  EXPECT_EQ(shownScreen(), u"AccessionScreen"_s);
}

TEST_F(SplashTest, EnglishTextsAndTheBadgeFollowTheLanguage) {
  startApp({false, {}});
  const auto& profile = EditionProfile::current();
  // The two labels are looked up once and read again after the switch, so the page has to change
  // its texts in place instead of building new labels.
  auto* badge = splash()->findChild<QLabel*>(u"splashBadgeText"_s);
  auto* name = splash()->findChild<QLabel*>(u"splashEditionName"_s);
  ASSERT_NE(badge, nullptr);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), profile.nameAr);
  EXPECT_EQ(badge->text(),
            profile.editionKey.toUpper() + u" • مشفر بالكامل (E2E) • معتمد دون اتصال"_s);
  EXPECT_EQ(badge->font().family(), u"Cairo"_s);

  test::LogCapture log;  // the save has no session here: it is logged, the switch stays
  test::await(LocaleNotifier::instance().setLanguage(u"en"_s));
  EXPECT_EQ(name->text(), profile.nameEn);
  EXPECT_EQ(badge->text(),
            profile.editionKey.toUpper() + u" • E2E Encrypted • Offline-First Certified"_s);
  EXPECT_EQ(badge->font().family(), u"monospace"_s);
  EXPECT_EQ(shownStatus(), u"Validating hardware keystore & encrypted storage engines..."_s);
}

TEST_F(SplashTest, AStatusFadesThroughAndALongStatusRunsWiderThanTheBar) {
  // The fake clock is not advanced in this test, so the page stays in its first step and does not
  // put a later step's status over the ones set below.
  startApp({false, {}});
  ASSERT_NE(splash(), nullptr);
  QTest::qWait(1000);  // the logo and the names fade in (900 ms) for the screenshots
  const auto& profile = EditionProfile::current();
  // The second step's status names the edition: the longest line.
  const Bilingual validating{u"التحقق من التشفير العتادي وقواعد البيانات المحلية..."_s,
                             u"Validating hardware keystore & encrypted storage engines..."_s};
  const Bilingual initializing{u"تهيئة بيئة العمل السريرية: "_s + profile.nameAr + u"..."_s,
                               u"Initializing clinical workspace: "_s + profile.nameEn + u"..."_s};
  for (const char* language : {"ar", "en"}) {
    test::LogCapture log;  // saving the language has no session here
    test::await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(language)));
    for (const QSize size : {QSize(960, 640), QSize(1280, 820)}) {
      const QString name = u"%1x%2_%3"_s.arg(size.width()).arg(size.height()).arg(language);
      SCOPED_TRACE(name.toStdString());
      root->resize(size);
      // The first status is taken to the end of its fade (1.0) to make it the old text. The next
      // setStatus() then starts a fade from it to the longer one.
      splash()->setStatus(validating, 0.22);
      splash()->holdStatusFadeAt(1.0);
      splash()->setStatus(initializing, 0.46);
      settleSplash();
      const QString old = validating.pick(QString::fromLatin1(language));
      const QString now = initializing.pick(QString::fromLatin1(language));

      // Half-way through the fade the old text is gone before the new one
      // shows: never both at once.
      splash()->holdStatusFadeAt(0.25);
      EXPECT_EQ(splash()->shownStatusText(), old);
      splash()->holdStatusFadeAt(0.75);
      EXPECT_EQ(splash()->shownStatusText(), now);
      // At 0.4 the fade is still in its first half, so the picture shows the old text on its way
      // out.
      splash()->holdStatusFadeAt(0.4);
      test::saveScreenshot(*root, u"navigation"_s, u"splash_mid_fade_%1"_s.arg(name));

      auto* status = splash()->findChild<QLabel*>(u"splashStatus"_s);
      auto* bar = splash()->findChild<QWidget*>(u"splashProgress"_s);
      ASSERT_NE(status, nullptr);
      ASSERT_NE(bar, nullptr);
      // The label must be wider than the bar, and the new text, measured in the label's own font,
      // must fit inside its margins, or it would not stay whole on one line.
      EXPECT_GT(status->width(), bar->width());
      EXPECT_LE(QFontMetrics(status->font()).horizontalAdvance(now), status->contentsRect().width())
          << "one line";
    }
  }
}

// The pre-warm over a real storage of this process.
class PrewarmTest : public ::testing::Test {
 protected:
  PrewarmTest() { storage = makeStorage(secure, zorel, u"one"_s); }

  // The storage is given a pointer to the store, so the store has to outlive it; the members below
  // are declared in that order, as C++ destroys them in reverse. The machine name gives a storage
  // its own folders, so "one" and "two" share no files.
  std::unique_ptr<EncryptedStorage> makeStorage(std::shared_ptr<test::FakeSecureStorage> secrets,
                                                store::Zorel& store, const QString& machine) {
    EncryptedStorage::Options options;
    options.secureStorage = std::move(secrets);
    const QString root = dir.path() + u'/' + machine;
    options.folders = StorageFolders{root + u"/support"_s, root + u"/documents"_s};
    options.flavor = AppFlavor::veltaris;
    options.zorel = &store;
    options.clock = &clock;
    return std::make_unique<EncryptedStorage>(std::move(options));
  }

  // What the fake hooks answer, and how often the hydration was started. The defaults describe a
  // signed-in user whose facility is not hydrated yet, the case in which a start is expected.
  struct Hydration {
    bool hydrated = false;
    bool failCheck = false;
    bool signedIn = true;
    int started = 0;
  };
  // The hooks are, in order: is it hydrated already, start it, is someone signed in. Each holds a
  // share of the record and reads it when called, so a test may change a flag between two
  // pre-warms.
  static FacilityHydrationHooks hooksFor(std::shared_ptr<Hydration> h) {
    return {[h]() -> QCoro::Task<bool> {
              if (h->failCheck) throw std::runtime_error("hydration flag unreadable");
              co_return h->hydrated;
            },
            [h]() -> QCoro::Task<> {
              ++h->started;
              co_return;
            },
            [h]() -> QCoro::Task<bool> { co_return h->signedIn; }};
  }

  QTemporaryDir dir;
  test::FakeClock clock;
  std::shared_ptr<test::FakeSecureStorage> secure = std::make_shared<test::FakeSecureStorage>();
  store::Zorel zorel;
  std::unique_ptr<EncryptedStorage> storage;
  test::LogCapture log;
};

TEST_F(PrewarmTest, OpensMissingBoxesWithTheirOwnFolderAndKey) {
  auto h = std::make_shared<Hydration>();
  // Nothing has opened the storage in this test, so the pre-warm must open the boxes itself.
  test::await(prewarmStorage(*storage, hooksFor(h)));
  for (const auto name :
       {core_boxes::syncQueueRecords, core_boxes::emrOfflineCache, core_boxes::userProfiles})
    EXPECT_TRUE(zorel.isBoxOpen(name)) << name;
  // The edition boxes sit in the edition folder, as a normal start puts them.
  EXPECT_TRUE(QFile::exists(storage->editionFolder() + u"/user_profiles.zorel"_s));
  EXPECT_TRUE(QFile::exists(storage->editionFolder() + u"/emr_offline_cache.zorel"_s));
  EXPECT_TRUE(QFile::exists(storage->documentsFolder() + u"/sync_queue_records.zorel"_s));
  EXPECT_EQ(h->started, 1);
  EXPECT_TRUE(log.messages(LogLevel::warning).isEmpty()) << log.allText().toStdString();
}

TEST_F(PrewarmTest, StartsTheHydrationOnlyWhenNeededAndNeverFails) {
  // Here the core boxes are mounted beforehand, which leaves the decision about the hydration as
  // the thing under test.
  test::await(storage->openEncryptedStorage());
  test::await(storage->mountCoreBoxes());

  auto hydrated = std::make_shared<Hydration>();
  hydrated->hydrated = true;
  test::await(prewarmStorage(*storage, hooksFor(hydrated)));
  EXPECT_EQ(hydrated->started, 0);

  // A check that throws ends as a warning: await() returns normally, and the hydration is not
  // started while its state is unknown.
  auto failing = std::make_shared<Hydration>();
  failing->failCheck = true;
  test::await(prewarmStorage(*storage, hooksFor(failing)));
  EXPECT_EQ(failing->started, 0);
  EXPECT_TRUE(log.contains(LogLevel::warning,
                           u"Pre-warm storage non-fatal check: hydration flag unreadable"_s))
      << log.allText().toStdString();

  // With no hooks at all the pre-warm must still finish, leaving just a log line about it.
  test::await(prewarmStorage(*storage, {}));
  EXPECT_TRUE(log.allText().contains(u"Facility hydration is not available"_s));

  // The first start, before anyone signed in: the server would refuse it.
  auto signedOut = std::make_shared<Hydration>();
  signedOut->signedIn = false;
  test::await(prewarmStorage(*storage, hooksFor(signedOut)));
  EXPECT_EQ(signedOut->started, 0);
  EXPECT_TRUE(log.contains(LogLevel::info, u"Facility hydration waits for the first sign-in."_s));
  signedOut->signedIn = true;  // the splash after the sign-in starts it
  test::await(prewarmStorage(*storage, hooksFor(signedOut)));
  EXPECT_EQ(signedOut->started, 1);

  // A key that cannot be read is only a warning too.
  auto lockedSecrets = std::make_shared<test::FakeSecureStorage>();
  lockedSecrets->unavailable = true;
  store::Zorel otherStore;
  auto locked = makeStorage(lockedSecrets, otherStore, u"two"_s);
  // The log already holds a warning from the failing check above, so the locked storage is judged
  // by the increase, which must be exactly one.
  const auto warningsBefore = log.messages(LogLevel::warning).size();
  test::await(prewarmStorage(*locked, {}));
  EXPECT_EQ(log.messages(LogLevel::warning).size(), warningsBefore + 1);
  EXPECT_FALSE(otherStore.isBoxOpen(core_boxes::userProfiles));
}

}  // namespace
}  // namespace hc
