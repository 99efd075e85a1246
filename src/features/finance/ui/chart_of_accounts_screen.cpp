/*
 * Shows the ledger's accounts as a filtered list of cards, with a search field, type chips and a
 * button for a manual voucher. A typed search, a chosen chip and a new notifier state all end in
 * render(), which filters the notifier's accounts afresh, hands the rows to the list model if they
 * differ and picks the page to show. The list then calls back for the rows it needs, and buildCard
 * makes their cards. A language change runs retranslate() for the fixed texts and then render(),
 * since each row carries its language. The notifier is held by a QPointer, so render() and the
 * reload actions check it before use.
 */
#include "features/finance/ui/chart_of_accounts_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/line_start.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/state/chart_of_accounts_notifier.h"
#include "features/finance/ui/finance_ui_parts.h"
#include "features/finance/ui/quick_voucher_dialog.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/floating_corner.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/pull_to_refresh.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

struct ChartOfAccountsTexts {
  Bilingual title{u"دليل وشجرة الحسابات (COA)"_s, u"Chart of Accounts (COA)"_s};
  Bilingual refresh{u"تحديث"_s, u"Refresh"_s};
  Bilingual search{u"بحث برقم الحساب أو الاسم (مثلاً: 1010 أو النقدية)..."_s,
                   u"Search by code or title..."_s};
  Bilingual all{u"الكل"_s, u"All"_s};
  Bilingual empty{u"لا توجد حسابات مطابقة للبحث"_s, u"No matching accounts found."_s};
  Bilingual voucher{u"قيد يومية يدوي"_s, u"New Manual Voucher"_s};
};

// Built on the first call and kept until the program ends, so callers may hold the reference.
const ChartOfAccountsTexts& chartOfAccountsTexts() {
  static const ChartOfAccountsTexts texts;
  return texts;
}

// Used twice: as the height of the floating button and in the list's bottom padding, so the two
// stay in step.
constexpr int kCoaVoucherHeight = 52;

// The chip is checkable, so a click flips it before the clicked handler runs; render() then sets
// the checked state again from selectedType_, which is what decides.
QPushButton* coaChip(const QString& objectName, QWidget* parent) {
  auto* chip = new QPushButton(parent);
  chip->setObjectName(objectName);
  chip->setCheckable(true);
  chip->setAutoDefault(false);
  chip->setCursor(Qt::PointingHandCursor);
  chip->setFont(interfaceFont(13, QFont::DemiBold));
  // Each chip keeps its width: the row scrolls rather than squeezing them.
  chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  const Theme& theme = currentTheme();
  chip->setStyleSheet(
      u"QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 16px;"
      u" padding: 4px 14px; }"
      u"QPushButton:checked { background: %4; color: %5; border-color: %5; }"_s.arg(
          styleSheetColor(theme.colors.surface), styleSheetColor(theme.colors.onSurface),
          styleSheetColor(theme.colors.outline),
          styleSheetColor(withOpacity(theme.colors.primary, 0.15)),
          styleSheetColor(theme.colors.primary)));
  return chip;
}

}  // namespace

// One pass that copies the matches and keeps the input's order. Only the comparison with `name` is
// lowered on both sides: "CASH" finds "Cash on hand" there, while codes and nameAr are compared as
// typed.
std::vector<LedgerAccount> filterLedgerAccounts(const std::vector<LedgerAccount>& accounts,
                                                const QString& search,
                                                std::optional<AccountType> type) {
  std::vector<LedgerAccount> shown;
  const QString lowered = search.toLower();
  for (const LedgerAccount& account : accounts) {
    // A match may sit anywhere in the text, so "10" finds both "1010" and "2100".
    // QString::contains is true for an empty search, which is how an empty field lets every
    // account through.
    const bool matches = account.code.contains(search) ||
                         account.name.toLower().contains(lowered) ||
                         account.nameAr.contains(search);
    // Without a type the second test passes by itself; with one, both the text and the type have
    // to match.
    if (matches && (!type || account.accountType == *type)) shown.push_back(account);
  }
  return shown;
}

