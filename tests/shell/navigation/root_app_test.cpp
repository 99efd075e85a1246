/*
 * Runs the app's root widget on a fake sign-in state and checks the two things it follows. Each
 * published auth state makes the provider build a new router, which starts at "/splash" with a new
 * navigator; a language change moves the default QLocale and Qt's own texts. The replaced router
 * and navigator go through deferred deletion, so the test holds them in QPointers and calls
 * settleRoot before it expects them gone.
 */
#include "shell/navigation/ui/root_app.h"
#include "core/edition_profile.h"
#include "core/i18n/locale_notifier.h"
#include "fake_auth_state.h"
#include "shell/navigation/router_provider.h"
#include "shell/navigation/ui/router_pages.h"
#include "support/await.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// processEvents alone does not run a deleteLater made outside an event loop, so the DeferredDelete
// events are sent by hand, for all objects.
void settleRoot() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Works because the registry stays empty and pages are placeholders; another page type gives an
// empty string, which fails the comparison.
QString shownScreen(RootApp& root) {
  auto* page = qobject_cast<ScreenPlaceholderPage*>(root.navigator()->currentPageWidget());
  return page ? page->screenName() : QString();
}

class RootAppTest : public ::testing::Test {
 protected:
  // The notifier is shared by the whole process, so a language set here would reach the next test.
  void TearDown() override { testing::resetLocaleNotifier(); }

  test::FakeAuthState auth;
  RouterProvider provider{RouterProvider::Options{auth.source(), {}}, &auth,
                          &test::FakeAuthState::changed};
  ScreenRegistry registry;
};

TEST_F(RootAppTest, EveryNewAuthStateBuildsANewRouterThatStartsAgainAtSplash) {
  EXPECT_EQ(provider.currentRouter(), nullptr);  // built on the first read, by the root
  RootApp root(provider, registry);
  root.resize(800, 600);
  root.show();
  EXPECT_EQ(root.windowTitle(), EditionProfile::current().nameEn);
  EXPECT_EQ(provider.builds(), 1);
  EXPECT_EQ(root.router().location(), u"/splash"_s);

  root.router().go(u"/"_s);
  EXPECT_EQ(root.router().location(), u"/login"_s);
  QPointer<Router> first = &root.router();
  QPointer<NavigatorHost> firstHost = root.navigator();

  // A sign-in starts: even a state the redirects cannot tell apart rebuilds.
  auth.publish({false, {}});
  EXPECT_EQ(provider.builds(), 2);
  EXPECT_NE(&root.router(), first.data());
  EXPECT_TRUE(provider.isCurrent(&root.router()));
  EXPECT_EQ(root.router().location(), u"/splash"_s);
  EXPECT_EQ(shownScreen(root), u"SplashBootScreen"_s);
  EXPECT_TRUE(root.navigator()->isVisible());
  // The old router no longer follows the state and goes with its pages.
  ASSERT_TRUE(first);
  EXPECT_EQ(first->location(), u"/login"_s);
  settleRoot();
  EXPECT_FALSE(first);
  EXPECT_FALSE(firstHost);

  auth.publish({true, u"receptionist"_s});
  EXPECT_EQ(provider.builds(), 3);
  root.router().go(u"/"_s);
  EXPECT_EQ(root.router().location(), u"/reception/queue"_s);
  EXPECT_EQ(shownScreen(root), u"FrontDeskScreen"_s);
  // The "/" redirect reads the state when it runs.
  auth.current = {true, u"NURSE"_s};
  // current was set without publish, so this is still the receptionist's router, yet "/" now leads
  // to the nurse's start path.
  root.router().go(u"/"_s);
  EXPECT_EQ(root.router().location(), u"/hospital/interactive-map"_s);
}

TEST_F(RootAppTest, FollowsTheLanguageWithTheDefaultLocaleAndTheToolkitTexts) {
  RootApp root(provider, registry);
  EXPECT_EQ(QLocale().language(), QLocale::Arabic);
  // A Qt install may lack this catalogue; the text then stays "Cancel", and the last check still
  // holds.
  const bool arabicCatalogue =
      QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + u"/qtbase_ar.qm"_s);
  const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
  if (arabicCatalogue) {
    EXPECT_NE(cancel, u"Cancel"_s);
  }

  test::LogCapture log;  // no session to save the choice in: logged, the switch stays
  test::await(LocaleNotifier::instance().setLanguage(u"en"_s));
  EXPECT_EQ(QLocale().language(), QLocale::English);
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Cancel"_s);
  test::await(LocaleNotifier::instance().setLanguage(u"ar"_s));
  EXPECT_EQ(QLocale().language(), QLocale::Arabic);
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
}

}  // namespace
}  // namespace hc
