/*
 * Lets the user enter a journal voucher line by line and posts it once it is complete and
 * balanced. lines_ holds the data and cards_ the widgets drawn from it, matched by index; the
 * handlers of a card write straight into its line. Adding or deleting a line changes lines_ and
 * rebuilds every card, while a new account list only refills the existing combo boxes. Posting
 * runs validate(), then the balance test, then hands the voucher as JSON to the notifier and
 * reports the outcome when it arrives.
 */
#include "features/finance/ui/journal_voucher_dialog.h"

#include "core/async.h"
#include "core/number_format.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/state/chart_of_accounts_notifier.h"
#include "shell/widgets/date_time_picker.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace voucher_texts {
const Bilingual kept{
    u"حُفظ سند القيد على هذا الجهاز، ويُرحَّل إلى دفتر الأستاذ العام حين يستجيب الخادم."_s,
    u"Journal voucher kept on this device; it posts to the General Ledger when the server answers."_s};
const Bilingual unbalanced{u"القيد غير متزن: يجب أن يساوي إجمالي المدين إجمالي الدائن."_s,
                           u"Unbalanced voucher: Total Debits must equal Total Credits."_s};
const Bilingual posted{u"تم ترحيل سند القيد وقفله في دفتر الأستاذ العام!"_s,
                       u"Journal Voucher posted and sealed in General Ledger!"_s};
}  // namespace voucher_texts

// Takes the outcome's own report and replaces the text only when the write is queued, so a voucher
// waiting on this device is not announced as posted.
WriteReport voucherReport(const FinanceOutcome& outcome, const Bilingual& posted, bool arabic) {
  WriteReport report = outcome.report(posted, arabic);
  if (report.isQueued()) report.text = voucher_texts::kept.pick(arabic);
  return report;
}

QString ledgerAccountItemText(const LedgerAccount& account) {
  return u"["_s + account.code + u"] "_s + account.displayName();
}

// Refills the list and selects the entry whose id is chosen. With ids 4, 7, 9 and 7 chosen, index
// takes count() just before 7 is added, which is 1. If nothing was chosen or the id is gone, index
// stays -1, the list shows no selection and the caller gets an empty value to store in place of
// the old choice.
std::optional<qint64> showLedgerAccounts(QComboBox* combo,
                                         const std::vector<LedgerAccount>& accounts,
                                         std::optional<qint64> chosen) {
  // clear() and addItem() can move the current index by themselves; a connected handler would take
  // that for a choice by the user.
  const QSignalBlocker blocker(combo);
  combo->clear();
  int index = -1;
  for (const LedgerAccount& account : accounts) {
    if (chosen && account.id == *chosen) index = combo->count();
    combo->addItem(ledgerAccountItemText(account), QVariant::fromValue(account.id));
  }
  combo->setCurrentIndex(index);
  return index < 0 ? std::nullopt : chosen;
}

namespace {

const QColor kVoucherBlue(0x00, 0x88, 0xFE);
const QColor kVoucherDelete(0xFF, 0x52, 0x52);

struct VoucherColours {
  QColor background, text, icon;
};
const VoucherColours kBalancedColours{QColor(0xE8, 0xFC, 0xE5), QColor(0x00, 0x37, 0x13),
                                      QColor(0x16, 0xC6, 0x0C)};
const VoucherColours kUnbalancedColours{QColor(0xFF, 0xEC, 0xEC), QColor(0x5C, 0x00, 0x00),
                                        QColor(0xD6, 0x3B, 0x3B)};

struct JournalVoucherTexts {
  Bilingual title{u"إنشاء قيد يومية متزن (Journal Voucher)"_s, u"New General Journal Voucher"_s};
  Bilingual memo{u"البيان / الشرح التفصيلي للقيد *"_s, u"Voucher Memo / Narrative *"_s};
  Bilingual debits{u"المدين: "_s, u"Debits: "_s};
  Bilingual credits{u"الدائن: "_s, u"Credits: "_s};
  Bilingual heading{u"أطراف القيد (المدين والدائن)"_s, u"Journal Voucher Line Items"_s};
  Bilingual addLine{u"إضافة طرف"_s, u"Add Line"_s};
  Bilingual post{u"ترحيل وقفل السند بالدفتر العام"_s, u"POST & SEAL JOURNAL VOUCHER"_s};
  Bilingual account{u"الحساب من دليل الحسابات"_s, u"GL Account"_s};
  Bilingual amount{u"المبلغ (YER)"_s, u"Amount (YER)"_s};
  Bilingual deleteLine{u"حذف الطرف"_s, u"Delete line"_s};
  Bilingual required{u"مطلوب"_s, u"Required"_s};
  Bilingual invalidAmount{u"أدخل مبلغاً صحيحاً"_s, u"Enter valid amount"_s};
};

const JournalVoucherTexts& journalVoucherTexts() {
  static const JournalVoucherTexts texts;
  return texts;
}

QLabel* voucherCaption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  applyTextStyle(label, TextRole::labelLarge, ColorRole::subdued);
  return label;
}

