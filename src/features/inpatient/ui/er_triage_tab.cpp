/*
 * Lists the emergency cases as expandable cards and admits a chosen case to a free bed. The tab's
 * render takes a board state and rebuilds the cards only when the cases or the language differ,
 * while expanded_ carries the open cards across rebuilds by case id. A card's button reaches
 * openAdmission, which opens a sheet with the beds free at that moment. The sheet sends the
 * admission through the inpatient notifier and emits admitted on success, upon which the tab
 * reloads the cases and the hospital figures through the board.
 */
#include "features/inpatient/ui/er_triage_tab.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/inpatient/state/bed_board_figures.h"
#include "features/inpatient/state/inpatient_notifier.h"
#include "features/inpatient/state/ipd_notifier.h"
#include "features/inpatient/ui/ipd_busy_button.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/empty_state_page.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/pill_label.h"
#include "shell/widgets/ui/pull_to_refresh.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const Bilingual kTriageNoCases{u"لا توجد حالات طوارئ نشطة."_s, u"No active ER cases."_s};
const Bilingual kTriageAdmit{u"تنويم في القسم"_s, u"Admit to IPD"_s};
const Bilingual kTriageSheetTitle{u"تنويم من الطوارئ"_s, u"Admit from ER to IPD Ward"_s};
// Serves three times in the sheet: as the label above the bed list, as its accessible name and as
// its placeholder.
const Bilingual kTriageBed{u"اختر السرير المتاح *"_s, u"Select Target Bed *"_s};
const Bilingual kTriageReason{u"تشخيص التنويم / السبب"_s, u"Admitting Diagnosis / Reason"_s};
const Bilingual kTriageConfirm{u"تأكيد التنويم"_s, u"CONFIRM ADMISSION"_s};
const Bilingual kTriageNotAdmitted{u"لم يتم التنويم."_s, u"The patient was not admitted."_s};
const QColor kTriageRed(0xD6, 0x3B, 0x3B);
const QColor kTriageRedFill(0xFF, 0xEC, 0xEC);

// Labels inside the card's header button let the button take the clicks.
QLabel* triageHeaderLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

}  // namespace

// --- ErCaseCard -----------------------------------------------------------------

