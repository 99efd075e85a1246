/*
 * Lays out the drawer-balancing form and mirrors the shift notifier's state in it. Typed cash goes
 * to the notifier as an amount, and the variance read back from its state is drawn by render(),
 * which runs on every stateChanged and after a language change. render() also decides whether the
 * button is enabled, and reconcile() relies on that decision before it starts
 * submitShiftReconcile(). The submission works through callbacks that check whether the screen
 * still exists.
 */
#include "features/finance/ui/shift_reconcile_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/data/finance_records.h"
#include "features/finance/state/cashier_shifts_notifier.h"
#include "features/finance/state/shift_actions.h"
#include "features/finance/ui/finance_ui_parts.h"
#include "shell/navigation/router.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/message_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// Arabic first, English second in each pair. balanced, overage and shortage are chosen in
// render(), the others are set in retranslate().
struct ReconcileTexts {
  Bilingual title{u"مطابقة وإقفال عهدة الخزينة"_s, u"Cashier Shift Drawer Balancing"_s};
  Bilingual starting{u"العهدة الابتدائية (Float):"_s, u"Starting Float:"_s};
  Bilingual collected{u"إجمالي المتحصلات النقدية:"_s, u"Shift Collections:"_s};
  Bilingual expected{u"المبلغ المفترض تواجده بالصندوق:"_s, u"Expected Cash in Drawer:"_s};
  Bilingual countHeading{u"العد الفعلي للنقدية في الصندوق (Physical Count):"_s,
                         u"Actual Cash Counted:"_s};
  Bilingual notes{u"ملاحظات وتبرير الفروقات إن وجدت:"_s, u"Shift & Discrepancy Notes:"_s};
  Bilingual notesHint{u"أدخل أسباب الزيادة أو العجز..."_s, u"Enter any notes..."_s};
  Bilingual balanced{u"الدرج متطابق تماماً بدون فروقات"_s, u"Drawer 100% Balanced"_s};
  Bilingual overage{u"فائض نقدي بالصندوق (Overage):"_s, u"Cash Overage:"_s};
  Bilingual shortage{u"عجز نقدي بالصندوق (Shortage):"_s, u"Cash Shortage:"_s};
  Bilingual reconcile{u"تأكيد المطابقة وإقفال الوردية نهائياً"_s, u"Reconcile & Close Shift"_s};
  Bilingual pendingSync{
      u"فُتحت هذه الوردية على هذا الجهاز ولم تصل إلى الخادم بعد: يمكن إقفالها بعد المزامنة."_s,
      u"This shift was opened on this device and waits for the sync: it can be closed once the server has it."_s};
};

const ReconcileTexts& reconcileTexts() {
  static const ReconcileTexts texts;
  return texts;
}

const QColor kReconcileBlue(0x00, 0x88, 0xFE);
const QColor kReconcileRed(0xD6, 0x3B, 0x3B);
const QColor kBalancedText(0x00, 0x37, 0x13);
const QColor kBalancedFill(0xE8, 0xFC, 0xE5);
const QColor kShortageText(0x5C, 0x00, 0x00);
const QColor kShortageFill(0xFF, 0xEC, 0xEC);

// Two decimals, unlike the whole figures of the safe-drop sheet, so that small differences can be
// seen.
QString reconcileAmount(Money amount) {
  return fromStd(amount.toFixed(2)) + u" YER"_s;
}

// A label at the start and an amount at the end of one row.
QHBoxLayout* reconcileRow(QLabel** caption, QLabel** amount, const QString& amountName,
                          int captionSize, QWidget* parent) {
  // Both labels are handed back through the pointer arguments and belong to `parent`. The returned
  // layout has no parent until the caller adds it to its column. A caption size above 13 also
  // means bold: the two 13-point captions stay normal, and the expected cash at 14 stands out as
  // the total.
  auto* row = new QHBoxLayout();
  *caption = new QLabel(parent);
  (*caption)->setWordWrap(true);
  (*caption)->setFont(interfaceFont(captionSize, captionSize > 13 ? QFont::Bold : QFont::Normal));
  row->addWidget(*caption, 1);
  *amount = new QLabel(parent);
  (*amount)->setObjectName(amountName);
  row->addWidget(*amount);
  return row;
}

}  // namespace

