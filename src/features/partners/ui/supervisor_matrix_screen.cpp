/*
 * Builds a two-tab screen and keeps it in step with two notifiers. The constructor lays out the
 * widgets, connects both stateChanged signals, draws the states the notifiers already hold, and
 * starts the loads after the first frame. From then on a notifier change first redraws the
 * affected parts, and then a report step shows new texts or logins and asks the notifier to clear
 * the texts. Agent and clinic actions go to the distributor notifier, and their results come back
 * through the same signals. The last seen values decide what counts as new, so they are stored
 * before a clear is requested.
 */
#include "features/partners/ui/supervisor_matrix_screen.h"

#include "core/app_settings.h"
#include "core/async.h"
#include "core/i18n/line_start.h"
#include "core/i18n/locale_notifier.h"
#include "core/number_format.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/app_bar_button.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/state/distributor_notifier.h"
#include "features/partners/state/supervisor_matrix_notifier.h"
#include "features/partners/ui/adjust_commission_dialog.h"
#include "features/partners/ui/agent_tree_node.h"
#include "features/partners/ui/deployed_network_screen.h"
#include "features/partners/ui/held_switches.h"
#include "features/partners/ui/hire_sub_distributor_dialog.h"
#include "features/partners/ui/partner_dashboard_parts.h"
#include "features/partners/ui/provision_facility_dialog.h"
#include "features/partners/ui/provision_facility_texts.h"
#include "features/partners/ui/supervisor_credentials_dialog.h"
#include "features/partners/ui/supervisor_matrix_texts.h"
#include "shell/navigation/ui/agent_tree_list.h"
#include "shell/navigation/ui/app_shell.h"
#include "shell/widgets/ui/coloured_app_bar.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/pill_label.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace hc {

namespace {

using namespace Qt::StringLiterals;
namespace txt = supervisor_matrix_texts;

const QColor kMatrixNavy(0x0B, 0x14, 0x2B);
const QColor kMatrixIndigo(0x3F, 0x51, 0xB5);
const QColor kMatrixAmber(0xFF, 0xC1, 0x07);
const QColor kMatrixGreen(0x16, 0xC6, 0x0C);
const QColor kMatrixBlue(0x00, 0x88, 0xFE);
const QColor kMatrixPurple(0x8E, 0x44, 0xAD);

// A key figure as the server sent it: a whole number without decimals, any
// other value in its text form, 0 when absent.
QString figureAsSent(const Json& kpis, std::string_view key) {
  const Json& value = member(kpis, key);
  if (value.is_null()) return u"0"_s;
  if (value.is_number_float()) {
    // A whole number that arrives as a float is recognised by a round trip through long long: 12.0
    // gives 12, which equals it, so "12" is shown. 12.5 gives 12, which differs, so it falls
    // through to the text form.
    const double number = value.get<double>();
    if (number == static_cast<double>(static_cast<long long>(number)))
      return QString::number(static_cast<long long>(number));
  }
  return textFormQ(value);
}

// The supervisor screens that exist now.
int openSupervisorScreens = 0;

// The distributor's agent write, then the matrix reload; both notifiers are
// checked after the wait.
QCoro::Task<> manageThenReload(QPointer<DistributorNotifier> distributor,
                               QPointer<SupervisorMatrixNotifier> supervisor, long long agentId,
                               QString action, std::optional<double> cut) {
  // The parameters are taken by value, so they live in the coroutine across the wait. Either
  // notifier may be destroyed meanwhile, which is why the second QPointer is tested after co_await
  // and not up front. The reload starts without looking at how the action ended.
  if (distributor) co_await distributor->manageAgent(agentId, std::move(action), cut);
  if (supervisor) fireAndForget(supervisor->loadMatrix());
}

}  // namespace

// Scans line by line, and a later line overwrites an earlier one. "Ready\nUser: 777\nPass: ab12"
// gives the username "777" and the password "ab12". A text with "Pass:" but no "User:" still
// yields a result, with an empty username.
std::optional<ProvisionedCredentials> facilityCredentialsInText(const QString& text) {
  if (!text.contains(u"Pass:"_s)) return std::nullopt;
  ProvisionedCredentials credentials;
  credentials.name = u"Facility Admin"_s;
  credentials.role = u"Director/Surgeon"_s;
  for (const QString& line : text.split(u'\n')) {
    const qsizetype user = line.indexOf(u"User:"_s);
    // 5 is the length of "User:", and of "Pass:" below. The value runs to the end of its line, so
    // the two markers have to stand on separate lines; words ahead of a marker are ignored.
    if (user >= 0) credentials.username = line.mid(user + 5).trimmed();
    const qsizetype pass = line.indexOf(u"Pass:"_s);
    if (pass >= 0) credentials.password = line.mid(pass + 5).trimmed();
  }
  return credentials;
}

