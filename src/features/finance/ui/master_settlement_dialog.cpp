/*
 * Lists a patient's unpaid charges and settles them in one cash payment. The constructor builds a
 * stack of four pages in the order of the View enum and ends by starting the load; the load then
 * passes its result to showCharges or showFailure, which fill their page and turn to it through
 * showView. The settle step runs only from the charges page and uses the total which showCharges
 * kept in totalDue_. Both requests run as coroutines that hold copies of what they need and a
 * guarded pointer to the dialog, and they touch the dialog again only after checking that it is
 * still there.
 */
#include "features/finance/ui/master_settlement_dialog.h"

#include "core/async.h"
#include "core/network/api_client.h"
#include "core/network/api_response.h"
#include "core/network/error_kinds.h"
#include "core/network/path_segment.h"
#include "core/number_format.h"
#include "core/print/thermal_printer_service.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/data/cash_desk_api.h"
#include "features/finance/state/cashier_shifts_notifier.h"
#include "features/finance/ui/finance_ui_parts.h"
#include "shell/widgets/date_time_picker.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kSettleGreen(0x16, 0xC6, 0x0C);
const QColor kSettleBlue(0x00, 0x88, 0xFE);

struct SettlementTexts {
  Bilingual title{u"تصفية وتحصيل كافة المستحقات (1-Click)"_s, u"Master Consolidated Settlement"_s};
  Bilingual totalDue{u"المجموع المستحق:"_s, u"Total Due:"_s};
  Bilingual settle{u"تحصيل كامل الحساب وإصدار الفاتورة"_s, u"SETTLE ALL CHARGES & PRINT RECEIPT"_s};
  Bilingual noCharges{u"لا توجد أي مبالغ أو خدمات غير محصلة للمريض!"_s,
                      u"No unbilled charges found for this patient."_s};
  Bilingual loadFailed{u"تعذر تحميل المستحقات: "_s, u"Could not load the charges: "_s};
  Bilingual retry{u"إعادة المحاولة"_s, u"Retry"_s};
  Bilingual failed{u"فشل التصفية: "_s, u"Settlement Failed: "_s};
};

// Built once on the first call and shared by every later one, so the strings are not constructed
// at program start.
const SettlementTexts& settlementTexts() {
  static const SettlementTexts texts;
  return texts;
}

// The identifier goes through pathSegment because it becomes one segment of the address, while the
// leaf is appended as it stands and has to bring its own closing slash, as in "settle-unbilled/".
QString settlementPath(const QString& patientId, const QString& leaf) {
  return u"hospital/billing/patient/"_s + pathSegment(patientId) + u'/' + leaf;
}

// The figure is written without decimals here, although the total on the charges page has two.
QString settledText(double total, bool arabic) {
  const QString figure = formatFixedQ(total, 0);
  return arabic ? u"✅ تمت تصفية "_s + figure + u" ريال بنجاح!"_s
                : u"✅ Settle completed for "_s + figure + u" YER!"_s;
}

// The quantity and price are printed as the reply words them and are not added up: the total comes
// from its own field of the reply. chargeRows() counts these rows by the object name set here, so
// the two names must stay equal.
QWidget* settlementChargeRow(const Json& charge, QWidget* parent) {
  auto* row = new QWidget(parent);
  row->setObjectName(u"settlementCharge"_s);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 8, 0, 8);
  auto* text = new QVBoxLayout();
  text->setSpacing(2);
  auto* name = new QLabel(textOr(charge, "name"), row);
  name->setFont(interfaceFont(14, QFont::Bold));
  name->setWordWrap(true);
  text->addWidget(name);
  auto* detail =
      new QLabel(textOr(charge, "category") + u" • Qty: "_s + textOr(charge, "quantity"), row);
  applyTextStyle(detail, TextRole::bodySmall, ColorRole::subdued);
  text->addWidget(detail);
  // The stretch of 1 gives the spare width to the texts, which wrap, and keeps the price at the
  // far end.
  layout->addLayout(text, 1);
  auto* price = new QLabel(textOr(charge, "total_price") + u" YER"_s, row);
  price->setFont(interfaceFont(14, QFont::Bold));
  price->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(kSettleGreen)));
  layout->addWidget(price, 0, Qt::AlignVCenter);
  return row;
}

}  // namespace

