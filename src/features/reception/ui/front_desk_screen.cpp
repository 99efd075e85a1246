/*
 * Frames the front desk: a blue bar with the tabs, a body that shows either loading rows or the
 * three tab pages, and a floating button that opens the quick-actions sheet. Work goes through one
 * shared ReceptionNotifier. It is initialised after the first frame, and each stateChanged signal
 * runs render(), which picks the body and passes the state to the queue and collections tabs. A
 * language change goes through retranslate(), which ends in the same render().
 * FrontDeskFastActions is the sheet: it closes itself first and then opens the chosen form over
 * the screen.
 */
#include "features/reception/ui/front_desk_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/app_bar_button.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/reception/state/reception_notifier.h"
#include "features/reception/state/reception_provider.h"
#include "features/reception/ui/front_desk_queue_tab.h"
#include "features/reception/ui/pos_collections_tab.h"
#include "features/reception/ui/register_book_tab.h"
#include "shell/navigation/router.h"
#include "shell/navigation/ui/app_shell.h"
#include "shell/notifications/ui/notification_bell.h"
#include "shell/print/ui/lan_printer_setup_dialog.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/floating_corner.h"
#include "shell/widgets/ui/pull_to_refresh.h"
#include "shell/widgets/ui/run_after_first_frame.h"
#include "shell/widgets/ui/skeleton_list_loader.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kDeskBlue(0x00, 0x88, 0xFE);
const QColor kDeskIndicator(0x38, 0xBD, 0xF8);
// The height is used for the button's fixed size and for its placement. The button's style sheet
// repeats it as a literal 52px, so the two must be changed together.
constexpr int kDeskFabHeight = 52;

const Bilingual kDeskTitle{u"مكتب الاستقبال العام"_s, u"Hospital Front Desk"_s};
// The order is that of the pages added to `pages_` in the constructor; tab and page are matched by
// index alone.
const Bilingual kDeskTabs[] = {{u"طابور الانتظار"_s, u"In-Clinic Queue"_s},
                               {u"تسجيل وحجز"_s, u"Register & Book"_s},
                               {u"صندوق اليومية (POS)"_s, u"POS Collections"_s}};
const Bilingual kDeskPrinter{u"إعداد طابعة الإيصالات"_s, u"Receipt printer setup"_s};
const Bilingual kDeskSync{u"تحديث"_s, u"Refresh"_s};
const Bilingual kDeskMenu{u"القائمة"_s, u"Menu"_s};
const Bilingual kDeskQuickActions{u"إجراءات الاستقبال السريعة"_s, u"Quick Actions"_s};
const Bilingual kDeskFastTitle{u"إجراءات مكتب الاستقبال السريعة"_s, u"Front Desk Fast Actions"_s};

// One line of the quick-actions sheet. `icon` is drawn in `tint` on a disc of `background`, and
// `title` also serves as the button's accessible name.
struct FastActionEntry {
  const char* objectName;
  Bilingual title;
  Bilingual subtitle;
  const char16_t* icon;
  QColor tint;
  QColor background;
};

// The position of an entry decides what it opens, through the switch in openFastAction. Moving or
// adding one means changing that switch too, and the sheet's loop, which counts to 3.
const FastActionEntry kFastActions[] = {
    {"fastQuickAdd",
     {u"تسجيل مريض جديد وطابور فوري"_s, u"Quick Add Patient & Auto-Queue"_s},
     {u"إدخال سريع للمريض وإدراجه بجدول اليوم"_s,
      u"Fast registration with today visit allocation"_s},
     u"person_add",
     QColor(0x00, 0x88, 0xFE),
     QColor(0xE0, 0xF2, 0xFE)},
    {"fastAdHocCharge",
     {u"تحصيل فوري لخدمة عاجلة (Ad-hoc POS)"_s, u"Direct Ad-Hoc Service Charge"_s},
     {u"تضميد، إبرة، غسيل أذن، أو تقرير مع طباعة السند"_s,
      u"Wound care, injection, report, direct print"_s},
     u"flash_on",
     QColor(0x16, 0xC6, 0x0C),
     QColor(0xE8, 0xFC, 0xE5)},
    {"fastAdvanceDeposit",
     {u"سند قبض تأمين مالي مقدم (Advance Deposit)"_s, u"Patient Advance Deposit Slip"_s},
     {u"استلام أمانات تنويم أو عمليات وتوريدها للمطلوبات"_s,
      u"Credit advance payments to Account 2200"_s},
     u"savings",
     QColor(0xFF, 0x98, 0x00),
     QColor(0xFF, 0xF3, 0xDC)},
};

