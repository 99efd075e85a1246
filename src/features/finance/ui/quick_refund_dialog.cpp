/*
 * Builds a small form for an amount and a reason and posts them as a refund in a coroutine.
 * submitQuickRefund checks the input, freezes it into a JSON body and starts the call; an
 * exception from it is stored, so that success and failure share one way out. On success the
 * ledger and shift notifiers are told to reload before the sheet is touched, because the sheet may
 * be gone by then. On failure refundFailureText picks the wording and the form stays open.
 */
#include "features/finance/ui/quick_refund_dialog.h"

#include "core/async.h"
#include "core/network/api_client.h"
#include "core/network/api_client_error.h"
#include "core/network/error_kinds.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/data/cash_desk_api.h"
#include "features/finance/state/cashier_shifts_notifier.h"
#include "features/finance/state/chart_of_accounts_notifier.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kRefundRed(0xF4, 0x43, 0x36);
const QColor kRefundButton(0xD6, 0x3B, 0x3B);

struct RefundTexts {
  Bilingual title{u"إرجاع واسترداد نقدي (Credit Note)"_s, u"Quick Refund & Credit Note"_s};
  Bilingual amount{u"المبلغ المسترد (ريال) *"_s, u"Refund Amount (YER) *"_s};
  Bilingual reason{u"سبب الإرجاع / الإلغاء *"_s, u"Reason / Cancellation Justification *"_s};
  Bilingual reasonHint{u"مثلاً: إلغاء موعد أو فحص، خطأ تحصيل..."_s,
                       u"e.g., Service canceled, charge correction..."_s};
  Bilingual issue{u"تأكيد الإرجاع وإصدار إشعار دائن"_s, u"ISSUE REFUND & REVERSAL"_s};
  Bilingual approved{u"✅ تم اعتماد الإرجاع وترحيل سند القيد العكسي للدفتر العام!"_s,
                     u"✅ Refund approved & Credit Note posted to General Ledger!"_s};
};

const RefundTexts& refundTexts() {
  static const RefundTexts texts;
  return texts;
}

// The shared mapper words a dropped connection as "offline storage mode
// active", which is true only for writes that go to the outbox. A refund is
// never queued, so the cashier is told plainly that nothing left the desk.
QString refundFailureText(const std::exception_ptr& failure, bool arabic) {
  // The pointer itself tells nothing of the type, so the exception is rethrown to sort it. An
  // ApiClientError that does not match, and anything else caught, falls through to the shared
  // mapper below.
  try {
    std::rethrow_exception(failure);
  } catch (const ApiClientError& e) {
    // Both conditions must hold: a failure of another kind keeps the mapper's text even if a
    // socket error lies behind it.
    if (e.kind() == ClientFailureKind::unknown && e.causedBySocketFailure()) {
      static const Bilingual offline{u"تعذر الاتصال بالشبكة. يرجى التحقق من اتصال الإنترنت."_s,
                                     u"No internet connection. Please check your network."_s};
      return offline.pick(arabic);
    }
  } catch (...) {
  }
  return netErrorMessage(failure, arabic);
}

}  // namespace

const Bilingual& QuickRefundDialog::invalidFieldsText() {
  static const Bilingual text{u"يرجى إدخال مبلغ صحيح وبيان مبرر الاسترداد."_s,
                              u"Please provide a valid refund amount and justification."_s};
  return text;
}

// Takes a share in the client, while the two notifiers are held by QPointer and read as null once
// destroyed.
QuickRefundDialog::QuickRefundDialog(std::optional<qint64> invoiceId, bool arabic,
                                     std::shared_ptr<ApiClient> client,
                                     CashierShiftsNotifier* shifts, ChartOfAccountsNotifier* ledger,
                                     QWidget* parent)
    : CashDialog(arabic, parent),
      invoiceId_(invoiceId),
      client_(std::move(client)),
      shifts_(shifts),
      ledger_(ledger) {
  setObjectName(u"quickRefundDialog"_s);
  const RefundTexts& t = refundTexts();
  QVBoxLayout* column = buildCard({u"assignment_return"_s, kRefundRed, t.title.pick(arabic), {}});

  amount_ =
      addCashField(column, u"refundAmount"_s, t.amount.pick(arabic), u"payments"_s, kRefundRed);
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  amount_->setFont(cashAmountFont(18));

  auto* reasonLabel = new QLabel(t.reason.pick(arabic), this);
  applyTextStyle(reasonLabel, TextRole::labelLarge, ColorRole::subdued);
  column->addWidget(reasonLabel);
  reason_ = new QPlainTextEdit(this);
  reason_->setObjectName(u"refundReason"_s);
  reason_->setAccessibleName(t.reason.pick(arabic));
  reason_->setPlaceholderText(t.reasonHint.pick(arabic));
  // Tab moves on to the next control instead of typing a tab into the reason.
  reason_->setTabChangesFocus(true);
  reason_->setFixedHeight(QFontMetrics(reason_->font()).lineSpacing() * 2 + 20);
  column->addWidget(reason_);

  column->addSpacing(6);
  SheetActionButton* button = makeActionButton(u"check"_s, t.issue.pick(arabic), kRefundButton);
  button->setFixedHeight(52);
  column->addWidget(button);
  connect(button, &QPushButton::clicked, this, &QuickRefundDialog::submitQuickRefund);
}

void QuickRefundDialog::submitQuickRefund() {
  if (isSubmitting() || !client_) return;
  const bool arabic = isArabic();
  const std::optional<double> amount = cashAmountFromText(amount_->text());
  const QString reason = reason_->toPlainText().trimmed();
  // The order matters: *amount is read only after !amount has ruled out text that gave no number.
  // An amount of 0 or -5 is refused, and so is a reason of spaces only, since trimming leaves it
  // empty; 250 with a reason passes.
  if (!amount || *amount <= 0 || reason.isEmpty()) {
    showCashMessage(invalidFieldsText().pick(arabic), false);
    return;
  }
  beginSubmission();
  Json body{{"invoice_id", invoiceId_ ? Json(*invoiceId_) : Json()},
            {"amount", *amount},
            {"reason", toStd(reason)}};
  // The shared_ptr copy keeps the client alive until the reply, even if the sheet is destroyed
  // meanwhile; the notifiers may vanish and are tested before use.
  launch([self = QPointer<QuickRefundDialog>(this), client = client_, shifts = shifts_,
          ledger = ledger_, body = std::move(body), arabic]() -> QCoro::Task<> {
    std::exception_ptr failure;
    try {
      // Named locals live in the coroutine's frame, so both strings last through the awaited post.
      const QString path = u"finance/quick-refund/"_s;
      const QString fallback = u"Refund failed."_s;
      co_await postCashDeskWrite(*client, path, body, fallback);
    } catch (...) {
      // Only stored here; without this catch an exception would skip endSubmission and the message
      // to the cashier.
      failure = std::current_exception();
    }
    if (!failure) {
      // The money left the drawer, whatever became of the sheet.
      if (ledger) fireAndForget(ledger->loadAll());
      if (shifts) fireAndForget(shifts->loadActiveShift());
    }
    // From here on self is dereferenced, which is allowed only after a true result.
    if (!endSubmission(self)) co_return;
    if (failure) {
      self->showCashMessage(refundFailureText(failure, arabic), false);
      co_return;
    }
    self->closeWithMessage(refundTexts().approved.pick(arabic), true);
  });
}

}  // namespace hc
