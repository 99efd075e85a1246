/*
 * Lists the expenses under three tabs, lets a card be expanded, and sends the approval or
 * rejection of a pending one. The notifier's expenses pass through render(), which filters them by
 * tab and turns them into ExpenseRow values for the list model; the lazy list then fills its slots
 * with cards from buildCard(). What a card needs beyond the expense, namely language, expansion
 * and a running decision, is stored in the row. Taps and buttons therefore change expanded_ or
 * deciding_ and call render() again rather than editing a card.
 */
#include "features/finance/ui/expense_ledger_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/line_start.h"
#include "core/i18n/locale_notifier.h"
#include "core/json.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/state/finance_notifier.h"
#include "features/finance/ui/finance_ui_parts.h"
#include "features/finance/ui/log_expense_sheet.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/floating_corner.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/pull_to_refresh.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

struct ExpenseLedgerTexts {
  Bilingual title{u"سجل المصروفات"_s, u"Expense Ledger"_s};
  Bilingual refresh{u"تحديث"_s, u"Refresh"_s};
  Bilingual all{u"الكل"_s, u"All"_s};
  Bilingual pending{u"قيد الانتظار"_s, u"Pending"_s};
  Bilingual approved{u"معتمدة"_s, u"Approved"_s};
  Bilingual empty{u"لا توجد مصروفات مسجلة."_s, u"No expenses found."_s};
  Bilingual logExpense{u"تسجيل مصروف"_s, u"Log Expense"_s};
  Bilingual loggedBy{u"سجل بواسطة:"_s, u"Logged by:"_s};
  Bilingual paySupplier{u"تسديد دفعة للمورد"_s, u"PAY SUPPLIER DEBT"_s};
  Bilingual approve{u"اعتماد وصرف"_s, u"APPROVE & PAY"_s};
  Bilingual reject{u"رفض"_s, u"Reject"_s};
  Bilingual pendingSync{u"بانتظار المزامنة: يمكن اعتماده أو رفضه بعد وصوله إلى الخادم."_s,
                        u"Pending sync: it can be approved or rejected once it reaches the "
                        u"server."_s};
};

const ExpenseLedgerTexts& expenseLedgerTexts() {
  static const ExpenseLedgerTexts texts;
  return texts;
}

// Used for the floating button's height and for the space kept free below the last card, so the
// two stay in step.
constexpr int kExpenseLogHeight = 52;

// The icon and colour of a card: approved green, an unpaid supplier debt
// indigo with the truck, anything else orange.
struct ExpenseLook {
  const char16_t* icon;
  QColor colour;
};

// Approval is tested first, so a supplier debt that has been approved gets the green receipt and
// not the indigo truck.
ExpenseLook expenseLook(const ExpenseRecord& expense) {
  if (expense.status == u"approved"_s) return {u"receipt", finance_colours::green};
  if (isSupplierPayable(expense)) return {u"local_shipping", finance_colours::indigo};
  return {u"receipt", finance_colours::orange};
}

// The pending tab takes every status other than "approved", whereas buildCard() offers a decision
// only for exactly "pending".
bool expenseInTab(const ExpenseRecord& expense, int tab) {
  switch (tab) {
    case ExpenseLedgerScreen::pending: return expense.status != u"approved"_s;
    case ExpenseLedgerScreen::approved: return expense.status == u"approved"_s;
    default: return true;
  }
}

}  // namespace

// An exact, case-sensitive match on the stored category name, whatever the screen's language. It
// decides the truck icon, the indigo title and border, and the wording of the approve button.
bool isSupplierPayable(const ExpenseRecord& expense) {
  return expense.categoryName == u"B2B Supplier Payables"_s;
}

