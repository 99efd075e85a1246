/*
 * Shows the theatre board as a scrolling page of room tiles and surgical case cards, with a
 * floating button that opens the scheduling sheet. Data flows one way: taps and refreshes call the
 * operations notifier, its stateChanged signal reaches render(), and the page is redrawn from the
 * board in that state. What was last drawn is remembered, so a state that changes nothing visible
 * leaves the widgets alone. Texts are set in retranslate(), which also renders again because the
 * cards carry the language they were built in.
 */
#include "features/acute/ui/ot_board_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/acute/data/theatre_board.h"
#include "features/acute/ui/ot_board_widgets.h"
#include "features/acute/ui/schedule_surgery_dialog.h"
#include "features/acute/ui/theatre_widgets.h"
#include "features/finance/state/hospital_operations_notifier.h"
#include "shell/navigation/router.h"
#include "shell/widgets/haptics.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/floating_corner.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/pull_to_refresh.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const QColor kOtBoardAccent(0x00, 0x88, 0xFE);
const QColor kOtBoardGreen(0x16, 0xC6, 0x0C);
// Shared by the button's height, its placement and the page's bottom margin. The button's style
// sheet repeats it as a literal 52px, so the two have to change together.
constexpr int kOtScheduleHeight = 52;

// Each pair holds the Arabic text first and the English second; pick() chooses by language code.
struct OtBoardTexts {
  Bilingual title{u"لوحة غرف العمليات الجراحية (OT Command)"_s,
                  u"Operation Theater Command Matrix"_s};
  Bilingual refresh{u"تحديث"_s, u"Refresh"_s};
  Bilingual rooms{u"حالة غرف العمليات والتعقيم"_s, u"THEATER ROOMS & STERILITY OVERWATCH"_s};
  Bilingual noRooms{u"لم يتم إعداد غرف عمليات في هذه المنشأة بعد."_s,
                    u"No OT Rooms configured in facility settings."_s};
  Bilingual cases{u"الحالات الجراحية النشطة وتوقيت المراحل"_s,
                  u"ACTIVE SURGICAL CASES & INTRA-OP MILESTONES"_s};
  Bilingual noCases{u"لا توجد عمليات جراحية قيد الإجراء حالياً. اللوحة مكتملة."_s,
                    u"No active surgeries in progress. All theaters are clear."_s};
  Bilingual schedule{u"جدولة عملية جراحية جديدة"_s, u"Schedule Surgery Case"_s};
};

// Built on the first call and kept for the life of the program, so the strings are not created at
// start-up.
const OtBoardTexts& otBoardTexts() {
  static const OtBoardTexts texts;
  return texts;
}

// The label is returned without text; retranslate() fills it in.
QLabel* otBoardHeading(const QString& objectName, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(objectName);
  label->setWordWrap(true);
  label->setFont(interfaceFont(13, QFont::Bold));
  setTextColor(label, currentTheme().colors.subdued);
  return label;
}

}  // namespace

