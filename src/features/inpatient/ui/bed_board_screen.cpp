/*
 * Lays out the bed board as an app bar above either a loading page or three tabs, and connects the
 * tabs and sheets to the two notifiers. Data flows one way: a notifier signals a change and render
 * hands the whole board state to each tab. User choices come back as signals from the tabs and
 * sheets, and end in a further sheet, a tab switch or a notifier call. Work that waits for the
 * board runs in coroutines, which check that the screen and the notifier still exist before
 * reporting the outcome.
 */
#include "features/inpatient/ui/bed_board_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/inpatient/state/bed_board_figures.h"
#include "features/inpatient/state/inpatient_notifier.h"
#include "features/inpatient/state/ipd_notifier.h"
#include "features/inpatient/ui/bed_board_sheets.h"
#include "features/inpatient/ui/bed_grid_tab.h"
#include "features/inpatient/ui/direct_admission_tab.h"
#include "features/inpatient/ui/discharge_dialog.h"
#include "features/inpatient/ui/er_triage_tab.h"
#include "shell/navigation/ui/app_shell.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const Bilingual kBoardGridTab{u"الأسرة"_s, u"Bed Board"_s};
const Bilingual kBoardTriageTab{u"فرز الطوارئ"_s, u"ER Triage"_s};
const Bilingual kBoardAdmitTab{u"تنويم مريض"_s, u"Admit Patient"_s};
const Bilingual kBoardRefresh{u"تحديث"_s, u"Refresh"_s};
const Bilingual kBoardMenu{u"القائمة"_s, u"Menu"_s};

SheetOptions boardSheetOptions() {
  SheetOptions options;
  options.transparent = true;
  options.scrollControlled = true;
  return options;
}

}  // namespace

QString BedBoardScreen::titleText() {
  return u"Hospital Bed Board"_s;
}