ErCaseCard::ErCaseCard(ErCaseSummary erCase, bool expanded, QWidget* parent)
    : QWidget(parent), case_(std::move(erCase)) {
  setObjectName(u"erCaseCard"_s);
  const Theme& theme = currentTheme();
  const TriageLevelStyle style = triageLevelStyle(case_.triageLevel);
  // A plain QWidget subclass paints a style sheet background only with this attribute. The
  // #erCaseCard selector below keeps the border off the child widgets, and HexArgb is needed
  // because the default colour name drops the alpha that withOpacity set.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(
      u"#erCaseCard { background: %1; border: 1.5px solid %2; border-radius: 12px; }"_s.arg(
          theme.colors.surface.name(), withOpacity(style.colour, 0.5).name(QColor::HexArgb)));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(0);

  auto* header = new QPushButton(this);
  header->setObjectName(u"erCaseHeader"_s);
  header->setFlat(true);
  header->setCursor(Qt::PointingHandCursor);
  // The button has no text of its own, since its content is made of child labels, so a screen
  // reader needs the patient's name here.
  header->setAccessibleName(case_.patient.fullName);
  header->setStyleSheet(
      u"QPushButton { border: none; background: transparent; text-align: left; }"_s);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(10, 10, 10, 10);
  row->setSpacing(12);
  // The badge shows the level as a number, so level 2 reads "P2".
  auto* badge = triageHeaderLabel(u"P"_s + QString::number(style.level), header);
  badge->setObjectName(u"erCaseBadge"_s);
  badge->setAlignment(Qt::AlignCenter);
  badge->setFixedSize(40, 40);
  badge->setFont(figuresFont(15, QFont::Bold));
  badge->setStyleSheet(
      u"color: white; background: %1; border-radius: 8px;"_s.arg(style.colour.name()));
  row->addWidget(badge);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* name = triageHeaderLabel(case_.patient.fullName, header);
  name->setObjectName(u"erCaseName"_s);
  applyTextStyle(name, TextRole::titleSmall);
  name->setFont(interfaceFont(15, QFont::Bold));
  texts->addWidget(name);
  auto* complaint = triageHeaderLabel(QString(), header);
  complaint->setObjectName(u"erCaseComplaint"_s);
  complaint->setWordWrap(true);
  applyTextStyle(complaint, TextRole::bodySmall, ColorRole::subdued);
  // Read after the text style is applied, so that the metrics belong to the final font. A line
  // spacing of 16 px gives a limit of 34 px.
  complaint->setMaximumHeight(2 * complaint->fontMetrics().lineSpacing() + 2);
  // Two lines at most: the text cut to what two lines of the card hold.
  complaint->setText(
      complaint->fontMetrics().elidedText(case_.chiefComplaint, Qt::ElideRight, 2 * 360));
  texts->addWidget(complaint);
  row->addLayout(texts, 1);
  auto* chip = new PillLabel(style.label, header);
  chip->setObjectName(u"erCaseLevel"_s);
  chip->setAttribute(Qt::WA_TransparentForMouseEvents);
  chip->setFont(interfaceFont(11, QFont::Bold));
  chip->setColours(style.colour, withOpacity(style.colour, 0.1));
  row->addWidget(chip);
  auto* arrow = triageHeaderLabel(QString(), header);
  arrow->setObjectName(u"erCaseArrow"_s);
  row->addWidget(arrow);
  column->addWidget(header);

  body_ = new QWidget(this);
  auto* bodyColumn = new QVBoxLayout(body_);
  bodyColumn->setContentsMargins(10, 0, 10, 10);
  auto* admit = new QPushButton(materialIcon(u"bed", theme.colors.onPrimary),
                                kTriageAdmit.pick(currentLanguageCode()), body_);
  admit->setObjectName(u"erCaseAdmit"_s);
  admit->setCursor(Qt::PointingHandCursor);
  admit->setMinimumHeight(42);
  admit->setFont(interfaceFont(14, QFont::Bold));
  admit->setStyleSheet(
      u"QPushButton { background: %1; color: %2; border: none;"
      u" border-radius: 10px; }"_s.arg(theme.colors.primary.name(), theme.colors.onPrimary.name()));
  connect(admit, &QPushButton::clicked, this, [this] { Q_EMIT admitRequested(case_); });
  bodyColumn->addWidget(admit);
  column->addWidget(body_);

  // Reads the state afresh on each run, so it serves the first drawing and every later change.
  auto updateArrow = [this, arrow] {
    arrow->setPixmap(materialIconPixmap(isExpanded() ? u"expand_less" : u"expand_more",
                                        currentTheme().colors.subdued, 22, devicePixelRatioF()));
  };
  // Set directly and not through setExpanded, so building a card emits no expandedChanged; the
  // arrow is therefore drawn by hand once.
  body_->setVisible(expanded);
  updateArrow();
  connect(header, &QPushButton::clicked, this, [this] { setExpanded(!isExpanded()); });
  // The arrow follows the signal and not the click, so a call of setExpanded from code updates it
  // too.
  connect(this, &ErCaseCard::expandedChanged, this, updateArrow);
}

// The body's own hidden flag is the card's only record of its state. isVisible would not do: it is
// also false while the card or a parent is not on screen, for example during construction.
bool ErCaseCard::isExpanded() const {
  return !body_->isHidden();
}

// Emits only on a real change, and after the body has switched, because the listeners may read
// isExpanded, as the arrow does.
void ErCaseCard::setExpanded(bool expanded) {
  if (expanded == isExpanded()) return;
  body_->setVisible(expanded);
  Q_EMIT expandedChanged(case_.id, expanded);
}

// --- ErTriageTab ----------------------------------------------------------------