ShiftReconcileScreen::ShiftReconcileScreen(Router& router, CashierShiftsNotifier* notifier,
                                           QWidget* parent)
    : QWidget(parent),
      router_(&router),
      notifier_(notifier ? notifier : &cashierShiftsProvider().get()) {
  setObjectName(u"shiftReconcileScreen"_s);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  const FinanceAppBar bar =
      makeFinanceAppBar(this, router, u"shiftReconcileTitle"_s, u"shiftReconcileRefresh"_s);
  title_ = bar.title;
  bar.refresh->hide();  // the bar has no actions
  root->addWidget(bar.bar);

  body_ = new QStackedWidget(this);
  loading_ = makeFinanceBusyPage(u"shiftReconcileLoading"_s, body_);
  // The busy page must be added first and the form second, since render() finds the form by its
  // index 1.
  body_->addWidget(loading_);
  QVBoxLayout* list = nullptr;
  // Sets `list` to the column of the scrolling page, so nothing can be added to `list` before this
  // call.
  QScrollArea* page = scrollingListPage(list, u"shiftReconcilePage"_s, {16, 16, 16, 24}, 16);
  body_->addWidget(page);
  root->addWidget(body_, 1);
  QWidget* content = page->widget();

  // Summary.
  auto* summary = new QWidget;
  auto* summaryColumn = new QVBoxLayout(summary);
  summaryColumn->setContentsMargins(16, 14, 16, 14);
  summaryColumn->setSpacing(10);
  summaryColumn->addLayout(
      reconcileRow(&startingCaption_, &startingAmount_, u"shiftStartingCash"_s, 13, summary));
  startingAmount_->setFont(figuresFont(14, QFont::Bold));
  summaryColumn->addLayout(
      reconcileRow(&collectedCaption_, &collectedAmount_, u"shiftCollected"_s, 13, summary));
  collectedAmount_->setFont(figuresFont(14, QFont::Bold));
  setTextColor(collectedAmount_, finance_colours::green);
  auto* rule = new QFrame(summary);
  rule->setFrameShape(QFrame::HLine);
  rule->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(currentTheme().colors.faintOutline)));
  summaryColumn->addWidget(rule);
  summaryColumn->addLayout(
      reconcileRow(&expectedCaption_, &expectedAmount_, u"shiftExpectedCash"_s, 14, summary));
  expectedAmount_->setFont(figuresFont(16, QFont::Bold));
  setTextColor(expectedAmount_, kReconcileBlue);
  list->addWidget(new AppCard(summary, content));

  // Count.
  auto* count = new QWidget;
  auto* countColumn = new QVBoxLayout(count);
  countColumn->setContentsMargins(16, 14, 16, 14);
  countColumn->setSpacing(8);
  countHeading_ = new QLabel(count);
  countHeading_->setWordWrap(true);
  countHeading_->setFont(interfaceFont(14, QFont::Bold));
  countColumn->addWidget(countHeading_);
  auto* countedRow = new QHBoxLayout();
  counted_ = new QLineEdit(count);
  counted_->setObjectName(u"shiftCountedCash"_s);
  counted_->setPlaceholderText(u"0.00"_s);
  counted_->setMinimumHeight(52);
  counted_->setFont(figuresFont(22, QFont::Bold));
  counted_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  counted_->addAction(materialIcon(u"payments", currentTheme().colors.subdued),
                      QLineEdit::LeadingPosition);
  countedRow->addWidget(counted_, 1);
  auto* suffix = new QLabel(u"YER"_s, count);
  suffix->setFont(interfaceFont(14, QFont::Bold));
  countedRow->addWidget(suffix);
  countColumn->addLayout(countedRow);
  notesCaption_ = new QLabel(count);
  applyTextStyle(notesCaption_, TextRole::labelLarge, ColorRole::subdued);
  countColumn->addWidget(notesCaption_);
  notes_ = new QPlainTextEdit(count);
  notes_->setObjectName(u"shiftNotes"_s);
  // Tab moves on to the next control instead of putting a tab character into the notes.
  notes_->setTabChangesFocus(true);
  // Room for two lines of text plus 24 pixels for the frame and margins: with a line spacing of 16
  // that is 2 * 16 + 24 = 56. Longer notes scroll inside the field.
  notes_->setFixedHeight(2 * notes_->fontMetrics().lineSpacing() + 24);
  countColumn->addWidget(notes_);
  list->addWidget(new AppCard(count, content));
  // textChanged also fires when code sets the text, so the notifier follows both typing and
  // setText(). render() must not write to counted_: that would fire this again and move the cursor
  // while the user types.
  connect(counted_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (notifier_) notifier_->setCountedCash(amountFromText(text));
  });

  // Variance.
  variancePanel_ = new QFrame(content);
  // The style sheet in render() selects the panel by this name, so the two must change together.
  variancePanel_->setObjectName(u"shiftVariancePanel"_s);
  auto* varianceRow = new QHBoxLayout(variancePanel_);
  varianceRow->setContentsMargins(16, 14, 16, 14);
  varianceLabel_ = new QLabel(variancePanel_);
  varianceLabel_->setObjectName(u"shiftVarianceLabel"_s);
  varianceLabel_->setWordWrap(true);
  varianceLabel_->setFont(interfaceFont(14, QFont::Bold));
  varianceRow->addWidget(varianceLabel_, 1);
  varianceAmount_ = new QLabel(variancePanel_);
  varianceAmount_->setObjectName(u"shiftVarianceAmount"_s);
  varianceAmount_->setFont(figuresFont(16, QFont::Bold));
  varianceRow->addWidget(varianceAmount_);
  list->addWidget(variancePanel_);

  // Created without text; retranslate() supplies it.
  reconcile_ = new QPushButton(materialIcon(u"lock", Qt::white), QString(), content);
  reconcile_->setObjectName(u"shiftReconcileButton"_s);
  // Keeps Return in a field from pressing this button if the screen is ever placed inside a
  // dialog, as the action closes the shift.
  reconcile_->setAutoDefault(false);
  reconcile_->setCursor(Qt::PointingHandCursor);
  reconcile_->setMinimumHeight(52);
  reconcile_->setFont(interfaceFont(15, QFont::Bold));
  // A styled button loses the platform's disabled look, so the disabled state gets its own rule:
  // the same red at 40 percent opacity.
  reconcile_->setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; border-radius: 12px; }"
      u"QPushButton:disabled { background: %2; }"_s.arg(
          styleSheetColor(kReconcileRed), styleSheetColor(withOpacity(kReconcileRed, 0.4))));
  connect(reconcile_, &QPushButton::clicked, this, &ShiftReconcileScreen::reconcile);
  list->addWidget(reconcile_);
  pendingHint_ = new QLabel(content);
  pendingHint_->setObjectName(u"shiftPendingSyncHint"_s);
  pendingHint_->setWordWrap(true);
  pendingHint_->setFont(interfaceFont(13));
  setTextColor(pendingHint_, finance_colours::orange);
  list->addWidget(pendingHint_);
  list->addStretch(1);

  // Connected last, because render() touches nearly every widget made above.
  connect(notifier_, &CashierShiftsNotifier::stateChanged, this, [this] { render(); });
  // Both steps are needed: retranslate() sets the fixed texts, while the variance label depends on
  // the current case and gets its language from render().
  followLanguage(this, [this] {
    retranslate();
    render();
  });
}

