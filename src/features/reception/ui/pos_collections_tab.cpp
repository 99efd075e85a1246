/*
 * Draws the till tab from the reception state and sends the cashier's two shift writes, opening
 * and closing. render() rebuilds the cards only when the shift or the language has changed;
 * otherwise it just hands the pending tasks to the row model. openTill() and
 * ReconcileCloseSheet::confirm() read the typed amount through readTillAmount(), await the
 * notifier in a coroutine and report the outcome as a message. Neither swaps the cards itself: the
 * open or closed look comes with the next render() whose shift differs.
 */
#include "features/reception/ui/pos_collections_tab.h"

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
#include "core/typed_entry.h"
#include "features/reception/state/reception_notifier.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/message_bar.h"

#include <QDoubleValidator>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// Green marks the actions that open the till or take money; red marks closing the shift, the
// pending heading and the amounts due.
const QColor kTillGreen(0x16, 0xC6, 0x0C);
const QColor kTillRed(0xD6, 0x3B, 0x3B);

const Bilingual kTillClosedTitle{u"درج النقدية مغلق"_s, u"POS Cashier Till Closed"_s};
const Bilingual kTillClosedHint{u"يرجى إدخال مبلغ العهدة لبدء التحصيل"_s,
                                u"Open shift to start accepting patient payments."_s};
const Bilingual kTillFloat{u"مبلغ العهدة الافتتاحي (ريال)"_s, u"Starting Float (YER)"_s};
const Bilingual kTillOpen{u"فتح الصندوق الآن"_s, u"OPEN TILL DRAWER"_s};
const Bilingual kTillActive{u"الصندوق نشط حالياً"_s, u"Virtual Till Active"_s};
const Bilingual kTillCashier{u"أمين الصندوق:"_s, u"Cashier:"_s};
const Bilingual kTillOpenedAt{u"وقت الافتتاح:"_s, u"Opened At:"_s};
const Bilingual kTillStartingFloat{u"العهدة الافتتاحية:"_s, u"Starting Float:"_s};
const Bilingual kTillClose{u"إغلاق درج اليومية وإنهاء الوردية"_s, u"CLOSE ACTIVE SHIFT"_s};
const Bilingual kTillPending{u"الإجراءات المطلوب تحصيلها"_s, u"Pending Billing Collections"_s};
const Bilingual kTillNoPending{u"لا توجد فواتير معلقة."_s,
                               u"No pending clinical bills to collect."_s};
// Ends in a space in both languages because the task's text is appended straight after it. The
// shift number and due labels are joined to their values the same way.
const Bilingual kTillDescription{u"الوصف: "_s, u"Description: "_s};
const Bilingual kTillCollect{u"تحصيل وطباعة"_s, u"COLLECT & PRINT"_s};
const Bilingual kTillShiftNumber{u"وردية #"_s, u"#Shift "_s};
const Bilingual kTillDue{u"المستحق: "_s, u"Due: "_s};
// The kinds of collection task the desk is given.
constexpr KeyLabel kTillTaskTypes[] = {{u"consultation_fee", u"رسوم الكشف", u"Consultation Fee"},
                                       {u"procedure_fee", u"رسوم إجراء", u"Procedure Fee"},
                                       {u"lab_fee", u"رسوم مختبر", u"Lab Fee"},
                                       {u"radiology_fee", u"رسوم أشعة", u"Radiology Fee"},
                                       {u"pharmacy", u"صيدلية", u"Pharmacy"},
                                       {u"deposit", u"تأمين مقدم", u"Deposit"}};
const Bilingual kTillReconcileTitle{u"إقفال الصندوق وتدقيق اليومية"_s,
                                    u"Reconcile & Close Cash Drawer"_s};
const Bilingual kTillCounted{u"المبلغ الفعلي المقبوض في الدرج *"_s,
                             u"Counted Drawer Cash (YER) *"_s};
