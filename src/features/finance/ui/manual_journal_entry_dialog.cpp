/*
 * Posts a voucher with one debit account, one credit account and a single amount used for both
 * legs, so the two sides are equal by construction. The notifier's state drives the dialog:
 * render() takes in the chart and the ledger's busy flag, and updateActionButton() turns these,
 * the chosen accounts and the dialog's own submission into the button state and the hint.
 * submitManualJournalEntry() checks the input, builds the voucher and waits for the notifier in a
 * coroutine that allows for the dialog closing meanwhile. Busy state and the closing report come
 * from the CashDialog base.
 */
#include "features/finance/ui/manual_journal_entry_dialog.h"

#include "core/async.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/data/journal_voucher_draft.h"
#include "features/finance/state/chart_of_accounts_notifier.h"
#include "features/finance/ui/journal_voucher_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// Green colours the card header and blue the post button.
const QColor kManualEntryGreen(0x16, 0xC6, 0x0C);
const QColor kManualEntryBlue(0x00, 0x88, 0xFE);

struct ManualEntryTexts {
  Bilingual title{u"ترحيل قيد يومية يدوي (General Journal)"_s, u"Post Manual Journal Entry"_s};
  Bilingual subtitle{u"قيد محاسبي مزدوج ومتزن في دفتر الأستاذ العام"_s,
                     u"Balanced double-entry voucher (Debit = Credit)"_s};
  Bilingual memo{u"البيان / الشرح التفصيلي للقيد *"_s, u"Voucher Memo / Narrative *"_s};
  Bilingual amount{u"مبلغ القيد (ريال) *"_s, u"Voucher Amount (YER) *"_s};
  Bilingual debit{u"الحساب المدين (Debit Leg - Min)"_s, u"Debit Account (DR)"_s};
  Bilingual credit{u"الحساب الدائن (Credit Leg - Ila)"_s, u"Credit Account (CR)"_s};
  Bilingual post{u"ترحيل وإقفال القيد"_s, u"POST & SEAL VOUCHER"_s};
  Bilingual loading{u"جارٍ تحميل الحسابات…"_s, u"Loading accounts…"_s};
  Bilingual notLoaded{u"لم يُحمَّل دليل الحسابات بعد؛ ينتظر الترحيل ظهور الحسابات."_s,
                      u"The chart of accounts has not loaded; posting waits for its accounts."_s};
  Bilingual choose{u"اختر الحساب المدين والحساب الدائن."_s,
                   u"Choose the debit and the credit account."_s};
};

const ManualEntryTexts& manualEntryTexts() {
  static const ManualEntryTexts texts;
  return texts;
}

QLabel* manualEntryCaption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  applyTextStyle(label, TextRole::labelLarge, ColorRole::subdued);
  return label;
}

}  // namespace

// Returns a reference to a function-local static, so it stays valid for the rest of the program
// and can be kept by callers.
const Bilingual& ManualJournalEntryDialog::invalidEntryText() {
  static const Bilingual text{u"يرجى إدخال بيان صحيح ومبلغ أكبر من صفر."_s,
                              u"Please enter a valid memo and non-zero amount."_s};
  return text;
}

const Bilingual& ManualJournalEntryDialog::postedText() {
  static const Bilingual text{u"✅ تم ترحيل سند القيد المتزن بنجاح!"_s,
                              u"✅ Balanced Journal Voucher posted!"_s};
  return text;
}