// The labels go into a plain content widget, which is handed to the card once it is complete.
// Equal stretches above and below keep the pair vertically centred whatever height placeKpis()
// gives the card.
SupervisorKpiCard::SupervisorKpiCard(const QString& objectName, const QString& label,
                                     const QColor& accent, QWidget* parent)
    : AppCard(nullptr, parent) {
  setObjectName(objectName);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(14, 12, 14, 12);
  column->setSpacing(4);
  column->addStretch(1);
  // Shows "0" until render() receives a matrix and sets the real figure.
  value_ = new QLabel(u"0"_s, content);
  value_->setObjectName(u"kpiValue"_s);
  value_->setAlignment(Qt::AlignCenter);
  value_->setFont(interfaceFont(24, QFont::Bold));
  setTextColor(value_, accent);
  column->addWidget(value_);
  label_ = new QLabel(label, content);
  label_->setObjectName(u"kpiLabel"_s);
  label_->setAlignment(Qt::AlignCenter);
  label_->setWordWrap(true);
  applyTextStyle(label_, TextRole::labelMedium, ColorRole::subdued);
  column->addWidget(label_);
  column->addStretch(1);
  setChild(content);
  setAccessibleName(label);
}

void SupervisorKpiCard::setValue(const QString& value) {
  value_->setText(value);
}

QString SupervisorKpiCard::value() const {
  return value_->text();
}

QString SupervisorKpiCard::label() const {
  return label_->text();
}