// `context` is the widget the form is opened over. Index 2 is handled by the default branch, so
// any other number would open the deposit form as well.
void openFastAction(QWidget* context, int index) {
  switch (index) {
    case 0: presentFeatureSheet(context, u"QuickAddPatientDialog"_s); break;
    case 1: runAreaOpener(context, u"openAdHocChargeSheet"_s, u"AdHocChargeDialog"_s); break;
    default: runAreaOpener(context, u"openAdvanceDepositSheet"_s, u"AdvanceDepositDialog"_s); break;
  }
}

QToolButton* deskBarButton(const QString& objectName, const QString& icon, QWidget* parent) {
  auto* button = makeAppBarButton(objectName, 24, parent);
  button->setIcon(materialIcon(icon, Qt::white));
  return button;
}

}  // namespace

// A null `notifier` selects the shared one from receptionProvider(). The order of the steps
// matters: widgets first, then the starting tab, then the connections that call render() and
// retranslate(), since both of these use nearly every widget built before.
FrontDeskScreen::FrontDeskScreen(Router& router, int initialTab, ReceptionNotifier* notifier,
                                 QWidget* parent)
    : QWidget(parent),
      router_(&router),
      notifier_(notifier ? notifier : &receptionProvider().notifier()) {
  setObjectName(u"frontDeskScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* top = new QWidget(this);
  top->setObjectName(u"deskAppBar"_s);
  top->setAttribute(Qt::WA_StyledBackground);
  // The id selector keeps the blue on the bar itself. A rule without a selector would also apply
  // to the title and the buttons inside it.
  top->setStyleSheet(u"#deskAppBar { background: %1; }"_s.arg(kDeskBlue.name()));
  auto* topColumn = new QVBoxLayout(top);
  topColumn->setContentsMargins(8, 6, 8, 0);
  topColumn->setSpacing(4);
  auto* bar = new QHBoxLayout;
  bar->setSpacing(6);
  menu_ = deskBarButton(u"drawerButton"_s, u"menu"_s, top);
  connect(menu_, &QToolButton::clicked, this, [this] {
    // The shell is looked up at the click, not stored, so the button also copes with a screen that
    // is placed in a shell after it was built.
    if (AppShell* shell = AppShell::enclosing(this)) shell->openDrawer();
  });
  bar->addWidget(menu_);
  title_ = new QLabel(top);
  title_->setObjectName(u"deskTitle"_s);
  title_->setFont(interfaceFont(18, QFont::Bold));
  setTextColor(title_, Qt::white);
  bar->addWidget(title_, 1);
  auto* bell = new NotificationBell(router, nullptr, top);
  bell->setObjectName(u"deskBell"_s);
  bar->addWidget(bell);
  print_ = deskBarButton(u"deskPrinter"_s, u"print"_s, top);
  connect(print_, &QToolButton::clicked, this, [this] { openLanPrinterSetupDialog(this); });
  bar->addWidget(print_);
  sync_ = deskBarButton(u"deskSync"_s, u"sync"_s, top);
  connect(sync_, &QToolButton::clicked, this, &FrontDeskScreen::refresh);
  bar->addWidget(sync_);
  topColumn->addLayout(bar);
  tabs_ = new QTabBar(top);
  tabs_->setObjectName(u"deskTabs"_s);
  tabs_->setExpanding(false);
  tabs_->setDrawBase(false);
  tabs_->setUsesScrollButtons(true);
  tabs_->setFont(interfaceFont(14, QFont::DemiBold));
  // Each tab has a 3 px bottom border from the start, transparent until it is selected, so
  // choosing a tab does not change its height.
  tabs_->setStyleSheet(
      u"QTabBar::tab { background: transparent; color: rgba(255,255,255,180); border: none;"
      u" border-bottom: 3px solid transparent; padding: 10px 16px; }"
      u"QTabBar::tab:selected { color: white; border-bottom: 3px solid %1; }"
      u"QTabBar::tab:hover { color: white; }"_s.arg(kDeskIndicator.name()));
  // The tabs start without text, which retranslate() fills in. They are added before
  // currentChanged is connected, so the selection made by the first addTab does not reach the
  // pages.
  for (int i = 0; i < 3; ++i) tabs_->addTab(QString());
  topColumn->addWidget(tabs_, 0, Qt::AlignLeading);
  column->addWidget(top);

  // Two stacks, one inside the other: this one switches between loading rows and content, `pages_`
  // between the tabs. The chosen tab therefore survives a spell of loading.
  body_ = new QStackedWidget(this);
  loading_ = new SkeletonListLoader(6, body_);
  loading_->setObjectName(u"deskLoading"_s);
  body_->addWidget(loading_);
  pages_ = new QStackedWidget(body_);
  queue_ = new FrontDeskQueueTab(*notifier_, pages_);
  pages_->addWidget(queue_);
  register_ = buildRegisterBookTab(*notifier_, pages_);
  pages_->addWidget(register_);
  pos_ = new PosCollectionsTab(*notifier_, pages_);
  pages_->addWidget(pos_);
  body_->addWidget(pages_);
  column->addWidget(body_, 1);
  queue_->pullToRefresh()->setShortcutScope(queue_);

  quickActions_ = new QPushButton(this);
  quickActions_->setObjectName(u"deskQuickActions"_s);
  quickActions_->setAutoDefault(false);
  quickActions_->setCursor(Qt::PointingHandCursor);
  quickActions_->setIcon(materialIcon(u"bolt", Qt::white));
  quickActions_->setIconSize(QSize(22, 22));
  quickActions_->setFont(interfaceFont(15, QFont::Bold));
  quickActions_->setFixedHeight(kDeskFabHeight);
  quickActions_->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none;"
      u" border-radius: 16px; padding: 0 22px; min-height: 52px; }"
      u"QPushButton:hover { background: %2; }"_s.arg(kDeskBlue.name(),
                                                     kDeskBlue.darker(110).name()));
  connect(quickActions_, &QPushButton::clicked, this, &FrontDeskScreen::openFastActions);
  // The button belongs to no layout and overlaps the body, so it is raised above its siblings and
  // positioned by placeFloatingButton().
  quickActions_->raise();

  connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
  // A starting tab outside 0 to 2 falls back to the queue: 2 is kept, while -1 and 3 become 0.
  setCurrentTab(initialTab >= 0 && initialTab <= 2 ? initialTab : 0);

  auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
  // The shortcut works while the focus is on this screen or a widget inside it, so it does not
  // take the keys from other parts of the window. The one below follows the same rule.
  find->setContext(Qt::WidgetWithChildrenShortcut);
  connect(find, &QShortcut::activated, this, &FrontDeskScreen::focusPatientSearch);
  auto* reload = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), this);
  reload->setContext(Qt::WidgetWithChildrenShortcut);
  connect(reload, &QShortcut::activated, this, &FrontDeskScreen::refresh);

  connect(notifier_, &ReceptionNotifier::stateChanged, this,
          [this](const ReceptionState& state) { render(state); });
  followLanguage(this, [this] { retranslate(); });
  // While the constructor runs, the screen may not be inside a shell yet, so the menu button stays
  // hidden and the check waits for the first frame. The first load waits for it too, which lets
  // the window appear before any data work begins.
  menu_->setVisible(false);
  runAfterFirstFrame(this, [this] {
    menu_->setVisible(AppShell::enclosing(this) != nullptr);
    if (notifier_)
      launch([notifier = notifier_]() -> QCoro::Task<> {
        if (notifier) co_await notifier->initialize();
      });
  });
}