bool ShiftReconcileScreen::showsProgress() const {
  return body_->currentWidget() == loading_;
}

void ShiftReconcileScreen::retranslate() {
  const ReconcileTexts& t = reconcileTexts();
  const QString code = currentLanguageCode();
  title_->setText(t.title.pick(code));
  startingCaption_->setText(t.starting.pick(code));
  collectedCaption_->setText(t.collected.pick(code));
  expectedCaption_->setText(t.expected.pick(code));
  countHeading_->setText(t.countHeading.pick(code));
  // The heading is a separate label not tied to the field, so the field is given the same text for
  // screen readers. The notes field below is treated likewise.
  counted_->setAccessibleName(t.countHeading.pick(code));
  notesCaption_->setText(t.notes.pick(code));
  notes_->setPlaceholderText(t.notesHint.pick(code));
  notes_->setAccessibleName(t.notes.pick(code));
  reconcile_->setText(t.reconcile.pick(code));
  pendingHint_->setText(t.pendingSync.pick(code));
}

// Redraws the whole form from the notifier's state and reads neither input field. Once the
// notifier is gone, the last drawn figures stay.
void ShiftReconcileScreen::render() {
  if (!notifier_) return;
  const CashierShiftState& state = notifier_->state();
  // Returns before the figures are touched, so varianceCase() and the button's state keep their
  // last values while the busy page shows.
  if (state.isLoading) {
    body_->setCurrentWidget(loading_);
    return;
  }
  body_->setCurrentWidget(body_->widget(1));
  startingAmount_->setText(reconcileAmount(state.startingCash));
  collectedAmount_->setText(u"+ "_s + reconcileAmount(state.totalCollected));
  expectedAmount_->setText(reconcileAmount(state.expectedCash));

  const ReconcileTexts& t = reconcileTexts();
  const QString code = currentLanguageCode();
  QColor text = kBalancedText;
  QColor fill = kBalancedFill;
  // The notifier's flag is tested first, then the sign is told by a threshold. fromUnits(90) is
  // 0.009, which makes a unit 0.0001. A variance of 0.01 is 100 units and counts as overage; -50
  // is not above 90 units and falls to shortage, as does everything else that is neither balanced
  // nor above the threshold.
  if (state.isBalanced) {
    varianceCase_ = DrawerVariance::balanced;
    varianceLabel_->setText(t.balanced.pick(code));
  } else if (state.variance > Money::fromUnits(90)) {  // above 0.009
    varianceCase_ = DrawerVariance::overage;
    varianceLabel_->setText(t.overage.pick(code));
    text = kReconcileBlue;
    fill = withOpacity(kReconcileBlue, 0.15);
  } else {
    varianceCase_ = DrawerVariance::shortage;
    varianceLabel_->setText(t.shortage.pick(code));
    text = kShortageText;
    fill = kShortageFill;
  }
  // Shown as it stands, not as an absolute value, so a shortage keeps its minus sign beside the
  // label.
  varianceAmount_->setText(reconcileAmount(state.variance));
  setTextColor(varianceLabel_, text);
  setTextColor(varianceAmount_, text);
  // The selector names the panel because the labels inside it are QFrames too, and a rule for that
  // type would give them the fill and rounded corners as well.
  variancePanel_->setStyleSheet(
      u"#shiftVariancePanel { background: %1; border-radius: 12px; }"_s.arg(styleSheetColor(fill)));

  // The test for a held shift must come first, as it guards the dereference. Without a shift
  // pendingSync is false, so the button rests but the hint stays hidden.
  const bool pendingSync = state.activeShift && isPendingSync(*state.activeShift);
  // The one place that decides whether a shift may be closed. reconcile() asks the button rather
  // than repeating the conditions, so a new condition belongs here.
  reconcile_->setEnabled(state.activeShift && !pendingSync && !state.isSubmitting);
  pendingHint_->setVisible(pendingSync);
}