ExpenseLedgerScreen::ExpenseLedgerScreen(Router& router, FinanceNotifier* notifier, QWidget* parent)
    : QWidget(parent), notifier_(notifier ? notifier : &financeProvider().watch(this)) {
  setObjectName(u"expenseLedgerScreen"_s);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  const FinanceAppBar bar =
      makeFinanceAppBar(this, router, u"expenseLedgerTitle"_s, u"expenseLedgerRefresh"_s);
  title_ = bar.title;
  refresh_ = bar.refresh;
  connect(refresh_, &QToolButton::clicked, this, [this] {
    if (notifier_) fireAndForget(notifier_->loadExpenses());
  });
  root->addWidget(bar.bar);

  tabs_ = new QTabBar(this);
  tabs_->setObjectName(u"expenseLedgerTabs"_s);
  tabs_->setExpanding(true);
  tabs_->setDrawBase(false);
  tabs_->setFont(interfaceFont(14, QFont::DemiBold));
  // The tabs start without text; retranslate() names them, using the same indexes expenseInTab()
  // tests. They are added before the connection below because the first addTab() on an empty bar
  // emits currentChanged, and render() would then run before the model and the pages exist.
  for (int i = 0; i < 3; ++i) tabs_->addTab(QString());
  tabs_->setStyleSheet(
      u"QTabBar::tab { padding: 12px 8px; border: none; border-bottom: 3px solid transparent; }"
      u"QTabBar::tab:selected { border-bottom: 3px solid %1; }"_s.arg(
          styleSheetColor(finance_colours::amber)));
  connect(tabs_, &QTabBar::currentChanged, this, [this] { render(); });
  root->addWidget(tabs_);

  body_ = new QStackedWidget(this);
  loading_ = makeFinanceBusyPage(u"expenseLedgerLoading"_s, body_);
  body_->addWidget(loading_);
  // Rows are identified by expense id, which stays the same when a card is expanded or its status
  // changes.
  rows_ = new RowListModel<ExpenseRow>(
      [](const ExpenseRow& row) { return QString::number(row.expense.id); }, this);
  list_ = new LazyListView;
  list_->setObjectName(u"expenseList"_s);
  // The bottom padding is 16 + 52 + 24 = 92 px, so the last card can be scrolled clear of the
  // floating button.
  list_->setPadding(QMargins(16, 12, 16, 16 + kExpenseLogHeight + 24));
  list_->setSpacing(10);
  list_->setModel(
      rows_, [] { return new CardSlot; },
      [this](QWidget* slot, int index) {
        const ExpenseRow& shown = rows_->at(index);
        const ExpenseRecord& e = shown.expense;
        // Gathers the values buildCard() reads from the row, and their hash goes to the slot
        // together with the builder. A row field newly used by the card belongs in this list too.
        // The separator keeps neighbouring values apart: "1" and "23" would otherwise join to the
        // same text as "12" and "3".
        const QString print = QStringList{QString::number(e.id),
                                          e.categoryName,
                                          fromStd(e.amount.toFixed(4)),
                                          e.currency,
                                          e.date,
                                          e.description,
                                          e.status,
                                          e.loggedByName,
                                          QString::number(e.pendingSync),
                                          shown.language,
                                          QString::number(shown.expanded),
                                          QString::number(shown.deciding)}
                                  .join(u'\x1f');
        // The builder refers to the row inside the model, so it must not be kept beyond the next
        // setRows().
        static_cast<CardSlot*>(slot)->show(qHash(print),
                                           [this, &shown] { return buildCard(shown); });
      });
  QScrollArea* page = lazyListPage(list_, u"expenseListPage"_s);
  // Unlike the refresh button, the pull waits for the load, so its task ends only when
  // loadExpenses() has finished.
  pull_ = new PullToRefresh(
      page,
      [notifier = notifier_]() -> QCoro::Task<> {
        if (notifier) co_await notifier->loadExpenses();
      },
      body_);
  pull_->setShortcutScope(this);
  body_->addWidget(pull_);
  empty_ = makeFinanceEmptyText(u"expenseLedgerEmpty"_s, body_);
  body_->addWidget(empty_);
  root->addWidget(body_, 1);

  log_ =
      makeFinanceFloatingButton(u"expenseLogButton"_s, u"add", currentTheme().colors.primary, this);
  connect(log_, &QPushButton::clicked, this, &ExpenseLedgerScreen::openLogExpense);

  connect(notifier_, &FinanceNotifier::stateChanged, this, [this] { render(); });
  // The language is part of each row, so render() after retranslate() also brings the cards into
  // the new language.
  followLanguage(this, [this] {
    retranslate();
    render();
  });
  runAfterFirstFrame(this, [this] {
    if (notifier_) fireAndForget(notifier_->loadExpenses());
  });
}

// Dereferences without a test: callers must know that the notifier still exists.
FinanceNotifier& ExpenseLedgerScreen::notifier() const {
  return *notifier_;
}

bool ExpenseLedgerScreen::showsProgress() const {
  return body_->currentWidget() == loading_;
}

std::vector<QWidget*> ExpenseLedgerScreen::expenseCards() const {
  return slotCards(*list_);
}

// Does nothing once the notifier is gone.
void ExpenseLedgerScreen::openLogExpense() {
  if (notifier_) openLogExpenseSheet(this, *notifier_);
}

// Several cards can be open at once, since expanded_ is a list of ids. render() does not clear it,
// so a card stays open through a reload or a change of tab.
void ExpenseLedgerScreen::toggleExpanded(qint64 expenseId) {
  const auto at = std::find(expanded_.begin(), expanded_.end(), expenseId);
  if (at == expanded_.end()) {
    expanded_.push_back(expenseId);
  } else {
    expanded_.erase(at);
  }
  render();
}

