/*
 * Shows the finance landing page from the state of five notifiers: a ledger verdict, a grid of
 * amount cards, a list of module tiles and a floating button for quick actions. Each notifier's
 * stateChanged leads to render(), which rewrites the texts and amounts of existing widgets, while
 * the tiles are rebuilt when the language callback runs. The refresh button starts the loads and
 * leaves them to run; the pull gesture starts the same loads and waits for them. The quick actions
 * travel as a number through the result of a bottom sheet to openAction().
 */
#include "features/finance/ui/cfo_hub_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/number_format.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/state/cashier_shifts_notifier.h"
#include "features/finance/state/chart_of_accounts_notifier.h"
#include "features/finance/state/financial_reports_notifier.h"
#include "features/finance/state/tpa_claims_notifier.h"
#include "features/finance/state/waterfall_notifier.h"
#include "features/finance/ui/finance_status_chip.h"
#include "features/finance/ui/finance_ui_parts.h"
#include "features/finance/ui/journal_voucher_dialog.h"
#include "shell/navigation/router.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/coloured_app_bar.h"
#include "shell/widgets/ui/floating_corner.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/pull_to_refresh.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

struct CfoHubTexts {
  Bilingual title{u"مركز القيادة المالي والرقابة (CFO Hub)"_s,
                  u"Executive Financial Command Hub"_s};
  Bilingual balanced{u"الميزان متزن 100%"_s, u"GL Balanced"_s};
  Bilingual imbalance{u"تنبيه: عدم اتزان"_s, u"GL Imbalance"_s};
  Bilingual refresh{u"تحديث البيانات"_s, u"Refresh All"_s};
  Bilingual actions{u"عمليات مالية سريعة"_s, u"Financial Actions"_s};
  Bilingual telemetry{u"المؤشرات المالية الحية للمنشأة"_s, u"Live Real-Time Financial Telemetry"_s};
  Bilingual baseCurrency{u"العملة الأساسية:"_s, u"Base Currency:"_s};
  Bilingual modules{u"منظومة الإدارة والمحاسبة المالية الشاملة"_s,
                    u"Enterprise Financial Modules Matrix"_s};
  // Ends in a space because the number follows directly, as in "Margin: 0%". The pending claims
  // text begins with one for the same reason, since its count comes first: "3 pending claims".
  Bilingual margin{u"هامش الربح: "_s, u"Margin: "_s};
  Bilingual shiftOpen{u"الوردية نشطة ومفتوحة"_s, u"Active Open Shift"_s};
  Bilingual drawerClosed{u"الوردية مغلقة حالياً"_s, u"Drawer Closed"_s};
  Bilingual pendingClaims{u" مطالبة قيد التدقيق"_s, u" pending claims"_s};
  Bilingual sheetHeading{u"العمليات المحاسبية الفورية"_s, u"Immediate Financial Operations"_s};
};

const CfoHubTexts& cfoHubTexts() {
  static const CfoHubTexts texts;
  return texts;
}

const QColor kHubBlue(0x00, 0x88, 0xFE);
const QColor kHubOrange(0xF4, 0x92, 0x0A);
const QColor kHubGreen(0x16, 0xC6, 0x0C);
const QColor kHubRed(0xD6, 0x3B, 0x3B);
const QColor kHubSky(0x02, 0x84, 0xC7);
const QColor kHubPurple(0x9C, 0x27, 0xB0);
const QColor kHubDeepOrange(0xFF, 0x57, 0x22);
const QColor kHubAmber(0xFF, 0x8F, 0x00);
const QColor kHubRedAccent(0xFF, 0x52, 0x52);
const QColor kHubActionSky(0x38, 0xBD, 0xF8);
const QColor kHubActionText(0x0F, 0x17, 0x2A);

// The part of a card that stays the same. The amount, the subtitle and the colour shown are worked
// out anew on each render().
struct CfoKpi {
  Bilingual title;
  const char16_t* icon;
  QColor colour;
};

// The order is a contract: entry i belongs to card i and to row i of the table in render(). A card
// added, removed or moved here needs the same change there, or amounts appear under the wrong
// title.
const std::vector<CfoKpi>& cfoKpis() {
  static const std::vector<CfoKpi> kpis{
      {{u"إجمالي الإيرادات للفترة"_s, u"Gross Revenue"_s}, u"trending_up", kHubBlue},
      {{u"المصروفات التشغيلية"_s, u"Operating Expenses"_s}, u"receipt_long", kHubOrange},
      {{u"صافي الدخل التشغيلي"_s, u"Net Operating Income"_s}, u"account_balance_wallet", kHubGreen},
      {{u"نقدية الصندوق الحالية"_s, u"Cash in Drawer Till"_s}, u"point_of_sale", kHubSky},
      {{u"مستحقات التأمين غير المحصلة"_s, u"Unsettled TPA Claims"_s},
       u"health_and_safety",
       kHubPurple},
      {{u"أرباح العمليات بانتظار التوزيع"_s, u"Pending Waterfall Payouts"_s},
       u"call_split",
       kHubDeepOrange},
  };
  return kpis;
}

