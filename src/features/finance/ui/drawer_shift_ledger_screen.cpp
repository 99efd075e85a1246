/*
 * Presents the cash drawer as one of two cards, an open shift or a closed drawer, and runs the
 * opening and closing of a shift. The constructor builds both cards and a progress page once;
 * afterwards render() picks what is visible from the notifier's state and the two flags isOpening_
 * and isClosing_. User actions go through openShift() or the close sheet into closeShift(), which
 * pack the field texts and callbacks into a ShiftScreen and launch a coroutine. Those callbacks
 * hold guarded pointers, since the screen or the sheet may be destroyed before the write finishes.
 */
#include "features/finance/ui/drawer_shift_ledger_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/data/finance_records.h"
#include "features/finance/state/finance_notifier.h"
#include "features/finance/state/shift_actions.h"
#include "features/finance/ui/close_shift_sheet.h"
#include "features/finance/ui/finance_ui_parts.h"
#include "shell/navigation/router.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/run_after_first_frame.h"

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

struct ShiftLedgerTexts {
  Bilingual title{u"سجل وردية الصندوق"_s, u"Drawer Shift Ledger"_s};
  Bilingual refresh{u"تحديث"_s, u"Refresh"_s};
  Bilingual active{u"الوردية نشطة ومفتوحة"_s, u"Active Open Shift"_s};
  Bilingual cashier{u"أمين الصندوق:"_s, u"Cashier:"_s};
  Bilingual you{u"أنت"_s, u"You"_s};
  Bilingual opened{u"وقت الافتتاح:"_s, u"Opened At:"_s};
  Bilingual startingFloat{u"العهدة الافتتاحية:"_s, u"Starting Float:"_s};
  Bilingual close{u"مطابقة وإغلاق الوردية الآن"_s, u"RECONCILE & CLOSE SHIFT"_s};
  Bilingual pendingSync{
      u"فُتحت هذه الوردية على هذا الجهاز ولم تصل إلى الخادم بعد: يمكن إغلاقها بعد المزامنة."_s,
      u"This shift was opened on this device and waits for the sync: it can be closed once the server has it."_s};
  Bilingual closedHeading{u"وردية الصندوق مغلقة حالياً"_s, u"Cash Drawer Shift is Closed"_s};
  Bilingual closedText{
      u"يرجى إدخال مبلغ العهدة الافتتاحية لبدء استقبال ودفع العمليات المالية اليومية."_s,
      u"Enter the opening float cash to begin accepting and processing payments."_s};
  Bilingual floatField{u"العهدة الافتتاحية للصندوق (ريال)"_s, u"Starting Float Cash (YER)"_s};
  Bilingual open{u"فتح وتشغيل وردية الصندوق الآن"_s, u"OPEN CASHIER SHIFT NOW"_s};
};

// One shared set of texts, built on the first call; retranslate() and render() both pick from it.
const ShiftLedgerTexts& shiftLedgerTexts() {
  static const ShiftLedgerTexts texts;
  return texts;
}

const QColor kLedgerRed(0xD6, 0x3B, 0x3B);
// Each amount becomes a button whose object name ends in the number, which is how quickAmount()
// finds it again.
constexpr int kQuickFloats[] = {0, 5000, 10000, 20000, 50000};

// A caption at the start and a value at the end of one row.
QHBoxLayout* ledgerRow(QLabel** caption, QLabel** value, const QString& valueName,
                       QWidget* parent) {
  // The row starts without a parent; the caller's addLayout() takes it over. Both labels are
  // handed back through the out pointers because they are still empty: retranslate() writes the
  // caption and render() the value.
  auto* row = new QHBoxLayout();
  *caption = new QLabel(parent);
  (*caption)->setFont(interfaceFont(14));
  setTextColor(*caption, finance_colours::grey);
  row->addWidget(*caption);
  row->addStretch(1);
  *value = new QLabel(parent);
  (*value)->setObjectName(valueName);
  (*value)->setFont(interfaceFont(14, QFont::DemiBold));
  row->addWidget(*value);
  return row;
}

}  // namespace

