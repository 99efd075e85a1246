/*
 * Shows a distributor's dashboard as four tabs under an app bar, with a spinner in their place
 * until there is something to show. The earnings tab is built here, while the others come from
 * builders registered through setTabBuilder before the board is constructed. The notifier's state
 * drives the rest: each change goes through render, which picks spinner or tabs and then passes
 * new messages to a bar or to the credentials dialog. Tab numbers tie the label table, the
 * builders and the stacked pages together, so all three must keep the same order.
 */
#include "features/partners/ui/distributor_board_screen.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/app_bar_button.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/state/distributor_notifier.h"
#include "features/partners/state/distributor_texts.h"
#include "features/partners/ui/distributor_earnings_tab.h"
#include "features/partners/ui/partner_dashboard_parts.h"
#include "features/partners/ui/withdrawal_payout_dialog.h"
#include "shell/navigation/router.h"
#include "shell/navigation/ui/app_shell.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/coloured_app_bar.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kBoardNavy(0x07, 0x1B, 0x36);
const QColor kBoardAccent(0x38, 0xBD, 0xF8);

// The label is held by address, so the table does not read the texts during static initialisation,
// when they might not have been constructed yet.
struct DistributorTabEntry {
  const Bilingual* label;
  const char16_t* icon;
};

const DistributorTabEntry kDistributorTabs[] = {
    {&distributor_texts::tabEarnings, u"analytics"},
    {&distributor_texts::tabClinics, u"business"},
    {&distributor_texts::tabSuppliers, u"local_shipping"},
    {&distributor_texts::tabDownline, u"account_tree"},
};
// Catches a missing or extra entry but not a wrong order: entry i must still describe the tab
// numbered i.
static_assert(std::size(kDistributorTabs) == DistributorBoardScreen::tabCount);

// One registry shared by all boards. As a static inside a function it is created on first use, so
// a builder can be registered during another file's static initialisation.
std::array<DistributorBoardScreen::TabBuilder, DistributorBoardScreen::tabCount>&
distributorTabBuilders() {
  static std::array<DistributorBoardScreen::TabBuilder, DistributorBoardScreen::tabCount> builders;
  return builders;
}

QToolButton* distributorBarButton(const QString& objectName, const QString& icon, QWidget* parent) {
  auto* button = makeAppBarButton(objectName, 24, parent);
  button->setIcon(materialIcon(icon, Qt::white));
  return button;
}

}  // namespace

// Builders are read only while a board is being constructed, so one set later affects only boards
// made afterwards. Setting a tab again replaces its earlier builder, and a tab out of range is
// ignored.
void DistributorBoardScreen::setTabBuilder(Tab tab, TabBuilder builder) {
  if (tab <= earnings || tab >= tabCount) return;  // the earnings tab is the board's own
  distributorTabBuilders()[tab] = std::move(builder);
}