QLabel* voucherFieldError(const QString& name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  applyTextStyle(label, TextRole::bodySmall, ColorRole::error);
  label->hide();
  return label;
}

void setVoucherFieldError(QLabel* label, const QString& text) {
  label->setText(text);
  label->setVisible(!text.isEmpty());
}

QString voucherSegmentStyle() {
  const Theme& theme = currentTheme();
  return u"QPushButton { background: %1; color: %2; border: 1px solid %3; padding: 6px 14px;"
         u" font-weight: 600; min-height: 24px; }"
         u"QPushButton:checked { background: %4; color: white; border-color: %4; }"_s.arg(
             styleSheetColor(theme.colors.surface), styleSheetColor(theme.colors.onSurface),
             styleSheetColor(theme.colors.outline), styleSheetColor(kVoucherBlue));
}

}  // namespace

// Starts with one debit and one credit line, both without account and amount, since a balanced
// voucher of positive amounts needs at least one of each. The notifier's current accounts are kept
// so that later states can be compared with them.
JournalVoucherDialog::JournalVoucherDialog(ChartOfAccountsNotifier& notifier, bool arabic,
                                           QWidget* parent)
    : CashDialog(arabic, parent),
      notifier_(&notifier),
      accounts_(notifier.state().accounts),
      lines_{JournalVoucherLine{true, {}, {}}, JournalVoucherLine{false, {}, {}}} {
  setObjectName(u"journalVoucherDialog"_s);
  const JournalVoucherTexts& t = journalVoucherTexts();
  QVBoxLayout* column = buildCard({u"account_balance"_s, kVoucherBlue, t.title.pick(arabic), {}});

  column->addWidget(voucherCaption(t.memo.pick(arabic), this));
  memo_ = new QLineEdit(this);
  memo_->setObjectName(u"jvMemo"_s);
  memo_->setAccessibleName(t.memo.pick(arabic));
  memo_->setMinimumHeight(42);
  column->addWidget(memo_);
  memoError_ = voucherFieldError(u"jvMemoError"_s, this);
  column->addWidget(memoError_);
  // textEdited fires on the user's typing, so the error goes at the first keystroke and not only
  // at the next attempt to post.
  connect(memo_, &QLineEdit::textEdited, memoError_,
          [this] { setVoucherFieldError(memoError_, {}); });

  totals_ = new QFrame(this);
  totals_->setObjectName(u"jvTotals"_s);
  auto* totalsRow = new QHBoxLayout(totals_);
  totalsRow->setContentsMargins(16, 12, 16, 12);
  auto* sums = new QVBoxLayout();
  sums->setSpacing(4);
  debits_ = new QLabel(totals_);
  debits_->setObjectName(u"jvTotalDebits"_s);
  credits_ = new QLabel(totals_);
  credits_->setObjectName(u"jvTotalCredits"_s);
  QFont sumFont = figuresFont(15, QFont::Bold);
  sumFont.setStyleHint(QFont::Monospace);
  for (QLabel* sum : {debits_, credits_}) {
    sum->setFont(sumFont);
    sums->addWidget(sum);
  }
  totalsRow->addLayout(sums, 1);
  balanceIcon_ = new QLabel(totals_);
  balanceIcon_->setObjectName(u"jvBalanceIcon"_s);
  balanceIcon_->setFixedSize(34, 34);
  totalsRow->addWidget(balanceIcon_, 0, Qt::AlignVCenter);
  column->addWidget(totals_);

  auto* headingRow = new QHBoxLayout();
  auto* heading = new QLabel(t.heading.pick(arabic), this);
  heading->setFont(interfaceFont(15, QFont::Bold));
  headingRow->addWidget(heading, 1);
  addLine_ = new QPushButton(t.addLine.pick(arabic), this);
  addLine_->setObjectName(u"jvAddLine"_s);
  addLine_->setIcon(materialIcon(u"add_circle_outline", kVoucherBlue));
  addLine_->setFlat(true);
  addLine_->setCursor(Qt::PointingHandCursor);
  addLine_->setStyleSheet(
      u"QPushButton { color: %1; font-weight: 600; }"_s.arg(styleSheetColor(kVoucherBlue)));
  connect(addLine_, &QPushButton::clicked, this, [this] {
    // A third line also brings the delete buttons onto the two cards already there, so appending a
    // single card would not be enough.
    lines_.push_back(JournalVoucherLine{true, {}, {}});
    rebuildLines();
  });
  headingRow->addWidget(addLine_);
  column->addLayout(headingRow);

  linesColumn_ = new QVBoxLayout();
  linesColumn_->setSpacing(10);
  column->addLayout(linesColumn_);

  column->addSpacing(6);
  column->addWidget(makeActionButton(u"lock_clock"_s, t.post.pick(arabic), kVoucherBlue));
  actionButton()->setObjectName(u"jvPost"_s);
  connect(actionButton(), &QPushButton::clicked, this, &JournalVoucherDialog::submitJournalVoucher);

  // States that leave the accounts alone are ignored. Otherwise the combo boxes are refilled in
  // place, so the cards, their typed amounts and any shown errors stay.
  connect(&notifier, &ChartOfAccountsNotifier::stateChanged, this,
          [this](const ChartOfAccountsState& state) {
            if (state.accounts == accounts_) return;
            accounts_ = state.accounts;
            showAccounts();
          });
  // Comes last because it fills linesColumn_ and the totals widgets created above.
  rebuildLines();
}

