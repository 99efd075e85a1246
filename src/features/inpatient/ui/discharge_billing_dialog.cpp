/*
 * Shows the unbilled charges of an inpatient stay and, once the user confirms, ends that stay. The
 * constructor builds the pages, then settleStay matches the stay it was opened with against the
 * board's beds, waiting for a running board load if need be. Only a settled stay leads on to
 * loadDischargeCharges and its coroutine runLoad, whose outcome chooses the phase. setPhase picks
 * the visible page and decides whether confirming is possible. finalizeInpatientStay guards
 * runFinalize, which authenticates the user first, then requests the discharge, reloads the board
 * and closes the sheet.
 */
#include "features/inpatient/ui/discharge_billing_dialog.h"

#include "core/async.h"
#include "core/error_reporter.h"
#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/security/device_authentication.h"
#include "core/service_locator.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/inpatient/data/bed_actions_repository.h"
#include "features/inpatient/state/ipd_notifier.h"
#include "features/inpatient/ui/ipd_busy_button.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/haptics.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/sheet_surface.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// Fixed colours, not taken from the theme: the figures on the navy card keep their contrast
// whichever theme is in use.
const QColor kBillRed(0xC6, 0x28, 0x28);
const QColor kBillNavy(0x07, 0x1B, 0x36);
const QColor kBillSky(0x38, 0xBD, 0xF8);
const QColor kBillGreen(0x16, 0xC6, 0x0C);
const QColor kBillWarning(0xF4, 0x92, 0x0A);

const Bilingual kBillGross{u"إجمالي الخدمات غير المفوترة:"_s, u"Gross Unbilled Charges:"_s};
const Bilingual kBillInsurance{u"تغطية شركة التأمين الصحي:"_s, u"Insurance TPA Share:"_s};
const Bilingual kBillNet{u"الصافي المستحق على المريض:"_s, u"Net Patient Payable Due:"_s};
const Bilingual kBillLedger{u"تفاصيل الخدمات والأدوية المفوترة:"_s,
                            u"Auto-Compiled Itemized Ledger:"_s};
const Bilingual kBillNoItems{u"لا توجد خدمات غير مفوترة مسجلة."_s,
                             u"No discrete unbilled charges recorded."_s};
const Bilingual kBillSummary{u"ملخص وتوصيات الخروج"_s, u"Clinical Discharge Summary & Orders"_s};
const Bilingual kBillRetry{u"إعادة المحاولة"_s, u"Retry"_s};
const Bilingual kBillClose{u"إغلاق"_s, u"Close"_s};
// Both languages must keep %1 for the patient and %2 for the bed, since retranslate fills them by
// number.
const Bilingual kBillSubtitle{u"المريض: %1 • السرير: %2"_s, u"Patient: %1 • Bed: %2"_s};
const Bilingual kBillItemDetail{u"الفئة: %1 • الكمية: %2"_s, u"Category: %1 • Qty: %2"_s};

// The label starts without text; retranslate, renderCharges or ledgerLine fills it in.
QLabel* billLabel(QWidget* parent, const QString& objectName, int size, int weight,
                  const QColor& colour) {
  auto* label = new QLabel(parent);
  label->setObjectName(objectName);
  label->setFont(interfaceFont(size, weight));
  setTextColor(label, colour);
  return label;
}

// The page is only created here; the caller still has to add it to the stack.
QWidget* billPage(QWidget* parent, const QString& objectName) {
  auto* page = new QWidget(parent);
  page->setObjectName(objectName);
  return page;
}

}  // namespace