// Parts are created in dependency order: the switch helper before a clinic card can ask for it,
// and every widget before the first render. Fixed texts are picked once here, so a language change
// does not reach them on an existing screen.
SupervisorMatrixScreen::SupervisorMatrixScreen(SupervisorMatrixNotifier* notifier,
                                               DistributorNotifier* distributor, QWidget* parent)
    : QWidget(parent),
      notifier_(notifier ? notifier : &supervisorMatrixProvider().watch(this)),
      distributor_(distributor ? distributor : &distributorProvider().watch(this)) {
  setObjectName(u"supervisorMatrixScreen"_s);
  // Paired with the decrement in the destructor; anyOpen() relies on the two staying balanced.
  ++openSupervisorScreens;
  // The lookup reads a clinic's current active flag from the notifier by id, not from the card
  // that was drawn. It answers nullopt when the notifier is gone or the clinic is no longer in the
  // list. It captures a QPointer copy, so it does not depend on the screen.
  clinicSwitches_ = new HeldSwitches(
      *distributor_,
      [distributor = distributor_](const QString& id) -> std::optional<bool> {
        if (!distributor) return std::nullopt;
        for (const OnboardedClinic& clinic : distributor->state().clinics) {
          if (clinic.id == id) return clinic.isActive;
        }
        return std::nullopt;
      },
      this);
  const bool arabic = isArabicUi();
  const Theme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // App bar: the drawer, the title and the refresh.
  const auto [bar, barRow] = makeColouredAppBar(u"supervisorMatrixAppBar"_s, kMatrixNavy, this);
  QToolButton* menu = makeAppBarButton(u"drawerButton"_s, 24, bar);
  menu->setIcon(materialIcon(u"menu", Qt::white));
  menu->setToolTip(txt::menu.pick(arabic));
  connect(menu, &QToolButton::clicked, this, [this] {
    // The enclosing shell is looked up at click time, because the screen may be placed in it after
    // construction. Without a shell the button does nothing.
    if (AppShell* shell = AppShell::enclosing(this)) shell->openDrawer();
  });
  barRow->addWidget(menu);
  QLabel* title = makeAppBarTitle(u"supervisorMatrixTitle"_s, bar);
  title->setText(txt::title.pick(arabic));
  barRow->addWidget(title, 1);
  QToolButton* refreshButton = makeAppBarButton(u"refreshButton"_s, 24, bar);
  refreshButton->setIcon(materialIcon(u"refresh", Qt::white));
  refreshButton->setToolTip(txt::refresh.pick(arabic));
  connect(refreshButton, &QToolButton::clicked, this, &SupervisorMatrixScreen::refresh);
  barRow->addWidget(refreshButton);
  column->addWidget(bar);

  auto* tabStrip = new QWidget(this);
  tabStrip->setObjectName(u"supervisorTabStrip"_s);
  tabStrip->setAttribute(Qt::WA_StyledBackground);
  // The selector names the strip by its object name, so the navy background is not inherited as a
  // rule by the tab bar inside it.
  tabStrip->setStyleSheet(u"#supervisorTabStrip { background: %1; }"_s.arg(kMatrixNavy.name()));
  auto* stripRow = new QHBoxLayout(tabStrip);
  stripRow->setContentsMargins(8, 0, 8, 0);
  tabs_ = new QTabBar(tabStrip);
  tabs_->setObjectName(u"supervisorTabs"_s);
  tabs_->setExpanding(true);
  tabs_->setDrawBase(false);
  tabs_->setFont(interfaceFont(14, QFont::Bold));
  tabs_->setStyleSheet(
      u"QTabBar::tab { background: transparent; color: rgba(255,255,255,170); border: none;"
      u" padding: 10px 18px; }"
      u"QTabBar::tab:selected { color: white; border-bottom: 3px solid %1; }"_s.arg(
          kMatrixAmber.name()));
  tabs_->addTab(txt::matrixTab.pick(arabic));
  stripRow->addWidget(tabs_, 1);
  column->addWidget(tabStrip);

  auto* pages = new QStackedWidget(this);
  // Tabs and pages are matched by index alone. The matrix is added first to both and the network
  // second to both, so a new tab needs its page at the same position.
  connect(tabs_, &QTabBar::currentChanged, pages, &QStackedWidget::setCurrentIndex);
  column->addWidget(pages, 1);

  // The matrix tab: a spinner before the first reply, nothing after a
  // failed one, else the scrolling matrix.
  matrixBody_ = new QStackedWidget(pages);
  matrixBody_->setObjectName(u"matrixBody"_s);
  pages->addWidget(matrixBody_);
  spinnerPage_ = new QWidget(matrixBody_);
  spinnerPage_->setObjectName(u"matrixLoading"_s);
  auto* spinnerLayout = new QVBoxLayout(spinnerPage_);
  spinnerLayout->addWidget(new ProgressSpinner(theme.colors.primary, 36, spinnerPage_), 0,
                           Qt::AlignCenter);
  // The order of insertion matters: spinner 0, empty page 1, scroll area 2. render() selects the
  // scroll area by the number 2.
  matrixBody_->addWidget(spinnerPage_);
  emptyPage_ = new QWidget(matrixBody_);
  emptyPage_->setObjectName(u"matrixEmpty"_s);
  matrixBody_->addWidget(emptyPage_);

  auto* scroll = new QScrollArea(matrixBody_);
  scroll->setObjectName(u"matrixScroll"_s);
  // The page follows the viewport's width, which is why the horizontal scroll bar can be off:
  // labels wrap and the figure cards are resized instead.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  matrixPage_ = new QWidget;
  matrixPage_->setObjectName(u"matrixPage"_s);
  auto* content = new QVBoxLayout(matrixPage_);
  content->setContentsMargins(16, 16, 16, 24);
  content->setSpacing(16);

  // 1. The banner with the hire button.
  auto* banner = new QWidget(matrixPage_);
  banner->setObjectName(u"matrixBanner"_s);
  banner->setAttribute(Qt::WA_StyledBackground);
  banner->setStyleSheet(
      u"#matrixBanner { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1,"
      u" stop:1 %2); border-radius: 16px; }"_s.arg(kMatrixNavy.name(), kMatrixIndigo.name()));
  auto* bannerColumn = new QVBoxLayout(banner);
  bannerColumn->setContentsMargins(20, 18, 20, 18);
  bannerColumn->setSpacing(8);
  auto* badge = new PillLabel(txt::badge.pick(arabic), banner);
  badge->setObjectName(u"matrixBadge"_s);
  badge->setFont(interfaceFont(11, QFont::Bold));
  badge->setContentsMargins(10, 3, 10, 3);
  badge->setRadius(8);
  badge->setColours(kMatrixAmber, withOpacity(kMatrixAmber, 0.18));
  bannerColumn->addWidget(badge, 0, Qt::AlignLeading);
  auto* heading = new QLabel(txt::heading.pick(arabic), banner);
  heading->setObjectName(u"matrixHeading"_s);
  heading->setWordWrap(true);
  heading->setFont(interfaceFont(22, QFont::Bold));
  setTextColor(heading, Qt::white);
  bannerColumn->addWidget(heading);
  auto* line = new QLabel(txt::line.pick(arabic), banner);
  line->setObjectName(u"matrixLine"_s);
  line->setWordWrap(true);
  line->setFont(interfaceFont(14));
  setTextColor(line, QColor(255, 255, 255, 190));
  bannerColumn->addWidget(line);
  auto* hire = new QPushButton(txt::hire.pick(arabic), banner);
  hire->setObjectName(u"hireSubDistributorButton"_s);
  hire->setAutoDefault(false);
  hire->setCursor(Qt::PointingHandCursor);
  hire->setIcon(materialIcon(u"person_add", kMatrixNavy));
  hire->setIconSize(QSize(20, 20));
  hire->setFont(interfaceFont(14, QFont::Bold));
  hire->setMinimumHeight(44);
  hire->setStyleSheet(
      u"QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
      u" padding: 8px 18px; }"_s.arg(kMatrixAmber.name(), kMatrixNavy.name()));
  connect(hire, &QPushButton::clicked, this, [this] { openHireSubDistributorDialog(this); });
  bannerColumn->addWidget(hire, 0, Qt::AlignLeading);
  content->addWidget(banner);

  // 2. The key figures.
  kpiGrid_ = new ResizeCallbackWidget([this] { placeKpis(); });
  kpiGrid_->setObjectName(u"kpiGrid"_s);
  // The order is fixed: render() writes the figures by position, 0 to 3. The cards are children of
  // the grid but sit in no layout; placeKpis() gives them their geometry.
  kpis_ = {
      new SupervisorKpiCard(u"kpiTeamMembers"_s, txt::teamMembers.pick(arabic), kMatrixBlue,
                            kpiGrid_),
      new SupervisorKpiCard(u"kpiFacilities"_s, txt::facilities.pick(arabic), kMatrixGreen,
                            kpiGrid_),
      new SupervisorKpiCard(u"kpiDoctors"_s, txt::doctors.pick(arabic), kMatrixPurple, kpiGrid_),
      new SupervisorKpiCard(u"kpiOverrideProfit"_s, txt::overrideProfit.pick(arabic),
                            kMatrixAmber.darker(130), kpiGrid_)};
  content->addWidget(kpiGrid_);

  // 3. and 4. The downline.
  auto* teamHeading = new QLabel(txt::teamHeading.pick(arabic), matrixPage_);
  teamHeading->setObjectName(u"teamHeading"_s);
  teamHeading->setFont(interfaceFont(18, QFont::Bold));
  setTextColor(teamHeading, theme.colors.onSurface);
  content->addWidget(teamHeading);
  // A layout of its own holds the tree's place between the heading and the stretch, so
  // renderTree() can swap the widget without searching for its position.
  treeHolder_ = new QVBoxLayout;
  treeHolder_->setContentsMargins(0, 0, 0, 0);
  content->addLayout(treeHolder_);
  content->addStretch(1);
  scroll->setWidget(matrixPage_);
  matrixBody_->addWidget(scroll);

  // Drawing comes before reporting, so a message or dialog appears over a screen that already
  // shows the new state. With the screen as context object, the connection ends when the screen is
  // destroyed.
  connect(notifier_, &SupervisorMatrixNotifier::stateChanged, this, [this](const auto& state) {
    render(state);
    report(state);
  });
  // The direct network tab.
  tabs_->addTab(txt::networkTab.pick(arabic));
  networkBody_ = new QStackedWidget(pages);
  networkBody_->setObjectName(u"networkBody"_s);
  pages->addWidget(networkBody_);
  networkSpinner_ = new QWidget(networkBody_);
  networkSpinner_->setObjectName(u"networkLoading"_s);
  auto* networkSpinnerLayout = new QVBoxLayout(networkSpinner_);
  networkSpinnerLayout->addWidget(new ProgressSpinner(theme.colors.primary, 36, networkSpinner_), 0,
                                  Qt::AlignCenter);
  // Spinner 0, scroll area 1: renderNetwork() selects the list by the number 1.
  networkBody_->addWidget(networkSpinner_);
  auto* networkScroll = new QScrollArea(networkBody_);
  networkScroll->setWidgetResizable(true);
  networkScroll->setFrameShape(QFrame::NoFrame);
  networkScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  networkPage_ = new QWidget;
  networkPage_->setObjectName(u"networkPage"_s);
  auto* networkColumn = new QVBoxLayout(networkPage_);
  networkColumn->setContentsMargins(16, 16, 16, 24);
  networkColumn->setSpacing(12);
  auto* networkHeading = new QLabel(txt::networkHeading.pick(arabic), networkPage_);
  networkHeading->setObjectName(u"networkHeading"_s);
  networkHeading->setFont(interfaceFont(18, QFont::Bold));
  setTextColor(networkHeading, theme.colors.onSurface);
  auto* networkHeader = new QHBoxLayout;
  networkHeader->setSpacing(12);
  networkHeader->addWidget(networkHeading, 1);
  auto* onboard =
      new QPushButton(provision_facility_texts::onboardFacility.pick(arabic), networkPage_);
  onboard->setObjectName(u"onboardFacilityButton"_s);
  onboard->setAutoDefault(false);
  onboard->setCursor(Qt::PointingHandCursor);
  onboard->setIcon(materialIcon(u"add_business", Qt::white));
  onboard->setIconSize(QSize(20, 20));
  onboard->setFont(interfaceFont(14, QFont::Bold));
  onboard->setMinimumHeight(42);
  onboard->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
      u" padding: 8px 16px; }"_s.arg(kMatrixGreen.name()));
  // The dialog gets the notifier this screen listens to, so the outcome of onboarding arrives in
  // reportDistributor().
  connect(onboard, &QPushButton::clicked, this,
          [this] { openProvisionFacilityDialog(this, distributor_); });
  networkHeader->addWidget(onboard, 0, Qt::AlignVCenter);
  networkColumn->addLayout(networkHeader);
  networkEmpty_ = new QLabel(txt::networkEmpty.pick(arabic), networkPage_);
  networkEmpty_->setObjectName(u"networkEmpty"_s);
  networkEmpty_->setAlignment(Qt::AlignCenter);
  networkEmpty_->setWordWrap(true);
  applyTextStyle(networkEmpty_, TextRole::bodyLarge, ColorRole::subdued);
  networkColumn->addWidget(networkEmpty_);
  clinicList_ = new QVBoxLayout;
  clinicList_->setSpacing(12);
  networkColumn->addLayout(clinicList_);
  networkColumn->addStretch(1);
  networkScroll->setWidget(networkPage_);
  networkBody_->addWidget(networkScroll);

  // The tree is redrawn on distributor changes too, since both its fallback data and the busy mark
  // on its menus come from this state.
  connect(distributor_, &DistributorNotifier::stateChanged, this, [this](const auto& state) {
    renderNetwork(state);
    renderTree();
    reportDistributor(state);
  });
  // The signals announce changes only, so what the notifiers already hold has to be drawn by hand.
  // The remembered distributor texts are still empty at this point, so a text already waiting
  // there counts as new and is shown.
  render(notifier_->state());
  report(notifier_->state());
  renderNetwork(distributor_->state());
  reportDistributor(distributor_->state());
  runAfterFirstFrame(this, [this] { refresh(); });
}