const Bilingual kTillNotes{u"ملاحظات التسوية والتسليم"_s, u"Closing Audit Notes"_s};
const Bilingual kTillConfirm{u"تأكيد التسوية وإغلاق الصندوق"_s, u"CONFIRM DRAWER RECONCILIATION"_s};
const Bilingual kTillInvalidCount{u"يرجى إدخال مبلغ صحيح لتسوية الصندوق."_s,
                                  u"Please enter a valid cash amount to reconcile."_s};
const Bilingual kTillInvalidFloat{u"يرجى إدخال مبلغ عهدة صحيح (صفر أو أكثر)."_s,
                                  u"Please enter a valid starting float (0 or more)."_s};
const Bilingual kTillClosed{u"تم إقفال الوردية وتسوية الحساب بنجاح."_s,
                            u"Shift drawer successfully reconciled & closed."_s};

// The one button look of the till, filled or outlined in the given colour. The caller places the
// button and connects it.
QPushButton* tillButton(const QString& objectName, const QString& text, const QColor& colour,
                        bool outlined, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(objectName);
  // An auto-default button in a QDialog is pressed by Return. Turning that off leaves Return to
  // the fields, where the float field has its own handler.
  button->setAutoDefault(false);
  button->setCursor(Qt::PointingHandCursor);
  button->setFont(interfaceFont(14, QFont::Bold));
  button->setMinimumHeight(46);
  // In both styles %1 is the main colour, %2 the hover colour and %3 the disabled one. The filled
  // hover uses darker(110), about a tenth darker. The disabled look matters because openTill() and
  // confirm() switch their button off while a write runs.
  button->setStyleSheet(
      outlined ? u"QPushButton { background: transparent; color: %1; border: 2px solid %1;"
                 u" border-radius: 12px; padding: 8px 16px; }"
                 u"QPushButton:hover { background: %2; }"
                 u"QPushButton:disabled { color: %3; border-color: %3; }"_s.arg(
                     colour.name(), styleSheetRgba(colour, 0.08), styleSheetRgba(colour, 0.4))
               : u"QPushButton { background: %1; color: white; border: none;"
                 u" border-radius: 12px; padding: 8px 16px; }"
                 u"QPushButton:hover { background: %2; }"
                 u"QPushButton:disabled { background: %3; }"_s.arg(
                     colour.name(), colour.darker(110).name(), styleSheetRgba(colour, 0.45)));
  return button;
}

QLabel* tillText(const QString& objectName, const QString& text, TextRole role, QWidget* parent,
                 ColorRole colour = ColorRole::onSurface) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(objectName);
  applyTextStyle(label, role, colour);
  return label;
}

// A label that elides its text to the width it is given.
class TillElidedLabel : public QLabel {
 public:
  TillElidedLabel(const QString& text, QWidget* parent) : QLabel(parent), full_(text) {
    setToolTip(text);
    setMinimumWidth(40);
    // Ignored lets the layout make the label narrower than its text, down to the 40 pixel minimum.
    // With an ordinary policy a long value would widen the whole row. The tooltip keeps the full
    // text within reach.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QLabel::setText(text);
  }
  const QString& fullText() const { return full_; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    // Cuts from full_ and not from the text now shown, so a label that was narrowed gets its words
    // back when it widens. The base class setText() is used, which leaves full_ untouched.
    QLabel::setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
  }

 private:
  QString full_;
};

}  // namespace

// An unreadable entry and a negative one give the same nullopt, so callers need one test and one
// message. The sign test lets zero through: an amount of 0 is accepted, while "-5" comes back as
// nullopt.
std::optional<double> readTillAmount(const QString& text) {
  const std::optional<Money> amount = readAmountEntry(text);
  if (!amount || *amount < Money()) return std::nullopt;
  return amount->toDouble();
}

// --- PosCollectionsTab -------------------------------------------------------------