// One tile of the module list. The route is what a tap pushes on the router, and the tile also
// carries it as its "route" property.
struct CfoModule {
  Bilingual title;
  Bilingual description;
  QString route;
  const char16_t* icon;
  QColor colour;
};

// Tiles appear in this order. Nothing else depends on the position, so entries can be moved or
// added here alone, provided the router knows the route.
const std::vector<CfoModule>& cfoModules() {
  static const std::vector<CfoModule> modules{
      {{u"شجرة ودليل الحسابات (COA)"_s, u"Chart of Accounts (COA)"_s},
       {u"الهيكل المحاسبي الشامل للحسابات المدينة والدائنة"_s,
        u"GAAP/IFRS Account Hierarchy Tree"_s},
       u"/finance/coa"_s,
       u"account_tree",
       kHubBlue},
      {{u"دليل التسعير والتعرفة الموحدة (Chargemaster)"_s, u"Master Hospital Chargemaster"_s},
       {u"تعديل أسعار الكتالوج الطبي، الجراحي، والمخبري"_s,
        u"Procedure, lab, medication, and package tariffs"_s},
       u"/finance/chargemaster"_s,
       u"price_change",
       kHubAmber},
      {{u"قائمة الأرباح والخسائر (P&L Statement)"_s, u"Profit & Loss Statement (P&L)"_s},
       {u"تقرير الإيرادات، التكاليف المباشرة وصافي الأرباح"_s,
        u"Income Statement & Operating Margins"_s},
       u"/finance/reports/pnl"_s,
       u"query_stats",
       kHubGreen},
      {{u"الميزانية العمومية وقائمة المركز المالي"_s, u"Balance Sheet (Financial Position)"_s},
       {u"توازن الأصول، الخصوم وحقوق الملكية اللحظي"_s,
        u"Assets = Liabilities + Equity Verification"_s},
       u"/finance/reports/balance-sheet"_s,
       u"balance",
       kHubOrange},
      {{u"مطابقة وإغلاق ورديات الخزينة"_s, u"Cash Drawer Shift Reconciliation"_s},
       {u"مطابقة الكاش الفعلي، تسجيل الفوارق وإقفال العهد"_s,
        u"Cash Balancing & Shift Closure Terminal"_s},
       u"/finance/shifts/reconcile"_s,
       u"point_of_sale",
       kHubSky},
      {{u"سجل وباقات العمليات الجراحية"_s, u"Surgery Cases & Packages"_s},
       {u"إدارة حالات العمليات، باقات التسعير وتقارير الجراح"_s,
        u"Surgical booking cases, package templates & expenses"_s},
       u"/doctor/surgeries"_s,
       u"medical_services",
       kHubGreen},
      {{u"توزيع أرباح العمليات الجراحية (Waterfall)"_s, u"Surgical Revenue Waterfall Payouts"_s},
       {u"تصفية أتعاب الجراحين، التخدير، والمنشأة الطبية"_s,
        u"Multi-Party Surgeon & Facility Splits"_s},
       u"/finance/waterfall"_s,
       u"call_split",
       kHubDeepOrange},
      {{u"مطالبات التأمين الصحي (TPA Claims)"_s, u"TPA Health Insurance Claims"_s},
       {u"إدارة المطالبات، أكواد الرفض والاعتراض الطبي"_s,
        u"Electronic Claims Clearinghouse & Appeals"_s},
       u"/finance/tpa-claims"_s,
       u"health_and_safety",
       kHubPurple},
      {{u"سجل المصروفات العامة والتشغيلية"_s, u"Expense Tracking & Approval"_s},
       {u"متابعة المصروفات، فئات التكلفة وسندات الصرف"_s,
        u"General Ledger Expense Categories & Approvals"_s},
       u"/finance/expenses"_s,
       u"receipt_long",
       kHubRedAccent},
  };
  return modules;
}

// One row of the quick actions sheet, with the action that openAction() runs once the row is
// chosen.
struct CfoAction {
  CfoHubScreen::Action action;
  Bilingual title;
  Bilingual subtitle;
  const char16_t* icon;
  QColor colour;
};