SupervisorMatrixScreen::~SupervisorMatrixScreen() {
  --openSupervisorScreens;
}

// Works from a count and not a flag, so that closing one of two coexisting screens still leaves
// the answer true.
bool SupervisorMatrixScreen::anyOpen() {
  return openSupervisorScreens > 0;
}

// Judged by the width of the whole screen, not of the grid inside its margins: 901 px gives 4
// columns, 900 px gives 2.
int SupervisorMatrixScreen::kpiColumns() const {
  return width() >= kWideFrom ? 4 : 2;
}

// The column count hangs on the screen's width, so the cards are placed again here. The grid's own
// resize callback covers changes of the grid's width alone, such as a vertical scroll bar taking
// room.
void SupervisorMatrixScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeKpis();
}

// The loads are started together and none waits for another, so their replies may come in any
// order; each arrives as a state change. Without the supervisor notifier nothing is fetched, the
// dashboard included.
void SupervisorMatrixScreen::refresh() {
  if (!notifier_) return;
  fireAndForget(notifier_->loadMatrix());
  fireAndForget(notifier_->loadEndlessTree());
  if (distributor_) fireAndForget(distributor_->fetchDashboard());
}

// Computes the geometry by hand from the grid's width. A grid 1000 px wide with 4 columns gives
// cards of (1000 - 48) / 4 = 238 px, 238 / 1.4 = 170 px high, at x 0, 254, 508 and 762. At 360 px
// with 2 columns they are 172 by 122 px in two rows, 260 px in total.
void SupervisorMatrixScreen::placeKpis() {
  const int columns = kpiColumns();
  const int available = kpiGrid_->width();
  // The lower bound of 1 keeps the size positive when the grid is narrower than its gaps, as it
  // can be before it is laid out.
  const int cardWidth = std::max(1, (available - kKpiGap * (columns - 1)) / columns);
  const int cardHeight = static_cast<int>(cardWidth / kKpiRatio);
  // Qt mirrors layouts but not setGeometry(), so right-to-left order is worked out here: in the
  // 1000 px example the first card goes to 1000 - 0 - 238 = 762.
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  for (std::size_t i = 0; i < kpis_.size(); ++i) {
    const int row = static_cast<int>(i) / columns;
    const int col = static_cast<int>(i) % columns;
    const int offset = col * (cardWidth + kKpiGap);
    const int x = rtl ? available - offset - cardWidth : offset;
    kpis_[i]->setGeometry(x, row * (cardHeight + kKpiGap), cardWidth, cardHeight);
  }
  // Integer division rounded up: 4 cards in 4 columns give 7 / 4 = 1 row, in 2 columns 5 / 2 = 2
  // rows.
  const int rows = (static_cast<int>(kpis_.size()) + columns - 1) / columns;
  // With no layout inside, the grid has no height of its own to offer the page, so it is fixed
  // here. This can trigger the resize callback again, but the height follows from the widths
  // alone, so the second pass arrives at the same value and stops.
  kpiGrid_->setFixedHeight(rows * cardHeight + (rows - 1) * kKpiGap);
}