std::vector<QWidget*> JournalVoucherDialog::lineCards() const {
  return cards_;
}

void JournalVoucherDialog::rebuildLines() {
  for (QWidget* card : cards_) {
    // Deletion waits for the event loop, since this may run inside the click of a delete button on
    // one of these cards. Until then the card is hidden, so it takes no input, and nameless, so a
    // lookup by the card's name does not find it.
    card->hide();
    card->setObjectName({});
    card->deleteLater();
  }
  cards_.clear();
  for (int i = 0; i < static_cast<int>(lines_.size()); ++i) {
    QWidget* card = buildLineCard(i);
    linesColumn_->addWidget(card);
    card->show();  // at once, also when the sheet is up already
    cards_.push_back(card);
  }
  refreshTotals();
}

QWidget* JournalVoucherDialog::buildLineCard(int index) {
  const JournalVoucherTexts& t = journalVoucherTexts();
  const bool arabic = isArabic();
  const Theme& theme = currentTheme();
  // The handlers below capture the index and not this reference: adding a line may move the
  // elements of lines_ and leave the reference dangling.
  const JournalVoucherLine& line = lines_[static_cast<std::size_t>(index)];
  auto* card = new QFrame(this);
  card->setObjectName(u"jvLine"_s);
  card->setStyleSheet(
      u"QFrame#jvLine { background: %1; border: 1px solid %2;"
      u" border-radius: 12px; }"_s.arg(styleSheetColor(theme.colors.raisedSurface),
                                       styleSheetColor(theme.colors.faintOutline)));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(12, 10, 12, 12);
  column->setSpacing(6);

  auto* top = new QHBoxLayout();
  top->setSpacing(0);
  auto* sides = new QButtonGroup(card);
  sides->setExclusive(true);
  // The checked state is set before the connection, so building a card writes nothing. A press on
  // the credit side makes both buttons report a change: the debit one with false, which is
  // ignored, and the credit one with true, which stores isDebit = false and updates the totals
  // once.
  const auto segment = [&](const QString& name, const QString& text, bool debit) {
    auto* button = new QPushButton(text, card);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setChecked(line.isDebit == debit);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(voucherSegmentStyle());
    sides->addButton(button);
    connect(button, &QPushButton::toggled, this, [this, index, debit](bool on) {
      if (!on) return;
      lines_[static_cast<std::size_t>(index)].isDebit = debit;
      refreshTotals();
    });
    top->addWidget(button);
  };
  segment(u"jvLineDebit"_s, u"DR (مدين)"_s, true);
  segment(u"jvLineCredit"_s, u"CR (دائن)"_s, false);
  top->addStretch(1);
  // With two lines there is no delete button, so the user cannot go below two; the rebuild after
  // each deletion takes the buttons away when the count drops from 3 to 2.
  if (lines_.size() >= 3) {
    auto* remove = new QToolButton(card);
    remove->setObjectName(u"jvLineDelete"_s);
    remove->setIcon(materialIcon(u"delete_outline", kVoucherDelete));
    remove->setIconSize(QSize(22, 22));
    remove->setAutoRaise(true);
    remove->setCursor(Qt::PointingHandCursor);
    remove->setToolTip(t.deleteLine.pick(arabic));
    remove->setAccessibleName(t.deleteLine.pick(arabic));
    connect(remove, &QToolButton::clicked, this, [this, index] {
      lines_.erase(lines_.begin() + index);
      rebuildLines();
    });
    top->addWidget(remove);
  }
  column->addLayout(top);

  column->addWidget(voucherCaption(t.account.pick(arabic), card));
  auto* account = new QComboBox(card);
  account->setObjectName(u"jvLineAccount"_s);
  account->setAccessibleName(t.account.pick(arabic));
  account->setPlaceholderText(t.account.pick(arabic));
  account->setMinimumHeight(40);
  // Writes the result back, so a choice that is no longer in the account list is dropped from the
  // line as well.
  lines_[static_cast<std::size_t>(index)].accountId =
      showLedgerAccounts(account, accounts_, line.accountId);
  column->addWidget(account);
  QLabel* accountError = voucherFieldError(u"jvLineAccountError"_s, card);
  column->addWidget(accountError);
  connect(account, &QComboBox::currentIndexChanged, this,
          [this, index, account, accountError](int item) {
            std::optional<qint64>& chosen = lines_[static_cast<std::size_t>(index)].accountId;
            // Item -1 means no selection and clears the line's account; otherwise the id stored
            // with the item counts, not its position in the list.
            chosen = item < 0 ? std::nullopt
                              : std::optional<qint64>(account->itemData(item).toLongLong());
            setVoucherFieldError(accountError, {});
          });

  column->addWidget(voucherCaption(t.amount.pick(arabic), card));
  auto* amount = new QLineEdit(line.amountText, card);
  amount->setObjectName(u"jvLineAmount"_s);
  amount->setAccessibleName(t.amount.pick(arabic));
  amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  amount->setMinimumHeight(40);
  QFont mono = figuresFont(14);
  mono.setStyleHint(QFont::Monospace);
  amount->setFont(mono);
  column->addWidget(amount);
  QLabel* amountError = voucherFieldError(u"jvLineAmountError"_s, card);
  column->addWidget(amountError);
  connect(amount, &QLineEdit::textChanged, this, [this, index, amountError](const QString& text) {
    lines_[static_cast<std::size_t>(index)].amountText = text;
    setVoucherFieldError(amountError, {});
    refreshTotals();
  });
  return card;
}