// Rows appear in this order. A new entry also needs a case in openAction(), since a row does no
// more than pass its action on.
const std::vector<CfoAction>& cfoActions() {
  using A = CfoHubScreen::Action;
  static const std::vector<CfoAction> actions{
      {A::journalVoucher,
       {u"قيد يومية يدوي متزن (General Journal)"_s, u"New Balanced Journal Entry"_s},
       {u"سند قيد محاسبي مزدوج في الدفتر العام"_s, u"Double-entry GL debit & credit voucher"_s},
       u"menu_book",
       kHubBlue},
      {A::pettyCash,
       {u"صرف مصروف عاجل من الصندوق (Petty Cash)"_s, u"Quick Petty Cash Out"_s},
       {u"خصم مباشر من العهدة النقدية للدرج"_s, u"Direct drawer till cash withdrawal"_s},
       u"payments",
       QColor(0xFF, 0x98, 0x00)},
      {A::safeDrop,
       {u"توريد نقدي للقاصة المركزية (Safe Drop)"_s, u"Till to Central Vault Safe Drop"_s},
       {u"تحويل الفائض النقدي من الدرج للقاصة #1015"_s,
        u"Transfer surplus till cash to safe (1015)"_s},
       u"savings",
       kHubSky},
      {A::refund,
       {u"إرجاع واسترداد نقدي (Credit Note)"_s, u"Quick Refund & Credit Note"_s},
       {u"إصدار إشعار دائن وترحيل العكسية للدفتر"_s, u"Post reversal voucher & return cash"_s},
       u"assignment_return",
       QColor(0xF4, 0x43, 0x36)},
      {A::fxConverter,
       {u"محول أسعار الصرف الحية (Spot FX)"_s, u"Live Spot FX Converter"_s},
       {u"حساب تحويل USD / SAR / YER فوري"_s, u"Real-time multi-currency exchange"_s},
       u"currency_exchange",
       kHubGreen},
  };
  return actions;
}

// Two decimals are kept even for whole amounts, so 1250 reads "1250.00 YER".
QString hubAmount(Money amount) {
  return fromStd(amount.toFixed(2)) + u" YER"_s;
}

// The object name is more than a style hook: render() finds the card labels by it. The parent may
// be null where the label goes into a layout, because the layout hands it to the widget that owns
// the layout.
QLabel* hubLabel(const QString& objectName, const QFont& font, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(objectName);
  label->setFont(font);
  return label;
}

// Leaves the texts and the icon empty for render() to fill. render() looks the four labels up by
// the object names given here and uses them without a null test, so a name must be changed in both
// places.
QWidget* buildKpiCard(int index, QWidget* parent) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(6);
  auto* top = new QHBoxLayout();
  QLabel* title = hubLabel(u"kpiTitle"_s, interfaceFont(13, QFont::DemiBold), content);
  title->setWordWrap(true);
  setTextColor(title, finance_colours::grey);
  top->addWidget(title, 1);
  QLabel* icon = hubLabel(u"kpiIcon"_s, interfaceFont(13), content);
  icon->setFixedSize(28, 28);
  top->addWidget(icon, 0, Qt::AlignTop);
  column->addLayout(top);
  column->addWidget(hubLabel(u"kpiValue"_s, interfaceFont(22, QFont::Bold), content));
  QLabel* subtitle = hubLabel(u"kpiSubtitle"_s, interfaceFont(12), content);
  subtitle->setWordWrap(true);
  setTextColor(subtitle, finance_colours::grey);
  column->addWidget(subtitle);
  auto* card = new AppCard(content, parent);
  card->setObjectName(u"cfoKpiCard"_s);
  // Counted from 1, so the card at index 0 carries 1 and the sixth carries 6.
  card->setProperty("kpi", index + 1);
  return card;
}

}  // namespace