int FrontDeskScreen::currentTab() const {
  return tabs_->currentIndex();
}

// Sets the pages directly as well as the bar, because the bar sends no currentChanged when it
// already stands on `index`. When it does send one, the second call changes nothing.
void FrontDeskScreen::setCurrentTab(int index) {
  tabs_->setCurrentIndex(index);
  pages_->setCurrentIndex(index);
}

bool FrontDeskScreen::showsLoadingRows() const {
  return body_->currentWidget() == loading_;
}

// Sets the texts this screen owns and then renders the current state again, since the queue tab
// picks its language inside its own render().
void FrontDeskScreen::retranslate() {
  const QString code = currentLanguageCode();
  title_->setText(kDeskTitle.pick(code));
  // "&" would mark a mnemonic in a tab's text.
  for (int i = 0; i < 3; ++i) {
    // "Register & Book" is stored as "Register && Book" and shown with a single sign.
    tabs_->setTabText(i, kDeskTabs[i].pick(code).replace(u'&', u"&&"_s));
  }
  print_->setToolTip(kDeskPrinter.pick(code));
  sync_->setToolTip(kDeskSync.pick(code));
  menu_->setToolTip(kDeskMenu.pick(code));
  quickActions_->setText(kDeskQuickActions.pick(code));
  // The new text has another width, so the button is measured and placed anew; no resize event of
  // the screen would do it.
  quickActions_->adjustSize();
  placeFloatingButton();
  if (notifier_) render(notifier_->state());
}