DistributorBoardScreen::DistributorBoardScreen(Router& router, DistributorNotifier* notifier,
                                               QWidget* parent)
    : QWidget(parent),
      router_(&router),
      notifier_(notifier ? notifier : &distributorProvider().watch(this)) {
  setObjectName(u"distributorBoardScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  const auto [bar, barRow] = makeColouredAppBar(u"distributorAppBar"_s, kBoardNavy, this);
  barRow->setContentsMargins(8, 0, 8, 0);
  menu_ = distributorBarButton(u"drawerButton"_s, u"menu"_s, bar);
  connect(menu_, &QToolButton::clicked, this, [this] {
    if (AppShell* shell = AppShell::enclosing(this)) shell->openDrawer();
  });
  barRow->addWidget(menu_);
  title_ = makeAppBarTitle(u"distributorTitle"_s, bar);
  barRow->addWidget(title_, 1);
  refresh_ = distributorBarButton(u"distributorRefresh"_s, u"refresh"_s, bar);
  connect(refresh_, &QToolButton::clicked, this, [this] {
    if (notifier_) fireAndForget(notifier_->fetchDashboard());
  });
  barRow->addWidget(refresh_);
  column->addWidget(bar);

  QWidget* strip = nullptr;
  // The call returns the tab bar and hands back through its last argument the widget that belongs
  // in the column.
  tabs_ =
      buildPartnerTabStrip(u"distributorTabs"_s, kBoardNavy, kBoardAccent, tabCount, this, &strip);
  column->addWidget(strip);

  body_ = new QStackedWidget(this);
  spinnerPage_ = new QWidget(body_);
  spinnerPage_->setObjectName(u"distributorLoading"_s);
  auto* spinnerLayout = new QVBoxLayout(spinnerPage_);
  spinnerLayout->addWidget(new ProgressSpinner(currentTheme().colors.primary, 36, spinnerPage_), 0,
                           Qt::AlignCenter);
  body_->addWidget(spinnerPage_);

  views_ = new QStackedWidget(body_);
  views_->setObjectName(u"distributorTabViews"_s);
  earnings_ = new DistributorEarningsTab(router, *notifier_, views_);
  views_->addWidget(earnings_);
  // The context is a local that ends with the constructor, so a view may hold on to the router and
  // the notifier it refers to, but not to the context itself.
  const DistributorTabContext context{router, *notifier_};
  for (int i = clinics; i < tabCount; ++i) {
    QWidget* view = nullptr;
    if (const TabBuilder& build = distributorTabBuilders()[i]) view = build(context);
    // A tab without a builder, or whose builder returns null, still gets a blank page. Otherwise
    // the later pages would move down: without a clinics page, suppliers would open under the
    // clinics tab.
    if (!view) {
      view = new QWidget;
      view->setObjectName(u"distributorEmptyTab%1"_s.arg(i));
    }
    views_->addWidget(view);
  }
  body_->addWidget(views_);
  column->addWidget(body_, 1);
  // The tab index is used directly as the page index, which works because the earnings view was
  // added first and the others in tab order.
  connect(tabs_, &QTabBar::currentChanged, views_, &QStackedWidget::setCurrentIndex);

  connect(notifier_, &DistributorNotifier::stateChanged, this, &DistributorBoardScreen::render);
  followLanguage(this, [this] { retranslate(); });
  render(notifier_->state());
  // During construction the board may not yet stand inside a shell, so the menu button stays
  // hidden and the search for one waits until after the first frame.
  menu_->setVisible(false);
  runAfterFirstFrame(this, [this] {
    menu_->setVisible(AppShell::enclosing(this) != nullptr);
    if (notifier_) fireAndForget(notifier_->fetchDashboard());
  });
}

QWidget* DistributorBoardScreen::tabView(int index) const {
  return views_->widget(index);
}

bool DistributorBoardScreen::showsSpinner() const {
  return body_->currentWidget() == spinnerPage_;
}

void DistributorBoardScreen::setUserName(const QString& name) {
  earnings_->setUserName(name);
}

// The spinner appears only while no agreement is held yet; a refresh with one already loaded
// leaves the tabs in view.
void DistributorBoardScreen::render(const DistributorState& state) {
  body_->setCurrentWidget(state.isLoading && !state.agreement ? spinnerPage_ : views_);
  showMessages(state);
}

// A text is shown only when it differs from the one seen last, so a state change that merely
// carries it along does not repeat it. Clearing the texts resets that memory: after "x" has been
// shown and cleared, a second "x" is shown again.
void DistributorBoardScreen::showMessages(const DistributorState& state) {
  bool shown = false;
  if (state.errorMessage && state.errorMessage != lastError_) {
    showErrorMessage(this, *state.errorMessage);
    shown = true;
  }
  if (state.successMessage && state.successMessage != lastSuccess_) {
    const QString& text = *state.successMessage;
    // A reply that made logins goes to the dialog whole, never to a bar.
    if (text.contains(u"Password"_s) || text.contains(u"Username"_s)) {
      // Chosen by a case-sensitive search for the English words, so the choice depends on the
      // wording of the reply.
      CentredDialog::open(this, new RegistrationCredentialsDialog(text), {.dismissible = false});
    } else {
      showSuccessMessage(this, text);
    }
    shown = true;
  }
  lastError_ = state.errorMessage;
  lastSuccess_ = state.successMessage;
  // The clearing is itself a state change that arrives here with no texts; returning now keeps it
  // from queueing another one. The queued call is tied to this widget and is dropped if the board
  // is destroyed first.
  if (!shown) return;
  // On the next turn, so every listener of this state change sees the texts.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (notifier_) notifier_->clearMessages();
      },
      Qt::QueuedConnection);
}

void DistributorBoardScreen::retranslate() {
  const bool arabic = isArabicUi();
  title_->setText(distributor_texts::boardTitle.pick(arabic));
  refresh_->setToolTip(distributor_texts::refresh.pick(arabic));
  const qreal ratio = devicePixelRatioF();
  for (int i = 0; i < tabCount; ++i) {
    const DistributorTabEntry& entry = kDistributorTabs[i];
    // "&" would mark a mnemonic in a tab's text.
    tabs_->setTabText(i, entry.label->pick(arabic).replace(u'&', u"&&"_s));
    // The tab bar draws the selected tab's icon in the On state and the others in Off, so one icon
    // with two pixmaps follows the selection without further code.
    QIcon icon;
    icon.addPixmap(
        materialIconPixmap(QStringView(entry.icon), withOpacity(Qt::white, 0.6), 18, ratio),
        QIcon::Normal, QIcon::Off);
    icon.addPixmap(materialIconPixmap(QStringView(entry.icon), kBoardAccent, 18, ratio),
                   QIcon::Normal, QIcon::On);
    tabs_->setTabIcon(i, icon);
  }
}

}  // namespace hc