// A notifier passed in takes precedence; one left null is replaced by the shared instance of its
// provider. So the connections below have an object to connect to in either case.
CfoHubScreen::CfoHubScreen(Router& router, CfoHubNotifiers notifiers, QWidget* parent)
    : QWidget(parent),
      router_(router),
      chart_(notifiers.chart ? notifiers.chart : &chartOfAccountsProvider().get()),
      reports_(notifiers.reports ? notifiers.reports : &financialReportsProvider().get()),
      shifts_(notifiers.shifts ? notifiers.shifts : &cashierShiftsProvider().get()),
      waterfall_(notifiers.waterfall ? notifiers.waterfall : &waterfallProvider().get()),
      claims_(notifiers.claims ? notifiers.claims : &tpaClaimsProvider().get()) {
  setObjectName(u"cfoHubScreen"_s);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  const ColouredAppBar bar = makeColouredAppBar(u"cfoHubBar"_s, kHubBlue, this);
  bar.row->setSpacing(8);
  auto* back = new QToolButton(bar.bar);
  back->setObjectName(u"cfoHubBack"_s);
  back->setAutoRaise(true);
  back->setIconSize(QSize(22, 22));
  // Back points to the side where reading starts: right in a right-to-left layout, left otherwise.
  back->setIcon(materialIcon(
      layoutDirection() == Qt::RightToLeft ? u"arrow_forward" : u"arrow_back", Qt::white));
  // Asked while the screen is being built: with no page to return to, the button stays hidden.
  back->setVisible(router.canPop());
  // The click handler holds a guarded pointer, so a click after the router's end does nothing.
  QPointer<Router> target(&router);
  connect(back, &QToolButton::clicked, this, [target] {
    if (target) target->pop();
  });
  bar.row->addWidget(back);
  title_ = makeAppBarTitle(u"cfoHubTitle"_s, bar.bar);
  title_->setMinimumWidth(60);
  // The title takes whatever width the other buttons and the chip leave. With its own text width
  // ignored, a long title is cut, down to 60 pixels, and does not push the chip and the refresh
  // button off the bar.
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  bar.row->addWidget(title_, 1);
  chip_ = new FinanceStatusChip(u"cfoLedgerChip"_s, bar.bar);
  bar.row->addWidget(chip_);
  refresh_ = new QToolButton(bar.bar);
  refresh_->setObjectName(u"cfoRefresh"_s);
  refresh_->setAutoRaise(true);
  refresh_->setCursor(Qt::PointingHandCursor);
  refresh_->setIconSize(QSize(24, 24));
  refresh_->setIcon(materialIcon(u"refresh", Qt::white));
  connect(refresh_, &QToolButton::clicked, this, [this] { refreshAll(); });
  bar.row->addWidget(refresh_);
  root->addWidget(bar.bar);

  // Filled in by scrollingListPage(), which has to run before anything is added to the list.
  QVBoxLayout* list = nullptr;
  QScrollArea* page = scrollingListPage(list, u"cfoHubPage"_s, {16, 16, 16, 0}, 14);
  auto* header = new QHBoxLayout();
  telemetry_ = hubLabel(u"cfoTelemetry"_s, interfaceFont(17, QFont::Bold), nullptr);
  telemetry_->setWordWrap(true);
  setTextColor(telemetry_, currentTheme().colors.onSurface);
  header->addWidget(telemetry_, 1);
  currencyBadge_ = hubLabel(u"cfoCurrencyBadge"_s, interfaceFont(12, QFont::Bold), nullptr);
  currencyBadge_->setStyleSheet(
      u"QLabel { color: %1; background: %2; border-radius: 10px; padding: 4px 10px; }"_s.arg(
          styleSheetColor(kHubBlue), styleSheetColor(withOpacity(kHubBlue, 0.12))));
  header->addWidget(currencyBadge_, 0, Qt::AlignVCenter);
  list->addLayout(header);

  auto* kpiHost = new QWidget;
  kpiGrid_ = new QGridLayout(kpiHost);
  kpiGrid_->setContentsMargins(0, 0, 0, 0);
  kpiGrid_->setSpacing(12);
  // The cards are only created here. arrangeKpis() puts them into the grid, as their places depend
  // on the width.
  for (int i = 0; i < static_cast<int>(cfoKpis().size()); ++i) {
    kpiCards_.push_back(buildKpiCard(i, kpiHost));
  }
  list->addWidget(kpiHost);

  modulesHeading_ = hubLabel(u"cfoModulesHeading"_s, interfaceFont(17, QFont::Bold), nullptr);
  modulesHeading_->setWordWrap(true);
  setTextColor(modulesHeading_, currentTheme().colors.onSurface);
  list->addSpacing(6);
  list->addWidget(modulesHeading_);
  // Left empty here: buildTiles() fills it from the language callback below. It relies on the
  // layout being the QVBoxLayout set on the next line.
  tilesHost_ = new QWidget;
  auto* tiles = new QVBoxLayout(tilesHost_);
  tiles->setContentsMargins(0, 0, 0, 0);
  tiles->setSpacing(10);
  list->addWidget(tilesHost_);
  list->addSpacing(80);  // clear of the floating button

  // The refresh callback is a coroutine handed to another object, so it tests whether the screen
  // still exists before it uses it.
  QPointer<CfoHubScreen> self(this);
  pull_ = new PullToRefresh(
      page,
      [self]() -> QCoro::Task<> {
        if (self) co_await self->refreshAndWait();
      },
      this);
  pull_->setShortcutScope(this);
  pull_->setIndicatorColor(kHubBlue);
  root->addWidget(pull_, 1);

  // A child of the screen and in none of its layouts, so that it can float over the list.
  // placeFloatingButton() sets its position, and has to be called again whenever the size, text or
  // direction changes.
  actions_ = new QPushButton(this);
  actions_->setObjectName(u"cfoActions"_s);
  actions_->setAutoDefault(false);
  actions_->setCursor(Qt::PointingHandCursor);
  actions_->setIcon(materialIcon(u"bolt", kHubActionText));
  actions_->setIconSize(QSize(22, 22));
  actions_->setFont(interfaceFont(15, QFont::Bold));
  // The minimum height of 52 goes with the 52 passed to placeFloatingButton(); change them
  // together. darker(110) divides the colour's brightness by 1.1 for the hover state.
  actions_->setStyleSheet(
      u"QPushButton { background: %1; color: %2; border: none; border-radius: 16px;"
      u" padding: 0 22px; min-height: 52px; }"
      u"QPushButton:hover { background: %3; }"_s.arg(styleSheetColor(kHubActionSky),
                                                     styleSheetColor(kHubActionText),
                                                     styleSheetColor(kHubActionSky.darker(110))));
  connect(actions_, &QPushButton::clicked, this, [this] { openActionsSheet(); });
  // Puts the button above the page, which covers the same area and would otherwise be able to hide
  // it and take its clicks.
  actions_->raise();

  // Each signal redraws the whole page, so it does not matter which notifier changed, and loads
  // that finish in any order end in the same picture.
  connect(chart_, &ChartOfAccountsNotifier::stateChanged, this, [this] { render(); });
  connect(reports_, &FinancialReportsNotifier::stateChanged, this, [this] { render(); });
  connect(shifts_, &CashierShiftsNotifier::stateChanged, this, [this] { render(); });
  connect(waterfall_, &WaterfallNotifier::stateChanged, this, [this] { render(); });
  connect(claims_, &TpaClaimsNotifier::stateChanged, this, [this] { render(); });
  // The tiles take their texts as they are built, so a new language needs new tiles; the rest of
  // the page gets its texts again from render().
  followLanguage(this, [this] {
    buildTiles();
    render();
  });
  // A first arrangement for the width at hand. resizeEvent() repeats it once the screen has its
  // real size.
  arrangeKpis();
}