// The icon is kept in a member because setBusy() takes it off the button and later has to put it
// back.
ShiftLedgerButton::ShiftLedgerButton(const QString& objectName, const char16_t* icon,
                                     const QColor& colour, QWidget* parent)
    : QPushButton(parent), icon_(materialIcon(icon, Qt::white)) {
  setObjectName(objectName);
  setAutoDefault(false);
  setCursor(Qt::PointingHandCursor);
  setMinimumHeight(52);
  setIconSize(QSize(22, 22));
  setFont(interfaceFont(15, QFont::Bold));
  setStyleSheet(
      u"QPushButton { background: %1; color: white; border: none; border-radius: 12px; }"
      u"QPushButton:hover { background: %2; }"
      u"QPushButton:disabled { background: %3; }"_s.arg(
          styleSheetColor(colour), styleSheetColor(colour.darker(110)),
          styleSheetColor(withOpacity(colour, 0.45))));
  // The ring is a plain child outside any layout, so resizeEvent() has to place it.
  spinner_ = new ProgressSpinner(Qt::white, 22, this);
  spinner_->hide();
  setIcon(icon_);
}

// While the button is busy the label is only stored, so a language change during a write puts no
// text over the ring; setBusy(false) shows it afterwards. The accessible name is set at once,
// since a busy button has no text to be read out.
void ShiftLedgerButton::setLabel(const QString& label) {
  label_ = label;
  setAccessibleName(label);
  if (!busy_) setText(label);
}

// Leaving the busy state enables the button unconditionally. A caller with another reason to keep
// it disabled must say so after this call, as render() does for the close button.
void ShiftLedgerButton::setBusy(bool busy) {
  busy_ = busy;
  setEnabled(!busy);
  setText(busy ? QString() : label_);
  setIcon(busy ? QIcon() : icon_);
  spinner_->setVisible(busy);
}

void ShiftLedgerButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  // Centres the ring with whole pixels: in a button 300 px wide, a ring 22 px wide starts at x =
  // (300 - 22) / 2 = 139.
  spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