// Loading rows appear only when a load is running and nobody is waiting. A refresh with three
// patients waiting keeps the pages in view. Both tabs get the state even while they are covered,
// so they are up to date when they come to the front. The cast gives the two unrelated widget
// classes a common type for the conditional.
void FrontDeskScreen::render(const ReceptionState& state) {
  body_->setCurrentWidget(state.isLoading && state.waiting.empty() ? static_cast<QWidget*>(loading_)
                                                                   : pages_);
  queue_->render(state);
  pos_->render(state);
}

void FrontDeskScreen::openFastActions() {
  SheetOptions options;
  // The panel inside the sheet paints its own surface with rounded top corners; a filled sheet
  // behind it would show at those corners.
  options.transparent = true;
  options.scrollControlled = false;
  BottomSheet::open(this, new FrontDeskFastActions(this), options);
}

// The tab is changed first, so the field is on the front page when it asks for the focus. A
// QLineEdit focused for the shortcut reason selects the text it holds, and typing then replaces an
// earlier search.
void FrontDeskScreen::focusPatientSearch() {
  setCurrentTab(registerTab);
  register_->searchField()->setFocus(Qt::ShortcutFocusReason);
}

// Shared by the bar's button and Ctrl+R. It starts the same refreshAll as pulling the queue down,
// but does not wait for it.
void FrontDeskScreen::refresh() {
  if (notifier_) fireAndForget(notifier_->refreshAll());
}

void FrontDeskScreen::placeFloatingButton() {
  // The `hc::` is needed: inside the class the plain name means this method, which takes no
  // arguments and hides the free function. The width comes from the text, the height from the
  // constant.
  hc::placeFloatingButton(quickActions_, QSize(quickActions_->sizeHint().width(), kDeskFabHeight));
}

void FrontDeskScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeFloatingButton();
}

void FrontDeskScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A switch between Arabic and English can turn the direction without any resize. Widgets in
  // layouts are mirrored by Qt, but this button is placed by hand and has to be moved here.
  if (event->type() == QEvent::LayoutDirectionChange) placeFloatingButton();
}

// --- FrontDeskFastActions ----------------------------------------------------------

FrontDeskFastActions::FrontDeskFastActions(QWidget* context, QWidget* parent)
    : QWidget(parent), context_(context) {
  // The language and theme are read once, here. The sheet does not follow later changes; it is
  // built anew each time it is opened.
  setObjectName(u"fastActionsSheet"_s);
  const QString code = currentLanguageCode();
  const Theme& theme = currentTheme();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* panel = new QWidget(this);
  panel->setObjectName(u"fastActionsPanel"_s);
  panel->setAttribute(Qt::WA_StyledBackground);
  panel->setStyleSheet(
      u"#fastActionsPanel { background: %1; border-top-left-radius: 28px;"
      u" border-top-right-radius: 28px; }"_s.arg(theme.colors.surface.name()));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(20, 22, 20, 24);
  column->setSpacing(10);
  auto* header = new QHBoxLayout;
  header->setSpacing(10);
  auto* flash = new QLabel(panel);
  flash->setPixmap(materialIconPixmap(u"flash_on", kDeskBlue, 26, devicePixelRatioF()));
  header->addWidget(flash);
  auto* title = new QLabel(kDeskFastTitle.pick(code), panel);
  title->setObjectName(u"fastActionsTitle"_s);
  applyTextStyle(title, TextRole::titleLarge);
  header->addWidget(title, 1);
  column->addLayout(header);
  column->addSpacing(4);
  for (int i = 0; i < 3; ++i) {
    const FastActionEntry& entry = kFastActions[i];
    auto* button = new QPushButton(panel);
    button->setObjectName(QString::fromLatin1(entry.objectName));
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    // The button has no text of its own, since its words are in child labels, so a screen reader
    // needs the name set here.
    button->setAccessibleName(entry.title.pick(code));
    button->setStyleSheet(
        u"QPushButton { background: transparent; border: none;"
        u" border-radius: 14px; text-align: left; }"
        u"QPushButton:hover, QPushButton:focus { background: %1; }"_s.arg(
            theme.colors.raisedSurface.name()));
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(14);
    auto* icon = new QLabel(button);
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(46, 46);
    icon->setPixmap(
        materialIconPixmap(QStringView(entry.icon), entry.tint, 26, devicePixelRatioF()));
    // The radius is half of the fixed 46 px, which makes the background a full circle.
    icon->setStyleSheet(
        u"QLabel { background: %1; border-radius: 23px; }"_s.arg(entry.background.name()));
    // The icon and both texts let the mouse through, so hovering and clicking anywhere on the row
    // reaches the button beneath them.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new QLabel(entry.title.pick(code), button);
    name->setObjectName(u"fastActionTitle"_s);
    applyTextStyle(name, TextRole::titleSmall);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(name);
    auto* subtitle = new QLabel(entry.subtitle.pick(code), button);
    applyTextStyle(subtitle, TextRole::bodySmall, ColorRole::subdued);
    subtitle->setWordWrap(true);
    subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    // A QPushButton works out its size from its own text and icon, both empty here, and ignores
    // the layout inside it. Without this minimum the row would be too low for its two lines.
    button->setMinimumHeight(row->sizeHint().height());
    connect(button, &QPushButton::clicked, this, [this, i] {
      // The target is copied before the sheet is dismissed, so opening the form does not depend on
      // a member of a sheet that is going away. The QPointer turns null if the screen itself is
      // destroyed meanwhile, and then nothing is opened.
      const QPointer<QWidget> target = context_;
      BottomSheet::dismissOf(this);
      if (target) openFastAction(target, i);
    });
    column->addWidget(button);
  }
  outer->addWidget(panel);
}

}  // namespace hc