// Replaces all tiles with new ones in the current language. The cast holds because the constructor
// gave tilesHost_ a QVBoxLayout.
void CfoHubScreen::buildTiles() {
  auto* column = static_cast<QVBoxLayout*>(tilesHost_->layout());
  clearLayout(column);
  // The list points at the tiles just taken out of the layout, so it has to be emptied along with
  // it.
  tiles_.clear();
  const QString code = currentLanguageCode();
  const bool arabic = isArabicCode(code);
  for (const CfoModule& module : cfoModules()) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    QLabel* badge =
        makeTintedIconBadge(u"cfoModuleIcon"_s, module.icon, module.colour, 44, content);
    row->addWidget(badge);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    QLabel* title = hubLabel(u"cfoModuleTitle"_s, interfaceFont(15, QFont::Bold), content);
    title->setText(module.title.pick(code));
    title->setWordWrap(true);
    setTextColor(title, currentTheme().colors.onSurface);
    texts->addWidget(title);
    QLabel* description = hubLabel(u"cfoModuleDescription"_s, interfaceFont(12), content);
    description->setMinimumWidth(40);
    // The description stays on one line and is cut when the tile is narrow, where its full width
    // would otherwise widen the page. The tooltip holds the whole text.
    description->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    description->setText(module.description.pick(code));
    description->setToolTip(module.description.pick(code));
    setTextColor(description, finance_colours::grey);
    texts->addWidget(description);
    row->addLayout(texts, 1);
    auto* arrow = new QLabel(content);
    arrow->setObjectName(u"cfoModuleArrow"_s);
    // The arrow points to where reading ends, so to the left in Arabic.
    const char16_t* arrowIcon = arabic ? u"arrow_back_ios" : u"arrow_forward_ios";
    // A pixmap does not tell which icon it was made from, so the name is kept beside it as a
    // property.
    arrow->setProperty("icon", QString::fromUtf16(arrowIcon));
    arrow->setPixmap(materialIcon(arrowIcon, finance_colours::grey).pixmap(18, 18));
    row->addWidget(arrow);
    auto* tile = new AppCard(content);
    tile->setObjectName(u"cfoModuleTile"_s);
    tile->setProperty("route", module.route);
    // The tap handler keeps a guarded router and its own copy of the route, and so depends neither
    // on this function's locals nor on the router outliving the tile.
    QPointer<Router> router(&router_);
    const QString route = module.route;
    tile->setOnTap([router, route] {
      if (router) router->push(route);
    });
    column->addWidget(tile);
    tiles_.push_back(tile);
  }
}