PosCollectionsTab::PosCollectionsTab(ReceptionNotifier& notifier, QWidget* parent)
    : QWidget(parent), notifier_(&notifier) {
  // Builds only the scrolling frame and the row model. The cards are made by render(), so the tab
  // is empty until it is first called.
  setObjectName(u"posTab"_s);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(u"posScroll"_s);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* page = new QWidget;
  column_ = new QVBoxLayout(page);
  column_->setContentsMargins(16, 16, 16, 96);
  // The stretch takes up the spare height and keeps the content at the top. render() inserts the
  // content at index 0, above it.
  column_->addStretch(1);
  scroll->setWidget(page);
  outer->addWidget(scroll);
  // Rows are told apart by the task's "id". The model belongs to the tab and not to the content,
  // so it outlives each rebuild and the new list view is attached to the same rows.
  tasks_ = new RowListModel<Json>([](const Json& task) { return textOr(task, "id"); }, this);
}

void PosCollectionsTab::render(const ReceptionState& state) {
  const QString code = currentLanguageCode();
  // The whole shift object is compared, so a change in any of its fields rebuilds the cards. A
  // state that differs only in its tasks skips this block, which leaves a half-typed float and the
  // list view alone.
  if (!built_ || builtShift_ != state.activeShift || builtLanguage_ != code) {
    // Keep what the cashier typed as the float while the till stays closed.
    const bool keepFloat = built_ && !builtShift_ && !state.activeShift && floatField_;
    // Must be read before content_ is deleted, since the field is deleted with it. With the till
    // closed before and after, only a language change leads here: a cashier who typed 5000 and
    // then switches language still finds 5000 in the new field.
    const QString typedFloat = keepFloat ? floatField_->text() : QString();
    built_ = true;
    builtShift_ = state.activeShift;
    builtLanguage_ = code;
    // Deletes the old cards with all their child widgets. floatField_ is then cleared by hand
    // because only the open-till card sets it again; with an active shift it must stay null.
    delete content_;
    floatField_ = nullptr;
    content_ = buildPosTab(state);
    if (keepFloat && floatField_) floatField_->setText(typedFloat);
    column_->insertWidget(0, content_);
  }
  // Tasks that changed are bound again in place; the rest stay.
  tasks_->setRows(state.activeShift ? state.pendingTasks : std::vector<Json>{});
  // The rows can change without a rebuild, so the list and the "no pending bills" note are
  // switched here on every call. Exactly one of the two is meant to show while a shift is active.
  if (taskList_) taskList_->setVisible(!tasks_->isEmpty());
  if (noTasks_) noTasks_->setVisible(tasks_->isEmpty());
}

// Returns a widget without a parent; render() gives it one by inserting it into the column. It
// also sets the member pointers that render() and openTill() use later.
QWidget* PosCollectionsTab::buildPosTab(const ReceptionState& state) {
  const QString code = currentLanguageCode();
  auto* content = new QWidget;
  content->setObjectName(u"posContent"_s);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  auto* till = new AppCard(state.activeShift ? buildActiveShiftCard(*state.activeShift)
                                             : buildOpenTillCard());
  till->setObjectName(u"tillCard"_s);
  till->setMargin(QMargins(2, 2, 2, 6));
  column->addWidget(till);
  // Without a shift there is nothing to collect into, so the tab ends with the open-till card and
  // has no task section. render() likewise gives the model no rows in that case.
  if (!state.activeShift) return content;

  auto* heading = new QHBoxLayout;
  heading->setSpacing(8);
  auto* icon = new QLabel(content);
  icon->setPixmap(materialIconPixmap(u"receipt_long", kTillRed, 22, devicePixelRatioF()));
  heading->addWidget(icon);
  heading->addWidget(
      tillText(u"pendingHeading"_s, kTillPending.pick(code), TextRole::titleMedium, content), 1);
  column->addSpacing(8);
  column->addLayout(heading);
  auto* none = tillText(u"noPendingTasks"_s, kTillNoPending.pick(code), TextRole::bodyMedium,
                        content, ColorRole::subdued);
  none->setAlignment(Qt::AlignCenter);
  none->setContentsMargins(0, 16, 0, 0);
  // Sets the starting state from the same task list that render() hands to the model right after,
  // so the two agree from the start.
  none->setVisible(state.pendingTasks.empty());
  column->addWidget(none);
  noTasks_ = none;
  auto* list = new LazyListView(content);
  list->setObjectName(u"pendingTaskList"_s);
  // The first function makes an empty slot and the second fills it for a given index. The cast in
  // the second is valid because the first creates nothing but CardSlot widgets.
  list->setModel(
      tasks_, [] { return new CardSlot; },
      [this](QWidget* row, int index) {
        const Json& task = tasks_->at(index);
        // The key is a hash of the whole task and not of its id, so a task whose amount or
        // description changes gets a new key although its id stays the same.
        static_cast<CardSlot*>(row)->show(std::hash<Json>{}(task),
                                          [this, &task] { return buildPendingTaskCard(task); });
      });
  list->setVisible(!state.pendingTasks.empty());
  column->addWidget(list);
  taskList_ = list;
  return content;
}