// A matrix in the state wins over isLoading, so a reload that keeps the old matrix leaves it on
// screen instead of going back to the spinner. Without a matrix the method returns early and
// leaves the figures and the tree untouched.
void SupervisorMatrixScreen::render(const SupervisorMatrixState& state) {
  if (!state.matrix) {
    matrixBody_->setCurrentWidget(state.isLoading ? spinnerPage_ : emptyPage_);
    return;
  }
  matrixBody_->setCurrentIndex(2);
  const SupervisorMatrix& matrix = *state.matrix;
  const bool arabic = isArabicUi();
  kpis_[0]->setValue(QString::number(matrix.teamPerformance.size()));
  kpis_[1]->setValue(figureAsSent(matrix.kpis, "total_clinics_hospitals"));
  kpis_[2]->setValue(figureAsSent(matrix.kpis, "total_doctors_reached"));
  // Always Western digits, as the "en_US" grouping reads.
  kpis_[3]->setValue(formatGrouped(numberOr(matrix.kpis, "total_override_profit_yer")) +
                     txt::currency.pick(arabic));

  renderTree();
}

// Replaces the tree widget only when its data differs from what is shown. An unchanged tree keeps
// its widget, and with it whatever state that widget holds.
void SupervisorMatrixScreen::renderTree() {
  // A running agent action holds the nodes' menus.
  matrixPage_->setProperty(kAgentActionsBusy, distributor_ && distributor_->state().isLoading);
  if (!notifier_) return;
  Json tree = Json::object();
  if (notifier_->state().rootTree) {
    tree = notifier_->state().rootTree->toJson();
  } else if (distributor_ && distributor_->state().endlessTree) {
    tree = *distributor_->state().endlessTree;
  }
  // The test on tree_ lets the first call through, so an empty object also gets a widget and its
  // empty text can appear.
  if (tree_ && treeShown_ == tree) return;
  // Deletion is deferred because a rebuild can be reached from one of the old tree's own
  // callbacks: a toggle changes the distributor's state, which leads back here. Deleting at once
  // would destroy the widget while its handler is still running.
  if (tree_) tree_->deleteLater();
  treeShown_ = tree;
  // The tree and the commission dialog keep these callbacks for later, so each checks that the
  // screen still exists before using it.
  QPointer<SupervisorMatrixScreen> self(this);
  tree_ = new AgentTreeList(
      tree,
      [self](const Json& agent) {
        if (self) self->manageAgent(wholeNumberOr(agent, "id"), u"toggle"_s, std::nullopt);
      },
      [self](const Json& agent) {
        if (!self) return;
        // Copied out of the node because the dialog answers later, when the reference to the agent
        // may no longer be valid.
        const long long id = wholeNumberOr(agent, "id");
        openAdjustCommissionDialog(self, textOr(agent, "name"), numberOr(agent, "cut_percentage"),
                                   [self, id](double cut) {
                                     if (self) self->manageAgent(id, u"update_cut"_s, cut);
                                   });
      },
      matrixPage_);
  tree_->setObjectName(u"supervisorTree"_s);
  treeHolder_->addWidget(tree_);
}