// Starts one load per notifier and returns the running tasks. A QCoro::Task begins as soon as its
// function is called, so the loads run side by side before anyone awaits them. A null notifier is
// left out, which makes the result shorter and not an error.
std::vector<QCoro::Task<>> CfoHubScreen::startLoads() {
  std::vector<QCoro::Task<>> loads;
  if (chart_) loads.push_back(chart_->loadAll());
  if (reports_) loads.push_back(reports_->loadAll());
  if (shifts_) loads.push_back(shifts_->loadActiveShift());
  if (waterfall_) loads.push_back(waterfall_->loadSplits());
  if (claims_) loads.push_back(claims_->loadClaims());
  return loads;
}

// Nobody waits for these loads: their results reach the page through stateChanged. The range-based
// loop keeps the returned vector alive until its end, so the tasks can be moved out of it one by
// one.
void CfoHubScreen::refreshAll() {
  for (QCoro::Task<>& load : startLoads()) fireAndForget(std::move(load));
}

// Ends when the last load has ended. As the loads already run together, awaiting them in turn
// costs the time of the slowest: loads of 1, 3 and 2 seconds take about 3 and not 6.
QCoro::Task<> CfoHubScreen::refreshAndWait() {
  // Held in a local, and so in the coroutine's frame, across the waits. The loop below reads only
  // this vector and no member of the screen; keep it that way, because the screen can be destroyed
  // during a wait.
  std::vector<QCoro::Task<>> loads = startLoads();
  for (QCoro::Task<>& load : loads) co_await std::move(load);
}

// Builds the sheet anew for each opening, so its texts and colours are those of the current
// language and theme. A row does not run its action itself: it closes the sheet with the action's
// number, and the handlers at the end take it from there.
BottomSheet* CfoHubScreen::openActionsSheet() {
  const CfoHubTexts& t = cfoHubTexts();
  const QString code = currentLanguageCode();
  auto* content = new QWidget;
  content->setObjectName(u"cfoActionsSheet"_s);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(20, 10, 20, 20);
  column->setSpacing(6);
  auto* handle = new QFrame(content);
  handle->setFixedSize(40, 5);
  handle->setStyleSheet(u"background: %1; border-radius: 2px;"_s.arg(
      styleSheetColor(withOpacity(finance_colours::grey, 0.5))));
  column->addWidget(handle, 0, Qt::AlignHCenter);
  auto* heading = new QHBoxLayout();
  auto* bolt = new QLabel(content);
  bolt->setPixmap(materialIcon(u"bolt", kHubBlue).pixmap(24, 24));
  heading->addWidget(bolt);
  QLabel* title = hubLabel(u"cfoActionsHeading"_s, interfaceFont(17, QFont::Bold), content);
  title->setText(t.sheetHeading.pick(code));
  setTextColor(title, currentTheme().colors.onSurface);
  heading->addWidget(title, 1);
  column->addLayout(heading);
  auto* divider = new QFrame(content);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  divider->setStyleSheet(
      u"color: %1;"_s.arg(styleSheetColor(withOpacity(currentTheme().colors.outline, 0.6))));
  column->addWidget(divider);

  for (const CfoAction& entry : cfoActions()) {
    auto* row = new QPushButton(content);
    row->setObjectName(u"cfoAction"_s);
    row->setProperty("action", static_cast<int>(entry.action));
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    // A QPushButton measures itself by its own text and icon and not by a layout placed inside it,
    // so the room for the badge and two lines of text has to be given here.
    row->setMinimumHeight(60);
    row->setStyleSheet(
        u"QPushButton { border: none; border-radius: 10px; }"
        u"QPushButton:hover { background: %1; }"_s.arg(
            styleSheetColor(withOpacity(finance_colours::grey, 0.12))));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 6, 8, 6);
    line->setSpacing(12);
    line->addWidget(makeTintedIconBadge(u"cfoActionIcon"_s, entry.icon, entry.colour, 40, row));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(1);
    QLabel* name = hubLabel(u"cfoActionTitle"_s, interfaceFont(14, QFont::Bold), row);
    name->setText(entry.title.pick(code));
    setTextColor(name, currentTheme().colors.onSurface);
    texts->addWidget(name);
    QLabel* subtitle = hubLabel(u"cfoActionSubtitle"_s, interfaceFont(12), row);
    subtitle->setText(entry.subtitle.pick(code));
    setTextColor(subtitle, finance_colours::grey);
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    // Mouse events over the labels go to the row, so that it reacts as one button over its whole
    // area. This has to follow the creation of the labels, since findChildren() sees only those
    // already there.
    for (QLabel* label : row->findChildren<QLabel*>()) {
      label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The sheet's result travels as a QVariant, so the action goes as a plain int and is cast back
    // in the closed handler.
    const int action = static_cast<int>(entry.action);
    connect(row, &QPushButton::clicked, content,
            [content, action] { BottomSheet::closeWith(content, action); });
    column->addWidget(row);
  }

  SheetOptions options;
  options.scrollControlled = false;
  BottomSheet* sheet = BottomSheet::open(this, content, options);
  // The sheet closes first; then the chosen dialog opens over the hub.
  auto chosen = std::make_shared<std::optional<int>>();
  // Both handlers run after this function has returned, so they share the choice through a shared
  // pointer. The optional stays empty when the sheet is dismissed without a choice, which a plain
  // 0 could not tell from an action numbered 0.
  connect(sheet, &BottomSheet::accepted, this,
          [chosen](const QVariant& result) { *chosen = result.toInt(); });
  // Relies on accepted being emitted before closed: the choice has to be stored by the time it is
  // read here. With no choice nothing opens.
  connect(sheet, &BottomSheet::closed, this, [this, chosen] {
    if (*chosen) openAction(static_cast<Action>(**chosen));
  });
  return sheet;
}