// Builds the widgets without their texts, then connects to the notifier. Without a `notifier` the
// shared one from hospitalOperationsProvider() is used. The last steps depend on order:
// retranslate() needs every widget it touches, and the render it triggers reads shown_.
OtBoardScreen::OtBoardScreen(Router& router, HospitalOperationsNotifier* notifier, QWidget* parent)
    : QWidget(parent),
      router_(&router),
      notifier_(notifier ? notifier : &hospitalOperationsProvider().get()) {
  setObjectName(u"otBoardScreen"_s);
  const Theme& theme = currentTheme();
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  QWidget* bar = theatreAppBar(this, router, u"otBoardTitle"_s, &title_);
  // Relies on theatreAppBar() laying its bar out with a QHBoxLayout. Index 1 then puts the mask
  // icon right after the bar's first item.
  auto* barRow = static_cast<QHBoxLayout*>(bar->layout());
  auto* mask = new QLabel(bar);
  mask->setPixmap(materialIconPixmap(u"masks", Qt::white, 24, devicePixelRatioF()));
  barRow->insertWidget(1, mask);
  refresh_ = new QToolButton(bar);
  refresh_->setObjectName(u"otBoardRefresh"_s);
  refresh_->setAutoRaise(true);
  refresh_->setCursor(Qt::PointingHandCursor);
  refresh_->setIcon(materialIcon(u"refresh", Qt::white));
  refresh_->setIconSize(QSize(24, 24));
  connect(refresh_, &QToolButton::clicked, this, [this] {
    if (notifier_) fireAndForget(notifier_->loadOtBoard());
  });
  barRow->addWidget(refresh_);
  root->addWidget(bar);

  body_ = new QStackedWidget(this);
  loading_ = new QWidget(body_);
  loading_->setObjectName(u"otBoardLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loading_);
  loadingColumn->addWidget(new ProgressSpinner(kOtBoardAccent, 40, loading_), 0, Qt::AlignCenter);
  // The first page added to a QStackedWidget becomes the current one, so the spinner shows until a
  // render chooses a page.
  body_->addWidget(loading_);

  auto* scroll = new QScrollArea;
  scroll->setObjectName(u"otBoardScroll"_s);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* page = new QWidget;
  page->setObjectName(u"otBoardPage"_s);
  auto* column = new QVBoxLayout(page);
  // The bottom margin is 16 + 52 + 24 = 92 pixels, which lets the last card scroll clear of the
  // floating button.
  column->setContentsMargins(16, 16, 16, 16 + kOtScheduleHeight + 24);
  column->setSpacing(12);
  roomsHeading_ = otBoardHeading(u"otRoomsHeading"_s, page);
  column->addWidget(roomsHeading_);
  noRooms_ = new QLabel(page);
  noRooms_->setObjectName(u"otNoRooms"_s);
  noRooms_->setWordWrap(true);
  noRooms_->setAlignment(Qt::AlignCenter);
  noRooms_->setAttribute(Qt::WA_StyledBackground);
  // The rule is bound to the label by its object name; renaming one without the other loses the
  // dashed box.
  noRooms_->setStyleSheet(
      u"#otNoRooms { border: 1px dashed %1; border-radius: 12px; padding: 20px; color: %2; }"_s.arg(
          theme.colors.outline.name(), theme.colors.subdued.name()));
  column->addWidget(noRooms_);
  rooms_ = new OtRoomGrid(page);
  column->addWidget(rooms_);
  column->addSpacing(8);
  casesHeading_ = otBoardHeading(u"otCasesHeading"_s, page);
  column->addWidget(casesHeading_);
  noCases_ = new QWidget(page);
  noCases_->setObjectName(u"otNoCases"_s);
  auto* noCasesColumn = new QVBoxLayout(noCases_);
  noCasesColumn->setContentsMargins(0, 24, 0, 24);
  auto* clear = new QLabel(noCases_);
  clear->setAlignment(Qt::AlignCenter);
  clear->setPixmap(materialIconPixmap(u"check_circle", kOtBoardGreen, 64, devicePixelRatioF()));
  noCasesColumn->addWidget(clear);
  noCasesText_ = new QLabel(noCases_);
  noCasesText_->setObjectName(u"otNoCasesText"_s);
  noCasesText_->setAlignment(Qt::AlignCenter);
  noCasesText_->setWordWrap(true);
  applyTextStyle(noCasesText_, TextRole::titleSmall, ColorRole::subdued);
  noCasesColumn->addWidget(noCasesText_);
  column->addWidget(noCases_);
  // Rows are identified by case id alone, so a case keeps its key when its milestones change.
  // bindCase() therefore needs the epoch to tell a new version of a card from the old one.
  caseRows_ = new RowListModel<CaseRow>(
      [](const CaseRow& row) { return QString::number(row.surgery.id); }, this);
  caseList_ = new LazyListView(page);
  caseList_->setObjectName(u"otCaseList"_s);
  caseList_->setModel(
      caseRows_, [] { return new CardSlot; },
      [this](QWidget* row, int index) { bindCase(row, index); });
  column->addWidget(caseList_);
  column->addStretch(1);
  scroll->setWidget(page);
  pull_ = new PullToRefresh(
      scroll,
      [notifier = notifier_]() -> QCoro::Task<> {
        // Awaited, unlike the refresh button's call, so the pull gesture's task ends when the load
        // does.
        if (notifier) co_await notifier->loadOtBoard();
      },
      body_);
  pull_->setShortcutScope(this);
  pull_->setIndicatorColor(kOtBoardAccent);
  body_->addWidget(pull_);
  root->addWidget(body_, 1);

  schedule_ = new QPushButton(this);
  schedule_->setObjectName(u"otScheduleSurgery"_s);
  schedule_->setAutoDefault(false);
  schedule_->setCursor(Qt::PointingHandCursor);
  schedule_->setIcon(materialIcon(u"add", Qt::white));
  schedule_->setIconSize(QSize(22, 22));
  schedule_->setFont(interfaceFont(15, QFont::Bold));
  schedule_->setFixedHeight(kOtScheduleHeight);
  schedule_->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none;"
      u" border-radius: 16px; padding: 0 22px; min-height: 52px; }"
      u"QPushButton:hover { background: %2; }"_s.arg(kOtBoardAccent.name(),
                                                     kOtBoardAccent.darker(110).name()));
  connect(schedule_, &QPushButton::clicked, this, &OtBoardScreen::openScheduleSurgery);
  // The button belongs to no layout and overlaps the stack, so it has to be above it and is
  // positioned by placeFloatingButton().
  schedule_->raise();

  // Taken before anything renders: a message already in the state counts as seen and is not shown
  // when the screen opens.
  shown_ = notifier_->state();
  connect(notifier_, &HospitalOperationsNotifier::stateChanged, this,
          [this](const HospitalOperationsState& state) { render(state); });
  followLanguage(this, [this] { retranslate(); });
  // The load waits for the first frame, by which time the notifier may be gone, hence the check
  // inside.
  runAfterFirstFrame(this, [this] {
    if (notifier_) fireAndForget(notifier_->loadOtBoard());
  });
}