// Returns at once. The coroutine receives its own QPointers and a copy of the action, so nothing
// in it depends on this screen staying open.
void SupervisorMatrixScreen::manageAgent(long long agentId, const QString& action,
                                         std::optional<double> cut) {
  fireAndForget(manageThenReload(distributor_, notifier_, agentId, action, cut));
}

// The close callback captures the notifiers and not the screen, so the cleanup still works if the
// screen has gone by then. It clears both, whichever of them brought the login.
void SupervisorMatrixScreen::showCredentials(const ProvisionedCredentials& credentials,
                                             const QString& roleTitle) {
  openSupervisorCredentialsDialog(this, credentials, roleTitle,
                                  [supervisor = notifier_, distributor = distributor_] {
                                    if (supervisor) supervisor->clearCredentials();
                                    if (distributor) distributor->clearMessages();
                                  });
}

// Shows what differs from the last seen state. A text that stays the same while another field
// changes is not shown twice; once cleared, the same text counts as new when it comes again.
void SupervisorMatrixScreen::report(const SupervisorMatrixState& state) {
  // A copy is needed, since shown_ is overwritten next. It is overwritten before the messages are
  // handled because clearMessages() can change the state and bring control back here, and that
  // inner call must compare with the current state.
  const SupervisorMatrixState previous = shown_;
  shown_ = state;
  if (!notifier_) return;
  const bool arabic = isArabicUi();
  // Credentials can stay in the state until the dialog closes, so without the comparison each
  // state change in between would open another dialog.
  if (state.credentials && state.credentials != previous.credentials)
    showCredentials(*state.credentials, txt::roleSubDistributor.pick(arabic));
  bool clear = false;
  if (state.errorMessage && state.errorMessage != previous.errorMessage) {
    showErrorMessage(this, *state.errorMessage);
    clear = true;
  }
  if (state.successMessage && state.successMessage != previous.successMessage) {
    showSuccessMessage(this, *state.successMessage);
    clear = true;
  }
  // One clear after both checks, so that an error and a success arriving together are both shown.
  if (clear) notifier_->clearMessages();
}