// The order matters towards the end: the lists, the hint and the action button must exist before
// the first render(), which fills or updates them. The language is fixed here by the arabic
// argument; captions are set once and do not follow a later switch.
ManualJournalEntryDialog::ManualJournalEntryDialog(ChartOfAccountsNotifier& notifier, bool arabic,
                                                   QWidget* parent)
    : CashDialog(arabic, parent), notifier_(&notifier) {
  setObjectName(u"manualJournalEntryDialog"_s);
  const ManualEntryTexts& t = manualEntryTexts();
  QVBoxLayout* column = buildCard(
      {u"account_balance"_s, kManualEntryGreen, t.title.pick(arabic), t.subtitle.pick(arabic)});

  column->addWidget(manualEntryCaption(t.memo.pick(arabic), this));
  memo_ = new QLineEdit(this);
  memo_->setObjectName(u"mjeMemo"_s);
  memo_->setAccessibleName(t.memo.pick(arabic));
  memo_->setMinimumHeight(42);
  column->addWidget(memo_);

  column->addWidget(manualEntryCaption(t.amount.pick(arabic), this));
  amount_ = new QLineEdit(this);
  amount_->setObjectName(u"mjeAmount"_s);
  amount_->setAccessibleName(t.amount.pick(arabic));
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  amount_->setMinimumHeight(42);
  amount_->addAction(materialIcon(u"payments", currentTheme().colors.subdued),
                     QLineEdit::LeadingPosition);
  QFont mono = figuresFont(15);
  // The style hint only guides Qt's choice of a substitute when the requested font family is not
  // available.
  mono.setStyleHint(QFont::Monospace);
  amount_->setFont(mono);
  column->addWidget(amount_);

  // The caption doubles as the accessible name, which tells the two otherwise identical lists
  // apart for a screen reader.
  const auto accountList = [this, column](const QString& name, const QString& caption) {
    column->addWidget(manualEntryCaption(caption, this));
    auto* combo = new QComboBox(this);
    combo->setObjectName(name);
    combo->setAccessibleName(caption);
    combo->setMinimumHeight(42);
    column->addWidget(combo);
    return combo;
  };
  debit_ = accountList(u"mjeDebit"_s, t.debit.pick(arabic));
  credit_ = accountList(u"mjeCredit"_s, t.credit.pick(arabic));
  // The lists are refilled with their signals blocked: a change here is the user's.
  const auto follow = [this](QComboBox* list, std::optional<qint64>* chosen) {
    // The lambda outlives this helper's frame, so it captures the list and the member's address by
    // value; using the dialog as context ends the connection with it. Index -1 means nothing is
    // selected and empties the choice, which disables posting.
    connect(list, &QComboBox::currentIndexChanged, this, [this, list, chosen](int item) {
      *chosen = item < 0 ? std::nullopt : std::optional<qint64>(list->itemData(item).toLongLong());
      updateActionButton();
    });
  };
  follow(debit_, &debitId_);
  follow(credit_, &creditId_);

  hint_ = new QLabel(this);
  hint_->setObjectName(u"mjeHint"_s);
  hint_->setWordWrap(true);
  applyTextStyle(hint_, TextRole::bodySmall, ColorRole::subdued);
  column->addWidget(hint_);

  column->addSpacing(6);
  // actionButton() is used on the next lines, so the button has to be made first.
  column->addWidget(makeActionButton(u"check"_s, t.post.pick(arabic), kManualEntryBlue));
  actionButton()->setObjectName(u"mjePost"_s);
  connect(actionButton(), &QPushButton::clicked, this,
          &ManualJournalEntryDialog::submitManualJournalEntry);

  connect(&notifier, &ChartOfAccountsNotifier::stateChanged, this,
          &ManualJournalEntryDialog::render);
  // The signal reports only later changes, so the present state is drawn once by hand; otherwise a
  // chart loaded earlier would leave the lists empty.
  render(notifier.state());
  // A chart whose first load failed is asked for again.
  if (notifier.state().accounts.empty() && !notifier.state().isLoading) {
    // Only the guarded notifier pointer is captured, not the dialog, so the load can go on after
    // the dialog closes. The loading check above avoids starting a second load beside one already
    // running.
    launch([target = notifier_]() -> QCoro::Task<> {
      if (target) co_await target->loadAccounts();
    });
  }
}