// cards_ and lines_ have the same length and order here, as every insertion or deletion is
// followed by rebuildLines(). A line whose account vanished ends up with none, and validate() then
// asks for it again.
void JournalVoucherDialog::showAccounts() {
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    auto* combo = cards_[i]->findChild<QComboBox*>(u"jvLineAccount"_s);
    lines_[i].accountId = showLedgerAccounts(combo, accounts_, lines_[i].accountId);
  }
}

void JournalVoucherDialog::refreshTotals() {
  const JournalVoucherTexts& t = journalVoucherTexts();
  const bool arabic = isArabic();
  const JournalVoucherTotals totals = journalVoucherTotals(lines_);
  const VoucherColours& colours = totals.isBalanced() ? kBalancedColours : kUnbalancedColours;
  // "1500.00 YER" reads left to right inside the Arabic line too.
  const auto sum = [arabic](Money amount) {
    const QString text = QString::fromStdString(amount.toFixed(2)) + u" YER"_s;
    return arabic ? u"\u2066"_s + text + u"\u2069"_s : text;
  };
  debits_->setText(t.debits.pick(arabic) + sum(totals.debits));
  credits_->setText(t.credits.pick(arabic) + sum(totals.credits));
  for (QLabel* label : {debits_, credits_}) setTextColor(label, colours.text);
  const QString icon = totals.isBalanced() ? u"check_circle"_s : u"cancel"_s;
  balanceIcon_->setPixmap(materialIconPixmap(icon, colours.icon, 30, devicePixelRatioF()));
  balanceIcon_->setProperty("iconName", icon);
  balanceIcon_->setProperty("iconColour", colours.icon);
  totals_->setStyleSheet(u"QFrame#jvTotals { background: %1; border-radius: 12px; }"_s.arg(
      styleSheetColor(colours.background)));
}