void ShiftReconcileScreen::reconcile() {
  // The method is public and can be called without a click, so it checks the button itself. A
  // second call while a reconciliation runs stops here once render() has seen isSubmitting.
  if (!notifier_ || !reconcile_->isEnabled()) return;
  ShiftScreen screen;
  screen.screen = this;
  QPointer<ShiftReconcileScreen> self(this);
  // Reads the field's text at the time of asking. A ShiftField this form has no input for gives an
  // empty string, and so does a screen that is gone.
  screen.fieldText = [self](ShiftField field) -> QString {
    if (!self) return {};
    if (field == ShiftField::countedCash) return self->counted_->text();
    if (field == ShiftField::notes) return self->notes_->toPlainText();
    return {};
  };
  // There is no fallback to the window here: if the user has left the screen, the message is
  // dropped.
  screen.showMessage = [self](const ShiftMessage& message) {
    if (!self) return;
    showMessage(self, message.success ? successMessage(message.text) : errorMessage(message.text));
  };
  // The check on `self` matters beyond memory safety: pop() after the user has left would close
  // whatever page is then on top.
  screen.closeScreen = [self] {
    if (self && self->router_) self->router_->pop();
  };
  QPointer<CashierShiftsNotifier> notifier = notifier_;
  // Read at the press, so the submission keeps one language even if the user switches while it
  // runs.
  const bool arabic = isArabicUi();
  // The task holds copies of the guarded pointer and the callbacks and does not use `this`, as it
  // may go on after the screen is gone. The notifier is checked once and then passed by reference,
  // so one supplied by the caller should outlive the reconciliation.
  launch([notifier, screen, arabic]() -> QCoro::Task<> {
    if (notifier) co_await submitShiftReconcile(*notifier, screen, arabic);
  });
}

}  // namespace hc