void ExpenseLedgerScreen::retranslate() {
  const ExpenseLedgerTexts& t = expenseLedgerTexts();
  const QString code = currentLanguageCode();
  title_->setText(t.title.pick(code));
  refresh_->setToolTip(t.refresh.pick(code));
  tabs_->setTabText(all, t.all.pick(code));
  tabs_->setTabText(pending, t.pending.pick(code));
  tabs_->setTabText(approved, t.approved.pick(code));
  empty_->setText(t.empty.pick(code));
  log_->setText(t.logExpense.pick(code));
  // The new label may be wider or narrower, so the button is resized and then placed again.
  log_->adjustSize();
  placeLogButton();
}

void ExpenseLedgerScreen::render() {
  if (!notifier_) return;
  const FinanceState& state = notifier_->state();
  const QString code = currentLanguageCode();
  std::vector<ExpenseRow> rows;
  for (const ExpenseRecord& expense : state.expenses) {
    if (!expenseInTab(expense, tabs_->currentIndex())) continue;
    const bool expanded =
        std::find(expanded_.begin(), expanded_.end(), expense.id) != expanded_.end();
    // Every row learns whether any decision is running, not just the one concerned, so the buttons
    // on all cards rest together.
    rows.push_back({expense, code, expanded, deciding_.has_value()});
  }
  // Must be read before the rows are moved into the model, which leaves the local vector
  // unspecified.
  const bool none = rows.empty();
  // Equal rows are not set again, so a state change that leaves this tab's rows as they were does
  // not disturb the list.
  if (rows != rows_->rows()) rows_->setRows(std::move(rows));
  // The progress page appears only while there is nothing to show yet; a reload keeps the present
  // list on screen.
  if (state.isLoading && state.expenses.empty()) {
    body_->setCurrentWidget(loading_);
  } else {
    // The empty text also appears when expenses exist but none belongs to the chosen tab. The cast
    // gives both branches one pointer type.
    body_->setCurrentWidget(none ? static_cast<QWidget*>(empty_) : pull_);
  }
}

// Runs one decision at a time: while deciding_ holds an id, further calls return at once. `action`
// is handed to the notifier unchanged, "approve" or "reject" from the card's buttons.
void ExpenseLedgerScreen::decide(qint64 expenseId, const QString& action) {
  if (!notifier_ || deciding_) return;
  deciding_ = expenseId;
  // Disables the decision buttons before the request starts.
  render();
  QPointer<ExpenseLedgerScreen> self(this);
  QPointer<FinanceNotifier> notifier = notifier_;
  launch([self, notifier, expenseId, action]() -> QCoro::Task<> {
    if (!notifier) co_return;
    const FinanceOutcome outcome = co_await notifier->processExpense(expenseId, action);
    if (!self) co_return;
    // Cleared before render(), which would otherwise build the rows with their buttons still
    // disabled.
    self->deciding_.reset();
    self->render();
    // Only a failed outcome gets a message, in the language in use when the reply arrives.
    if (!outcome) showErrorMessage(self, outcome.message(isArabicUi()));
  });
}

