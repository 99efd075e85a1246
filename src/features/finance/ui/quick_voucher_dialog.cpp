/*
 * Shows a form for a journal voucher between two fixed accounts and hands what was typed to
 * submitQuickVoucher. The constructor lays out widgets without text; all wording is set in
 * retranslate, which runs again when the language or the chart of accounts changes. post bundles
 * the typed text with two callbacks, one to close the dialog and one to report on the screen
 * behind it, then awaits the submission in a coroutine. Dialog and screen can each go away during
 * that wait, so the callbacks check them before use.
 */
#include "features/finance/ui/quick_voucher_dialog.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/state/chart_of_accounts_notifier.h"
#include "features/finance/state/quick_voucher_action.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/message_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

struct QuickVoucherTexts {
  Bilingual title{u"إنشاء قيد يومية متزن"_s, u"Create Balanced Journal Voucher"_s};
  Bilingual memo{u"البيان / الشرح"_s, u"Voucher Memo"_s};
  Bilingual memoHint{u"مثلاً: تسوية نقدية..."_s, u"e.g. Cash settlement..."_s};
  Bilingual amount{u"المبلغ (YER)"_s, u"Amount (YER)"_s};
  Bilingual debit{u"الحساب المدين: "_s, u"Debit account: "_s};
  Bilingual credit{u"الحساب الدائن: "_s, u"Credit account: "_s};
  Bilingual notLoaded{u"الحساب رقم %1"_s, u"Account #%1"_s};
  Bilingual cancel{u"إلغاء"_s, u"Cancel"_s};
  Bilingual post{u"ترحيل القيد"_s, u"Post Voucher"_s};
};

const QuickVoucherTexts& quickVoucherTexts() {
  static const QuickVoucherTexts texts;
  return texts;
}

// "1010 · Cash" for an account of the loaded chart, else "Account #1".
QString quickVoucherAccountText(const ChartOfAccountsNotifier* notifier, qint64 id,
                                const QString& code) {
  // The chart may not be loaded or may lack the account, in which case the id alone has to serve.
  // The parameter code is the language code handed to pick, not the account's own code.
  if (notifier) {
    for (const LedgerAccount& account : notifier->state().accounts) {
      if (account.id == id) return account.code + u" · "_s + account.displayName();
    }
  }
  return quickVoucherTexts().notLoaded.pick(code).arg(id);
}

}  // namespace

// screen is where post's messages appear; parent is the Qt parent. openQuickVoucherDialog passes
// the same widget for both.
QuickVoucherDialog::QuickVoucherDialog(ChartOfAccountsNotifier& notifier, QWidget* screen,
                                       QWidget* parent)
    : QWidget(parent), notifier_(&notifier), screen_(screen) {
  setObjectName(u"quickVoucherDialog"_s);
  setMinimumWidth(440);
  styleAsCard(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(10);
  title_ = new QLabel(this);
  title_->setObjectName(u"quickVoucherTitle"_s);
  applyTextStyle(title_, TextRole::titleLarge);
  column->addWidget(title_);

  // Adds a caption and an edit to the column and returns the edit; the caption goes out through
  // label because retranslate must reach it later.
  const auto field = [this, column](const QString& name, QLabel** label) {
    *label = new QLabel(this);
    applyTextStyle(*label, TextRole::labelLarge, ColorRole::subdued);
    column->addWidget(*label);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setMinimumHeight(42);
    column->addWidget(edit);
    return edit;
  };
  memo_ = field(u"quickVoucherMemo"_s, &memoLabel_);
  amount_ = field(u"quickVoucherAmount"_s, &amountLabel_);
  amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);

  const auto accountLine = [this, column](const QString& name) {
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    applyTextStyle(label, TextRole::bodyMedium, ColorRole::subdued);
    column->addWidget(label);
    return label;
  };
  column->addSpacing(4);
  debit_ = accountLine(u"quickVoucherDebitAccount"_s);
  credit_ = accountLine(u"quickVoucherCreditAccount"_s);

  auto* actions = new QHBoxLayout();
  actions->addStretch(1);
  cancel_ = new QPushButton(this);
  cancel_->setObjectName(u"quickVoucherCancel"_s);
  cancel_->setFlat(true);
  connect(cancel_, &QPushButton::clicked, this, [this] { CentredDialog::dismissOf(this); });
  actions->addWidget(cancel_);
  post_ = new QPushButton(this);
  post_->setObjectName(u"quickVoucherPost"_s);
  post_->setDefault(true);
  connect(post_, &QPushButton::clicked, this, &QuickVoucherDialog::post);
  actions->addWidget(post_);
  column->addLayout(actions);

  // While the chart is not loaded the account lines show bare ids; a new state swaps in code and
  // name. With this as context the connection ends with the dialog.
  connect(&notifier, &ChartOfAccountsNotifier::stateChanged, this, [this] { retranslate(); });
  followLanguage(this, [this] { retranslate(); });
  memo_->setFocus();
}