// Builds the widgets from top to bottom and connects them last to the notifier and the language.
// The fixed texts are left to retranslate(), so a new label needs a line there and not only here.
ChartOfAccountsScreen::ChartOfAccountsScreen(Router& router, ChartOfAccountsNotifier* notifier,
                                             QWidget* parent)
    : QWidget(parent), notifier_(notifier ? notifier : &chartOfAccountsProvider().get()) {
  setObjectName(u"chartOfAccountsScreen"_s);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  const FinanceAppBar bar = makeFinanceAppBar(this, router, u"coaTitle"_s, u"coaRefresh"_s);
  title_ = bar.title;
  refresh_ = bar.refresh;
  // The click does not wait for the load: its progress comes back through stateChanged and
  // render().
  connect(refresh_, &QToolButton::clicked, this, [this] {
    if (notifier_) fireAndForget(notifier_->loadAll());
  });
  root->addWidget(bar.bar);

  auto* filters = new QWidget(this);
  filters->setObjectName(u"coaFilters"_s);
  auto* filterColumn = new QVBoxLayout(filters);
  filterColumn->setContentsMargins(16, 12, 16, 4);
  filterColumn->setSpacing(10);
  search_ = new QLineEdit(filters);
  search_->setObjectName(u"coaSearch"_s);
  search_->setMinimumHeight(44);
  search_->setClearButtonEnabled(true);
  search_->addAction(materialIcon(u"search", currentTheme().colors.subdued),
                     QLineEdit::LeadingPosition);
  // The text is trimmed before it is kept, so " 1010 " still finds code 1010. Filtering runs on
  // each keystroke over the accounts already loaded and sends no request.
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    searchText_ = text.trimmed();
    render();
  });
  filterColumn->addWidget(search_);

  auto* chipScroll = new QScrollArea(filters);
  chipScroll->setObjectName(u"coaChipScroll"_s);
  chipScroll->setFrameShape(QFrame::NoFrame);
  // The row widget fills the scroll area when there is room, with the stretch at its end taking
  // the spare width; when the chips need more, the horizontal bar appears.
  chipScroll->setWidgetResizable(true);
  chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  chipScroll->setFixedHeight(52);
  auto* chipRow = new QWidget;
  auto* chips = new QHBoxLayout(chipRow);
  chips->setContentsMargins(0, 4, 0, 4);
  chips->setSpacing(8);
  allChip_ = coaChip(u"coaChipAll"_s, chipRow);
  // A click on "All" while it is checked unchecks it for a moment; selectType renders, and
  // render() checks it again because no type is chosen.
  connect(allChip_, &QPushButton::clicked, this, [this] { selectType(std::nullopt); });
  chips->addWidget(allChip_);
  // The chips follow the order of kAccountTypes, while typeChips_ is a map sorted by the enum's
  // value. Only the layout decides what the user sees, so loops over the map must not rely on
  // display order.
  for (AccountType type : kAccountTypes) {
    QPushButton* chip = coaChip(u"coaChip_"_s + serverCode(type).toLower(), chipRow);
    // `checked` is the state after the click. Pressing the chosen chip again therefore arrives as
    // false and falls back to "All", while pressing another chip arrives as true and replaces the
    // type.
    connect(chip, &QPushButton::clicked, this, [this, type](bool checked) {
      selectType(checked ? std::optional(type) : std::nullopt);
    });
    chips->addWidget(chip);
    typeChips_[type] = chip;
  }
  chips->addStretch(1);
  chipScroll->setWidget(chipRow);
  filterColumn->addWidget(chipScroll);
  root->addWidget(filters);

  body_ = new QStackedWidget(this);
  loading_ = makeFinanceBusyPage(u"coaLoading"_s, body_);
  body_->addWidget(loading_);
  // The key names a row by account id and code, such as "7:1010", and leaves out the balance and
  // the language. A reloaded account with a new balance thus keeps its key, and the stamp below
  // tells that its content differs.
  rows_ = new RowListModel<AccountRow>(
      [](const AccountRow& row) {
        return QString::number(row.account.id) + u':' + row.account.code;
      },
      this);
  list_ = new LazyListView;
  list_->setObjectName(u"coaAccountList"_s);
  // The bottom padding is 16 + 52 + 24 = 92 pixels, so the last card can be scrolled clear of the
  // floating voucher button.
  list_->setPadding(QMargins(16, 8, 16, 16 + kCoaVoucherHeight + 24));
  list_->setSpacing(10);
  list_->setModel(
      rows_, [] { return new CardSlot; },
      [this](QWidget* row, int index) {
        const AccountRow& shown = rows_->at(index);
        // The stamp hashes the account's JSON together with the language, so a changed field in
        // that JSON or a switch of language gives the slot a new stamp to compare. Anything new
        // that buildCard draws from elsewhere has to be added here too, or an old card could stay.
        const std::size_t stamp =
            qHash(fromStd(shown.account.toJson().dump()) + u'|' + shown.language);
        static_cast<CardSlot*>(row)->show(stamp, [this, &shown] { return buildCard(shown); });
      });
  QScrollArea* page = lazyListPage(list_, u"coaAccountPage"_s);
  // The callback captures its own QPointer to the notifier instead of the screen. It awaits
  // loadAll, so the coroutine ends when the load does, and it ends at once if the notifier is
  // gone.
  pull_ = new PullToRefresh(
      page,
      [notifier = notifier_]() -> QCoro::Task<> {
        if (notifier) co_await notifier->loadAll();
      },
      body_);
  pull_->setShortcutScope(this);
  // The pull area wraps only the list page. While the ring or the empty text is the current page
  // it is hidden, and the refresh button in the bar stays available.
  body_->addWidget(pull_);
  empty_ = makeFinanceEmptyText(u"coaEmpty"_s, body_);
  body_->addWidget(empty_);
  root->addWidget(body_, 1);

  voucher_ = makeFinanceFloatingButton(u"coaNewVoucher"_s, u"credit_card",
                                       currentTheme().colors.primary, this);
  connect(voucher_, &QPushButton::clicked, this, &ChartOfAccountsScreen::openQuickVoucher);

  // The handler takes nothing from the signal; render() reads the notifier's current state itself.
  connect(notifier_, &ChartOfAccountsNotifier::stateChanged, this, [this] { render(); });
  // retranslate() does not touch the cards. The render() after it makes rows with the new
  // language, which differ from the old ones and so reach the list.
  followLanguage(this, [this] {
    retranslate();
    render();
  });
}

