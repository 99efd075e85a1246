#pragma once
// A signed-in router shown through a NavigatorHost whose shell slot is the
// AppShell, over a fake session; sheets, the hub and messages run instantly.

#include "../widgets/widget_test_fixture.h"
#include "core/edition_profile.h"
#include "core/service_locator.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/ui/app_shell.h"
#include "shell/navigation/ui/navigator_host.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/quick_actions/ui/quick_action_hub.h"
#include "support/fake_shell_session.h"

#include <memory>

namespace hc::test {

class ShellTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    hc::testing::overrideEditionProfile(AppFlavor::sumaro);
    QuickActionHub::setAnimationDuration(0);
    serviceLocator().clear();
    featureDialogRegistry().clear();
  }
  void TearDown() override {
    host.reset();
    router.reset();
    flushDeletes();
    featureDialogRegistry().clear();
    serviceLocator().clear();
    QuickActionHub::setAnimationDuration(320);
    hc::testing::resetEditionProfile();
    WidgetTest::TearDown();
  }

  // Signs `user` in and shows `location` in a window of `width` x `height`.
  void start(std::optional<ShellUser> user, const QString& location, int width = 1000,
             int height = 720) {
    session.setUser(user);
    const QString role = user ? user->role : QString();
    RouterConfig config = appRouterConfig({{true, role}, {}, std::nullopt});
    // Without the redirects a signed-in router may show "/login" too.
    if (!withRedirects) config.redirect = nullptr;
    router = std::make_unique<Router>(std::move(config));
    host = std::make_unique<NavigatorHost>(*router, registry, [this](QWidget* parent) {
      return new AppShell(*router, session, parent);
    });
    host->resize(width, height);
    host->show();
    router->go(location);
  }

  AppShell* shell() const { return qobject_cast<AppShell*>(host->shellSlot()); }

  bool withRedirects = true;
  FakeShellSession session;
  ScreenRegistry registry;
  std::unique_ptr<Router> router;
  std::unique_ptr<NavigatorHost> host;
};

inline ShellUser userWithRole(const QString& role,
                              const QString& facilityType = QStringLiteral("clinic")) {
  return ShellUser{QStringLiteral("Dr. Huda Saleh"), role, QStringLiteral("14"), facilityType};
}

}  // namespace hc::test