HospitalOperationsNotifier& OtBoardScreen::notifier() const {
  return *notifier_;
}

const std::vector<OtRoomTile*>& OtBoardScreen::roomTiles() const {
  return rooms_->tiles();
}

bool OtBoardScreen::showsProgress() const {
  return body_->currentWidget() == loading_;
}

void OtBoardScreen::retranslate() {
  const QString code = currentLanguageCode();
  const OtBoardTexts& texts = otBoardTexts();
  title_->setText(texts.title.pick(code));
  refresh_->setToolTip(texts.refresh.pick(code));
  roomsHeading_->setText(texts.rooms.pick(code));
  noRooms_->setText(texts.noRooms.pick(code));
  casesHeading_->setText(texts.cases.pick(code));
  noCasesText_->setText(texts.noCases.pick(code));
  schedule_->setText(texts.schedule.pick(code));
  // The caption's width differs between languages, so the button is measured and placed again.
  schedule_->adjustSize();
  placeFloatingButton();
  if (notifier_) render(notifier_->state());
}

void OtBoardScreen::render(const HospitalOperationsState& state) {
  renderBoard(state);
  showOtMessages(state);
}

// Redraws the page from `state`, unless the board, the language and the milestones being recorded
// all match the last drawing.
void OtBoardScreen::renderBoard(const HospitalOperationsState& state) {
  const std::vector<OtRoom> rooms = otBoardRooms(state.otBoard);
  // The spinner replaces the page only while there are no rooms to show. A reload with three rooms
  // on the board keeps them visible. This runs before the early return below because isLoading is
  // not among the values compared there.
  body_->setCurrentWidget(state.isLoading && rooms.empty() ? loading_ : pull_);

  const std::vector<OtActiveCase> cases = otBoardCases(state.otBoard);
  // Pairs of case id and milestone key still being recorded. They live in the notifier, not in the
  // board, so without them a tap would leave the board equal and the card would not be redrawn.
  std::vector<std::pair<qint64, QString>> writing;
  if (notifier_) {
    for (const OtActiveCase& surgery : cases) {
      for (const QString& key :
           {ot_milestone::anesthesiaStart, ot_milestone::incisionTime, ot_milestone::closureTime}) {
        if (notifier_->isRecordingMilestone(surgery.id, key)) writing.emplace_back(surgery.id, key);
      }
    }
  }
  const QString code = currentLanguageCode();
  // While no board has been drawn the test fails on drawnBoard_, so the empty texts are still set
  // up.
  if (state.otBoard == drawnBoard_ && code == drawnLanguage_ && writing == drawnWriting_ &&
      drawnBoard_) {
    return;
  }
  drawnBoard_ = state.otBoard;
  drawnLanguage_ = code;
  drawnWriting_ = writing;

  noRooms_->setVisible(rooms.empty());
  rooms_->setVisible(!rooms.empty());
  rooms_->setRooms(rooms);

  noCases_->setVisible(cases.empty());
  std::vector<CaseRow> rows;
  rows.reserve(cases.size());
  for (const OtActiveCase& surgery : cases) {
    // A row holds all that its card depends on, so comparing rows tells which cards are outdated.
    // With cases 7 and 9 and one pair for 7, row 7 gets that key and row 9 an empty list. A
    // language switch changes every row.
    CaseRow row{.surgery = surgery, .language = code, .writing = {}};
    for (const auto& [id, key] : writing) {
      if (id == surgery.id) row.writing.push_back(key);
    }
    rows.push_back(std::move(row));
  }
  // Reached with equal rows when, for instance, only the rooms changed; the epoch then stays and
  // so do the cards.
  if (rows == caseRows_->rows()) return;
  // Cards of unchanged cases stay; the others are built for this board.
  ++caseEpoch_;
  // The epoch is raised first, so a row bound in the course of setRows() already gets the new
  // stamp.
  caseRows_->setRows(std::move(rows));
}

