#pragma once
// The frame around every page of a shell route.
//
// The shell gives each role its navigation tabs (a top bar, under the
// window's caption strip when the application draws one (window_caption.h),
// when it is 800 px wide or wider, a bottom bar when narrower),
// the universal drawer at the start side and, for the roles that have it, the
// quick-action hub in the bottom end corner, with room left under the end of
// a scrolled page so that the hub never covers its last card or field. Bare routes (isBareRoute)
// show the page alone. The shell follows the session, the language and its own width. It is the
// NavigatorHost's shell slot:
//
//   NavigatorHost host(router, registry, [&](QWidget* parent) {
//     return new AppShell(router, session, parent);
//   });

#include "shell/navigation/nav_tab.h"
#include "shell/navigation/ui/navigator_host.h"

#include <QPointer>

class QStackedLayout;

namespace hc {

class QuickActionHub;
class Router;
class ShellBottomNavBar;
class ShellSession;
class ShellTopNavBar;
class UniversalAppDrawer;
class WindowCaptionStrip;

class AppShell : public ShellSlot {
  Q_OBJECT
 public:
  // The width from which the top bar replaces the bottom bar.
  static constexpr int kWideLayoutWidth = 800;

  // `router` and `session` must outlive the shell.
  AppShell(Router& router, ShellSession& session, QWidget* parent = nullptr);

  void addPage(QWidget* page) override;
  void removePage(QWidget* page) override;
  void showPage(QWidget* page, const QString& path) override;

  const QString& currentPath() const { return path_; }
  const std::vector<NavTab>& tabs() const { return tabs_; }
  int selectedTab() const { return selected_; }
  bool isWideLayout() const;
  bool isBare() const { return bare_; }

  WindowCaptionStrip* captionStrip() const { return caption_; }
  ShellTopNavBar* topBar() const { return topBar_; }
  ShellBottomNavBar* bottomBar() const { return bottomBar_; }
  // The hub, or nullptr while the role has none or the route is bare.
  QuickActionHub* hub() const;
  UniversalAppDrawer* drawer() const { return drawer_; }

  // Opens the drawer (not on bare routes) and closes it.
  void openDrawer();
  void closeDrawer();
  bool isDrawerOpen() const;

  // The shell around `widget` (a page or anything inside one), or nullptr
  // when it is shown without one.
  static AppShell* enclosing(const QWidget* widget);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void refresh();
  void placeDrawer();
  // Leaves room under the end of the current page's scrolled content while
  // the hub's button floats over it, so the last card or field can scroll
  // clear of it.
  void leaveRoomForHub();
  void goToTab(int index);

  struct BarState {
    std::vector<NavTab> tabs;
    int selected = -1;
    bool wide = false;
    bool bare = true;
    bool operator==(const BarState&) const = default;
  };

  Router& router_;
  ShellSession& session_;
  BarState barState_;
  QString path_;
  std::vector<NavTab> tabs_;
  int selected_ = 0;
  bool bare_ = false;
  WindowCaptionStrip* caption_;
  ShellTopNavBar* topBar_;
  QWidget* content_;
  QStackedLayout* pages_;
  ShellBottomNavBar* bottomBar_;
  QuickActionHub* hub_;
  QWidget* edge_;
  QWidget* scrim_;
  UniversalAppDrawer* drawer_;
  int edgePressX_ = -1;
};

}  // namespace hc