// The text is built on the first call and lives until the program ends, so callers may keep the
// reference. The other text methods below work the same way.
const Bilingual& DischargeBillingDialog::titleText() {
  static const Bilingual text{u"خروج المريض وتجميع الحساب RCM"_s, u"1-Click Discharge & Billing"_s};
  return text;
}
const Bilingual& DischargeBillingDialog::confirmText() {
  static const Bilingual text{u"تأكيد التخريج وتوجيه الفاتورة للصندوق"_s,
                              u"CONFIRM DISCHARGE & ROUTE INVOICE"_s};
  return text;
}
const Bilingual& DischargeBillingDialog::finalizedText() {
  static const Bilingual text{
      u"✅ تم إنهاء التنويم وتجميع الفاتورة وتوجيه السرير للتعقيم!"_s,
      u"✅ Inpatient stay finalized, bill generated & bed queued for sanitization!"_s};
  return text;
}
// Shown in the refused phase. Its promise rests on settleStay returning false, so that no load
// starts, and on setPhase hiding and blocking the confirm button.
const Bilingual& DischargeBillingDialog::unknownStayText() {
  static const Bilingual text{
      u"تعذر تحديد مريض هذا التنويم، فلم تُعرض أي مستحقات ولن يُرسل شيء. افتح الخروج من سرير المريض في خريطة الأسرة."_s,
      u"This stay's patient could not be identified, so no charges are shown and nothing "
      u"will be sent. Open the discharge from the patient's bed on the ward map."_s};
  return text;
}
const Bilingual& DischargeBillingDialog::chargesFailedText() {
  static const Bilingual text{u"تعذر تحميل المستحقات غير المفوترة:"_s,
                              u"The unbilled charges could not be loaded:"_s};
  return text;
}
const Bilingual& DischargeBillingDialog::confirmAgainText() {
  static const Bilingual text{
      u"لم يمكن عرض المستحقات. اضغط التأكيد مرة أخرى لإنهاء التنويم؛ سيقوم الخادم بفوترة كامل الإقامة."_s,
      u"The charges could not be shown. Press confirm once more to finalize the stay; the "
      u"server bills the whole stay."_s};
  return text;
}
// Serves as the starting text and as a mark: retranslate takes a summary equal to either
// language's version as not edited. A change of wording here therefore needs no change there.
const Bilingual& DischargeBillingDialog::defaultSummaryText() {
  static const Bilingual text{
      u"اكتمل الخروج السريري. تعافى المريض وحالته مستقرة للخروج."_s,
      u"Clinical discharge finalized. Patient recovered and stable for release."_s};
  return text;
}

