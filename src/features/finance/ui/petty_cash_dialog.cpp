/*
 * Builds the form for a small cash expense and hands what was typed to the finance notifier. The
 * constructor lays out the fields and ties the button to submitPettyCash, which checks the input,
 * fills in a missing justification and starts a coroutine for the notifier's answer. Between
 * beginSubmission and endSubmission the dialog counts as submitting, which keeps a second press
 * from posting the expense twice.
 */
#include "features/finance/ui/petty_cash_dialog.h"

#include "core/async.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/data/cash_desk_api.h"
#include "features/finance/data/finance_records.h"
#include "features/finance/state/finance_notifier.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kPettyOrange(0xFF, 0x98, 0x00);
const QColor kPettyButton(0xEF, 0x6C, 0x00);

struct PettyCashTexts {
  Bilingual title{u"صرف مصروف عاجل من الصندوق (Petty Cash)"_s, u"Quick Cash Out / Petty Expense"_s};
  Bilingual subtitle{u"تسجيل مباشر وخصم من عهدة الدرج المالي"_s,
                     u"Direct deduction from active drawer till"_s};
  Bilingual amount{u"المبلغ المستخرج *"_s, u"Amount *"_s};
  Bilingual currency{u"العملة"_s, u"Currency"_s};
  Bilingual description{u"بيان المصروف (السبب) *"_s, u"Expense Description *"_s};
  Bilingual descriptionHint{u"مثلاً: ديزل للمولد، ماء، شاش طبي..."_s,
                            u"e.g., Fuel, Sterile water, Supplies..."_s};
  Bilingual justification{u"المبرر الإداري / الموظف المستلم (اختياري)"_s,
                          u"Justification / Recipient (Optional)"_s};
  Bilingual confirm{u"صرف وتوثيق في دفتر اليومية"_s, u"CONFIRM & POST EXPENSE"_s};
  // Told for a posted expense and for one kept in the outbox alike.
  Bilingual recorded{u"✅ تم تسجيل المصروف وترحيله إلى دفتر الأستاذ العام!"_s,
                     u"✅ Expense recorded and queued into General Ledger!"_s};
};

const PettyCashTexts& pettyCashTexts() {
  static const PettyCashTexts texts;
  return texts;
}

}  // namespace

const Bilingual& PettyCashDialog::invalidFieldsText() {
  static const Bilingual text{u"يرجى إدخال مبلغ صحيح وبيان المصروف."_s,
                              u"Please enter a valid amount and description."_s};
  return text;
}