// Runs on every state change, including those that only flip the submitting flag. The lists are
// refilled only when the accounts differ, so such a change leaves the selection alone.
void ManualJournalEntryDialog::render(const ChartOfAccountsState& state) {
  ledgerSubmitting_ = state.isSubmitting;
  if (state.accounts != accounts_) {
    accounts_ = state.accounts;
    // Defaults are given once, on the first chart that has accounts. With ids 10, 20 and 30 the
    // debit starts at 10 and the credit at 20; with a single account both start on it. If 20 later
    // leaves the chart, the credit becomes unchosen instead of jumping to another account, and the
    // user has to pick again.
    if (!initialised_ && !accounts_.empty()) {
      initialised_ = true;
      debitId_ = accounts_.front().id;
      creditId_ = accounts_.size() > 1 ? accounts_[1].id : accounts_.front().id;
    }
    // The returned id must be stored: the refill raises no signal, so the handlers in the
    // constructor would not record a selection that was lost.
    debitId_ = showLedgerAccounts(debit_, accounts_, debitId_);
    creditId_ = showLedgerAccounts(credit_, accounts_, creditId_);
  }
  updateActionButton();
}

// Gives the reason posting is held back, or an empty string when both accounts are chosen. An
// empty chart is tested first, because asking the user to choose makes no sense while there is
// nothing to choose from.
QString ManualJournalEntryDialog::holdHint(const ChartOfAccountsState& state) const {
  const ManualEntryTexts& t = manualEntryTexts();
  if (accounts_.empty()) {
    return (state.isLoading ? t.loading : t.notLoaded).pick(isArabic());
  }
  return accountsChosen() ? QString() : t.choose.pick(isArabic());
}

bool ManualJournalEntryDialog::accountsChosen() const {
  return debitId_.has_value() && creditId_.has_value();
}

void ManualJournalEntryDialog::updateActionButton() {
  SheetActionButton* button = actionButton();
  if (!button) return;
  // Busy covers this dialog's own submission and one the notifier reports, which may have been
  // started elsewhere.
  const bool busy = isSubmitting() || ledgerSubmitting_;
  button->setBusy(busy);
  // Left alone while busy, so choosing an account during a submission cannot enable the button.
  if (!busy) button->setEnabled(accountsChosen());
  if (notifier_ && hint_) {
    const QString hint = holdHint(notifier_->state());
    hint_->setText(hint);
    hint_->setVisible(!hint.isEmpty());
  }
}

void ManualJournalEntryDialog::submitManualJournalEntry() {
  // Repeats the button's conditions because the method can be called without a click; the
  // dereferences of both account ids below rely on this check.
  if (isSubmitting() || ledgerSubmitting_ || !notifier_ || !accountsChosen()) return;
  const bool arabic = isArabic();
  const QString memo = memo_->text().trimmed();
  const std::optional<Money> amount = Money::parse(toStd(amount_->text().trimmed()));
  // A memo of spaces is empty after trimming, and text that does not parse gives no amount.
  // Amounts such as 0 or -5 parse but fail the comparison. Nothing has been submitted yet, so the
  // user can correct the fields and press again.
  if (memo.isEmpty() || !amount || *amount <= Money()) {
    showCashMessage(invalidEntryText().pick(arabic), false);
    return;
  }
  beginSubmission();
  // The voucher is complete before the coroutine starts, so edits made during the wait do not
  // reach it.
  Json voucher = manualJournalEntryJson(memo, *debitId_, *creditId_, *amount);
  launch([self = QPointer<ManualJournalEntryDialog>(this), notifier = notifier_,
          voucher = std::move(voucher), arabic]() -> QCoro::Task<> {
    if (!notifier) {
      // With no notifier nothing can be posted, but the submission has begun and must be ended, or
      // the dialog would stay busy.
      endSubmission(self);
      co_return;
    }
    const FinanceOutcome outcome = co_await notifier->postJournalVoucher(voucher);
    // The busy state is lifted before the outcome is shown. A false answer leaves the coroutine
    // here, so self is not dereferenced after the dialog has gone.
    if (!endSubmission(self)) co_return;
    self->finishWrite(voucherReport(outcome, postedText(), arabic));
  });
}

}  // namespace hc