const Bilingual& MasterSettlementDialog::noPatientText() {
  static const Bilingual text{
      u"لم يُحدد مريض للتصفية: افتح ملف المريض أولاً."_s,
      u"No patient is chosen for the settlement: open the patient's record first."_s};
  return text;
}

// The pages must be added in the order loading, charges, noCharges, failed, because showView uses
// the View value as the page index. A page inserted between them without a matching enum value
// would make the later views show the wrong page.
MasterSettlementDialog::MasterSettlementDialog(QString patientId, QString patientLabel, bool arabic,
                                               std::shared_ptr<ApiClient> client,
                                               CashierShiftsNotifier* shifts, QWidget* parent)
    : CashDialog(arabic, parent),
      patientId_(std::move(patientId)),
      patientLabel_(std::move(patientLabel)),
      client_(std::move(client)),
      shifts_(shifts) {
  setObjectName(u"masterSettlementDialog"_s);
  const SettlementTexts& t = settlementTexts();
  QVBoxLayout* column = buildCard(
      {u"receipt_long"_s, kSettleGreen, t.title.pick(arabic), u"Patient: "_s + patientLabel_});

  pages_ = new QStackedWidget(this);
  pages_->setObjectName(u"settlementPages"_s);
  pages_->addWidget(makeFinanceBusyPage(u"settlementLoading"_s, pages_));

  // The charges, their total and the settle button.
  auto* charges = new QWidget(pages_);
  auto* chargesColumn = new QVBoxLayout(charges);
  chargesColumn->setContentsMargins(0, 0, 0, 0);
  chargesColumn->setSpacing(10);
  // Holds the charge rows and their dividers and nothing else, since showCharges empties it
  // completely; the total and the button therefore sit beside it, not inside it.
  rows_ = new QWidget(charges);
  auto* rowsColumn = new QVBoxLayout(rows_);
  rowsColumn->setContentsMargins(0, 0, 0, 0);
  rowsColumn->setSpacing(0);
  chargesColumn->addWidget(rows_);
  auto* totalRow = new QHBoxLayout();
  auto* totalCaption = new QLabel(t.totalDue.pick(arabic), charges);
  totalCaption->setFont(interfaceFont(16, QFont::Bold));
  totalRow->addWidget(totalCaption);
  totalRow->addStretch(1);
  total_ = new QLabel(charges);
  total_->setObjectName(u"settlementTotal"_s);
  total_->setFont(cashAmountFont(22));
  total_->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(kSettleBlue)));
  totalRow->addWidget(total_);
  chargesColumn->addLayout(totalRow);
  SheetActionButton* button = makeActionButton(u"print"_s, t.settle.pick(arabic), kSettleGreen);
  button->setFixedHeight(52);
  chargesColumn->addWidget(button);
  connect(button, &QPushButton::clicked, this, &MasterSettlementDialog::settleUnbilledCharges);
  pages_->addWidget(charges);

  // Nothing owed.
  auto* none = new QWidget(pages_);
  auto* noneColumn = new QVBoxLayout(none);
  noneColumn->setContentsMargins(0, 24, 0, 24);
  noneColumn->setSpacing(12);
  auto* check = new QLabel(none);
  check->setPixmap(materialIcon(u"check_circle_outline"_s, kSettleGreen).pixmap(72, 72));
  check->setAlignment(Qt::AlignCenter);
  noneColumn->addWidget(check);
  auto* noneText = new QLabel(t.noCharges.pick(arabic), none);
  noneText->setObjectName(u"settlementNoCharges"_s);
  noneText->setAlignment(Qt::AlignCenter);
  noneText->setWordWrap(true);
  noneText->setFont(interfaceFont(16, QFont::Bold));
  noneColumn->addWidget(noneText);
  pages_->addWidget(none);

  // A load that failed, or no patient to ask for.
  auto* failed = new QWidget(pages_);
  auto* failedColumn = new QVBoxLayout(failed);
  failedColumn->setContentsMargins(0, 24, 0, 24);
  failedColumn->setSpacing(12);
  failure_ = new QLabel(failed);
  failure_->setObjectName(u"settlementFailure"_s);
  failure_->setAlignment(Qt::AlignCenter);
  failure_->setWordWrap(true);
  failure_->setFont(interfaceFont(15, QFont::DemiBold));
  failure_->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(errorColour())));
  failedColumn->addWidget(failure_);
  // Runs the same load again; showFailure hides the button where asking again could not help, as
  // with no patient chosen.
  retry_ = new QPushButton(materialIcon(u"refresh"_s, currentTheme().colors.primary),
                           t.retry.pick(arabic), failed);
  retry_->setObjectName(u"settlementRetry"_s);
  retry_->setCursor(Qt::PointingHandCursor);
  connect(retry_, &QPushButton::clicked, this, &MasterSettlementDialog::loadUnbilledCharges);
  failedColumn->addWidget(retry_, 0, Qt::AlignCenter);
  pages_->addWidget(failed);

  column->addWidget(pages_, 1);
  // Comes last because a blank identifier makes this call write to failure_, retry_ and pages_ at
  // once, before it returns.
  loadUnbilledCharges();
}