// Without a notifier argument the shared one is watched. The labels and buttons are created
// without their translated texts here, and the language and state handlers are connected last
// because they write to nearly every widget built before them.
DrawerShiftLedgerScreen::DrawerShiftLedgerScreen(Router& router, FinanceNotifier* notifier,
                                                 QWidget* parent)
    : QWidget(parent),
      router_(&router),
      notifier_(notifier ? notifier : &financeProvider().watch(this)) {
  setObjectName(u"drawerShiftLedgerScreen"_s);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  const FinanceAppBar bar =
      makeFinanceAppBar(this, router, u"shiftLedgerTitle"_s, u"shiftLedgerRefresh"_s);
  title_ = bar.title;
  refresh_ = bar.refresh;
  // The load is not waited for; its result reaches the screen through stateChanged and render().
  connect(refresh_, &QToolButton::clicked, this, [this] {
    if (notifier_) fireAndForget(notifier_->loadActiveShift());
  });
  root->addWidget(bar.bar);

  // The stack holds the progress page and the ledger page. Both cards live on the ledger page,
  // where render() hides one of them.
  body_ = new QStackedWidget(this);
  loading_ = makeFinanceBusyPage(u"shiftLedgerLoading"_s, body_);
  body_->addWidget(loading_);
  QVBoxLayout* list = nullptr;
  // The call returns the scroll area and also fills `list` with the layout the cards are added to.
  QScrollArea* page = scrollingListPage(list, u"shiftLedgerPage"_s, {16, 16, 16, 24}, 16);
  page_ = page;
  body_->addWidget(page);
  root->addWidget(body_, 1);
  QWidget* content = page->widget();
  const QColor green = finance_colours::green;

  // The open shift.
  auto* active = new QWidget;
  auto* activeColumn = new QVBoxLayout(active);
  activeColumn->setContentsMargins(18, 16, 18, 16);
  activeColumn->setSpacing(12);
  auto* top = new QHBoxLayout();
  activePill_ = new QLabel(active);
  activePill_->setObjectName(u"shiftActivePill"_s);
  activePill_->setFont(interfaceFont(12, QFont::Bold));
  activePill_->setStyleSheet(
      u"QLabel { color: %1; background: %2; border-radius: 10px;"
      u" padding: 4px 10px; }"_s.arg(styleSheetColor(green),
                                     styleSheetColor(withOpacity(green, 0.12))));
  top->addWidget(activePill_);
  top->addStretch(1);
  shiftNumber_ = new QLabel(active);
  shiftNumber_->setObjectName(u"shiftNumber"_s);
  shiftNumber_->setFont(figuresFont(15, QFont::Bold));
  top->addWidget(shiftNumber_);
  activeColumn->addLayout(top);
  activeColumn->addLayout(ledgerRow(&cashierCaption_, &cashier_, u"shiftCashier"_s, active));
  activeColumn->addLayout(ledgerRow(&openedCaption_, &opened_, u"shiftOpenedAt"_s, active));
  activeColumn->addLayout(
      ledgerRow(&floatCaption_, &startingFloat_, u"shiftStartingFloat"_s, active));
  // Replaces the font ledgerRow() gave this value, so the float stands out from the two rows above
  // it.
  startingFloat_->setFont(figuresFont(15, QFont::Bold));
  setTextColor(startingFloat_, green);
  close_ = new ShiftLedgerButton(u"shiftCloseButton"_s, u"lock", kLedgerRed, active);
  connect(close_, &QPushButton::clicked, this, [this] { showCloseShiftSheet(); });
  activeColumn->addWidget(close_);
  pendingHint_ = new QLabel(active);
  pendingHint_->setObjectName(u"shiftPendingSyncHint"_s);
  pendingHint_->setWordWrap(true);
  pendingHint_->setFont(interfaceFont(13));
  setTextColor(pendingHint_, finance_colours::orange);
  activeColumn->addWidget(pendingHint_);
  activeCard_ = new AppCard(active, content);
  activeCard_->setObjectName(u"shiftActiveCard"_s);
  activeCard_->setBorder(withOpacity(green, 0.35), 1.5);
  list->addWidget(activeCard_);

  // The closed drawer.
  auto* closed = new QWidget;
  auto* closedColumn = new QVBoxLayout(closed);
  closedColumn->setContentsMargins(18, 20, 18, 18);
  closedColumn->setSpacing(12);
  closedColumn->addWidget(
      makeTintedIconBadge(u"shiftClosedIcon"_s, u"point_of_sale", green, 72, closed), 0,
      Qt::AlignHCenter);
  closedHeading_ = new QLabel(closed);
  closedHeading_->setObjectName(u"shiftClosedHeading"_s);
  closedHeading_->setAlignment(Qt::AlignCenter);
  closedHeading_->setFont(interfaceFont(18, QFont::Bold));
  closedColumn->addWidget(closedHeading_);
  closedText_ = new QLabel(closed);
  closedText_->setAlignment(Qt::AlignCenter);
  closedText_->setWordWrap(true);
  closedText_->setFont(interfaceFont(14));
  setTextColor(closedText_, finance_colours::grey);
  closedColumn->addWidget(closedText_);
  quickRow_ = new QWidget;
  auto* quick = new QHBoxLayout(quickRow_);
  quick->setContentsMargins(0, 0, 0, 0);
  quick->setSpacing(8);
  // The amount is captured by value for each button, so 5000 writes "5000" into the field. A press
  // replaces what was typed there and opens nothing; the open button still has to be pressed.
  for (const int amount : kQuickFloats) {
    auto* button = new QPushButton(QString::number(amount) + u" YER"_s, quickRow_);
    button->setObjectName(u"shiftQuickFloat%1"_s.arg(amount));
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(figuresFont(13, QFont::Bold));
    button->setStyleSheet(
        u"QPushButton { color: %1; background: %2; border: 1px solid %3;"
        u" border-radius: 14px; padding: 5px 12px; }"_s.arg(
            styleSheetColor(green), styleSheetColor(withOpacity(green, 0.08)),
            styleSheetColor(withOpacity(green, 0.35))));
    connect(button, &QPushButton::clicked, this,
            [this, amount] { float_->setText(QString::number(amount)); });
    quick->addWidget(button);
  }
  quick->addStretch(1);
  // The amounts sit in their own scroll area, so a narrow window scrolls them sideways instead of
  // forcing the card wider.
  auto* quickScroll = new QScrollArea(closed);
  quickScroll->setWidget(quickRow_);
  quickScroll->setWidgetResizable(true);
  quickScroll->setFrameShape(QFrame::NoFrame);
  quickScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The height comes from the row's size hint plus 14 px, so it has to be taken after the buttons
  // are added: a hint of 30 gives 44.
  quickScroll->setFixedHeight(quickRow_->sizeHint().height() + 14);
  closedColumn->addWidget(quickScroll);
  floatLabel_ = new QLabel(closed);
  applyTextStyle(floatLabel_, TextRole::labelLarge, ColorRole::subdued);
  closedColumn->addWidget(floatLabel_);
  // The field starts at "0", so pressing the open button without typing submits that text.
  float_ = new QLineEdit(u"0"_s, closed);
  float_->setObjectName(u"shiftStartingFloatField"_s);
  float_->setMinimumHeight(48);
  float_->setFont(figuresFont(16, QFont::Bold));
  // This hint only steers on-screen keyboards. The field has no validator, and openShift() passes
  // its text on as it stands.
  float_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  float_->addAction(materialIcon(u"payments", green), QLineEdit::LeadingPosition);
  closedColumn->addWidget(float_);
  open_ = new ShiftLedgerButton(u"shiftOpenButton"_s, u"lock_open", green, closed);
  connect(open_, &QPushButton::clicked, this, &DrawerShiftLedgerScreen::openShift);
  closedColumn->addWidget(open_);
  closedCard_ = new AppCard(closed, content);
  closedCard_->setObjectName(u"shiftClosedCard"_s);
  list->addWidget(closedCard_);
  list->addStretch(1);

  // With the screen as context object, the connection ends when the screen is destroyed.
  connect(notifier_, &FinanceNotifier::stateChanged, this, [this] { render(); });
  // retranslate() sets the fixed texts and render() the ones that depend on the shift, such as the
  // "You" shown for an unnamed cashier, so a language change needs both.
  followLanguage(this, [this] {
    retranslate();
    render();
  });
  // The lambda holds its own guarded pointer to the notifier, which may be gone by the time the
  // first frame has been drawn.
  runAfterFirstFrame(this, [notifier = notifier_] {
    if (notifier) fireAndForget(notifier->loadActiveShift());
  });
}