ErTriageTab::ErTriageTab(IpdNotifier& board, InpatientNotifier& inpatients, QWidget* parent)
    : QWidget(parent), board_(board), inpatients_(inpatients) {
  setObjectName(u"erTriageTab"_s);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  pages_ = new QStackedWidget(this);
  auto* empty = new EmptyStatePage(u"erTriageEmpty"_s, u"erTriageEmptyText"_s, 16, pages_);
  empty->icon()->setPixmap(materialIconPixmap(u"health_and_safety", currentTheme().colors.subdued,
                                              80, devicePixelRatioF()));
  emptyText_ = empty->text();
  applyTextStyle(emptyText_, TextRole::titleMedium, ColorRole::subdued);
  // The order of the two addWidget calls matters: rebuild selects the empty page as index 0 and
  // the case list as index 1.
  pages_->addWidget(empty);

  auto* content = new QWidget;
  content->setObjectName(u"erTriageContent"_s);
  column_ = new QVBoxLayout(content);
  column_->setContentsMargins(16, 16, 16, 16);
  column_->setSpacing(12);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(u"erTriageScroll"_s);
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* pull = new PullToRefresh(
      scroll,
      [board = QPointer<IpdNotifier>(&board_)]() -> QCoro::Task<> {
        // The captured pointer lives in the lambda object and not in the coroutine's frame, so it
        // is read only before the wait. It is null once the board has been destroyed.
        if (board) co_await board->loadErTriage();
      },
      pages_);
  pages_->addWidget(pull);
  outer->addWidget(pages_);
}

// Passes the current state through render, whose language comparison decides whether the cards are
// built again. A change of direction alone therefore leaves them as they are.
void ErTriageTab::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange)
    render(board_.state());
}

// findChildren also returns cards that are hidden but still children of the tab, so those are left
// out.
std::vector<ErCaseCard*> ErTriageTab::cards() const {
  std::vector<ErCaseCard*> shown;
  for (ErCaseCard* card : findChildren<ErCaseCard*>())
    if (!card->isHidden()) shown.push_back(card);
  return shown;
}

// Skips the work when nothing shown here has changed: a state that differs only in its beds keeps
// the existing cards. built_ lets the first call through even when there are no cases, since the
// empty page's text is set in rebuild.
void ErTriageTab::render(const IpdBoardState& state) {
  const QString language = currentLanguageCode();
  if (built_ && state.erCases == cases_ && language == language_) return;
  built_ = true;
  cases_ = state.erCases;
  language_ = language;
  rebuild();
}

void ErTriageTab::rebuild() {
  emptyText_->setText(kTriageNoCases.pick(language_));
  // The layout is emptied before the test for no cases, so no old card remains behind the empty
  // page.
  clearLayout(column_);
  if (cases_.empty()) {
    pages_->setCurrentIndex(0);
    return;
  }
  pages_->setCurrentIndex(1);
  QWidget* content = column_->parentWidget();
  for (const ErCaseSummary& erCase : cases_) {
    // A case whose id is in expanded_ starts open, so a reload does not fold what the user had
    // opened. An id leaves the set only when its card is collapsed; a case that drops out of the
    // list and returns is shown open again.
    auto* card = new ErCaseCard(erCase, expanded_.count(erCase.id) > 0, content);
    connect(card, &ErCaseCard::expandedChanged, this, [this](qint64 id, bool expanded) {
      if (expanded) {
        expanded_.insert(id);
      } else {
        expanded_.erase(id);
      }
    });
    connect(card, &ErCaseCard::admitRequested, this, &ErTriageTab::openAdmission);
    column_->addWidget(card);
  }
  // Takes up the spare height, so a few cards stay at the top instead of being spread out. It is
  // added anew with each rebuild, after the last card.
  column_->addStretch(1);
}