// Dividers are direct children of rows_ too but lack the name, so three charges with two dividers
// between them count as 3.
int MasterSettlementDialog::chargeRows() const {
  return static_cast<int>(
      rows_->findChildren<QWidget*>(u"settlementCharge"_s, Qt::FindDirectChildrenOnly).size());
}

QString MasterSettlementDialog::totalText() const {
  return total_->text();
}

QString MasterSettlementDialog::failureText() const {
  return failure_->text();
}

// Keeps view_ and the visible page in step; settleUnbilledCharges relies on view_, so the page
// should not be turned in another way.
void MasterSettlementDialog::showView(View view) {
  view_ = view;
  pages_->setCurrentIndex(static_cast<int>(view));
}

void MasterSettlementDialog::showFailure(const QString& text, bool retry) {
  failure_->setText(text);
  retry_->setVisible(retry);
  showView(View::failed);
}

// Replaces whatever an earlier load listed. The total is kept as a number for the receipt and the
// closing message, and the label is only its text form.
void MasterSettlementDialog::showCharges(const Json& items, double total) {
  totalDue_ = total;
  // Only direct children are deleted: each row deletes its own labels, and a recursive search
  // would list those labels as well and delete them twice. A deleted widget also leaves its
  // layout, so the layout needs no clearing of its own.
  qDeleteAll(rows_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
  auto* column = static_cast<QVBoxLayout*>(rows_->layout());
  bool first = true;
  for (const Json& charge : items) {
    // The divider goes in front of every row but the first, so none is left hanging above or below
    // the list.
    if (!first) {
      auto* divider = new QFrame(rows_);
      divider->setFrameShape(QFrame::HLine);
      divider->setStyleSheet(
          u"color: %1;"_s.arg(styleSheetColor(currentTheme().colors.faintOutline)));
      column->addWidget(divider);
    }
    first = false;
    column->addWidget(settlementChargeRow(charge, rows_));
  }
  total_->setText(formatFixedQ(total, 2) + u" YER"_s);
  // The list decides the page, not the total.
  showView(items.empty() ? View::noCharges : View::charges);
}

// Every path out of the request ends in showCharges or showFailure, unless the dialog has gone in
// the meantime.
void MasterSettlementDialog::loadUnbilledCharges() {
  const bool arabic = isArabic();
  if (patientId_.trimmed().isEmpty()) {
    showFailure(noPatientText().pick(arabic), false);
    return;
  }
  if (!client_) return;
  // Turning to the progress ring also takes the Retry button out of sight, so it cannot be pressed
  // again while this request runs.
  showView(View::loading);
  // The copied shared pointer keeps the client alive for the whole request even if the dialog is
  // destroyed first; the path and language are fixed at the start for the same reason.
  launch([self = QPointer<MasterSettlementDialog>(this), client = client_,
          path = settlementPath(patientId_, u"unbilled-charges/"_s), arabic]() -> QCoro::Task<> {
    std::exception_ptr failure;
    Json data;
    try {
      const ApiReply reply = co_await client->get(path);
      checkApiReply(reply.body);
      data = member(reply.body, "data");
      // Without this a reply of the wrong shape would read as an empty list and tell the user that
      // nothing is owed; thrown, it ends on the failed page instead.
      if (!data.is_object()) throw FormatError("The charges reply carries no \"data\" map");
    } catch (...) {
      failure = std::current_exception();
    }
    // Stands before both outcomes, so neither a failure nor a result is written to a dialog that
    // was destroyed or is no longer shown.
    if (!self || !self->stillShown()) co_return;
    if (failure) {
      self->showFailure(
          settlementTexts().loadFailed.pick(arabic) + netErrorMessage(failure, arabic), true);
      co_return;
    }
    // The total is read through its text form, so the number 1500.5 and the string "1500.5" take
    // the same way; a missing or unreadable one becomes 0.
    const Json& total = member(data, "total_unbilled_due");
    const double totalDue =
        total.is_null() ? 0.0 : cashAmountFromText(textFormQ(total)).value_or(0.0);
    const Json& items = member(data, "items");
    self->showCharges(items.is_array() ? items : Json::array(), totalDue);
  });
}

void MasterSettlementDialog::settleUnbilledCharges() {
  // beginSubmission stands last so that the two checks before it can return without leaving a
  // submission begun.
  if (view_ != View::charges || !client_ || !beginSubmission()) return;
  const bool arabic = isArabic();
  // The total is copied at the press, so the receipt and the closing message carry the figure that
  // was on the page.
  launch([self = QPointer<MasterSettlementDialog>(this), client = client_, shifts = shifts_,
          path = settlementPath(patientId_, u"settle-unbilled/"_s), label = patientLabel_,
          total = totalDue_, arabic]() -> QCoro::Task<> {
    std::exception_ptr failure;
    try {
      const Json body{{"payment_method", "cash"}};
      const QString fallback = u"Settlement failed."_s;
      const Json reply = co_await postCashDeskWrite(*client, path, body, fallback);
      // Reached only when the post did not throw. The pointer is tested after the wait because the
      // notifier is optional and may have gone while the request ran.
      if (shifts) fireAndForget(shifts->loadActiveShift());
      const Json& number = member(member(reply, "data"), "receipt_number");
      const QString receipt = number.is_null() ? u"SETTLE-00"_s : textFormQ(number);
      const QString title = u"Master Settlement Invoice"_s;
      const QString today = todayOnThisMachine().toString(u"yyyy-MM-dd"_s);
      co_await ThermalPrinterService::instance().printReceipt(title, today, receipt, label, total);
    } catch (...) {
      failure = std::current_exception();
    }
    // Must come before self is used: a false result ends the coroutine without touching the
    // dialog.
    if (!endSubmission(self)) co_return;
    if (failure) {
      self->showCashMessage(cashFailureText(settlementTexts().failed.pick(arabic), failure, arabic),
                            false);
      co_return;
    }
    self->closeWithMessage(settledText(total, arabic), true);
  });
}

}  // namespace hc
