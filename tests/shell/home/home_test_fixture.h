#pragma once
// Common set-up of the role home tests: a signed-in auth notifier over the
// fake repository, a router over the application's route table, a figure
// registry the test fills, the notification bell over a loopback server, a
// fake clock, recorded messages and launches.

#include "shell/home/ui/role_home_screen.h"

#include "core/edition_profile.h"
#include "core/notifications/notification_fixture.h"
#include "shell/auth/auth_notifier.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/router.h"
#include "shell/widgets/widget_test_fixture.h"
#include "support/await.h"
#include "support/fake_auth_repository.h"
#include "support/fake_google_sign_in_client.h"
#include "support/fake_url_launcher.h"
#include "support/log_capture.h"
#include "support/recording_crash_reporter.h"
#include "support/recording_message_bar.h"

#include "core/ui/elided_label.h"
#include "shell/widgets/ui/app_card.h"

#include <QAbstractButton>

namespace hc::test {

// A figure source a test drives.
class FakeHomeFigures : public HomeFigureSource {
 public:
  HomeFigureValues figures() const override { return values; }
  void refresh() override { ++refreshes; }
  void publish(HomeFigureValues next) {
    values = next;
    Q_EMIT figuresChanged();
  }

  HomeFigureValues values;
  int refreshes = 0;
};

class HomeScreenTest : public WidgetTest, public NotificationFixture {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    hc::testing::overrideEditionProfile(AppFlavor::veltaris);
    setLanguage("en");
    auth = std::make_unique<AuthNotifier>(
        repository, session, google,
        [](std::optional<UserProfile>) -> QCoro::Task<> { co_return; });
    QCoreApplication::processEvents();
    centre = makeNotifier();
    router = std::make_unique<Router>(
        appRouterConfig({{true, QStringLiteral("SUPERUSER")}, {}, std::nullopt}));
    registry.add(HomeRoleGroup::doctor, [this]() -> HomeFigureSource& { return doctorFigures; });
    registry.add(HomeRoleGroup::frontDesk, [this]() -> HomeFigureSource& { return deskFigures; });
    clock.setNow(QDateTime(QDate(2026, 12, 16), QTime(9, 30)));
  }
  void TearDown() override {
    page.reset();
    QCoreApplication::processEvents();
    // Let the centre's first load come back before the server goes; a load
    // still waiting then would never finish.
    EXPECT_TRUE(waitUntil([this] { return centre->callsInProgress() == 0; }));
    centre.reset();
    auth.reset();
    hc::testing::resetEditionProfile();
    WidgetTest::TearDown();
  }

  // Signs in a user of `role` (none: nobody) and shows the home at `width`.
  RoleHomeScreen& show(std::optional<QString> role, int width = 1280,
                       const QString& fullName = QStringLiteral("Huda Saleh")) {
    if (role) {
      UserProfile user;
      user.id = 7;
      user.fullName = fullName;
      user.role = *role;
      auth->applyRegisteredUser(user);
    }
    page = std::make_unique<RoleHomeScreen>(
        *router, *auth, RoleHomeScreen::Options{&registry, centre.get(), &clock});
    page->resize(width, 900);
    page->show();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    return *page;
  }

  template <typename T = QWidget>
  T* find(const QString& name) const {
    return page->findChild<T*>(name);
  }
  // The shown texts of the children called `name` of `parent`, in order.
  static QStringList textsOf(const QWidget* parent, const QString& name) {
    QStringList texts;
    for (const ElidedLabel* label : parent->findChildren<ElidedLabel*>(name)) {
      texts << label->text();
    }
    return texts;
  }
  // The object names of the tiles in `grid`, in layout order.
  QStringList tilesOf(const QString& grid, const QString& prefix) const {
    QStringList names;
    for (const AppCard* card : find<QWidget>(grid)->findChildren<AppCard*>()) {
      if (card->objectName().startsWith(prefix)) names << card->objectName().mid(prefix.size());
    }
    return names;
  }

  LogCapture log;
  ScopedCrashReporter crash;
  ScopedMessageBar messages;
  ScopedUrlLauncher launcher;
  std::shared_ptr<FakeAuthRepository> repository = std::make_shared<FakeAuthRepository>();
  std::shared_ptr<FakeGoogleSignInClient> google = std::make_shared<FakeGoogleSignInClient>();
  std::unique_ptr<AuthNotifier> auth;
  std::unique_ptr<NotificationCentreNotifier> centre;
  std::unique_ptr<Router> router;
  HomeFigureRegistry registry;
  FakeHomeFigures doctorFigures;
  FakeHomeFigures deskFigures;
  std::unique_ptr<RoleHomeScreen> page;
};

}  // namespace hc::test