// The journal voucher is built here because it needs the chart notifier; the other four go through
// openers that need just the screen. The switch has no default, so a compiler that checks enum
// switches can report an action without a case.
void CfoHubScreen::openAction(Action action) {
  switch (action) {
    case Action::journalVoucher: {
      // The dialog takes the notifier by reference, so without one it cannot be opened.
      if (!chart_) return;
      SheetOptions options;
      options.transparent = true;
      options.scrollControlled = true;
      BottomSheet::open(this, new JournalVoucherDialog(*chart_, isArabicUi()), options);
      return;
    }
    case Action::pettyCash: openPettyCashSheet(this); return;
    case Action::safeDrop: openSafeDropSheet(this); return;
    case Action::refund: openRefundSheet(this); return;
    case Action::fxConverter: openFxConverterSheet(this); return;
  }
}

void CfoHubScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrangeKpis();
  // The width comes from the size hint because the button's text changes with the language; the
  // height is fixed.
  placeFloatingButton(actions_, QSize(actions_->sizeHint().width(), 52));
}

void CfoHubScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A change of direction moves the floating button to the other side but need not change the
  // screen's size, so resizeEvent() cannot be counted on for it.
  if (event->type() == QEvent::LayoutDirectionChange) {
    placeFloatingButton(actions_, QSize(actions_->sizeHint().width(), 52));
  }
}

// Lays the cards out in one, two or three columns. The limits themselves belong to the smaller
// layout: a width of 600 gives one column, 601 to 900 two, and 901 three.
void CfoHubScreen::arrangeKpis() {
  const int wanted = width() > 900 ? 3 : width() > 600 ? 2 : 1;
  // Resizing by dragging calls this many times; the grid is touched only when the number of
  // columns changes.
  if (wanted == columns_) return;
  columns_ = wanted;
  for (QWidget* card : kpiCards_) kpiGrid_->removeWidget(card);
  // A grid column keeps its stretch even when it is empty. Without this reset, going from three
  // columns to one would leave two blank columns still taking their share of the width.
  for (int column = 0; column < 3; ++column) kpiGrid_->setColumnStretch(column, 0);
  for (int i = 0; i < static_cast<int>(kpiCards_.size()); ++i) {
    // Fills row by row. The card at index 4 lands in row 1, column 1 with three columns, and in
    // row 2, column 0 with two. The count is at least 1, so the division is defined.
    kpiGrid_->addWidget(kpiCards_[i], i / columns_, i % columns_);
  }
  for (int column = 0; column < columns_; ++column) kpiGrid_->setColumnStretch(column, 1);
}