QWidget* PosCollectionsTab::buildOpenTillCard() {
  const QString code = currentLanguageCode();
  auto* card = new QWidget;
  card->setObjectName(u"openTillCard"_s);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(20, 22, 20, 20);
  column->setSpacing(10);
  auto* icon = new QLabel(card);
  icon->setAlignment(Qt::AlignCenter);
  icon->setPixmap(materialIconPixmap(u"point_of_sale", kTillGreen, 64, devicePixelRatioF()));
  column->addWidget(icon);
  auto* title =
      tillText(u"tillClosedTitle"_s, kTillClosedTitle.pick(code), TextRole::titleLarge, card);
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  auto* hint = tillText(u"tillClosedHint"_s, kTillClosedHint.pick(code), TextRole::bodyMedium, card,
                        ColorRole::subdued);
  hint->setAlignment(Qt::AlignCenter);
  hint->setWordWrap(true);
  column->addWidget(hint);
  column->addSpacing(6);
  column->addWidget(tillText(u"floatLabel"_s, kTillFloat.pick(code), TextRole::labelLarge, card));
  // Starts at "0", so a till without a float can be opened with no typing. render() may replace
  // this text with what was typed before a rebuild.
  floatField_ = new QLineEdit(u"0"_s, card);
  floatField_->setObjectName(u"startingFloat"_s);
  floatField_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  floatField_->setAccessibleName(kTillFloat.pick(code));
  floatField_->setMinimumHeight(42);
  // Return and the button lead to the same method, which has to guard against a second start
  // itself because disabling the button does not stop Return.
  connect(floatField_, &QLineEdit::returnPressed, this, &PosCollectionsTab::openTill);
  column->addWidget(floatField_);
  auto* open = tillButton(u"openTillButton"_s, kTillOpen.pick(code), kTillGreen, false, card);
  // A language change can rebuild this card while an opening is still being sent. The new button
  // then starts disabled, in step with opening_.
  open->setEnabled(!opening_);
  connect(open, &QPushButton::clicked, this, &PosCollectionsTab::openTill);
  openButton_ = open;
  column->addWidget(open);
  return card;
}