// Works like report(), but remembers just the two texts. They are stored first for the same
// reason: the clear at the end may lead back here.
void SupervisorMatrixScreen::reportDistributor(const DistributorState& state) {
  const std::optional<QString> previousSuccess = distributorSuccess_;
  const std::optional<QString> previousError = distributorError_;
  distributorSuccess_ = state.successMessage;
  distributorError_ = state.errorMessage;
  if (!distributor_) return;
  bool clear = false;
  // A text with a login goes to the dialog and not to the message bar, where it would vanish
  // before it could be copied. Both ways end in the clear.
  if (state.successMessage && state.successMessage != previousSuccess) {
    // A facility onboarded here answers with its administrator's login.
    if (const auto credentials = facilityCredentialsInText(*state.successMessage)) {
      showCredentials(*credentials, txt::roleFacilityAdmin.pick(isArabicUi()));
    } else {
      showSuccessMessage(this, *state.successMessage);
    }
    clear = true;
  }
  if (state.errorMessage && state.errorMessage != previousError) {
    showErrorMessage(this, *state.errorMessage);
    clear = true;
  }
  if (clear) distributor_->clearMessages();
}

void SupervisorMatrixScreen::renderNetwork(const DistributorState& state) {
  // The spinner is for an empty list only; during a later reload the known clinics stay visible.
  if (state.isLoading && state.clinics.empty()) {
    networkBody_->setCurrentWidget(networkSpinner_);
    return;
  }
  networkBody_->setCurrentIndex(1);
  // Skipping an unchanged list keeps the cards and their switches in place while other parts of
  // the state change. The flag forces the first pass, when the new list and the remembered one may
  // both be empty and so compare equal.
  if (clinicsBuilt_ && state.clinics == clinicsShown_) return;
  clinicsBuilt_ = true;
  clinicsShown_ = state.clinics;
  // takeAt() hands over the layout item but the item does not own its widget, so the two are
  // released separately, with the widget read before the item is deleted. The widget's deletion is
  // deferred, as the change may stem from a switch on that very card. A null item ends the loop.
  while (QLayoutItem* item = clinicList_->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  networkEmpty_->setVisible(clinicsShown_.empty());
  for (const OnboardedClinic& clinic : clinicsShown_) clinicList_->addWidget(clinicCard(clinic));
}

// Draws one clinic from a snapshot; a change of its data reaches the screen through
// renderNetwork(), which builds new cards.
QWidget* SupervisorMatrixScreen::clinicCard(const OnboardedClinic& clinic) {
  const Theme& theme = currentTheme();
  // An exact comparison: every other facility type gets the general medical icon in green.
  const bool hospital = clinic.facilityType == u"hospital";
  auto* content = new QWidget;
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(14);
  auto* icon = new QLabel(content);
  icon->setPixmap(materialIconPixmap(hospital ? u"local_hospital" : u"medical_services",
                                     hospital ? kMatrixBlue : kMatrixGreen, 30,
                                     devicePixelRatioF()));
  row->addWidget(icon, 0, Qt::AlignVCenter);
  auto* lines = new QVBoxLayout;
  lines->setSpacing(3);
  // Every line starts beside the icon, a name in the other script included.
  const Qt::Alignment lineStart = lineStartAlignment(isArabicUi()) | Qt::AlignVCenter;
  auto* name = new QLabel(clinic.name, content);
  name->setAlignment(lineStart);
  name->setObjectName(u"clinicName"_s);
  name->setFont(interfaceFont(16, QFont::Bold));
  setTextColor(name, theme.colors.onSurface);
  lines->addWidget(name);
  // Addresses and numbers read left to right in both languages.
  auto* address = new QLabel(
      u"\u2066"_s + clinic.subdomain + u'.' + centralWebDomain(appSettings()) + u"\u2069"_s,
      content);
  address->setObjectName(u"clinicAddress"_s);
  address->setAlignment(lineStart);
  address->setFont(interfaceFont(13, QFont::Bold));
  setTextColor(address, kMatrixBlue);
  lines->addWidget(address);
  // The two marks are the Unicode left-to-right isolate and its end. Without them a leading plus
  // sign would move to the other side of the digits in a right-to-left line.
  auto* phone = new QLabel(u"\u2066"_s + clinic.phone + u"\u2069"_s, content);
  phone->setObjectName(u"clinicPhone"_s);
  phone->setAlignment(lineStart);
  applyTextStyle(phone, TextRole::bodySmall, ColorRole::subdued);
  lines->addWidget(phone);
  row->addLayout(lines, 1);

  auto* status = new QVBoxLayout;
  status->setSpacing(2);
  // The id is captured by value because the action runs when the switch is used, long after the
  // clinic reference has ended. The notifier is passed in at that moment.
  QCheckBox* toggle = clinicSwitches_->make(
      clinic.id, clinic.isActive, clinic.name,
      [id = clinic.id](DistributorNotifier& notifier) { return notifier.toggleClinic(id); },
      content);
  toggle->setObjectName(u"clinicSwitch"_s);
  status->addWidget(toggle, 0, Qt::AlignHCenter);
  const bool arabic = isArabicUi();
  // Word and colour come from the same flag as the switch's initial position, so the three agree
  // whenever a card is built.
  auto* state = new QLabel(
      clinic.isActive ? txt::clinicActive.pick(arabic) : txt::clinicSuspended.pick(arabic),
      content);
  state->setObjectName(u"clinicStatus"_s);
  state->setFont(interfaceFont(12, QFont::Bold));
  setTextColor(state, clinic.isActive ? kMatrixGreen : QColor(0xD6, 0x3B, 0x3B));
  status->addWidget(state, 0, Qt::AlignHCenter);
  row->addLayout(status);
  auto* card = new AppCard(content);
  card->setObjectName(u"clinicCard"_s);
  card->setAccessibleName(clinic.name);
  return card;
}

}  // namespace hc
