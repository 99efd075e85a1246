#pragma once
// The role home ("/home"): the greeting, the role's four key figures, the
// in-app shortcuts, the web-portal links and the setup guides, and the status
// card.
//
// The page follows the authentication state, the language, the window width
// and the figure source of the role's group (home_figures.h). It starts the
// group's reloads once after its first frame, on the refresh button, on F5
// and on a pull past the top of the page (PullToRefresh). Tiles push their
// routes; portal tiles open the page in the browser, and their copy buttons
// copy its address.

#include "core/clock.h"
#include "shell/auth/auth_state.h"
#include "shell/home/home_figures.h"
#include "shell/home/home_links.h"
#include "shell/home/home_role.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace hc {

class AuthNotifier;
class NotificationCentreNotifier;
class Router;

class RoleHomeScreen : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    HomeFigureRegistry* figures = nullptr;         // homeFigureRegistry() when null
    NotificationCentreNotifier* centre = nullptr;  // the bell's; the application's when null
    Clock* clock = nullptr;                        // appClock() when null
  };

  // `router` and `auth` must outlive the page.
  RoleHomeScreen(Router& router, AuthNotifier& auth, Options options, QWidget* parent = nullptr);
  RoleHomeScreen(Router& router, AuthNotifier& auth, QWidget* parent = nullptr)
      : RoleHomeScreen(router, auth, Options{}, parent) {}

  // Starts the reloads of the current role's group and returns at once.
  void refreshHomeForRole();

  QString roleKey() const { return roleKey_; }
  HomeWidthClass widthClass() const { return widthClass_; }

  // "Could not launch browser for: " / "تعذر فتح الرابط في المتصفح: " and
  // "Portal link copied to clipboard!" / "تم نسخ الرابط إلى الحافظة!".
  static const Bilingual& couldNotLaunchText();
  static const Bilingual& linkCopiedText();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void renderFigures();
  // The group's figures now, with the connection state.
  HomeFigureValues currentValues() const;
  void openPortalPage(const QString& webPath);
  void copyPortalLink(const QString& webPath);
  QWidget* buildHeader(const AuthState& state, QStringView code);
  QWidget* buildFigures(QStringView code);
  QWidget* buildRouteMatrix(QStringView code);
  QWidget* buildPortalLinks(QStringView code);
  QWidget* buildGuides(QStringView code);
  QWidget* buildStatusCard(QStringView code);
  HomeWidthClass currentWidthClass() const;

  QPointer<Router> router_;
  AuthNotifier& auth_;
  HomeFigureRegistry& figures_;
  NotificationCentreNotifier* centre_;
  Clock& clock_;
  QString roleKey_;
  HomeRoleGroup group_ = HomeRoleGroup::general;
  QPointer<HomeFigureSource> source_;
  HomeWidthClass widthClass_ = HomeWidthClass::narrow;

  QLabel* editionName_ = nullptr;
  QLabel* facilityLine_ = nullptr;
  QToolButton* refreshButton_ = nullptr;
  QScrollArea* scroll_ = nullptr;
};

}  // namespace hc