// Shows the shift's details as read-only rows plus the one way to close it. render() rebuilds the
// card whenever the shift object differs, so nothing here updates itself.
QWidget* PosCollectionsTab::buildActiveShiftCard(const Json& shift) {
  const QString code = currentLanguageCode();
  auto* card = new QWidget;
  card->setObjectName(u"activeShiftCard"_s);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(20, 18, 20, 20);
  column->setSpacing(10);
  auto* top = new QHBoxLayout;
  auto* active = tillText(u"tillActive"_s, kTillActive.pick(code), TextRole::titleMedium, card);
  setTextColor(active, kTillGreen);
  top->addWidget(active, 1);
  top->addWidget(tillText(u"shiftNumber"_s, kTillShiftNumber.pick(code) + textOr(shift, "id"),
                          TextRole::titleSmall, card, ColorRole::subdued));
  column->addLayout(top);
  auto* rule = new QFrame(card);
  rule->setFrameShape(QFrame::HLine);
  rule->setStyleSheet(u"color: %1;"_s.arg(currentTheme().colors.faintOutline.name()));
  column->addWidget(rule);
  column->addWidget(
      buildTillInfoRow(kTillCashier.pick(code), textOr(shift, "cashier_name"), u"tillCashier"_s));
  column->addWidget(buildTillInfoRow(kTillOpenedAt.pick(code),
                                     formatServerDateText(textOr(shift, "opened_at")),
                                     u"tillOpenedAt"_s));
  // An amount that is missing or cannot be read shows as zero rather than leaving the row empty.
  column->addWidget(
      buildTillInfoRow(kTillStartingFloat.pick(code),
                       formatAmountText(Money::fromJsonOrZero(member(shift, "starting_cash"))),
                       u"tillStartingFloat"_s));
  column->addSpacing(6);
  auto* close = tillButton(u"closeShiftButton"_s, kTillClose.pick(code), kTillRed, true, card);
  // The id is read once and copied into the click handler. That holds because another shift means
  // another card, so the button closes the shift it is shown with. An id that is missing or not a
  // whole number becomes 0.
  const qint64 shiftId = wholeNumberOr(shift, "id", 0);
  connect(close, &QPushButton::clicked, this,
          [this, shiftId] { openReconcileCloseSheet(this, shiftId); });
  column->addWidget(close);
  return card;
}

QWidget* PosCollectionsTab::buildTillInfoRow(const QString& label, const QString& value,
                                             const QString& objectName) {
  // Label and value have the same stretch and so share the width evenly, each eliding on its own.
  // The object name goes on the row; the two labels inside are called "label" and "value" in every
  // row.
  auto* row = new QWidget;
  row->setObjectName(objectName);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 2, 0, 2);
  line->setSpacing(12);
  auto* start = new TillElidedLabel(label, row);
  start->setObjectName(u"label"_s);
  applyTextStyle(start, TextRole::bodyMedium, ColorRole::subdued);
  line->addWidget(start, 1);
  auto* end = new TillElidedLabel(value, row);
  end->setObjectName(u"value"_s);
  applyTextStyle(end, TextRole::bodyMedium);
  // Taken after applyTextStyle() so that the bold weight is added to the styled font.
  QFont bold = end->font();
  bold.setBold(true);
  end->setFont(bold);
  // The end of the row whatever the value's own direction (a date in Arabic).
  const bool rightToLeft = isArabicCode(currentLanguageCode());
  // AlignAbsolute stops Qt from mirroring left and right in a right-to-left layout, as the side is
  // already chosen here. In Arabic the row ends on the left, so AlignLeft is the end; without the
  // flag it would be flipped back to the start.
  end->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter |
                    (rightToLeft ? Qt::AlignLeft : Qt::AlignRight));
  line->addWidget(end, 1);
  return row;
}