// Rewrites the texts, amounts and colours from the notifiers' current states. It keeps nothing
// between calls, so it can run at any time once the widgets exist, and it starts no load.
void CfoHubScreen::render() {
  const CfoHubTexts& t = cfoHubTexts();
  const QString code = currentLanguageCode();
  title_->setText(t.title.pick(code));
  refresh_->setToolTip(t.refresh.pick(code));
  actions_->setText(t.actions.pick(code));
  // The new text may have another width, so the button is measured and placed again after
  // setText().
  placeFloatingButton(actions_, QSize(actions_->sizeHint().width(), 52));
  telemetry_->setText(t.telemetry.pick(code));
  modulesHeading_->setText(t.modules.pick(code));

  const bool balanced = !chart_ || chart_->state().isTrialBalanced;
  chip_->setVerdict(balanced, (balanced ? t.balanced : t.imbalance).pick(code));
  const QString currency = reports_ ? reports_->state().currency : u"YER"_s;
  currencyBadge_->setText(t.baseCurrency.pick(code) + u' ' + currency);

  // Empty until a statement has been loaded. The three cards drawn from it then show zero, and the
  // margin reads 0%.
  const std::optional<ProfitLossStatement> pnl =
      reports_ ? reports_->state().profitLoss : std::nullopt;
  // Only an income below zero counts as a loss and turns the card red; exactly zero stays green,
  // as does a missing statement.
  const bool loss = pnl && pnl->netIncome < Money();
  const QString margin = pnl ? formatFixedQ(pnl->netProfitMarginPercent.toDouble(), 1) : u"0"_s;
  bool shiftOpen = false;
  Money expectedCash;
  if (shifts_) {
    const std::optional<Json>& shift = shifts_->state().activeShift;
    // A shift counts as closed when is_closed equals true, and as open when the flag is false.
    // With no active shift the card shows the closed text.
    shiftOpen = shift && member(*shift, "is_closed") != Json(true);
    // Taken whether or not the shift is open, so the amount and the open or closed text beneath it
    // are independent of each other.
    expectedCash = shifts_->state().expectedCash;
  }
  const Money billed = claims_ ? claims_->state().totalBilled : Money();
  const std::size_t claimCount = claims_ ? claims_->state().claims.size() : 0;
  const Money pending = waterfall_ ? waterfall_->state().pendingTotal : Money();

  // The changing part of one card, put together before any widget is touched.
  struct Shown {
    Money value;
    QString subtitle;
    QColor colour;
  };
  const Shown shown[] = {
      {pnl ? pnl->totalRevenue : Money(),
       Bilingual{u"من واقع قيود اليومية"_s, u"From General Ledger"_s}.pick(code), kHubBlue},
      {pnl ? pnl->totalOperatingExpenses : Money(),
       Bilingual{u"تشمل التكاليف والمشتريات"_s, u"Includes direct COGS"_s}.pick(code), kHubOrange},
      {pnl ? pnl->netIncome : Money(), t.margin.pick(code) + margin + u'%',
       loss ? kHubRed : kHubGreen},
      {expectedCash, (shiftOpen ? t.shiftOpen : t.drawerClosed).pick(code), kHubSky},
      {billed, QString::number(claimCount) + t.pendingClaims.pick(code), kHubPurple},
      {pending, Bilingual{u"أتعاب الجراحين والمراكز"_s, u"Surgeons & facility share"_s}.pick(code),
       kHubDeepOrange},
  };
  // Runs over the cards and uses the same index for both tables, so each needs at least as many
  // entries as there are cards.
  for (std::size_t i = 0; i < kpiCards_.size(); ++i) {
    QWidget* card = kpiCards_[i];
    const CfoKpi& kpi = cfoKpis()[i];
    card->findChild<QLabel*>(u"kpiTitle"_s)->setText(kpi.title.pick(code));
    auto* icon = card->findChild<QLabel*>(u"kpiIcon"_s);
    icon->setPixmap(materialIcon(kpi.icon, shown[i].colour).pixmap(26, 26));
    // Keeps the colour readable beside the pixmap, which holds it just as painted pixels.
    icon->setProperty("colour", shown[i].colour);
    auto* value = card->findChild<QLabel*>(u"kpiValue"_s);
    value->setText(hubAmount(shown[i].value));
    setTextColor(value, shown[i].colour);
    card->findChild<QLabel*>(u"kpiSubtitle"_s)->setText(shown[i].subtitle);
  }
}

}  // namespace hc
