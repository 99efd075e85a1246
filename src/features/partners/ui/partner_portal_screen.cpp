/*
 * Puts one app bar and one stack of two pages, a skeleton and a pull-to-refresh dashboard, around
 * whichever dashboard fits the user's role. The role and the dashboard are settled once, while the
 * screen is constructed; after that only the notifier's state changes what is on view. Loads are
 * started by the first frame, the sync button or a pull, and their results come back through the
 * stateChanged signal into render(), which swaps the pages and shows messages. Because the
 * notifier is held weakly and loads are asynchronous, it is tested again before it is used at a
 * later moment.
 */
#include "features/partners/ui/partner_portal_screen.h"

#include "core/async.h"
#include "core/i18n/app_localizations.h"
#include "core/i18n/locale_notifier.h"
#include "core/i18n/texts/partners_texts.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "core/theme/ui/app_bar_button.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/state/partner_portal_notifier.h"
#include "features/partners/state/partner_role_label.h"
#include "features/partners/ui/aggregator_dashboard.h"
#include "features/partners/ui/branch_network_sheets.h"
#include "features/partners/ui/supplier_partner_dashboard.h"
#include "shell/navigation/router.h"
#include "shell/navigation/ui/app_shell.h"
#include "shell/navigation/ui/router_pages.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/ui/coloured_app_bar.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/pull_to_refresh.h"
#include "shell/widgets/ui/run_after_first_frame.h"
#include "shell/widgets/ui/skeleton_list_loader.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kPortalBlue(0x00, 0x88, 0xFE);

// Gives the text in the language of the moment of the call. A label that should follow a language
// switch has to call this again, as retranslate() and the unsupported-role label do.
QString portalText(const AppText& text) {
  return appLocalizations().text(text);
}

// Shared by the pull and the sync button so that both load the same things. It goes by the role,
// not by the dashboard on view: a HOSPITAL_ADMIN on a "/pharmacy" path sees the pharmacy
// dashboard, yet no contracts are loaded from here.
bool portalLoadsContracts(const QString& role) {
  return role == u"SUPPLIER" || role == u"PHARMACY";
}

// Pulling: the dashboard, then the contracts.
QCoro::Task<> portalRefreshInTurn(QPointer<PartnerPortalNotifier> notifier, QString role) {
  // Notifier and role are taken by value, so the coroutine keeps its own copies and does not
  // depend on the screen once it is suspended.
  if (!notifier) co_return;
  co_await notifier->loadDashboard(role);
  // The notifier may have been destroyed during the wait above; the weak pointer is then null and
  // the contracts are skipped.
  if (notifier && portalLoadsContracts(role)) co_await notifier->loadContracts();
}

// The dashboard another area registered under `name`, else the placeholder.
// It gets the portal's router as "router" (a QObject) for the pages it opens.
QWidget* portalHostedDashboard(const QString& name, const QString& role, Router& router) {
  // The registry is asked when the portal is built, so an area has to register its factory before
  // that for its dashboard to appear here.
  if (const DialogFactory* factory = featureDialogRegistry().findDialog(name)) {
    // A factory that throws and one that returns null end the same way, with the placeholder, so a
    // failing area does not stop the portal from being built.
    try {
      if (QWidget* dashboard = (*factory)(DialogArguments{
              {{u"arabic"_s, isArabicUi()},
               {u"role"_s, role},
               {u"router"_s, QVariant::fromValue(static_cast<QObject*>(&router))}}}))
        return dashboard;
    } catch (...) {
      // The placeholder stands in.
    }
  }
  // With this fallback the function does not return null, which partnerDashboardForRole() relies
  // on when it sets the parent without a test.
  return new ScreenPlaceholderPage(name, {}, nullptr);
}

QToolButton* portalBarButton(const QString& objectName, const QString& icon, QWidget* parent) {
  auto* button = makeAppBarButton(objectName, 24, parent);
  button->setIcon(materialIcon(icon, Qt::white));
  return button;
}

}  // namespace