// Builds one task's card from its Json alone and keeps no pointer to its labels. A changed task is
// shown by building a new card, not by editing this one.
QWidget* PosCollectionsTab::buildPendingTaskCard(const Json& task) {
  const QString code = currentLanguageCode();
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(6);
  auto* top = new QHBoxLayout;
  auto* name = tillText(u"taskPatient"_s, textOr(task, "patient_name"), TextRole::titleSmall, body);
  top->addWidget(name, 1);
  auto* type = new QLabel(keyLabel(kTillTaskTypes, textOr(task, "task_type"), code), body);
  type->setObjectName(u"taskType"_s);
  type->setFont(interfaceFont(11, QFont::DemiBold));
  type->setStyleSheet(
      u"QLabel { background: %1; color: %2; border-radius: 8px; padding: 2px 8px; }"_s.arg(
          styleSheetRgba(currentTheme().colors.primary, 0.12),
          currentTheme().colors.primary.name()));
  top->addWidget(type);
  column->addLayout(top);
  column->addWidget(tillText(u"taskDoctor"_s, doctorTitleName(textOr(task, "doctor_name"), code),
                             TextRole::bodyMedium, body));
  auto* description =
      tillText(u"taskDescription"_s, kTillDescription.pick(code) + textOr(task, "description"),
               TextRole::bodySmall, body, ColorRole::subdued);
  description->setWordWrap(true);
  column->addWidget(description);
  auto* rule = new QFrame(body);
  rule->setFrameShape(QFrame::HLine);
  rule->setStyleSheet(u"color: %1;"_s.arg(currentTheme().colors.faintOutline.name()));
  column->addWidget(rule);
  auto* bottom = new QHBoxLayout;
  // A task without a readable "expected_amount" shows a due of zero.
  auto* due =
      new QLabel(kTillDue.pick(code) +
                     formatAmountText(Money::fromJsonOrZero(member(task, "expected_amount"))),
                 body);
  due->setObjectName(u"taskDue"_s);
  due->setFont(interfaceFont(14, QFont::Bold));
  setTextColor(due, kTillRed);
  bottom->addWidget(due, 1);
  auto* collect = tillButton(u"collectButton"_s, kTillCollect.pick(code), kTillGreen, false, body);
  collect->setIcon(materialIcon(u"payments", Qt::white));
  // Lowers the 46 pixel minimum set by tillButton(), for a more compact button inside a list row.
  collect->setMinimumHeight(38);
  // The collecting sheet is reached by name through the shared opener, so this tab does not build
  // it. Nothing here marks the task as paid; its card goes when a later render() brings rows
  // without it.
  connect(collect, &QPushButton::clicked, this,
          [this] { runAreaOpener(this, u"openQuickCollectSheet"_s, u"QuickCollectDialog"_s); });
  bottom->addWidget(collect);
  column->addLayout(bottom);
  auto* card = new AppCard(body);
  card->setObjectName(u"pendingTaskCard"_s);
  card->setMargin(QMargins(2, 2, 2, 2));
  return card;
}

// `context` is where the sheet opens. The tab passes itself separately as the place for the result
// message, because the sheet is dismissed before that message is shown.
void PosCollectionsTab::openReconcileCloseSheet(QWidget* context, qint64 shiftId) {
  if (!notifier_) return;
  SheetOptions options;
  options.scrollControlled = true;
  options.transparent = true;
  BottomSheet::open(context, new ReconcileCloseSheet(*notifier_, shiftId, this), options);
}

void PosCollectionsTab::openTill() {
  // opening_ turns away a second Return while the first write is still running. floatField_ is
  // null whenever the open-till card is not on screen.
  if (!notifier_ || opening_ || !floatField_) return;
  // An empty float is the drawer's usual 0; letters or a negative amount are
  // refused before anything is sent.
  const QString typed = floatField_->text();
  // Blank is settled before readTillAmount() is asked: an empty field gives 0.0, while "abc" gives
  // nullopt and stops at the message below.
  const std::optional<double> read = isBlankEntry(typed) ? 0.0 : readTillAmount(typed);
  if (!read) {
    showErrorMessage(this, kTillInvalidFloat.pick(currentLanguageCode()));
    floatField_->setFocus(Qt::OtherFocusReason);
    return;
  }
  const double startingCash = *read;
  // Set before the coroutine starts, so no second request can slip in between. The flag holds back
  // the Return key and the disabled button holds back clicks.
  opening_ = true;
  if (openButton_) openButton_->setEnabled(false);
  launch([self = QPointer<PosCollectionsTab>(this), notifier = notifier_,
          startingCash]() -> QCoro::Task<> {
    const WriteOutcome outcome = co_await notifier->openShift(startingCash);
    // The tab may be destroyed during the wait. The shift has been sent by then, so only the work
    // on the tab's own widgets is skipped.
    if (!self) co_return;
    self->opening_ = false;
    // Looked up again after the wait, as a rebuild may have replaced the button or removed it
    // along with the card.
    if (self->openButton_) self->openButton_->setEnabled(true);
    // The open till says it once posted.
    if (self->isVisible()) showWriteReport(self, reportWrite(outcome, Bilingual{}, isArabicUi()));
  });
}

// --- ReconcileCloseSheet -----------------------------------------------------------