// Goes through every field without stopping at the first failure, so all errors show at once and
// those put right since the last attempt are cleared. Whether the voucher balances is not judged
// here.
bool JournalVoucherDialog::validate() {
  const JournalVoucherTexts& t = journalVoucherTexts();
  const bool arabic = isArabic();
  bool valid = true;
  const auto check = [&valid](QLabel* error, bool ok, const QString& text) {
    setVoucherFieldError(error, ok ? QString() : text);
    valid = valid && ok;
  };
  check(memoError_, !memo_->text().trimmed().isEmpty(), t.required.pick(arabic));
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    const JournalVoucherLine& line = lines_[i];
    check(cards_[i]->findChild<QLabel*>(u"jvLineAccountError"_s), line.accountId.has_value(),
          t.required.pick(arabic));
    // Text that does not parse fails, and so does zero or a negative amount: the side of a line
    // comes from isDebit, not from a sign.
    const std::optional<Money> amount = Money::parse(toStd(line.amountText.trimmed()));
    check(cards_[i]->findChild<QLabel*>(u"jvLineAmountError"_s), amount && *amount > Money(),
          t.invalidAmount.pick(arabic));
  }
  return valid;
}

// The order matters: a running submission keeps a second press from posting twice, field errors
// come before the balance message, and beginSubmission() is reached only when both tests pass.
void JournalVoucherDialog::submitJournalVoucher() {
  if (isSubmitting() || !notifier_) return;
  if (!validate()) return;
  const bool arabic = isArabic();
  if (!isBalanced()) {
    showCashMessage(voucher_texts::unbalanced.pick(arabic), false);
    return;
  }
  beginSubmission();
  // Built before the wait begins, so the voucher sent is the one just checked, whatever happens to
  // the dialog meanwhile.
  Json voucher = journalVoucherJson(memo_->text(), todayOnThisMachine(), lines_);
  // The dialog can be destroyed while the post is awaited, so the coroutine holds a guarded
  // pointer to it and touches it for the report only after endSubmission() has returned true.
  launch([self = QPointer<JournalVoucherDialog>(this), notifier = notifier_,
          voucher = std::move(voucher), arabic]() -> QCoro::Task<> {
    if (!notifier) {
      endSubmission(self);
      co_return;
    }
    const FinanceOutcome outcome = co_await notifier->postJournalVoucher(voucher);
    if (!endSubmission(self)) co_return;
    self->finishWrite(voucherReport(outcome, voucher_texts::posted, arabic));
  });
}

}  // namespace hc