// Fills a list slot with the card of row `index`. The stamp mixes the row's key with the epoch, so
// binding the same case again within one epoch gives the same stamp, and a later epoch gives
// another. The builder holds `shown` by reference into the model, so it must run before the rows
// are replaced; what the card needs later, the id and the notifier pointer, is copied.
void OtBoardScreen::bindCase(QWidget* row, int index) {
  const CaseRow& shown = caseRows_->at(index);
  const std::size_t stamp = qHash(caseRows_->rowKey(index)) ^ (caseEpoch_ * 0x9E3779B97F4A7C15ULL);
  static_cast<CardSlot*>(row)->show(stamp, [this, &shown]() -> QWidget* {
    QPointer<HospitalOperationsNotifier> notifier = notifier_;
    const qint64 id = shown.surgery.id;
    auto* card = new OtActiveCaseCard(shown.surgery, isArabicCode(shown.language),
                                      [notifier, id](const QString& key) {
                                        return notifier && notifier->isRecordingMilestone(id, key);
                                      });
    connect(card, &OtActiveCaseCard::milestoneTapped, this, &OtBoardScreen::tapMilestone);
    connect(card, &OtActiveCaseCard::reportRequested, this,
            [this](qint64 caseId, const QString& name) {
              if (router_) {
                router_->push(u"/doctor/surgeries/%1/operative-report"_s.arg(caseId),
                              QVariantMap{{u"caseName"_s, name}});
              }
            });
    return card;
  });
}

// Collected from the slots the list holds rather than from the model; a slot holding anything but
// a case card is skipped.
std::vector<OtActiveCaseCard*> OtBoardScreen::caseCards() const {
  std::vector<OtActiveCaseCard*> cards;
  for (QWidget* held : slotCards(*caseList_)) {
    if (auto* card = qobject_cast<OtActiveCaseCard*>(held)) cards.push_back(card);
  }
  return cards;
}

// Shows a success message once. shown_ is updated before clearMessages(), so a state change raised
// by the clearing is compared with this state, not the older one. Once the cleared state has
// arrived, the same text can be shown again for a later action.
void OtBoardScreen::showOtMessages(const HospitalOperationsState& state) {
  const HospitalOperationsState previous = shown_;
  shown_ = state;
  if (!state.message || state.message == previous.message) return;
  showMessage(this, successMessage(*state.message));
  if (notifier_) notifier_->clearMessages();
}

// Closure asks for confirmation first; the other milestones are recorded at once. The dialog's
// answer may come after the screen is gone, hence the guarded pointer.
void OtBoardScreen::tapMilestone(qint64 caseId, const QString& milestone) {
  if (milestone != ot_milestone::closureTime) {
    recordFromBoard(caseId, milestone);
    return;
  }
  playHaptic(HapticKind::mediumImpact);
  QPointer<OtBoardScreen> self(this);
  confirmCaseClosureDialog(this, isArabicCode(currentLanguageCode()), [self, caseId] {
    if (self) self->recordFromBoard(caseId, ot_milestone::closureTime);
  });
}

// Records the milestone and shows the refusal if one comes back. The captures live in the lambda,
// not in the coroutine, so launch() has to keep the lambda until the coroutine ends. The screen
// may close during the wait: the recording goes on and only the error message is dropped. The
// refusal's language is picked when it arrives.
void OtBoardScreen::recordFromBoard(qint64 caseId, const QString& milestone) {
  if (!notifier_) return;
  QPointer<OtBoardScreen> self(this);
  QPointer<HospitalOperationsNotifier> notifier = notifier_;
  launch([self, notifier, caseId, milestone]() -> QCoro::Task<> {
    if (!notifier) co_return;
    const std::optional<Bilingual> refusal = co_await notifier->recordMilestone(caseId, milestone);
    if (refusal && self) showErrorMessage(self, refusal->pick(currentLanguageCode()));
  });
}

void OtBoardScreen::openScheduleSurgery() {
  if (notifier_) openScheduleSurgerySheet(this, nullptr, notifier_);
}

void OtBoardScreen::placeFloatingButton() {
  // The hc:: is required, since the member of the same name hides the free function.
  hc::placeFloatingButton(schedule_, QSize(schedule_->sizeHint().width(), kOtScheduleHeight));
}

void OtBoardScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeFloatingButton();
}

void OtBoardScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Switching between left-to-right and right-to-left need not resize the screen, so resizeEvent()
  // alone would not place the button again.
  if (event->type() == QEvent::LayoutDirectionChange) placeFloatingButton();
}

}  // namespace hc