BedBoardScreen::BedBoardScreen(IpdNotifier& board, InpatientNotifier& inpatients, QWidget* parent)
    : QWidget(parent), board_(board), inpatients_(inpatients) {
  setObjectName(u"bedBoardScreen"_s);
  const Theme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QWidget(this);
  bar->setObjectName(u"bedBoardBar"_s);
  styleAsAppBar(bar);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(8, 6, 8, 6);
  auto barButton = [bar, &theme](const QString& name, const QString& icon) {
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(materialIcon(icon, theme.components.appBarActionIcon));
    button->setIconSize(QSize(22, 22));
    return button;
  };
  menu_ = barButton(u"drawerButton"_s, u"menu"_s);
  connect(menu_, &QToolButton::clicked, this, [this] {
    if (AppShell* shell = AppShell::enclosing(this)) shell->openDrawer();
  });
  // Stays hidden until the first frame, when the callback at the end of the constructor looks for
  // an enclosing AppShell. While the constructor runs, the screen may not have been placed in its
  // shell yet.
  menu_->setVisible(false);
  barRow->addWidget(menu_);
  title_ = new QLabel(titleText(), bar);
  title_->setObjectName(u"bedBoardTitle"_s);
  styleAsAppBarTitle(title_);
  barRow->addWidget(title_, 1);
  refresh_ = barButton(u"bedBoardRefresh"_s, u"refresh"_s);
  connect(refresh_, &QToolButton::clicked, this, [this] { fireAndForget(refreshBoard()); });
  barRow->addWidget(refresh_);
  column->addWidget(bar);

  body_ = new QStackedWidget(this);
  loading_ = new QWidget(body_);
  loading_->setObjectName(u"bedBoardLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loading_);
  loadingColumn->addWidget(new ProgressSpinner(theme.colors.primary, 40, loading_), 0,
                           Qt::AlignCenter);
  body_->addWidget(loading_);
  tabs_ = new QTabWidget(body_);
  tabs_->setObjectName(u"bedBoardTabs"_s);
  tabs_->setDocumentMode(true);
  grid_ = new BedGridTab(board_, tabs_);
  connect(grid_, &BedGridTab::bedTapped, this, &BedBoardScreen::openBedActions);
  // The tabs are added without text; retranslate finds each by its page and sets the title, so the
  // titles do not depend on the order of the tabs.
  tabs_->addTab(grid_, QString());
  triage_ = new ErTriageTab(board_, inpatients_, tabs_);
  tabs_->addTab(triage_, QString());
  admission_ = new DirectAdmissionTab(board_, tabs_);
  connect(admission_, &DirectAdmissionTab::admitted, this,
          [this] { tabs_->setCurrentWidget(grid_); });
  tabs_->addTab(admission_, QString());
  body_->addWidget(tabs_);
  column->addWidget(body_, 1);

  connect(&board_, &IpdNotifier::stateChanged, this, &BedBoardScreen::render);
  connect(&inpatients_, &InpatientNotifier::stateChanged, this,
          &BedBoardScreen::renderInpatientNotice);
  // Takes over a notice that was already there when the screen opened, so that
  // renderInpatientNotice does not present it as new.
  lastNotice_ = inpatients_.state().message;
  followLanguage(this, [this] { retranslate(); });
  // The first load waits for the first frame, so the screen is painted before the requests start.
  runAfterFirstFrame(this, [this] {
    menu_->setVisible(AppShell::enclosing(this) != nullptr);
    fireAndForget(refreshBoard());
  });
}

void BedBoardScreen::retranslate() {
  const QString code = currentLanguageCode();
  refresh_->setToolTip(kBoardRefresh.pick(code));
  refresh_->setAccessibleName(kBoardRefresh.pick(code));
  menu_->setToolTip(kBoardMenu.pick(code));
  tabs_->setTabText(tabs_->indexOf(grid_), kBoardGridTab.pick(code));
  tabs_->setTabText(tabs_->indexOf(triage_), kBoardTriageTab.pick(code));
  tabs_->setTabText(tabs_->indexOf(admission_), kBoardAdmitTab.pick(code));
  // The tabs are rendered again as well, so that text they build from the state can follow the new
  // language.
  render();
}

void BedBoardScreen::render() {
  const IpdBoardState& state = board_.state();
  // The loading page needs both conditions: a reload with beds already on display keeps the tabs,
  // and an empty board that has finished loading shows the tabs too.
  body_->setCurrentWidget(state.isLoading && state.beds.empty() ? loading_
                                                                : static_cast<QWidget*>(tabs_));
  grid_->render(state);
  triage_->render(state);
  admission_->render(state);
}

// Runs on every change of the inpatient notifier, so it compares with the last notice to show each
// one once. lastNotice_ is updated before anything is shown, and the text is used before
// clearMessage, which may lead back into this method. Once a change without a message has reset
// lastNotice_, the same text counts as new: "A", none, "A" is shown twice.
void BedBoardScreen::renderInpatientNotice() {
  const std::optional<QString> previous = lastNotice_;
  lastNotice_ = inpatients_.state().message;
  if (!lastNotice_ || lastNotice_ == previous) return;
  showSuccessMessage(this, *lastNotice_, kMessageDuration);
  inpatients_.clearMessage();
}

// The emergency cases load alongside without being awaited; only the hospital stats hold back the
// message report. Either object may be destroyed during the wait, so `this` and the notifier are
// used afterwards only if both guards still hold.
QCoro::Task<> BedBoardScreen::refreshBoard() {
  QPointer<BedBoardScreen> self(this);
  QPointer<IpdNotifier> board(&board_);
  fireAndForget(board_.loadErTriage());
  co_await board->loadHospitalStats();
  if (!self || !board) co_return;
  showBoardMessages(this, *board);
}

// The sheet closes itself before it emits, so a follow-up sheet or tab opens after this one has
// been told to close. The connections have the screen as their context and end with it.
void BedBoardScreen::openBedActions(const Bed& bed) {
  auto* sheet = new BedActionSheet(bed, isArabicUi());
  connect(sheet, &BedActionSheet::transferRequested, this, &BedBoardScreen::openTransfer);
  connect(sheet, &BedActionSheet::dischargeRequested, this, [this](qint64 admissionId) {
    BottomSheet::open(this, new DischargeDialog(board_, admissionId), boardSheetOptions());
  });
  connect(sheet, &BedActionSheet::admitRequested, this, [this](qint64 bedId) {
    // The bed is chosen before the switch, so the form already has its target when the tab
    // appears.
    admission_->chooseBed(bedId);
    tabs_->setCurrentWidget(admission_);
  });
  BottomSheet::open(this, sheet, boardSheetOptions());
}

void BedBoardScreen::openTransfer(qint64 admissionId) {
  // The free beds and the language are taken once, at opening; later changes of the board do not
  // alter the list in an open sheet.
  auto* sheet = new BedTransferSheet(admissionId, availableBeds(board_.state().beds), isArabicUi());
  connect(
      sheet, &BedTransferSheet::transferConfirmed, this,
      [this](qint64 admission, qint64 target) { fireAndForget(runTransfer(admission, target)); });
  BottomSheet::open(this, sheet, boardSheetOptions());
}

// The ids are passed by value because the coroutine outlives the signal handler that starts it.
// The guards do the same work as in refreshBoard.
QCoro::Task<> BedBoardScreen::runTransfer(qint64 admissionId, qint64 targetBedId) {
  QPointer<BedBoardScreen> self(this);
  QPointer<IpdNotifier> board(&board_);
  co_await board->transferPatient(admissionId, targetBedId);
  if (!self || !board) co_return;
  showBoardMessages(this, *board);
}

}  // namespace hc