bool DrawerShiftLedgerScreen::showsProgress() const {
  return body_->currentWidget() == loading_;
}

bool DrawerShiftLedgerScreen::showsOpenShift() const {
  // isHidden() reports whether the card itself was hidden. isVisible() would also be false while
  // the window around it is not shown yet.
  return body_->currentWidget() == page_ && !activeCard_->isHidden();
}

QWidget* DrawerShiftLedgerScreen::quickAmount(int amount) const {
  // The result is null for an amount that has no button, for example 7000.
  return quickRow_->findChild<QPushButton*>(u"shiftQuickFloat%1"_s.arg(amount));
}

// May run during a write: the two action buttons take their texts through setLabel(), which leaves
// a busy button blank.
void DrawerShiftLedgerScreen::retranslate() {
  const ShiftLedgerTexts& t = shiftLedgerTexts();
  const QString code = currentLanguageCode();
  title_->setText(t.title.pick(code));
  refresh_->setToolTip(t.refresh.pick(code));
  refresh_->setAccessibleName(t.refresh.pick(code));
  activePill_->setText(u"● "_s + t.active.pick(code));
  cashierCaption_->setText(t.cashier.pick(code));
  openedCaption_->setText(t.opened.pick(code));
  floatCaption_->setText(t.startingFloat.pick(code));
  close_->setLabel(t.close.pick(code));
  pendingHint_->setText(t.pendingSync.pick(code));
  closedHeading_->setText(t.closedHeading.pick(code));
  closedText_->setText(t.closedText.pick(code));
  floatLabel_->setText(t.floatField.pick(code));
  float_->setAccessibleName(t.floatField.pick(code));
  open_->setLabel(t.open.pick(code));
}

// Brings the widgets in line with the notifier's state and the two flags. It changes neither, so
// it can be called after any change.
void DrawerShiftLedgerScreen::render() {
  if (!notifier_) return;
  const FinanceState& state = notifier_->state();
  // Loading replaces the whole page, even when a shift is already known. The cards and buttons
  // keep their old contents until a later call finds the loading finished.
  if (state.isLoading) {
    body_->setCurrentWidget(loading_);
    return;
  }
  body_->setCurrentWidget(page_);
  const std::optional<Json>& shift = state.activeShift;
  activeCard_->setVisible(shift.has_value());
  closedCard_->setVisible(!shift);
  open_->setBusy(isOpening_);
  // Without a shift the active card is hidden, so its old texts can stay; they are rewritten
  // before the card is next used.
  if (!shift) return;

  const QString code = currentLanguageCode();
  const ShiftLedgerTexts& t = shiftLedgerTexts();
  shiftNumber_->setText(u"#Shift %1"_s.arg(shiftIdOf(*shift)));
  const QString cashierName = textOr(*shift, "cashier_name", QString());
  cashier_->setText(cashierName.isEmpty() ? t.you.pick(code) : lineText(cashierName, code));
  opened_->setText(formatServerDateText(textOr(*shift, "opened_at", QString())));
  // A missing key and a JSON null both show as "0.00"; any other value is shown in its text form.
  const QString startingCash =
      shift->contains("starting_cash") && !(*shift)["starting_cash"].is_null()
          ? textFormQ((*shift)["starting_cash"])
          : u"0.00"_s;
  startingFloat_->setText(startingCash + u" YER"_s);
  const bool pendingSync = isPendingSync(*shift);
  // The order matters: setBusy(false) enables the button, so the lock for a shift still waiting
  // for the sync must follow it. While a close runs, setBusy(true) has already disabled it.
  close_->setBusy(isClosing_);
  if (!isClosing_) close_->setEnabled(!pendingSync);
  pendingHint_->setVisible(pendingSync);
}