ReconcileCloseSheet::ReconcileCloseSheet(ReceptionNotifier& notifier, qint64 shiftId,
                                         QWidget* messageContext, QWidget* parent)
    : QWidget(parent), notifier_(&notifier), shiftId_(shiftId), messageContext_(messageContext) {
  setObjectName(u"reconcileCloseSheet"_s);
  const QString code = currentLanguageCode();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* panel = new QWidget(this);
  panel->setObjectName(u"reconcilePanel"_s);
  panel->setAttribute(Qt::WA_StyledBackground);
  // The rule names the panel's object, so the background and the rounded corners do not spread to
  // the fields inside it.
  panel->setStyleSheet(
      u"#reconcilePanel { background: %1; border-top-left-radius: 24px;"
      u" border-top-right-radius: 24px; }"_s.arg(currentTheme().colors.surface.name()));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(12);
  auto* title =
      tillText(u"reconcileTitle"_s, kTillReconcileTitle.pick(code), TextRole::titleLarge, panel);
  setTextColor(title, kTillRed);
  column->addWidget(title);
  column->addWidget(
      tillText(u"countedLabel"_s, kTillCounted.pick(code), TextRole::labelLarge, panel));
  // Starts empty, unlike the float's "0", so the counted cash has to be typed. confirm() has no
  // rule that turns a blank into zero.
  counted_ = new QLineEdit(panel);
  counted_->setObjectName(u"countedCash"_s);
  counted_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  counted_->setAccessibleName(kTillCounted.pick(code));
  counted_->setMinimumHeight(42);
  column->addWidget(counted_);
  column->addWidget(tillText(u"notesLabel"_s, kTillNotes.pick(code), TextRole::labelLarge, panel));
  notes_ = new QPlainTextEdit(panel);
  notes_->setObjectName(u"closingNotes"_s);
  notes_->setAccessibleName(kTillNotes.pick(code));
  // Tab moves on to the confirm button instead of typing a tab character into the notes.
  notes_->setTabChangesFocus(true);
  // Two lines of text in the current font plus 20 pixels for the frame and margins.
  notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 2 + 20);
  column->addWidget(notes_);
  confirm_ = tillButton(u"confirmReconcile"_s, kTillConfirm.pick(code), kTillRed, false, panel);
  connect(confirm_, &QPushButton::clicked, this, &ReconcileCloseSheet::confirm);
  column->addWidget(confirm_);
  outer->addWidget(panel);
  counted_->setFocus();
}

void ReconcileCloseSheet::confirm() {
  // The disabled button doubles as the sign that a close is already being sent, so this class
  // needs no flag of its own.
  if (!notifier_ || !confirm_->isEnabled()) return;
  const std::optional<double> counted = readTillAmount(counted_->text());
  // A refused amount leaves the sheet open with both entries as typed, and nothing has been sent.
  if (!counted) {
    showErrorMessage(this, kTillInvalidCount.pick(currentLanguageCode()));
    return;
  }
  // It is not enabled again on any path, because the sheet is dismissed after the write whatever
  // its outcome.
  confirm_->setEnabled(false);
  // The notes, amount and shift id are copied now, so the request does not depend on the sheet
  // still being there when it runs.
  launch([self = QPointer<ReconcileCloseSheet>(this), notifier = notifier_, id = shiftId_,
          notes = notes_->toPlainText(), amount = *counted,
          context = messageContext_]() -> QCoro::Task<> {
    const WriteOutcome outcome = co_await notifier->closeShift(id, notes, amount);
    // Comes before the report so that the sheet does not cover the message. If the user has
    // already closed the sheet, self is null and only the report is left to do.
    if (self) BottomSheet::dismissOf(self);
    // The message needs a visible tab to appear over. If the cashier has moved to another tab or
    // left the screen, the outcome is not announced.
    if (!context || !context->isVisible()) co_return;
    showWriteReport(context, reportWrite(outcome, kTillClosed, isArabicUi()));
  });
}

}  // namespace hc