ChartOfAccountsNotifier& ChartOfAccountsScreen::notifier() const {
  return *notifier_;
}

bool ChartOfAccountsScreen::showsProgress() const {
  return body_->currentWidget() == loading_;
}

std::vector<QWidget*> ChartOfAccountsScreen::accountCards() const {
  return slotCards(*list_);
}

// `at` throws std::out_of_range for a type without a chip, that is, one not listed in
// kAccountTypes.
QPushButton* ChartOfAccountsScreen::chip(std::optional<AccountType> type) const {
  return type ? typeChips_.at(*type) : allChip_;
}

void ChartOfAccountsScreen::openQuickVoucher() {
  if (notifier_) openQuickVoucherDialog(this, *notifier_);
}

// The single place where the chosen type changes. The chips' look and the list both follow from
// the render() here, so callers need not set any chip themselves.
void ChartOfAccountsScreen::selectType(std::optional<AccountType> type) {
  selectedType_ = type;
  render();
}

// Sets the texts that belong to the screen itself; those on the cards come from buildCard.
void ChartOfAccountsScreen::retranslate() {
  const ChartOfAccountsTexts& t = chartOfAccountsTexts();
  const QString code = currentLanguageCode();
  const bool arabic = isArabicCode(code);
  title_->setText(t.title.pick(code));
  refresh_->setToolTip(t.refresh.pick(code));
  search_->setPlaceholderText(t.search.pick(code));
  search_->setAccessibleName(t.search.pick(code));
  allChip_->setText(t.all.pick(code));
  for (const auto& [type, chip] : typeChips_) chip->setText(accountTypeLabel(type, arabic));
  empty_->setText(t.empty.pick(code));
  voucher_->setText(t.voucher.pick(code));
  // The label's width changes with the language, so the button is sized and placed again after its
  // text is set, not before.
  voucher_->adjustSize();
  placeVoucherButton();
}

