/*
 * Shows one payee and the net amount owed, then settles that distribution on the server. The
 * constructor fills the card and ties the button to submitCommissionPayout, which claims the
 * submission, posts in a coroutine, and then reports a failure in the open sheet or closes it with
 * the success text. What the coroutine needs after the wait travels inside it, so the waterfall
 * can still reload when the dialog has been destroyed meanwhile.
 */
#include "features/finance/ui/commission_payout_dialog.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/network/api_client.h"
#include "core/number_format.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "features/finance/data/cash_desk_api.h"
#include "features/finance/state/waterfall_notifier.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kPayoutOrange(0xFF, 0x57, 0x22);
const QColor kPayoutNavy(0x0F, 0x17, 0x2A);
const QColor kPayoutGreen(0x16, 0xC6, 0x0C);

struct PayoutTexts {
  Bilingual title{u"تسليم وسداد مستحقات الكادر"_s, u"Commission Payout Settlement"_s};
  Bilingual netDue{u"صافي المبلغ المستحق:"_s, u"Net Amount Due:"_s};
  Bilingual confirm{u"تأكيد التسليم وصرف المبلغ"_s, u"CONFIRM & DISBURSE PAYOUT"_s};
  Bilingual failed{u"فشل الصرف: "_s, u"Payout Failed: "_s};
};

// The texts are built on the first call and shared by later ones, so no strings are created at
// program start.
const PayoutTexts& payoutTexts() {
  static const PayoutTexts texts;
  return texts;
}

// The sum is written without decimals, while the card shows two: 1500.75 keeps its fraction on the
// card but not in this message.
QString payoutDisbursedText(double amount, const QString& payee, bool arabic) {
  const QString figure = formatFixedQ(amount, 0);
  return arabic ? u"✅ تم صرف "_s + figure + u" ريال إلى "_s + payee + u"!"_s
                : u"✅ Payout of "_s + figure + u" YER disbursed to "_s + payee + u"!"_s;
}

}  // namespace

CommissionPayoutDialog::CommissionPayoutDialog(Payout payout, bool arabic,
                                               std::shared_ptr<ApiClient> client,
                                               WaterfallNotifier* waterfall, QWidget* parent)
    : CashDialog(arabic, parent),
      payout_(std::move(payout)),
      client_(std::move(client)),
      waterfall_(waterfall) {
  setObjectName(u"commissionPayoutDialog"_s);
  const PayoutTexts& t = payoutTexts();
  QVBoxLayout* column = buildCard({u"call_split"_s, kPayoutOrange, t.title.pick(arabic),
                                   payout_.payeeRole + u": "_s + payout_.payeeName});

  auto* card = new QFrame(this);
  card->setObjectName(u"payoutSummary"_s);
  card->setStyleSheet(u"QFrame#payoutSummary { background: %1; border-radius: 16px; }"_s.arg(
      styleSheetColor(kPayoutNavy)));
  auto* cardColumn = new QVBoxLayout(card);
  cardColumn->setContentsMargins(20, 20, 20, 20);
  cardColumn->setSpacing(6);
  auto* caption = new QLabel(t.netDue.pick(arabic), card);
  caption->setFont(interfaceFont(14, QFont::DemiBold));
  caption->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(withOpacity(Qt::white, 0.7))));
  cardColumn->addWidget(caption);
  amount_ = new QLabel(formatFixedQ(payout_.amountDue, 2) + u" YER"_s, card);
  amount_->setObjectName(u"payoutAmount"_s);
  amount_->setFont(cashAmountFont(22));
  // font() gives read-only access, so the weight is raised on a copy that is then set back.
  QFont heaviest = amount_->font();
  heaviest.setWeight(QFont::Black);
  amount_->setFont(heaviest);
  amount_->setStyleSheet(u"color: %1;"_s.arg(styleSheetColor(kPayoutGreen)));
  cardColumn->addWidget(amount_);
  column->addWidget(card);

  column->addSpacing(6);
  SheetActionButton* button = makeActionButton(u"check"_s, t.confirm.pick(arabic), kPayoutGreen);
  button->setFixedHeight(52);
  column->addWidget(button);
  connect(button, &QPushButton::clicked, this, &CommissionPayoutDialog::submitCommissionPayout);
}

QString CommissionPayoutDialog::amountText() const {
  return amount_->text();
}

void CommissionPayoutDialog::submitCommissionPayout() {
  // The client is tested first: without one, beginSubmission() is not called and no submission is
  // left open.
  if (!client_ || !beginSubmission()) return;
  const bool arabic = isArabic();
  // Only the distribution id is sent; the amount and payee in the sheet are for display.
  Json body{{"distribution_id", payout_.distributionId}};
  // The dialog is held through a QPointer and the rest by value, because the sheet can be
  // destroyed before the reply arrives.
  launch([self = QPointer<CommissionPayoutDialog>(this), client = client_, body = std::move(body),
          waterfall = waterfall_, payout = payout_, arabic]() -> QCoro::Task<> {
    std::exception_ptr failure;
    try {
      const QString path = u"finance/quick-commission-payout/"_s;
      const QString fallback = u"Payout failed."_s;
      co_await postCashDeskWrite(*client, path, body, fallback);
    } catch (...) {
      // The exception is kept rather than handled here, so that success and failure both pass
      // through the endSubmission() call below.
      failure = std::current_exception();
    }
    // The splits changed on the server, whatever became of the sheet.
    if (!failure && waterfall) fireAndForget(waterfall->loadSplits());
    // A false result ends the coroutine before self is dereferenced; the lines below rely on that.
    if (!endSubmission(self)) co_return;
    if (failure) {
      self->showCashMessage(cashFailureText(payoutTexts().failed.pick(arabic), failure, arabic),
                            false);
      co_return;
    }
    self->closeWithMessage(payoutDisbursedText(payout.amountDue, payout.payeeName, arabic), true);
  });
}

}  // namespace hc