// The sheet gets the free beds and the language as they are now; later board changes do not alter
// an open sheet.
void ErTriageTab::openAdmission(const ErCaseSummary& erCase) {
  auto* sheet = new ErCaseAdmissionSheet(inpatients_, erCase, availableBeds(board_.state().beds),
                                         isArabicUi());
  // With the tab as context, the connection ends when the tab is destroyed, so the reloads never
  // run on a deleted tab.
  connect(sheet, &ErCaseAdmissionSheet::admitted, this, [this] {
    fireAndForget(board_.loadErTriage());
    fireAndForget(board_.loadHospitalStats());
  });
  SheetOptions options;
  options.transparent = true;
  options.scrollControlled = true;
  BottomSheet::open(this, sheet, options);
}

// --- ErCaseAdmissionSheet -------------------------------------------------------

QString ErCaseAdmissionSheet::noBedsText() {
  return u"No available beds in the facility. Cannot admit."_s;
}

ErCaseAdmissionSheet::ErCaseAdmissionSheet(InpatientNotifier& inpatients, ErCaseSummary erCase,
                                           std::vector<Bed> freeBeds, bool arabic, QWidget* parent)
    : SheetCard(arabic, parent), inpatients_(inpatients), case_(std::move(erCase)) {
  setObjectName(u"erCaseAdmissionSheet"_s);
  const Theme& theme = currentTheme();
  QVBoxLayout* column = buildCard({.icon = u"local_hospital"_s,
                                   .accent = triageLevelStyle(case_.triageLevel).colour,
                                   .title = kTriageSheetTitle.pick(arabic),
                                   .subtitle = u"Patient: "_s + case_.patient.fullName});
  // Without a free bed no combo box is made, which is why refreshButton and confirm test beds_ for
  // null. The reason field and the button are still built, but the button stays blocked.
  if (freeBeds.empty()) {
    auto* warning = new QWidget(this);
    warning->setObjectName(u"erAdmissionNoBeds"_s);
    warning->setAttribute(Qt::WA_StyledBackground);
    warning->setStyleSheet(u"#erAdmissionNoBeds { background: %1; border-radius: 10px; }"_s.arg(
        kTriageRedFill.name()));
    auto* row = new QHBoxLayout(warning);
    row->setContentsMargins(12, 10, 12, 10);
    auto* icon = new QLabel(warning);
    icon->setPixmap(materialIconPixmap(u"warning", kTriageRed, 22, devicePixelRatioF()));
    row->addWidget(icon);
    auto* text = new QLabel(noBedsText(), warning);
    text->setObjectName(u"erAdmissionNoBedsText"_s);
    text->setWordWrap(true);
    text->setFont(interfaceFont(14, QFont::DemiBold));
    setTextColor(text, kTriageRed);
    row->addWidget(text, 1);
    column->addWidget(warning);
  } else {
    auto* label = new QLabel(kTriageBed.pick(arabic), this);
    applyTextStyle(label, TextRole::labelLarge, ColorRole::subdued);
    column->addWidget(label);
    beds_ = new QComboBox(this);
    beds_->setObjectName(u"erAdmissionBed"_s);
    beds_->setAccessibleName(kTriageBed.pick(arabic));
    // The bed's id travels as item data, and confirm reads it back from there, so the label's
    // wording has no effect on the request.
    for (const Bed& bed : freeBeds) beds_->addItem(bedChoiceLabel(bed), bed.id);
    beds_->setPlaceholderText(kTriageBed.pick(arabic));
    // Adding the first item to an empty combo box selects it, so the choice is taken back here:
    // the user must pick a bed, and the placeholder shows only at index -1. It comes before the
    // connect below, because refreshButton uses confirm_, which is created further down.
    beds_->setCurrentIndex(-1);
    connect(beds_, &QComboBox::currentIndexChanged, this, &ErCaseAdmissionSheet::refreshButton);
    column->addWidget(beds_);
  }
  auto* reasonLabel = new QLabel(kTriageReason.pick(arabic), this);
  applyTextStyle(reasonLabel, TextRole::labelLarge, ColorRole::subdued);
  column->addWidget(reasonLabel);
  // Starts with the chief complaint as a proposal that the user can edit before confirming.
  diagnosis_ = new QPlainTextEdit(case_.chiefComplaint, this);
  diagnosis_->setObjectName(u"erAdmissionDiagnosis"_s);
  diagnosis_->setAccessibleName(kTriageReason.pick(arabic));
  diagnosis_->setTabChangesFocus(true);
  diagnosis_->setFixedHeight(2 * diagnosis_->fontMetrics().lineSpacing() + 24);
  column->addWidget(diagnosis_);
  failure_ = new QLabel(this);
  failure_->setObjectName(u"erAdmissionFailure"_s);
  failure_->setWordWrap(true);
  failure_->setFont(interfaceFont(13, QFont::DemiBold));
  setTextColor(failure_, kTriageRed);
  failure_->hide();
  column->addWidget(failure_);
  confirm_ = new IpdBusyButton(theme.colors.primary, false, this);
  confirm_->setObjectName(u"erAdmissionConfirm"_s);
  confirm_->setLabel(kTriageConfirm.pick(arabic));
  connect(confirm_, &QPushButton::clicked, this, &ErCaseAdmissionSheet::confirm);
  column->addWidget(confirm_);
  // The notifier may also be loading for something else, and the button has to show that as well.
  connect(&inpatients_, &InpatientNotifier::stateChanged, this,
          &ErCaseAdmissionSheet::refreshButton);
  // Sets the first state, as no signal has arrived yet: the button begins blocked because no bed
  // is chosen.
  refreshButton();
}

