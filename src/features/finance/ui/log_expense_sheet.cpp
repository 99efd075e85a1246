/*
 * Collects one expense in a form and hands it to the finance notifier. The constructor builds the
 * widgets without captions; retranslate() supplies them and can run again without touching what
 * was typed. submit() copies the field values, blocks a second press and launches a coroutine that
 * waits for the notifier. The sheet, the notifier and the screen are held by QPointer, because
 * they may be destroyed during that wait. A write that was kept closes the sheet and reports on
 * the screen behind it, while a refusal reports on the sheet and unlocks it.
 */
#include "features/finance/ui/log_expense_sheet.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/offline/write_report.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/data/finance_records.h"
#include "features/finance/state/finance_notifier.h"
#include "features/finance/ui/finance_ui_parts.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/message_bar.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// Each pair holds Arabic first and English second. The submitted message has the same wording in
// both places, so it reads the same whichever language is picked.
struct LogExpenseTexts {
  Bilingual title{u"تسجيل مصروف عام جديد"_s, u"Log New General Expense"_s};
  Bilingual amount{u"المبلغ"_s, u"Amount"_s};
  Bilingual currency{u"العملة"_s, u"Currency"_s};
  Bilingual description{u"الوصف / رقم الفاتورة"_s, u"Description / Invoice Ref"_s};
  Bilingual justification{u"التبرير (السبب)"_s, u"Clinical/Business Justification"_s};
  Bilingual submit{u"حفظ المصروف"_s, u"SUBMIT EXPENSE"_s};
  Bilingual submitted{u"✅ Expense submitted and locked in ledger!"_s,
                      u"✅ Expense submitted and locked in ledger!"_s};
};

// Built on the first call and shared by every sheet after that, so no strings are constructed
// during static initialisation.
const LogExpenseTexts& logExpenseTexts() {
  static const LogExpenseTexts texts;
  return texts;
}

}  // namespace

LogExpenseSheet::LogExpenseSheet(FinanceNotifier& notifier, QWidget* screen, QWidget* parent)
    : QWidget(parent), notifier_(&notifier), screen_(screen) {
  setObjectName(u"logExpenseSheet"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 24);
  column->setSpacing(8);
  title_ = new QLabel(this);
  title_->setObjectName(u"logExpenseTitle"_s);
  applyTextStyle(title_, TextRole::titleLarge);
  column->addWidget(title_);
  column->addSpacing(6);

  // Adds an empty caption to the column at the point of the call, so the order of the calls below
  // is the order on screen.
  const auto label = [this, column] {
    auto* text = new QLabel(this);
    applyTextStyle(text, TextRole::labelLarge, ColorRole::subdued);
    column->addWidget(text);
    return text;
  };
  const auto field = [this, column](const QString& name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setMinimumHeight(44);
    column->addWidget(edit);
    return edit;
  };
  amountLabel_ = label();
  amount_ = field(u"logExpenseAmount"_s);
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  currencyLabel_ = label();
  currency_ = new QComboBox(this);
  currency_->setObjectName(u"logExpenseCurrency"_s);
  currency_->setMinimumHeight(44);
  // The second argument is the item data, which submit() reads; the visible wording can change
  // without altering the currency code passed on. The first item added to an empty combo box
  // becomes current, so YER is the default.
  currency_->addItem(u"Yemeni Rial (YER)"_s, u"YER"_s);
  currency_->addItem(u"US Dollar (USD)"_s, u"USD"_s);
  column->addWidget(currency_);
  descriptionLabel_ = label();
  description_ = field(u"logExpenseDescription"_s);
  justificationLabel_ = label();
  justification_ = field(u"logExpenseJustification"_s);
  column->addSpacing(10);

  submit_ = new QPushButton(materialIcon(u"check", Qt::white), QString(), this);
  submit_->setObjectName(u"logExpenseSubmit"_s);
  // Inside a QDialog an auto-default button can be pressed by Enter in a text field; switching
  // that off means Enter there does not submit the expense.
  submit_->setAutoDefault(false);
  submit_->setCursor(Qt::PointingHandCursor);
  submit_->setMinimumHeight(50);
  submit_->setFont(interfaceFont(15, QFont::Bold));
  connect(submit_, &QPushButton::clicked, this, &LogExpenseSheet::submit);
  column->addWidget(submit_);

  followLanguage(this, [this] { retranslate(); });
  amount_->setFocus();
}

// Sets captions and accessible names together, so a screen reader hears the same wording that is
// shown. A new caption has to be added here, since the constructor leaves them blank. The currency
// items are not retranslated.
void LogExpenseSheet::retranslate() {
  const LogExpenseTexts& t = logExpenseTexts();
  const QString code = currentLanguageCode();
  title_->setText(t.title.pick(code));
  amountLabel_->setText(t.amount.pick(code));
  amount_->setAccessibleName(t.amount.pick(code));
  currencyLabel_->setText(t.currency.pick(code));
  currency_->setAccessibleName(t.currency.pick(code));
  descriptionLabel_->setText(t.description.pick(code));
  description_->setAccessibleName(t.description.pick(code));
  justificationLabel_->setText(t.justification.pick(code));
  justification_->setAccessibleName(t.justification.pick(code));
  submit_->setText(t.submit.pick(code));
}

void LogExpenseSheet::submit() {
  // The flag covers direct calls to this public method as well as clicks; without it a second call
  // during the wait would log the expense twice.
  if (submitting_ || !notifier_) return;
  if (amount_->text().isEmpty() || description_->text().isEmpty()) return;
  submitting_ = true;
  submit_->setEnabled(false);
  QPointer<LogExpenseSheet> self(this);
  QPointer<FinanceNotifier> notifier = notifier_;
  QPointer<QWidget> screen = screen_;
  // The values are read before the coroutine starts, so the expense that is logged does not depend
  // on the sheet still existing or on later edits.
  const QString currency = currency_->currentData().toString();
  const QString description = description_->text();
  const QString justification = justification_->text();
  const Money amount = amountFromText(amount_->text());
  launch([self, notifier, screen, currency, description, justification, amount]() -> QCoro::Task<> {
    if (!notifier) co_return;
    const FinanceOutcome outcome =
        co_await notifier->logExpense(currency, description, justification, amount);
    // The language is read after the wait, so the message follows a switch made while the write
    // was running.
    const bool arabic = isArabicUi();
    const WriteReport report = outcome.report(logExpenseTexts().submitted, arabic);
    if (!report.kept()) {
      // Nothing was kept: the fields stay for another try.
      if (!self) co_return;
      // The flag and the button were locked together and must be released together: with either
      // one left locked, the user could not send the form again.
      self->submitting_ = false;
      self->submit_->setEnabled(true);
      showWriteReport(self, report);
      co_return;
    }
    // The two checks are independent: if the sheet was dismissed during the wait, the outcome
    // still appears on the screen. The message goes to the screen because the sheet is closing.
    if (self) BottomSheet::closeWith(self, true);
    if (screen) showWriteReport(screen, report);
  });
}

// The same screen serves twice, as the place the sheet opens from and as the target of the message
// shown after it closes.
BottomSheet* openLogExpenseSheet(QWidget* screen, FinanceNotifier& notifier) {
  SheetOptions options;
  options.scrollControlled = true;
  return BottomSheet::open(screen, new LogExpenseSheet(notifier, screen), options);
}

}  // namespace hc