// Builds a complete card from the row alone, without reading expanded_ or deciding_; a change in
// either reaches the card through a new row.
QWidget* ExpenseLedgerScreen::buildCard(const ExpenseRow& row) {
  const ExpenseLedgerTexts& t = expenseLedgerTexts();
  const ExpenseRecord& expense = row.expense;
  const QString& code = row.language;
  const bool arabic = isArabicCode(code);
  const ExpenseLook look = expenseLook(expense);
  const bool supplier = isSupplierPayable(expense);
  // Copied for the click handlers, because the row may have been replaced by the time they run.
  const qint64 id = expense.id;

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(10);
  auto* line = new QHBoxLayout();
  line->setSpacing(14);
  line->addWidget(makeTintedIconBadge(u"expenseIcon"_s, look.icon, look.colour, 44, content), 0,
                  Qt::AlignTop);

  const Qt::Alignment start = lineStartAlignment(arabic) | Qt::AlignVCenter;
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  auto* title = new QLabel(expense.description, content);
  title->setObjectName(u"expenseDescription"_s);
  title->setWordWrap(true);
  title->setAlignment(start);
  title->setFont(interfaceFont(15, QFont::Bold));
  setTextColor(title, supplier ? finance_colours::indigo : currentTheme().colors.onSurface);
  texts->addWidget(title);
  // Each line starts in the screen's reading direction, whatever script it
  // opens with.
  const QString mark = arabic ? u"\u200F"_s : u"\u200E"_s;
  // The direction mark is repeated after the line break because each line settles its direction
  // separately.
  auto* subtitle = new QLabel(mark + expense.categoryName + u" • "_s + expense.date + u'\n' + mark +
                                  t.loggedBy.pick(code) + u' ' + expense.loggedByName,
                              content);
  subtitle->setObjectName(u"expenseSubtitle"_s);
  subtitle->setAlignment(start);
  subtitle->setFont(interfaceFont(12));
  setTextColor(subtitle, currentTheme().colors.subdued);
  texts->addWidget(subtitle);
  line->addLayout(texts, 1);

  auto* trailing = new QVBoxLayout();
  trailing->setSpacing(4);
  // The minus sign is text placed before the amount, marking it as money spent; the record's value
  // is not negated.
  auto* amount = new QLabel(
      u"-"_s + fromStd(realText(expense.amount.toDouble())) + u' ' + expense.currency, content);
  amount->setObjectName(u"expenseAmount"_s);
  amount->setFont(interfaceFont(15, QFont::Bold));
  setTextColor(amount, finance_colours::alarm);
  trailing->addWidget(amount, 0, Qt::AlignTrailing);
  auto* status = new QLabel(expense.status.toUpper(), content);
  status->setObjectName(u"expenseStatus"_s);
  status->setFont(interfaceFont(10, QFont::Bold));
  // The status shares the badge's colour, so both change together when expenseLook() gives another
  // result.
  setTextColor(status, look.colour);
  trailing->addWidget(status, 0, Qt::AlignTrailing);
  line->addLayout(trailing);
  column->addLayout(line);

  // Folded cards and expenses already decided get no action area at all.
  if (row.expanded && expense.status == u"pending"_s) {
    // An expense still waiting for the sync shows a hint instead of buttons, since the server
    // cannot decide on a record it has not received.
    if (expense.pendingSync) {
      auto* hint = new QLabel(t.pendingSync.pick(code), content);
      hint->setObjectName(u"expensePendingSync"_s);
      hint->setWordWrap(true);
      hint->setFont(interfaceFont(12, QFont::DemiBold));
      setTextColor(hint, finance_colours::orange);
      column->addWidget(hint);
    } else {
      auto* actions = new QHBoxLayout();
      actions->setSpacing(10);
      // A supplier debt changes only the label; the press sends the same "approve" action as any
      // other expense.
      auto* approve = new QPushButton(materialIcon(u"check", Qt::white),
                                      (supplier ? t.paySupplier : t.approve).pick(code), content);
      approve->setObjectName(u"expenseApprove"_s);
      approve->setAutoDefault(false);
      approve->setCursor(Qt::PointingHandCursor);
      approve->setMinimumHeight(42);
      approve->setFont(interfaceFont(13, QFont::Bold));
      // Follows the row's flag, so the button also rests while another expense is being decided.
      approve->setEnabled(!row.deciding);
      approve->setStyleSheet(
          u"QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
          u" padding: 0 16px; }"
          u"QPushButton:disabled { background: %2; }"_s.arg(
              styleSheetColor(finance_colours::green),
              styleSheetColor(withOpacity(finance_colours::green, 0.4))));
      connect(approve, &QPushButton::clicked, this, [this, id] { decide(id, u"approve"_s); });
      actions->addWidget(approve, 1);
      auto* reject = new QToolButton(content);
      reject->setObjectName(u"expenseReject"_s);
      reject->setCursor(Qt::PointingHandCursor);
      reject->setIcon(materialIcon(u"close", finance_colours::alarm));
      reject->setIconSize(QSize(22, 22));
      reject->setMinimumSize(42, 42);
      reject->setToolTip(t.reject.pick(code));
      reject->setAccessibleName(t.reject.pick(code));
      reject->setEnabled(!row.deciding);
      reject->setStyleSheet(u"QToolButton { border: 1px solid %1; border-radius: 10px; }"_s.arg(
          styleSheetColor(finance_colours::alarm)));
      connect(reject, &QToolButton::clicked, this, [this, id] { decide(id, u"reject"_s); });
      actions->addWidget(reject);
      column->addLayout(actions);
    }
  }

  auto* card = new AppCard(content);
  card->setObjectName(u"expenseCard"_s);
  card->setProperty("expenseId", id);
  card->setProperty("expanded", row.expanded);
  // The border marks a supplier debt only while it is pending; once decided, the card looks like
  // the others in outline.
  if (supplier && expense.status == u"pending"_s) card->setBorder(finance_colours::indigo, 1.5);
  // A tap goes through toggleExpanded() and render(), so the card is not altered in place.
  card->setOnTap([this, id] { toggleExpanded(id); });
  return card;
}

// The width follows the current label and the height is fixed, so this has to run after each
// change of text, window size or layout direction.
void ExpenseLedgerScreen::placeLogButton() {
  placeFloatingButton(log_, QSize(log_->sizeHint().width(), kExpenseLogHeight));
}

void ExpenseLedgerScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeLogButton();
}

void ExpenseLedgerScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Switching between Arabic and English can mirror the layout without resizing the window, so
  // resizeEvent() alone would not move the button.
  if (event->type() == QEvent::LayoutDirectionChange) placeLogButton();
}

}  // namespace hc
