/*
 * Puts a strip of tabs above a stack of views and keeps both on one index. The tab bar holds the
 * selection and its currentChanged signal switches the stack, so a click changes the view at once.
 * moveToTab, also handed to the Command Center as a callback, selects through the same bar and
 * then slides the new view in by animating its position. The Tab enum, kSupplierTabs and the
 * constructor's branches share one order and have to change together.
 */
#include "features/partners/ui/supplier_partner_dashboard.h"

#include "core/i18n/app_localizations.h"
#include "core/i18n/locale_notifier.h"
#include "core/i18n/texts/partners_texts.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "features/partners/ui/partner_dashboard_parts.h"
#include "features/partners/ui/supplier_catalogue_tabs.h"
#include "features/partners/ui/supplier_command_centre.h"
#include "features/partners/ui/supplier_orders_tabs.h"

#include <QEasingCurve>
#include <QIcon>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kSupplierStrip(0x07, 0x1B, 0x36);
const QColor kSupplierAccent(0x38, 0xBD, 0xF8);

struct SupplierTabEntry {
  const AppText* label;
  const char16_t* icon;
};

const SupplierTabEntry kSupplierTabs[] = {
    {&texts::supplierTabCommandCenter, u"analytics"},
    {&texts::supplierTabPurchaseOrders, u"local_shipping"},
    {&texts::supplierTabProductsCatalog, u"inventory_2"},
    {&texts::supplierTabClaimsLog, u"assignment_turned_in"},
    {&texts::supplierTabMarketDemand, u"insert_chart"},
    {&texts::supplierTabContractPricing, u"file_present"},
    {&texts::supplierTabTurnkeyNetwork, u"hub"},
};
// Catches a missing or extra row, but not two rows in the wrong order.
static_assert(std::size(kSupplierTabs) == SupplierPartnerDashboard::tabCount);

// The standard ease: a cubic Bézier through (0.25, 0.1) and (0.25, 1).
QEasingCurve supplierTabEase() {
  QEasingCurve ease(QEasingCurve::BezierSpline);
  // Two control points, then the end point, which has to be (1, 1) for the animation to arrive at
  // its end value.
  ease.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
  return ease;
}

}  // namespace

SupplierPartnerDashboard::SupplierPartnerDashboard(Router& router, PartnerPortalNotifier& notifier,
                                                   QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"supplierPartnerDashboard"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  QWidget* strip = nullptr;
  tabs_ = buildPartnerTabStrip(u"supplierTabs"_s, kSupplierStrip, kSupplierAccent, tabCount, this,
                               &strip);
  column->addWidget(strip);

  views_ = new QStackedWidget(this);
  views_->setObjectName(u"supplierTabViews"_s);
  // Views are added in enum order, so a stack index equals its tab index. The last branch takes
  // whatever is left: a new tab needs its own branch or it gets a turnkey view.
  for (int i = 0; i < tabCount; ++i) {
    QWidget* view = nullptr;
    if (i == commandCenter) {
      // The callback uses slide_, which is created further down, so it may only run once this
      // constructor is done.
      view = new SupplierCommandCentre(
          router, notifier, [this](int tab) { moveToTab(tab); }, views_);
    } else if (i == purchaseOrders) {
      view = buildPurchaseOrdersTab(router, notifier, views_);
    } else if (i == productsCatalog) {
      view = new CatalogProductsTab(notifier, views_);
    } else if (i == claimsLog) {
      view = new CatalogClaimsTab(router, notifier, views_);
    } else if (i == marketDemand) {
      view = buildMarketDemandTab(views_);
    } else if (i == contractPricing) {
      view = new ContractPricingTab(notifier, views_);
    } else {
      view = buildTurnkeyDeploymentTab(router, views_);
    }
    views_->addWidget(view);
  }
  column->addWidget(views_, 1);

  slide_ = new QVariantAnimation(this);
  slide_->setDuration(kTabMoveMs);
  slide_->setEasingCurve(supplierTabEase());
  // The value is the share of the offset still to go: with an offset of 800, a value of 0.25 puts
  // the view at x = 200.
  slide_->setStartValue(1.0);
  slide_->setEndValue(0.0);
  connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    QWidget* view = views_->currentWidget();
    if (!view) return;
    view->move(qRound(value.toDouble() * slide_->property("offset").toInt()), 0);
  });
  connect(slide_, &QVariantAnimation::finished, this, [this] {
    if (QWidget* view = views_->currentWidget()) view->move(0, 0);
  });
  connect(tabs_, &QTabBar::currentChanged, views_, &QStackedWidget::setCurrentIndex);
  followLanguage(this, [this] { retranslate(); });
}

int SupplierPartnerDashboard::currentTab() const {
  return tabs_->currentIndex();
}

QWidget* SupplierPartnerDashboard::tabView(int index) const {
  return views_->widget(index);
}

void SupplierPartnerDashboard::moveToTab(int index) {
  if (index < 0 || index >= tabCount || index == currentTab()) return;
  // The new view comes in from the side the tab lies towards.
  const bool forward = index > currentTab();
  const bool mirrored = layoutDirection() == Qt::RightToLeft;
  const int width = views_->width();
  // Stopped before the switch, so a slide still running cannot move the new view with the old
  // offset.
  slide_->stop();
  tabs_->setCurrentIndex(index);
  if (slide_->duration() == 0 || width == 0) return;
  // From tab 1 to tab 4 with a width of 800, the offset is 800 and the view enters from the right;
  // in a right-to-left layout it is -800 and the view enters from the left.
  slide_->setProperty("offset", (forward != mirrored) ? width : -width);
  slide_->start();
}

void SupplierPartnerDashboard::setTabMoveDuration(int milliseconds) {
  slide_->setDuration(milliseconds);
}

void SupplierPartnerDashboard::retranslate() {
  for (int i = 0; i < tabCount; ++i) {
    const SupplierTabEntry& entry = kSupplierTabs[i];
    // "&" would mark a mnemonic in a tab's text.
    tabs_->setTabText(i, appLocalizations().text(*entry.label).replace(u'&', u"&&"_s));
    // The selected tab's icon in the accent, the others white at 60 %.
    QIcon icon;
    const qreal ratio = devicePixelRatioF();
    // QTabBar draws a selected tab's icon in the On state and the others in Off, so one icon holds
    // both colours and no code has to run when the selection moves.
    icon.addPixmap(
        materialIconPixmap(QStringView(entry.icon), withOpacity(Qt::white, 0.6), 18, ratio),
        QIcon::Normal, QIcon::Off);
    icon.addPixmap(materialIconPixmap(QStringView(entry.icon), kSupplierAccent, 18, ratio),
                   QIcon::Normal, QIcon::On);
    tabs_->setTabIcon(i, icon);
  }
}

}  // namespace hc