// Works in two steps: first the name of a registered dashboard is sought, by path for a hospital
// administrator and then by role; only when none is found are the dashboards built here
// considered. A HOSPITAL_ADMIN whose path holds none of the three parts matches no later role
// either and gets the "unsupported" label.
QWidget* partnerDashboardForRole(const QString& role, const QString& location, Router& router,
                                 PartnerPortalNotifier& notifier, QWidget* parent) {
  QWidget* dashboard = nullptr;
  QString hosted;
  if (role == u"HOSPITAL_ADMIN") {
    // The part may stand anywhere in the path and the first match wins: "/hospital/labs" gives the
    // laboratory's dashboard, and so would a path holding both "/labs" and "/pharmacy".
    if (location.contains(u"/labs"))
      hosted = u"LabPartnerDashboard"_s;
    else if (location.contains(u"/radiology"))
      hosted = u"RadiologyPartnerDashboard"_s;
    else if (location.contains(u"/pharmacy"))
      hosted = u"PharmacyPartnerDashboard"_s;
  }
  if (hosted.isEmpty()) {
    if (role == u"PHARMACY")
      hosted = u"PharmacyPartnerDashboard"_s;
    else if (role == u"LABORATORY" || role == u"LAB_TECH")
      hosted = u"LabPartnerDashboard"_s;
    else if (role == u"RADIOLOGY" || role == u"RAD_TECH")
      hosted = u"RadiologyPartnerDashboard"_s;
  }
  if (!hosted.isEmpty()) {
    dashboard = portalHostedDashboard(hosted, role, router);
  } else if (role == u"SUPPLIER") {
    dashboard = new SupplierPartnerDashboard(router, notifier);
  } else if (role == u"AGGREGATOR") {
    dashboard = buildAggregatorDashboard(notifier);
  } else {
    auto* unsupported = new QLabel;
    unsupported->setObjectName(u"partnerDashboardUnsupported"_s);
    unsupported->setAlignment(Qt::AlignCenter);
    unsupported->setWordWrap(true);
    applyTextStyle(unsupported, TextRole::titleMedium);
    followLanguage(unsupported, [unsupported] {
      unsupported->setText(portalText(texts::partnerDashboardUnsupported));
    });
    dashboard = unsupported;
  }
  // Qt hides a widget when its parent is set, so a caller that passes a parent already on screen
  // has to show the dashboard itself.
  dashboard->setParent(parent);
  return dashboard;
}