// Sets captions, placeholder and accessible names but not the text of memo_ or amount_, so a
// language switch or a chart reload loses nothing typed.
void QuickVoucherDialog::retranslate() {
  const QuickVoucherTexts& t = quickVoucherTexts();
  const QString code = currentLanguageCode();
  title_->setText(t.title.pick(code));
  memoLabel_->setText(t.memo.pick(code));
  memo_->setPlaceholderText(t.memoHint.pick(code));
  memo_->setAccessibleName(t.memo.pick(code));
  amountLabel_->setText(t.amount.pick(code));
  amount_->setAccessibleName(t.amount.pick(code));
  debit_->setText(t.debit.pick(code) + quickVoucherAccountText(notifier_, kDebitAccountId, code));
  credit_->setText(t.credit.pick(code) +
                   quickVoucherAccountText(notifier_, kCreditAccountId, code));
  cancel_->setText(t.cancel.pick(code));
  post_->setText(t.post.pick(code));
}

void QuickVoucherDialog::post() {
  if (!notifier_) return;
  // Copies for the callbacks, which may run after the dialog and its members have been destroyed.
  QPointer<QuickVoucherDialog> self(this);
  QPointer<QWidget> screen = screen_;
  QuickVoucherEntry entry{.screen = screen.data(),
                          .memo = memo_->text(),
                          .amount = amount_->text(),
                          .closeDialog =
                              [self] {
                                if (self) CentredDialog::closeWith(self, true);
                              },
                          .showMessage =
                              [screen](const QString& text, bool success) {
                                // The message goes to the screen, not the dialog, so it can
                                // outlast the dialog; with the screen gone there is nowhere to
                                // show it.
                                if (!screen) return;
                                if (success) {
                                  showSuccessMessage(screen, text);
                                } else {
                                  showErrorMessage(screen, text);
                                }
                              }};
  QPointer<ChartOfAccountsNotifier> notifier = notifier_;
  // Read once at the press, so this voucher keeps one language even if the interface is switched
  // during the wait.
  const bool arabic = isArabicUi();
  launch([notifier, entry = std::move(entry), arabic]() -> QCoro::Task<> {
    // Tested again because the coroutine holds only a weak pointer, and submitQuickVoucher takes
    // the notifier itself.
    if (notifier) {
      co_await submitQuickVoucher(*notifier, entry, QuickVoucherDialog::kDebitAccountId,
                                  QuickVoucherDialog::kCreditAccountId, arabic);
    }
  });
}

// Uses screen three ways: as the widget to open over, as the Qt parent and as the target of post's
// messages.
CentredDialog* openQuickVoucherDialog(QWidget* screen, ChartOfAccountsNotifier& notifier) {
  return CentredDialog::open(screen, new QuickVoucherDialog(notifier, screen));
}

}  // namespace hc
