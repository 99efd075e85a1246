#pragma once
// A feature's screens as the application shows them: a signed-in router over
// the application's route table, shown through a NavigatorHost whose shell
// slot is the AppShell (bars, drawer, the quick-action hub in the bottom end
// corner), the screens built by the feature test's own registry.
//
//   test::ShellFrame frame(screens, ShellUser{u"Dr. Huda"_s, u"SURGEON"_s, u"14"_s,
//                                             u"hospital"_s});
//   frame.go(u"/hospital/ot-board"_s);
//   QWidget* hit = test::clickThroughWindow(button);   // the widget the click reached
//
// Needs the shell library (feature and shell tests link it).

#include "shell/navigation/route_table.h"
#include "shell/navigation/ui/app_shell.h"
#include "shell/navigation/ui/navigator_host.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/quick_action_hub.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "support/await.h"
#include "support/fake_shell_session.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <memory>

namespace hc::test {

class ShellFrame {
 public:
  // `registry` must outlive the frame.
  ShellFrame(const ScreenRegistry& registry, const ShellUser& user, QSize size = QSize(1000, 720)) {
    session.setUser(user);
    RouterConfig config = appRouterConfig({{true, user.role}, {}, std::nullopt});
    config.redirect = nullptr;
    router = std::make_unique<Router>(std::move(config));
    host = std::make_unique<NavigatorHost>(*router, registry, [this](QWidget* parent) {
      return new AppShell(*router, session, parent);
    });
    host->resize(size);
    host->show();
  }

  ~ShellFrame() {
    host.reset();
    router.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void go(const QString& location) {
    router->go(location);
    QCoreApplication::processEvents();
  }

  AppShell* shell() const { return qobject_cast<AppShell*>(host->shellSlot()); }
  QWidget* page() const { return host->currentPageWidget(); }

  FakeShellSession session;
  std::unique_ptr<Router> router;
  std::unique_ptr<NavigatorHost> host;
};

// Clicks the point `inWindow` of `window`, or the centre of `target`, the way the window routes a
// click: the deepest widget under that point (masks and stacking count, so a widget lying over
// `target` takes it) gets the press and the release. Returns the widget that got them.
inline QWidget* clickInWindow(QWidget* window, QPoint inWindow) {
  QWidget* hit = window->childAt(inWindow);
  if (!hit) hit = window;
  QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFrom(window, inWindow));
  return hit;
}
inline QWidget* clickThroughWindow(QWidget* target) {
  QWidget* window = target->window();
  return clickInWindow(window, target->mapTo(window, target->rect().center()));
}

// Whether `widget` is `ancestor` or lies inside it.
inline bool isInside(const QWidget* widget, const QWidget* ancestor) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (w == ancestor) return true;
  }
  return false;
}

// The content of type T of an open bottom sheet over `window`, or nullptr.
template <typename T>
T* openSheetContent(const QWidget* window) {
  for (BottomSheet* sheet : window->findChildren<BottomSheet*>()) {
    if (!sheet->isOpen()) continue;
    if (auto* content = qobject_cast<T*>(sheet->content())) return content;
  }
  return nullptr;
}

// For Arabic and then English: shows `location` to `user` in a shell frame,
// clicks the page's floating button `buttonName` through the window beside
// the collapsed hub, and expects the click to reach the button and the sheet
// with content T to open over the window. `setLanguage` switches the
// language (the fixture's own helper).
template <typename T, typename SetLanguage>
void expectFloatingButtonOpensSheet(const ScreenRegistry& registry, const ShellUser& user,
                                    const QString& location, const QString& buttonName,
                                    SetLanguage setLanguage) {
  for (const char* language : {"ar", "en"}) {
    SCOPED_TRACE(language);
    setLanguage(language);
    ShellFrame frame(registry, user);
    frame.go(location);
    ASSERT_NE(frame.shell(), nullptr);
    QuickActionHub* hub = frame.shell()->hub();
    ASSERT_NE(hub, nullptr);
    EXPECT_FALSE(hub->isExpanded());
    auto* button = frame.page() ? frame.page()->findChild<QWidget*>(buttonName) : nullptr;
    ASSERT_NE(button, nullptr) << buttonName.toStdString();
    ASSERT_TRUE(waitUntil([&] { return button->isVisible() && button->isEnabled(); }));
    // The button stands beside the hub's button, not under it.
    const QRect buttonArea(button->mapTo(frame.host.get(), QPoint(0, 0)), button->size());
    const QRect hubArea(hub->mapTo(frame.host.get(), QPoint(0, 0)), hub->size());
    EXPECT_FALSE(buttonArea.intersects(hubArea));
    QWidget* hit = clickThroughWindow(button);
    EXPECT_TRUE(isInside(hit, button)) << hit->metaObject()->className();
    EXPECT_TRUE(waitUntil([&] { return openSheetContent<T>(frame.host.get()) != nullptr; }));
    EXPECT_FALSE(hub->isExpanded());
    for (BottomSheet* sheet : frame.host->findChildren<BottomSheet*>()) delete sheet;
  }
}

}  // namespace hc::test