DischargeBillingDialog::DischargeBillingDialog(Dependencies deps, DischargeStay opened,
                                               QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), opened_(std::move(opened)) {
  setObjectName(u"dischargeBillingDialog"_s);
  setAttribute(Qt::WA_TranslucentBackground);
  const Theme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(22, 20, 22, 22);
  column->setSpacing(12);

  // Header.
  auto* header = new QHBoxLayout;
  header->setSpacing(10);
  auto* exitIcon = new QLabel(this);
  exitIcon->setPixmap(materialIconPixmap(u"exit_to_app", kBillRed, 28, devicePixelRatioF()));
  header->addWidget(exitIcon, 0, Qt::AlignTop);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  title_ = billLabel(this, u"billingTitle"_s, 19, QFont::Bold, theme.colors.onSurface);
  title_->setWordWrap(true);
  titles->addWidget(title_);
  subtitle_ = billLabel(this, u"billingSubtitle"_s, 13, QFont::Normal, theme.colors.subdued);
  subtitle_->setWordWrap(true);
  titles->addWidget(subtitle_);
  header->addLayout(titles, 1);
  auto* closeButton = new QToolButton(this);
  closeButton->setObjectName(u"billingClose"_s);
  closeButton->setAutoRaise(true);
  closeButton->setCursor(Qt::PointingHandCursor);
  closeButton->setIcon(materialIcon(u"close", theme.colors.subdued));
  closeButton->setIconSize(QSize(22, 22));
  connect(closeButton, &QToolButton::clicked, this, [this] { BottomSheet::dismissOf(this); });
  header->addWidget(closeButton, 0, Qt::AlignTop);
  column->addLayout(header);

  // The scrolling body.
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  auto* contentColumn = new QVBoxLayout(content);
  contentColumn->setContentsMargins(0, 0, 0, 0);
  contentColumn->setSpacing(12);
  body_ = new QStackedWidget(content);

  loadingPage_ = billPage(body_, u"billingLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loadingPage_);
  loadingColumn->addWidget(new ProgressSpinner(kBillSky, 36, loadingPage_), 0, Qt::AlignCenter);
  body_->addWidget(loadingPage_);

  chargesPage_ = billPage(body_, u"billingCharges"_s);
  auto* chargesColumn = new QVBoxLayout(chargesPage_);
  chargesColumn->setContentsMargins(0, 0, 0, 0);
  chargesColumn->setSpacing(12);
  summaryCard_ = new QWidget(chargesPage_);
  summaryCard_->setObjectName(u"billingSummaryCard"_s);
  summaryCard_->setAttribute(Qt::WA_StyledBackground);
  // The selector by object name keeps the navy background and the round corners on the card
  // itself; without it the labels inside would take on the same style.
  summaryCard_->setStyleSheet(
      u"#billingSummaryCard { background: %1; border-radius: 14px; }"_s.arg(kBillNavy.name()));
  auto* card = new QGridLayout(summaryCard_);
  card->setContentsMargins(16, 14, 16, 14);
  card->setVerticalSpacing(10);
  grossLabel_ = billLabel(summaryCard_, {}, 14, QFont::Normal, QColor(255, 255, 255, 200));
  grossValue_ = billLabel(summaryCard_, u"billingGross"_s, 15, QFont::Bold, Qt::white);
  insuranceLabel_ = billLabel(summaryCard_, {}, 14, QFont::Normal, kBillSky);
  insuranceValue_ = billLabel(summaryCard_, u"billingInsurance"_s, 15, QFont::Bold, kBillSky);
  auto* divider = new QFrame(summaryCard_);
  divider->setFixedHeight(1);
  divider->setStyleSheet(u"background: rgba(255,255,255,40);"_s);
  netLabel_ = billLabel(summaryCard_, {}, 15, QFont::Bold, kBillGreen);
  netValue_ = billLabel(summaryCard_, u"billingNet"_s, 22, QFont::ExtraBold, kBillGreen);
  for (QLabel* value : {grossValue_, insuranceValue_, netValue_}) {
    // With the direction fixed to left-to-right, trailing means the right edge in an Arabic layout
    // too, so the three amounts line up on the right of their column.
    value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    value->setLayoutDirection(Qt::LeftToRight);
  }
  card->addWidget(grossLabel_, 0, 0);
  card->addWidget(grossValue_, 0, 1);
  card->addWidget(insuranceLabel_, 1, 0);
  card->addWidget(insuranceValue_, 1, 1);
  card->addWidget(divider, 2, 0, 1, 2);
  card->addWidget(netLabel_, 3, 0);
  card->addWidget(netValue_, 3, 1);
  chargesColumn->addWidget(summaryCard_);
  ledgerTitle_ = billLabel(chargesPage_, {}, 15, QFont::Bold, theme.colors.onSurface);
  chargesColumn->addWidget(ledgerTitle_);
  auto* ledgerBox = new QWidget(chargesPage_);
  ledgerBox->setObjectName(u"billingLedger"_s);
  ledgerBox->setAttribute(Qt::WA_StyledBackground);
  ledgerBox->setStyleSheet(u"#billingLedger { border: 1px solid %1; border-radius: 12px; }"_s.arg(
      theme.colors.faintOutline.name()));
  auto* ledger = new QVBoxLayout(ledgerBox);
  ledger->setContentsMargins(12, 8, 12, 8);
  ledger->setSpacing(6);
  noItems_ = billLabel(ledgerBox, u"billingNoItems"_s, 13, QFont::Normal, theme.colors.subdued);
  noItems_->setWordWrap(true);
  ledger->addWidget(noItems_);
  // The row key joins name and category with a separator character. Without it "ab" with "c" and
  // "a" with "bc" would give the same key.
  ledgerLines_ = new RowListModel<LedgerLine>(
      [](const LedgerLine& line) { return line.item.name + u'\u001f' + line.item.category; }, this);
  auto* lines = new LazyListView(ledgerBox);
  lines->setObjectName(u"billingItems"_s);
  lines->setSpacing(6);
  lines->setModel(
      ledgerLines_, [] { return new CardSlot; },
      [this](QWidget* slot, int index) {
        const LedgerLine& line = ledgerLines_->at(index);
        // The cast holds because the factory above makes nothing but CardSlot. Each binding passes
        // a number not used before, since ledgerBinds_ only counts up.
        static_cast<CardSlot*>(slot)->show(
            ++ledgerBinds_, [this, &line] { return ledgerLine(line.item, line.ruled); });
      });
  ledger->addWidget(lines);
  chargesColumn->addWidget(ledgerBox);
  body_->addWidget(chargesPage_);

  failedPage_ = billPage(body_, u"billingFailed"_s);
  auto* failedColumn = new QVBoxLayout(failedPage_);
  failedColumn->setContentsMargins(0, 8, 0, 8);
  failedText_ =
      billLabel(failedPage_, u"billingError"_s, 14, QFont::DemiBold, QColor(0xD6, 0x3B, 0x3B));
  failedText_->setWordWrap(true);
  failedColumn->addWidget(failedText_);
  retry_ = new QPushButton(failedPage_);
  retry_->setObjectName(u"billingRetry"_s);
  // Inside a QDialog a push button is auto-default, and Enter could then press it; this turns that
  // off.
  retry_->setAutoDefault(false);
  retry_->setCursor(Qt::PointingHandCursor);
  retry_->setIcon(materialIcon(u"refresh", theme.colors.primary));
  styleAsOutlinedButton(retry_);
  connect(retry_, &QPushButton::clicked, this, &DischargeBillingDialog::loadDischargeCharges);
  failedColumn->addWidget(retry_, 0, Qt::AlignLeading);
  body_->addWidget(failedPage_);

  refusedPage_ = billPage(body_, u"billingRefused"_s);
  auto* refusedColumn = new QVBoxLayout(refusedPage_);
  refusedText_ = billLabel(refusedPage_, u"billingRefusedText"_s, 14, QFont::DemiBold,
                           QColor(0xD6, 0x3B, 0x3B));
  refusedText_->setWordWrap(true);
  refusedColumn->addWidget(refusedText_);
  body_->addWidget(refusedPage_);
  contentColumn->addWidget(body_);

  summaryLabel_ = billLabel(content, {}, 13, QFont::DemiBold, theme.colors.subdued);
  contentColumn->addWidget(summaryLabel_);
  summary_ = new QPlainTextEdit(content);
  summary_->setObjectName(u"billingSummary"_s);
  summary_->setTabChangesFocus(true);
  // Must be one of the two default texts exactly, or retranslate would treat it as written by the
  // user and leave it alone on a language change.
  summary_->setPlainText(defaultSummaryText().pick(currentLanguageCode()));
  summary_->setFixedHeight(3 * summary_->fontMetrics().lineSpacing() + 24);
  contentColumn->addWidget(summary_);
  warning_ = billLabel(content, u"billingWarning"_s, 13, QFont::DemiBold, kBillWarning);
  warning_->setWordWrap(true);
  warning_->hide();
  contentColumn->addWidget(warning_);
  contentColumn->addStretch(1);
  scroll->setWidget(content);
  column->addWidget(scroll, 1);

  confirm_ = new IpdBusyButton(kBillRed, false, this);
  confirm_->setObjectName(u"billingConfirm"_s);
  confirm_->setIcon(materialIcon(u"verified_user", Qt::white));
  confirm_->setIconSize(QSize(20, 20));
  connect(confirm_, &QPushButton::clicked, this, &DischargeBillingDialog::finalizeInpatientStay);
  column->addWidget(confirm_);

  setMinimumHeight(560);
  followLanguage(this, [this] { retranslate(); });
  // Set before settleStay, which leaves the phase alone while it waits for the board: the progress
  // ring then stays until the board's load ends. All widgets setPhase touches exist by now.
  setPhase(Phase::loading);
  if (settleStay()) loadDischargeCharges();
}

// Returns true when the stay is known and charges may be loaded. False has two meanings: the board
// is still loading and the decision is put off, or the stay was not found and the phase is now
// refused.
bool DischargeBillingDialog::settleStay() {
  stay_ = resolveDischargeStay(deps_.board.state().beds, opened_);
  // Run before the result is tested, so that the subtitle names the settled patient and bed, or
  // still those the dialog was opened with.
  retranslate();
  if (stay_) return true;
  if (deps_.board.state().isLoading) {
    // The board may not hold the bed yet: decide once its load has ended.
    if (!waitForBoard_) {
      waitForBoard_ = connect(&deps_.board, &IpdNotifier::stateChanged, this,
                              [this](const IpdBoardState& state) {
                                if (state.isLoading) return;
                                // Disconnected and emptied before settleStay runs again: later
                                // board changes no longer reach this handler, and a new wait could
                                // still be set up.
                                disconnect(waitForBoard_);
                                waitForBoard_ = {};
                                if (settleStay()) loadDischargeCharges();
                              });
    }
    return false;
  }
  setPhase(Phase::refused);
  return false;
}

// Sets the texts again from the current state, not only on a language change: settleStay calls it
// for the subtitle and runLoad for the error text and the charges.
void DischargeBillingDialog::retranslate() {
  const QString code = currentLanguageCode();
  title_->setText(titleText().pick(code));
  const DischargeStay& shown = stay_ ? *stay_ : opened_;
  // Both values go into one arg call, which replaces the markers in a single pass; a patient name
  // that contains "%2" is shown as it is. The isolation keeps a name in one script from reordering
  // the text around it.
  subtitle_->setText(
      kBillSubtitle.pick(code).arg(isolated(shown.patientName), isolated(shown.bedLabel)));
  // The summary as it starts follows the language; one the user wrote stays.
  const QString written = summary_->toPlainText();
  if (written == defaultSummaryText().ar || written == defaultSummaryText().en) {
    summary_->setPlainText(defaultSummaryText().pick(code));
  }
  grossLabel_->setText(kBillGross.pick(code));
  insuranceLabel_->setText(kBillInsurance.pick(code));
  netLabel_->setText(kBillNet.pick(code));
  ledgerTitle_->setText(kBillLedger.pick(code));
  summaryLabel_->setText(kBillSummary.pick(code));
  retry_->setText(kBillRetry.pick(code));
  refusedText_->setText(unknownStayText().pick(code));
  // Only the first line follows the language; the error below it stays as runLoad stored it.
  failedText_->setText(chargesFailedText().pick(code) + u"\n"_s + loadError_);
  warning_->setText(confirmAgainText().pick(code));
  confirm_->setLabel(confirmText().pick(code));
  renderCharges();
}

void DischargeBillingDialog::paintEvent(QPaintEvent*) {
  paintSheetSurface(this, 20);
}

// The single place that ties the phase to what is visible and allowed, so a change of phase_ has
// to come through here.
void DischargeBillingDialog::setPhase(Phase phase) {
  phase_ = phase;
  switch (phase) {
    case Phase::loading: body_->setCurrentWidget(loadingPage_); break;
    case Phase::loaded: body_->setCurrentWidget(chargesPage_); break;
    case Phase::loadFailed: body_->setCurrentWidget(failedPage_); break;
    case Phase::refused: body_->setCurrentWidget(refusedPage_); break;
  }
  // A failed load still allows the discharge, though only after the second press that
  // finalizeInpatientStay asks for.
  const bool canFinalize = phase == Phase::loaded || phase == Phase::loadFailed;
  summaryLabel_->setVisible(canFinalize);
  summary_->setVisible(canFinalize);
  confirm_->setVisible(canFinalize);
  confirm_->setBlocked(!canFinalize);
  // Leaving loadFailed withdraws the user's first confirmation. Example: the load fails, confirm
  // is pressed once, then retry; the loading phase resets the flag, and if the load fails again
  // confirm needs two presses once more.
  if (phase != Phase::loadFailed) {
    confirmedWithoutCharges_ = false;
    warning_->hide();
  }
}

// Fills the charges page from chargeSummary_. It may run before a load has ended, as retranslate
// calls it; an empty summary stands in then, while the loading page covers the result.
void DischargeBillingDialog::renderCharges() {
  const QString code = currentLanguageCode();
  const ChargeSummary summary = chargeSummary_.value_or(ChargeSummary{});
  grossValue_->setText(yerAmountText(summary.gross));
  // The isolation keeps the minus sign to the left of the amount in an Arabic layout.
  insuranceValue_->setText(leftToRightIsolated(u"- "_s + yerAmountText(summary.insuranceShare)));
  netValue_->setText(yerAmountText(summary.patientShare));
  noItems_->setText(kBillNoItems.pick(code));
  noItems_->setVisible(summary.items.empty());
  std::vector<LedgerLine> lines;
  lines.reserve(summary.items.size());
  // The flag is false for the first line and true after it, so three items give false, true, true
  // and a rule appears only between lines. The language code is part of the row, which makes rows
  // of different languages differ.
  for (const ChargeItem& item : summary.items) lines.push_back({item, !lines.empty(), code});
  ledgerLines_->setRows(std::move(lines));
}

// The row is returned without a parent, so the caller has to take ownership. The language is read
// at build time; a later change needs new rows, which retranslate provides through renderCharges.
QWidget* DischargeBillingDialog::ledgerLine(const ChargeItem& item, bool ruled) {
  auto* row = new QWidget;
  row->setObjectName(u"billingItem"_s);
  auto* column = new QVBoxLayout(row);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  if (ruled) {
    auto* line = new QFrame(row);
    line->setFixedHeight(1);
    line->setStyleSheet(u"background: %1;"_s.arg(currentTheme().colors.faintOutline.name()));
    column->addWidget(line);
  }
  auto* rowLayout = new QHBoxLayout;
  column->addLayout(rowLayout);
  rowLayout->setContentsMargins(0, 4, 0, 4);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* name =
      billLabel(row, u"billingItemName"_s, 14, QFont::Bold, currentTheme().colors.onSurface);
  name->setText(item.name);
  name->setWordWrap(true);
  texts->addWidget(name);
  auto* detail =
      billLabel(row, u"billingItemDetail"_s, 12, QFont::Normal, currentTheme().colors.subdued);
  // An empty category shows as "--". As with the subtitle, one arg call keeps a "%2" inside a
  // category from being replaced by the quantity.
  detail->setText(kBillItemDetail.pick(currentLanguageCode())
                      .arg(item.category.isEmpty() ? u"--"_s : isolated(item.category),
                           leftToRightIsolated(item.quantity)));
  texts->addWidget(detail);
  rowLayout->addLayout(texts, 1);
  auto* amount = billLabel(row, u"billingItemAmount"_s, 14, QFont::Bold, kBillGreen);
  amount->setLayoutDirection(Qt::LeftToRight);
  amount->setText(yerAmountText(item.amount));
  rowLayout->addWidget(amount);
  return row;
}

// Complements the QPointer tests in the coroutines: those tell whether the dialog exists, this
// tells whether its sheet is still open. A dialog that stands in no sheet counts as shown. The
// cast is needed because BottomSheet::of takes a pointer to non-const.
bool DischargeBillingDialog::stillShown() const {
  const BottomSheet* sheet = BottomSheet::of(const_cast<DischargeBillingDialog*>(this));
  return !sheet || sheet->isOpen();
}

// The flag and the button's busy look change together; the flag is what the guards in
// loadDischargeCharges and finalizeInpatientStay test.
void DischargeBillingDialog::setSubmitting(bool submitting) {
  submitting_ = submitting;
  confirm_->setBusy(submitting);
}

// Used for the first load and by the retry button. Without a settled stay there is no patient to
// ask for, and during a discharge the charges must not change under the user. Moving to the
// loading phase also takes the retry button out of view, so it cannot start a second load.
void DischargeBillingDialog::loadDischargeCharges() {
  if (!stay_ || submitting_) return;
  setPhase(Phase::loading);
  fireAndForget(runLoad());
}

QCoro::Task<> DischargeBillingDialog::runLoad() {
  QPointer<DischargeBillingDialog> self(this);
  // The shared pointer and the patient id are copied into the coroutine's frame, so the request
  // does not depend on the dialog, which may go away during the wait.
  const std::shared_ptr<BedActionsRepository> actions = deps_.actions;
  const QString patientId = stay_->patientId;
  std::optional<ChargeSummary> loaded;
  QString error;
  std::exception_ptr failure;
  try {
    const ApiResponse<Json> reply = co_await actions->fetchUnbilledCharges(patientId);
    // A reply that reports failure and a thrown exception both leave loaded empty, and so both end
    // in loadFailed.
    if (reply.isSuccess()) {
      loaded = chargeSummaryFromJson(reply.data);
    } else {
      error = reply.message.isEmpty() ? u"API Error"_s : reply.message;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // Everything from here on touches members, so this test must come first after the wait.
  if (!self || !stillShown()) co_return;
  if (failure) error = netErrorMessage(failure, isArabicUi());
  // The fields are set before retranslate, which reads both, and the phase changes last, so that
  // the page appears with its texts already filled. A failed load also clears the figures of an
  // earlier one.
  chargeSummary_ = loaded;
  loadError_ = error;
  retranslate();
  setPhase(loaded ? Phase::loaded : Phase::loadFailed);
  Q_EMIT loadFinished();
}

// Starts the discharge if the phase allows it. With the charges on view one press is enough. After
// a failed load the first press only shows the warning, and the second goes on to runFinalize.
void DischargeBillingDialog::finalizeInpatientStay() {
  if (submitting_ || !stay_) return;
  if (phase_ != Phase::loaded && phase_ != Phase::loadFailed) return;
  if (phase_ == Phase::loadFailed && !confirmedWithoutCharges_) {
    // The user has not seen what is owed: ask once more before billing.
    confirmedWithoutCharges_ = true;
    warning_->show();
    return;
  }
  fireAndForget(runFinalize());
}

// Authenticates, then sends the discharge. Each of the two waits is followed by the same test for
// a vanished dialog, and each way out with the dialog still shown clears the busy state before it
// emits finalizeFinished, so a listener finds the dialog ready for use.
QCoro::Task<> DischargeBillingDialog::runFinalize() {
  QPointer<DischargeBillingDialog> self(this);
  const std::shared_ptr<BedActionsRepository> actions = deps_.actions;
  QPointer<IpdNotifier> board(&deps_.board);
  // Taken before the first wait: what is sent is the settled admission and the summary as it stood
  // when the user confirmed.
  const qint64 admissionId = stay_->admissionId;
  const QString summary = summary_->toPlainText().trimmed();
  const QString reason = ipd_texts::dischargeReason().pick(isArabicUi());
  // Set before the first wait, which blocks a second press and a reload while the authentication
  // is open.
  setSubmitting(true);
  playHaptic(HapticKind::mediumImpact);
  bool confirmed = false;
  std::exception_ptr failure;
  try {
    confirmed = co_await authenticateWithBiometrics(reason);
  } catch (...) {
    failure = std::current_exception();
  }
  // If the sheet was closed during the authentication, the coroutine ends here and no discharge is
  // sent, even if the user was confirmed.
  if (!self || !stillShown()) co_return;
  // A refusal and an error end the same way for the user; only an error is also reported. It is
  // handled here and not in the catch block, where C++ does not allow co_await and the dialog has
  // not yet been checked.
  if (!confirmed || failure) {
    if (failure) fireAndForget(reportError(u"Discharge authentication failed:"_s, failure));
    showErrorMessage(this, ipd_texts::dischargeRefused().pick(isArabicUi()));
    setSubmitting(false);
    Q_EMIT finalizeFinished(false);
    co_return;
  }
  QString refusal;
  try {
    const ApiResponse<Json> reply = co_await actions->requestFastDischarge(admissionId, summary);
    // The refusal text also marks the failure, so it must not stay empty: a failed reply without a
    // message gets "API Error".
    if (!reply.isSuccess()) refusal = reply.message.isEmpty() ? u"API Error"_s : reply.message;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || !stillShown()) co_return;
  const bool arabic = isArabicUi();
  if (failure || !refusal.isEmpty()) {
    showErrorMessage(this, failure ? netErrorMessage(failure, arabic) : refusal);
    setSubmitting(false);
    Q_EMIT finalizeFinished(false);
    co_return;
  }
  showSuccessMessage(this, finalizedText().pick(arabic));
  // The board is held by a QPointer, since it may have been destroyed during the waits. Its reload
  // is not awaited, so the sheet closes without delay.
  if (board) fireAndForget(board->loadHospitalStats());
  setSubmitting(false);
  Q_EMIT finalizeFinished(true);
  // Closing comes last, after the signal and the last use of a member. A dialog outside a sheet
  // stays open.
  if (BottomSheet::of(this)) BottomSheet::closeWith(this, true);
}

// Builds the dialog from the arguments it is opened with. They are only a starting point: the
// constructor checks them against the board before charges are loaded. The widget has no parent
// yet, so the caller takes ownership.
QWidget* buildDischargeBillingDialog(const DialogArguments& arguments) {
  DischargeStay opened{.admissionId = arguments.integer(u"admissionId"_s),
                       .patientId = arguments.text(u"patientId"_s),
                       .patientName = arguments.text(u"patientName"_s),
                       .bedLabel = arguments.text(u"bedLabel"_s)};
  return new DischargeBillingDialog(
      {.board = ipdProvider(), .actions = serviceLocator().get<BedActionsRepository>()},
      std::move(opened));
}

}  // namespace hc