// The initialisers run in the order the members are declared: user_ takes over the argument first,
// and role_ then reads user_, since the moved-from argument can no longer be relied on. Moving
// role_ above user_ in the class would break this.
PartnerPortalScreen::PartnerPortalScreen(Router& router, QString location,
                                         std::optional<UserProfile> user,
                                         PartnerPortalNotifier* notifier, QWidget* parent)
    : QWidget(parent),
      router_(&router),
      notifier_(notifier ? notifier : &partnerPortal().watch(this)),
      user_(std::move(user)),
      role_(user_ && !user_->role.isEmpty() ? user_->role : u"PHARMACY"_s) {
  setObjectName(u"partnerPortalScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  const auto [bar, barRow] = makeColouredAppBar(u"partnerPortalAppBar"_s, kPortalBlue, this);
  barRow->setContentsMargins(8, 0, 8, 0);
  barRow->setSpacing(6);
  menu_ = portalBarButton(u"drawerButton"_s, u"menu"_s, bar);
  // The shell is looked up on each click and not stored, so the button does nothing when no shell
  // encloses the screen.
  connect(menu_, &QToolButton::clicked, this, [this] {
    if (AppShell* shell = AppShell::enclosing(this)) shell->openDrawer();
  });
  barRow->addWidget(menu_);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(0);
  titles->setContentsMargins(4, 0, 4, 0);
  title_ = new QLabel(bar);
  title_->setObjectName(u"partnerPortalTitle"_s);
  title_->setFont(interfaceFont(18, QFont::Bold));
  setTextColor(title_, Qt::white);
  titles->addWidget(title_);
  roleLabel_ = new QLabel(bar);
  roleLabel_->setObjectName(u"partnerPortalRole"_s);
  roleLabel_->setFont(interfaceFont(12, QFont::DemiBold));
  // Alpha 179 of 255 is about 70 %, which sets the role back behind the white name above it.
  setTextColor(roleLabel_, QColor(255, 255, 255, 179));
  titles->addWidget(roleLabel_);
  barRow->addLayout(titles, 1);
  franchise_ = portalBarButton(u"franchiseNetworkButton"_s, u"account_tree"_s, bar);
  franchise_->hide();
  connect(franchise_, &QToolButton::clicked, this, &PartnerPortalScreen::openBranchNetwork);
  barRow->addWidget(franchise_);
  sync_ = portalBarButton(u"syncPlatformButton"_s, u"sync"_s, bar);
  connect(sync_, &QToolButton::clicked, this, &PartnerPortalScreen::syncPlatform);
  barRow->addWidget(sync_);
  column->addWidget(bar);

  body_ = new QStackedWidget(this);
  skeleton_ = new SkeletonListLoader(5, body_);
  skeleton_->setObjectName(u"partnerPortalSkeleton"_s);
  body_->addWidget(skeleton_);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(u"partnerPortalScroll"_s);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  // Built without a parent; the scroll area takes ownership in setWidget().
  dashboard_ = partnerDashboardForRole(role_, location, router, *notifier_);
  scroll->setWidget(dashboard_);
  pull_ = new PullToRefresh(
      scroll,
      [notifier = notifier_, role = role_]() { return portalRefreshInTurn(notifier, role); },
      body_);
  pull_->setShortcutScope(this);
  pull_->setIndicatorColor(kPortalBlue);
  body_->addWidget(pull_);
  body_->setCurrentWidget(pull_);
  column->addWidget(body_, 1);

  connect(notifier_, &PartnerPortalNotifier::stateChanged, this, &PartnerPortalScreen::render);
  followLanguage(this, [this] { retranslate(); });
  // The signal reports later changes only, so the state the notifier already holds is rendered by
  // hand.
  render(notifier_->state());
  // A screen under construction may not be placed in its shell yet, so the menu button waits for
  // the lookup after the first frame.
  menu_->setVisible(false);
  runAfterFirstFrame(this, [this] {
    menu_->setVisible(AppShell::enclosing(this) != nullptr);
    syncPlatform();
  });
}

bool PartnerPortalScreen::showsSkeleton() const {
  return body_->currentWidget() == skeleton_;
}

// The pointer is tested again before the second load because the first call hands control to other
// code.
void PartnerPortalScreen::syncPlatform() {
  if (!notifier_) return;
  fireAndForget(notifier_->loadDashboard(role_));
  if (notifier_ && portalLoadsContracts(role_)) fireAndForget(notifier_->loadContracts());
}

void PartnerPortalScreen::openBranchNetwork() {
  if (notifier_) openBranchNetworkSheet(this, *notifier_);
}

void PartnerPortalScreen::retranslate() {
  const bool arabic = isArabicUi();
  const QString name = user_ ? user_->fullName.trimmed() : QString();
  // A name made of spaces alone is empty after trimming and gives way to the general title.
  title_->setText(name.isEmpty() ? portalText(texts::partnerPortalUntitled) : name);
  roleLabel_->setText(partnerRoleLabel(role_, arabic));
  menu_->setToolTip(portalText(texts::partnerMenu));
  franchise_->setToolTip(portalText(texts::partnerFranchiseNetwork));
  sync_->setToolTip(portalText(texts::partnerSyncPlatform));
}

void PartnerPortalScreen::render(const PartnerPortalState& state) {
  franchise_->setVisible(state.hasBranchNetwork);
  // The cast gives both branches one type, which the conditional operator needs. The dashboard is
  // only covered, not rebuilt, so it keeps its widgets through a reload.
  body_->setCurrentWidget(state.isLoading ? static_cast<QWidget*>(skeleton_) : pull_);

  // Each text and each new login is shown once; the texts are cleared after
  // this change has reached every screen that watches the notifier.
  const bool newCredentials =
      state.deployedCredentials && state.deployedCredentials != shownCredentials_;
  const bool newError = state.errorMessage && state.errorMessage != shownError_;
  const bool newSuccess = state.successMessage && state.successMessage != shownSuccess_;
  // Stored before any message or dialog opens, so a state that arrives meanwhile finds these
  // values already marked as shown. Storing an empty value matters too: once an error has been
  // cleared, the same text counts as new the next time it occurs.
  shownCredentials_ = state.deployedCredentials;
  shownError_ = state.errorMessage;
  shownSuccess_ = state.successMessage;
  if (newCredentials) showBranchCredentialsDialog(this, *notifier_, *state.deployedCredentials);
  if (newError) {
    showErrorMessage(this, *state.errorMessage);
    // The timer belongs to the notifier, not to the screen: the text is still cleared if this
    // screen closes first, and the call is dropped if the notifier goes.
    QTimer::singleShot(0, notifier_, [n = notifier_] {
      if (n) n->clearError();
    });
  }
  if (newSuccess) {
    showSuccessMessage(this, *state.successMessage);
    QTimer::singleShot(0, notifier_, [n = notifier_] {
      if (n) n->clearSuccess();
    });
  }
}

}  // namespace hc