// Keeps two conditions apart: busy while this admission or any load of the notifier runs, blocked
// while no bed is chosen. It must run after each change of submitting_, which has no signal of its
// own.
void ErCaseAdmissionSheet::refreshButton() {
  const bool loading = inpatients_.state().isLoading;
  confirm_->setBusy(submitting_ || loading);
  confirm_->setBlocked(!beds_ || beds_->currentIndex() < 0);
}

// Repeats the button's conditions, so a call that does not come from an enabled button sends
// nothing either. The test for null must stand before currentIndex.
void ErCaseAdmissionSheet::confirm() {
  if (submitting_ || inpatients_.state().isLoading || !beds_ || beds_->currentIndex() < 0) return;
  fireAndForget(runAdmission(beds_->currentData().toLongLong(), diagnosis_->toPlainText()));
}

// The bed and the diagnosis are taken by value, so the coroutine owns them and later edits in the
// sheet do not change what is sent.
QCoro::Task<> ErCaseAdmissionSheet::runAdmission(qint64 bedId, QString diagnosis) {
  QPointer<ErCaseAdmissionSheet> self(this);
  // inpatients_ is a plain reference and cannot tell whether its object still exists, so a
  // QPointer is taken before the wait.
  QPointer<InpatientNotifier> inpatients(&inpatients_);
  submitting_ = true;
  failure_->hide();
  refreshButton();
  const bool wentThrough = co_await inpatients->admitFromEr(case_.id, bedId, std::move(diagnosis));
  // Tested before any member is used; refreshButton below reads the notifier too, so both objects
  // must still exist.
  if (!self || !inpatients) co_return;
  submitting_ = false;
  refreshButton();
  if (wentThrough) {
    // Emitted even if the sheet was dismissed during the wait, since the patient is admitted and
    // the lists are out of date either way. Only the closing depends on the sheet still being
    // shown.
    Q_EMIT admitted();
    if (stillShown() && BottomSheet::of(this)) BottomSheet::closeWith(this, true);
    co_return;
  }
  // The notifier's error text goes first and the general sentence stands in when there is none. It
  // is read before clearMessage, and the sheet stays open with the bed and the diagnosis for
  // another try.
  failure_->setText(inpatients->state().errorMessage.value_or(kTriageNotAdmitted.pick(isArabic())));
  failure_->show();
  inpatients->clearMessage();
}

}  // namespace hc