// Brings chips, rows and page in line with the current state, search and type. It changes none of
// these three, so it can be called again at any time.
void ChartOfAccountsScreen::render() {
  if (!notifier_) return;
  const ChartOfAccountsState& state = notifier_->state();
  allChip_->setChecked(!selectedType_);
  // An empty optional equals no type, so all of these are unchecked when "All" is chosen, and
  // exactly one is checked otherwise. setChecked does not emit clicked, so this does not call
  // selectType again.
  for (const auto& [type, chip] : typeChips_) chip->setChecked(selectedType_ == type);

  const std::vector<LedgerAccount> shown =
      filterLedgerAccounts(state.accounts, searchText_, selectedType_);
  const QString code = currentLanguageCode();
  std::vector<AccountRow> rows;
  rows.reserve(shown.size());
  for (const LedgerAccount& account : shown) rows.push_back({account, code});
  // Rows are compared by account and language, and an equal list is not set again. A state change
  // that leaves the shown accounts alone, such as the loading flag turning on, thus does not
  // disturb the list.
  if (rows != rows_->rows()) rows_->setRows(std::move(rows));

  // Loading comes first, so the ring covers even accounts already present. The empty text appears
  // only after loading, and it stands both for a ledger without accounts and for a filter that
  // matches none.
  if (state.isLoading) {
    body_->setCurrentWidget(loading_);
  } else {
    body_->setCurrentWidget(shown.empty() ? static_cast<QWidget*>(empty_) : pull_);
  }
}

// Makes a new card from the row alone, taking the language from the row and not from the
// application, so that the card agrees with the stamp it was built for.
QWidget* ChartOfAccountsScreen::buildCard(const AccountRow& row) const {
  const LedgerAccount& account = row.account;
  const bool arabic = isArabicCode(row.language);
  const QColor colour = accountTypeColour(account.accountType);
  auto* content = new QWidget;
  auto* line = new QHBoxLayout(content);
  line->setContentsMargins(16, 12, 16, 12);
  line->setSpacing(14);

  auto* code = new QLabel(account.code, content);
  code->setObjectName(u"coaAccountCode"_s);
  code->setFixedSize(50, 50);
  code->setAlignment(Qt::AlignCenter);
  code->setFont(interfaceFont(13, QFont::Bold));
  code->setStyleSheet(
      u"QLabel { color: %1; background: %2; border: 1px solid %3;"
      u" border-radius: 12px; }"_s.arg(styleSheetColor(colour),
                                       styleSheetColor(withOpacity(colour, 0.12)),
                                       styleSheetColor(withOpacity(colour, 0.30))));
  line->addWidget(code);

  // The side the reading starts from, whatever script the name is in.
  const Qt::Alignment start = lineStartAlignment(arabic) | Qt::AlignVCenter;
  auto* texts = new QVBoxLayout();
  texts->setSpacing(2);
  auto* name = new QLabel(account.displayName(), content);
  name->setObjectName(u"coaAccountName"_s);
  name->setWordWrap(true);
  name->setAlignment(start);
  name->setFont(interfaceFont(15, QFont::Bold));
  setTextColor(name, currentTheme().colors.onSurface);
  texts->addWidget(name);
  auto* group = new QLabel(
      accountTypeLabel(account.accountType, arabic) + u" • "_s + account.currency, content);
  group->setObjectName(u"coaAccountGroup"_s);
  group->setAlignment(start);
  group->setFont(interfaceFont(12));
  setTextColor(group, finance_colours::grey);
  texts->addWidget(group);
  line->addLayout(texts, 1);

  // The balance is written with two decimals and the currency after it, such as "1500.00 YER"; the
  // sign is tested on the amount itself and not on the rounded text.
  auto* balance =
      new QLabel(fromStd(account.currentBalance.toFixed(2)) + u' ' + account.currency, content);
  balance->setObjectName(u"coaAccountBalance"_s);
  balance->setFont(interfaceFont(15, QFont::Bold));
  setTextColor(balance, account.currentBalance < Money() ? finance_colours::red
                                                         : currentTheme().colors.onSurface);
  line->addWidget(balance);

  auto* card = new AppCard(content);
  card->setObjectName(u"coaAccountCard"_s);
  // Ties the card back to its account, since the labels on it do not show the id.
  card->setProperty("accountId", account.id);
  return card;
}

// The width follows the button's current text through its size hint, while the height is fixed to
// the value the list's padding counts on.
void ChartOfAccountsScreen::placeVoucherButton() {
  placeFloatingButton(voucher_, QSize(voucher_->sizeHint().width(), kCoaVoucherHeight));
}

// The button floats outside the root layout, so nothing else moves it when the screen changes
// size.
void ChartOfAccountsScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeVoucherButton();
}

void ChartOfAccountsScreen::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A flip between left-to-right and right-to-left does not in itself resize the screen, so
  // resizeEvent cannot be relied on to move the button.
  if (event->type() == QEvent::LayoutDirectionChange) placeVoucherButton();
}

}  // namespace hc