void DrawerShiftLedgerScreen::openShift() {
  // The flag stops a second opening when this public method is called without going through the
  // disabled button.
  if (!notifier_ || isOpening_) return;
  ShiftScreen screen;
  QPointer<DrawerShiftLedgerScreen> self(this);
  screen.screen = this;
  // The text is read once at the press, so edits made while the write runs do not change what is
  // submitted.
  const QString typed = float_->text();
  screen.fieldText = [typed](ShiftField field) {
    return field == ShiftField::startingFloat ? typed : QString();
  };
  // isOpening_ changes only in this callback, so the button's busy state follows the calls
  // submitOpenShift() makes to it. closeShift() sets its own flag instead.
  screen.setBusy = [self](bool busy) {
    if (!self) return;
    self->isOpening_ = busy;
    self->render();
  };
  screen.showMessage = [self](const ShiftMessage& message) {
    if (self)
      showMessage(self,
                  message.success ? successMessage(message.text) : errorMessage(message.text));
  };
  QPointer<FinanceNotifier> notifier = notifier_;
  const bool arabic = isArabicUi();
  // The coroutine carries the notifier, callbacks and language by value and does not touch the
  // screen directly.
  launch([notifier, screen, arabic]() -> QCoro::Task<> {
    if (notifier) co_await submitOpenShift(*notifier, screen, arabic);
  });
}

// Returns null and opens nothing without a shift or while the close button is disabled. That one
// test covers both a running close and a shift waiting for the sync, also for callers that bypass
// the button.
BottomSheet* DrawerShiftLedgerScreen::showCloseShiftSheet() {
  if (!notifier_ || !notifier_->state().activeShift || !close_->isEnabled()) return nullptr;
  auto* sheet = new CloseShiftSheet;
  // The raw sheet pointer holds here because the sheet itself sends the signal and must exist at
  // that moment.
  connect(sheet, &CloseShiftSheet::confirmed, this, [this, sheet] { closeShift(sheet); });
  SheetOptions options;
  options.transparent = true;
  options.scrollControlled = true;
  return BottomSheet::open(this, sheet, options);
}

void DrawerShiftLedgerScreen::closeShift(CloseShiftSheet* sheet) {
  if (!notifier_ || isClosing_ || !notifier_->state().activeShift) return;
  // The id is fixed before the write starts, so a reload that changes the active shift cannot
  // redirect the closing to another one.
  const qint64 shiftId = shiftIdOf(*notifier_->state().activeShift);
  ShiftScreen screen;
  QPointer<DrawerShiftLedgerScreen> self(this);
  QPointer<CloseShiftSheet> shown(sheet);
  screen.screen = this;
  // Both fields are read now, because the sheet may be gone when the coroutine asks for them.
  const QString counted = sheet->countedField()->text();
  const QString notes = sheet->notesField()->toPlainText();
  screen.fieldText = [counted, notes](ShiftField field) {
    if (field == ShiftField::countedCash) return counted;
    if (field == ShiftField::notes) return notes;
    return QString();
  };
  // Closing is left to submitCloseShift(), through this callback; a sheet already dismissed is
  // skipped.
  screen.closeDialog = [shown] {
    if (shown) BottomSheet::closeWith(shown, true);
  };
  screen.showMessage = [self](const ShiftMessage& message) {
    if (self)
      showMessage(self,
                  message.success ? successMessage(message.text) : errorMessage(message.text));
  };
  // The flag is set and shown before the launch, so a second confirmation is turned away by the
  // test at the top.
  isClosing_ = true;
  render();
  QPointer<FinanceNotifier> notifier = notifier_;
  const bool arabic = isArabicUi();
  launch([self, notifier, screen, shiftId, arabic]() -> QCoro::Task<> {
    // When the notifier is gone the write is skipped, but the flag below is still cleared.
    if (notifier) co_await submitCloseShift(*notifier, screen, shiftId, arabic);
    // The screen may have been destroyed during the wait, so this test comes before its members
    // are touched.
    if (!self) co_return;
    self->isClosing_ = false;
    self->render();
  });
}

}  // namespace hc