// The notifier is settled in the initialiser list, so the rest of the class need not know whether
// it was passed in or came from the provider.
PettyCashDialog::PettyCashDialog(bool arabic, FinanceNotifier* finance, QWidget* parent)
    : CashDialog(arabic, parent), finance_(finance ? finance : &financeProvider().watch(this)) {
  setObjectName(u"pettyCashDialog"_s);
  const PettyCashTexts& t = pettyCashTexts();
  const Theme& theme = currentTheme();
  QVBoxLayout* column = buildCard(
      {u"account_balance_wallet"_s, kPettyOrange, t.title.pick(arabic), t.subtitle.pick(arabic)});

  auto* row = new QHBoxLayout();
  row->setSpacing(12);
  auto* amountColumn = new QVBoxLayout();
  // Both inner columns take the card's own spacing, so the amount and currency labels and their
  // fields line up. With stretches of 3 and 2, a row 512 pixels wide less the gap of 12 gives 300
  // to the amount and 200 to the currency.
  amountColumn->setSpacing(column->spacing());
  amount_ = addCashField(amountColumn, u"pettyCashAmount"_s, t.amount.pick(arabic), u"payments"_s,
                         kPettyOrange);
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  amount_->setFont(cashAmountFont(18));
  row->addLayout(amountColumn, 3);
  auto* currencyColumn = new QVBoxLayout();
  currencyColumn->setSpacing(column->spacing());
  auto* currencyLabel = new QLabel(t.currency.pick(arabic), this);
  applyTextStyle(currencyLabel, TextRole::labelLarge, ColorRole::subdued);
  currencyColumn->addWidget(currencyLabel);
  currency_ = new QComboBox(this);
  currency_->setObjectName(u"pettyCashCurrency"_s);
  currency_->setAccessibleName(t.currency.pick(arabic));
  currency_->setMinimumHeight(42);
  // The second argument is the code that submitPettyCash reads and posts; the first is only what
  // the list shows. The first entry added becomes the selection, so the form opens on YER.
  currency_->addItem(u"YER ﷼"_s, u"YER"_s);
  currency_->addItem(u"USD $"_s, u"USD"_s);
  currency_->addItem(u"SAR ر.س"_s, u"SAR"_s);
  currencyColumn->addWidget(currency_);
  row->addLayout(currencyColumn, 2);
  column->addLayout(row);

  description_ = addCashField(column, u"pettyCashDescription"_s, t.description.pick(arabic),
                              u"description"_s, theme.colors.subdued);
  description_->setPlaceholderText(t.descriptionHint.pick(arabic));

  auto* justificationLabel = new QLabel(t.justification.pick(arabic), this);
  applyTextStyle(justificationLabel, TextRole::labelLarge, ColorRole::subdued);
  column->addWidget(justificationLabel);
  justification_ = new QPlainTextEdit(this);
  justification_->setObjectName(u"pettyCashJustification"_s);
  justification_->setAccessibleName(t.justification.pick(arabic));
  // A text box would otherwise take the Tab key as a character, and the keyboard could not move on
  // to the button.
  justification_->setTabChangesFocus(true);
  // Two lines of the current font plus 20 pixels for frame and margins: a line spacing of 18 gives
  // a height of 56.
  justification_->setFixedHeight(QFontMetrics(justification_->font()).lineSpacing() * 2 + 20);
  column->addWidget(justification_);

  column->addSpacing(6);
  SheetActionButton* button = makeActionButton(u"check"_s, t.confirm.pick(arabic), kPettyButton);
  button->setFixedHeight(52);
  column->addWidget(button);
  connect(button, &QPushButton::clicked, this, &PettyCashDialog::submitPettyCash);
}

// Refused input returns before beginSubmission, so the button stays ready and the fields keep
// their text.
void PettyCashDialog::submitPettyCash() {
  if (isSubmitting() || !finance_) return;
  const bool arabic = isArabic();
  const std::optional<double> amount = cashAmountFromText(amount_->text());
  const QString description = description_->text().trimmed();
  // The missing amount is tested first, as the next test reads its value; "0" and "-5" are numbers
  // but are refused like an empty field.
  if (!amount || *amount <= 0 || description.isEmpty()) {
    showCashMessage(invalidFieldsText().pick(arabic), false);
    return;
  }
  QString justification = justification_->toPlainText().trimmed();
  // This text is stored with the expense, not shown in the form, and is the same in both
  // languages.
  if (justification.isEmpty()) justification = u"Petty cash expense via Quick Action"_s;
  beginSubmission();
  // The values are copied when the button is pressed, so later edits do not alter the posting. The
  // number checked above serves only that check: the posted amount is read from the same text by
  // amountFromText.
  launch([self = QPointer<PettyCashDialog>(this), finance = finance_,
          currency = currency_->currentData().toString(), description, justification,
          amount = amountFromText(amount_->text()), arabic]() -> QCoro::Task<> {
    // The copied pointer turns null if the notifier is destroyed; the submission is still ended
    // here so that the dialog does not stay busy.
    if (!finance) {
      endSubmission(self);
      co_return;
    }
    const FinanceOutcome outcome =
        co_await finance->logExpense(currency, description, justification, amount);
    // The outcome may arrive after the dialog has gone, so self is used only past this line.
    if (!endSubmission(self)) co_return;
    if (!outcome) {
      self->showCashMessage(outcome.message(arabic), false);
      co_return;
    }
    self->closeWithMessage(pettyCashTexts().recorded.pick(arabic), true);
  });
}

}  // namespace hc
