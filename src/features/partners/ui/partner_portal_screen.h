#pragma once
// The partner portal ("/partner/pharmacy", "/hospital/labs",
// "/hospital/radiology", "/radiology/viewer"): the one workspace screen of
// partner pharmacies, laboratories and radiology centres, the hospital's own
// laboratory and radiology technicians, suppliers and booking aggregators.
//
// A blue app bar (the drawer, the user's full name over the role's label,
// "Franchise Network" while the branch list is loaded, "Sync Platform") over
// the dashboard of the user's role (partnerDashboardForRole). While the
// workspace loads, five grey rows stand in for the dashboard; pulling it
// down (or F5) loads it again.
//
// Everything comes from the workspace's notifier (partnerPortal() unless one
// is given): after its first frame the screen loads the role's dashboard and,
// for suppliers and pharmacies, the contracts, both at once; pulling waits
// for the one, then the other. Each new error text shows once in red, each
// new success text once in green, and each is cleared once shown; new branch
// credentials open their dialog.

#include "features/partners/state/partner_portal_state.h"
#include "shell/auth/user_profile.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace hc {

class PartnerPortalNotifier;
class PullToRefresh;
class Router;
class SkeletonListLoader;

// The dashboard of a role, as its page shows it:
//  - HOSPITAL_ADMIN: by the location, "/labs" the laboratory's, else
//    "/radiology" the radiology unit's, else "/pharmacy" the pharmacy's,
//    else as any other role below;
//  - "PHARMACY", "LABORATORY" or "LAB_TECH", "RADIOLOGY" or "RAD_TECH": the
//    dashboard the pharmacy, laboratory or imaging area registered
//    ("PharmacyPartnerDashboard", "LabPartnerDashboard",
//    "RadiologyPartnerDashboard"), else the placeholder under that name;
//  - "SUPPLIER": the supplier's tab set (SupplierPartnerDashboard);
//  - "AGGREGATOR": the aggregator's dashboard (AggregatorDashboard);
//  - any other: "Dashboard not supported for this role." (object name
//    "partnerDashboardUnsupported").
// The registered dashboards get the language flag as "arabic", the role as
// "role" and the router as "router" (a QObject), and watch the workspace's
// notifier themselves.
QWidget* partnerDashboardForRole(const QString& role, const QString& location, Router& router,
                                 PartnerPortalNotifier& notifier, QWidget* parent = nullptr);

class PartnerPortalScreen : public QWidget {
  Q_OBJECT
 public:
  // The role is the user's; "PHARMACY" without a user (or without a role).
  // `location` is the page's path; `router` must outlive the screen.
  PartnerPortalScreen(Router& router, QString location, std::optional<UserProfile> user,
                      PartnerPortalNotifier* notifier = nullptr, QWidget* parent = nullptr);

  const QString& roleCode() const { return role_; }
  PartnerPortalNotifier& notifier() const { return *notifier_; }
  QWidget* dashboard() const { return dashboard_; }
  PullToRefresh* pullToRefresh() const { return pull_; }
  bool showsSkeleton() const;

  // "Sync Platform": starts the dashboard's load and, for suppliers and
  // pharmacies, the contracts', without waiting for either.
  void syncPlatform();
  // "Franchise Network": the branch sheet.
  void openBranchNetwork();

 private:
  void render(const PartnerPortalState& state);
  void retranslate();

  QPointer<Router> router_;
  QPointer<PartnerPortalNotifier> notifier_;
  std::optional<UserProfile> user_;
  QString role_;
  QToolButton* menu_;
  QLabel* title_;
  QLabel* roleLabel_;
  QToolButton* franchise_;
  QToolButton* sync_;
  QStackedWidget* body_;
  SkeletonListLoader* skeleton_;
  PullToRefresh* pull_;
  QWidget* dashboard_;
  // What the listener compares each new state with.
  std::optional<QString> shownError_;
  std::optional<QString> shownSuccess_;
  std::optional<Json> shownCredentials_;
};

}  // namespace hc
