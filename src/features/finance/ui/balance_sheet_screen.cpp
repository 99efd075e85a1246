/*
 * Shows the reports notifier's balance sheet and lets the user move it to another day. The
 * constructor builds a lasting frame: the title bar, a stack of a busy page and a scrolling page,
 * the date card and two empty statement cards. render fills that frame from the notifier's current
 * state when the state or the language changes, replacing the rows of both cards. A picked day
 * goes the other way, from selectDate to setAsOfDate, and the screen learns of the result through
 * stateChanged. arrangeCards depends on the width alone and runs apart from render.
 */
#include "features/finance/ui/balance_sheet_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/state/financial_reports_notifier.h"
#include "features/finance/ui/finance_status_chip.h"
#include "features/finance/ui/finance_ui_parts.h"
#include "shell/widgets/date_time_picker.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/pull_to_refresh.h"

#include <QBoxLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

struct BalanceSheetTexts {
  Bilingual title{u"الميزانية العمومية (المركز المالي)"_s, u"Balance Sheet (Financial Position)"_s};
  Bilingual balanced{u"الميزان متطابق (A = L + E)"_s, u"Equilibrium Valid"_s};
  Bilingual unbalanced{u"تنبيه: فرق بالميزان"_s, u"Unbalanced"_s};
  Bilingual asOf{u"كما في تاريخ:"_s, u"As of Date:"_s};
  Bilingual selectDate{u"تغيير التاريخ"_s, u"Select Date"_s};
  Bilingual assets{u"الأصول والموجودات (ASSETS)"_s, u"TOTAL ASSETS"_s};
  Bilingual currentAssets{u"الأصول المتداولة (Current Assets):"_s, u"Current Assets:"_s};
  Bilingual nonCurrentAssets{u"الأصول الثابتة (Non-Current Assets):"_s, u"Non-Current Assets:"_s};
  Bilingual totalAssets{u"إجمالي الأصول:"_s, u"TOTAL ASSETS:"_s};
  Bilingual liabilities{u"الخصوم وحقوق الملكية"_s, u"LIABILITIES & EQUITY"_s};
  Bilingual currentLiabilities{u"الالتزامات والخصوم (Liabilities):"_s, u"Current Liabilities:"_s};
  Bilingual equity{u"حقوق الملكية والأرباح المبقاة:"_s, u"Equity & Retained Earnings:"_s};
  Bilingual totalLiabilities{u"مجموع الخصوم والملكية:"_s, u"TOTAL LIABILITIES & EQUITY:"_s};
};

// Both languages stay in one shared object; render picks the language on each pass, so a switch
// needs no reload of the texts.
const BalanceSheetTexts& balanceSheetTexts() {
  static const BalanceSheetTexts texts;
  return texts;
}

const QColor kSheetBlue(0x00, 0x88, 0xFE);
const QColor kSheetRed(0xD6, 0x3B, 0x3B);
constexpr int kSideBySideAbove = 800;

// Two decimals followed by YER, the same in both languages.
QString sheetAmount(Money amount) {
  return fromStd(amount.toFixed(2)) + u" YER"_s;
}

// A row of the start-side text and the end-side amount.
QWidget* sheetRow(const QString& objectName, const QString& label, const QString& amount,
                  const QFont& labelFont, const QFont& amountFont, const QColor& colour) {
  auto* row = new QWidget;
  row->setObjectName(objectName);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 3, 0, 3);
  auto* name = new QLabel(label, row);
  name->setObjectName(u"sheetLineName"_s);
  name->setWordWrap(true);
  name->setFont(labelFont);
  setTextColor(name, colour);
  // The stretch gives the name all the spare width, so a long name wraps while the amount keeps
  // its natural width at the end of the row.
  line->addWidget(name, 1);
  auto* value = new QLabel(amount, row);
  value->setObjectName(u"sheetLineAmount"_s);
  value->setFont(amountFont);
  setTextColor(value, colour);
  line->addWidget(value);
  return row;
}

QFrame* sheetDivider() {
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  // A plain line frame is drawn in the foreground colour, so "color" is what tints it. The theme
  // is read when the divider is made, and render makes new dividers on each pass.
  divider->setStyleSheet(
      u"color: %1;"_s.arg(styleSheetColor(withOpacity(currentTheme().colors.outline, 0.6))));
  return divider;
}

QLabel* sheetGroupHeading(const QString& text) {
  auto* heading = new QLabel(text);
  heading->setObjectName(u"sheetGroupHeading"_s);
  heading->setWordWrap(true);
  heading->setFont(interfaceFont(13, QFont::Bold));
  setTextColor(heading, finance_colours::grey);
  return heading;
}

// Appends one row per line in the order the statement gives them. An empty list adds nothing,
// which leaves the group's heading standing alone.
void addSheetLines(QVBoxLayout* column, const std::vector<BalanceSheetLine>& lines, bool arabic) {
  const QColor text = currentTheme().colors.onSurface;
  for (const BalanceSheetLine& line : lines) {
    column->addWidget(sheetRow(u"sheetLine"_s, line.displayName(arabic), sheetAmount(line.balance),
                               interfaceFont(13), interfaceFont(13, QFont::DemiBold), text));
  }
}

// The heading of a statement card: its icon and title in the accent colour.
QWidget* sheetCardHeading(const char16_t* icon, const QString& title, const QColor& accent) {
  auto* heading = new QWidget;
  auto* row = new QHBoxLayout(heading);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  auto* glyph = new QLabel(heading);
  glyph->setPixmap(materialIcon(icon, accent).pixmap(24, 24));
  row->addWidget(glyph);
  auto* label = new QLabel(title, heading);
  label->setObjectName(u"sheetCardTitle"_s);
  label->setWordWrap(true);
  label->setFont(interfaceFont(15, QFont::Bold));
  setTextColor(label, accent);
  row->addWidget(label, 1);
  return heading;
}

// Returns the card and, through `column`, the layout inside it. The caller keeps both: the card is
// placed once, while the column is emptied and refilled by each render.
AppCard* sheetCard(const QString& objectName, QVBoxLayout** column) {
  auto* content = new QWidget;
  *column = new QVBoxLayout(content);
  (*column)->setContentsMargins(16, 14, 16, 14);
  (*column)->setSpacing(4);
  auto* card = new AppCard(content);
  card->setObjectName(objectName);
  // The card brings no outer margin of its own; the gap between the two cards comes from the
  // spacing of cards_.
  card->setMargin(QMargins(0, 0, 0, 0));
  return card;
}

}  // namespace

// The application's notifier is looked up only when none is passed in, so a caller that supplies
// its own does not touch the shared one.
BalanceSheetScreen::BalanceSheetScreen(Router& router, FinancialReportsNotifier* notifier,
                                       QWidget* parent)
    : QWidget(parent), notifier_(notifier ? notifier : &financialReportsProvider().get()) {
  setObjectName(u"balanceSheetScreen"_s);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  const FinanceAppBar bar =
      makeFinanceAppBar(this, router, u"balanceSheetTitle"_s, u"balanceSheetRefresh"_s);
  title_ = bar.title;
  bar.refresh->hide();  // the statement follows the day chosen; the hub reloads it
  chip_ = new FinanceStatusChip(u"balanceSheetChip"_s, bar.bar);
  // The cast relies on makeFinanceAppBar giving the bar a QHBoxLayout; it is unchecked, so a
  // change of layout there must be matched here.
  auto* barRow = static_cast<QHBoxLayout*>(bar.bar->layout());
  // Inserting at the refresh button's index puts the chip just before it, where the hidden button
  // leaves the end of the bar free.
  barRow->insertWidget(barRow->indexOf(bar.refresh), chip_);
  root->addWidget(bar.bar);

  body_ = new QStackedWidget(this);
  // The busy page must be added first and the statement page second: render switches between them
  // by the indexes 0 and 1.
  loading_ = makeFinanceBusyPage(u"balanceSheetLoading"_s, body_);
  body_->addWidget(loading_);

  QVBoxLayout* list = nullptr;
  QScrollArea* page = scrollingListPage(list, u"balanceSheetPage"_s, {16, 14, 16, 24}, 14);

  // The date card.
  auto* dateContent = new QWidget;
  auto* dateRow = new QHBoxLayout(dateContent);
  dateRow->setContentsMargins(16, 12, 12, 12);
  auto* dateColumn = new QVBoxLayout();
  dateColumn->setSpacing(2);
  dateCaption_ = new QLabel(dateContent);
  dateCaption_->setFont(interfaceFont(12));
  setTextColor(dateCaption_, finance_colours::grey);
  dateColumn->addWidget(dateCaption_);
  date_ = new QLabel(dateContent);
  date_->setObjectName(u"balanceSheetDate"_s);
  date_->setFont(interfaceFont(16, QFont::Bold));
  setTextColor(date_, currentTheme().colors.onSurface);
  dateColumn->addWidget(date_);
  dateRow->addLayout(dateColumn, 1);
  selectDate_ = new QPushButton(materialIcon(u"calendar_today", currentTheme().colors.primary),
                                QString(), dateContent);
  selectDate_->setObjectName(u"balanceSheetSelectDate"_s);
  selectDate_->setFlat(true);
  selectDate_->setCursor(Qt::PointingHandCursor);
  selectDate_->setFont(interfaceFont(13, QFont::DemiBold));
  selectDate_->setStyleSheet(u"QPushButton { color: %1; border: none; padding: 6px 10px; }"_s.arg(
      styleSheetColor(currentTheme().colors.primary)));
  // A slot cannot await, so the coroutine is started here and left to finish by itself.
  connect(selectDate_, &QPushButton::clicked, this, [this] { fireAndForget(selectDate()); });
  dateRow->addWidget(selectDate_, 0, Qt::AlignVCenter);
  auto* dateCard = new AppCard(dateContent);
  dateCard->setObjectName(u"balanceSheetDateCard"_s);
  list->addWidget(dateCard);

  auto* cardsHost = new QWidget;
  cards_ = new QBoxLayout(QBoxLayout::TopToBottom, cardsHost);
  cards_->setContentsMargins(0, 0, 0, 0);
  cards_->setSpacing(14);
  assetsCard_ = sheetCard(u"balanceSheetAssets"_s, &assets_);
  liabilitiesCard_ = sheetCard(u"balanceSheetLiabilities"_s, &liabilities_);
  // Equal stretch gives both cards the same width when side by side. AlignTop keeps a shorter card
  // at its own height instead of pulling it down to match its neighbour.
  cards_->addWidget(assetsCard_, 1, Qt::AlignTop);
  cards_->addWidget(liabilitiesCard_, 1, Qt::AlignTop);
  list->addWidget(cardsHost);
  list->addStretch(1);
  body_->addWidget(page);
  root->addWidget(body_, 1);

  // The labels above were made without text and the cards without rows; render supplies both.
  // Passing this as the context ends the connection when the screen is destroyed.
  connect(notifier_, &FinancialReportsNotifier::stateChanged, this, [this] { render(); });
  followLanguage(this, [this] { render(); });
  arrangeCards();
}

// Needs a living notifier. notifier_ turns null when the notifier is destroyed, which is why
// render and selectDate test it before use.
FinancialReportsNotifier& BalanceSheetScreen::notifier() const {
  return *notifier_;
}

bool BalanceSheetScreen::showsProgress() const {
  return body_->currentWidget() == loading_;
}

// Reads the direction set by arrangeCards, which stays LeftToRight in Arabic too, because
// mirroring changes only how the layout is drawn.
bool BalanceSheetScreen::cardsSideBySide() const {
  return cards_->direction() == QBoxLayout::LeftToRight;
}

void BalanceSheetScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrangeCards();
}

// The limit itself still stacks: a width of 800 gives TopToBottom, 801 gives LeftToRight. Called
// by the constructor and by each resize, so the direction follows the current width.
void BalanceSheetScreen::arrangeCards() {
  // Left to right is mirrored in Arabic, so the assets come first either way.
  cards_->setDirection(width() > kSideBySideAbove ? QBoxLayout::LeftToRight
                                                  : QBoxLayout::TopToBottom);
}

// Asks for a day, then passes it to the notifier. Both awaits can outlast the screen, so members
// are read only before the first await or after self has been checked.
QCoro::Task<> BalanceSheetScreen::selectDate() {
  if (!notifier_) co_return;
  QPointer<BalanceSheetScreen> self(this);
  // Converted to local time before the date is taken. At UTC+3, local midnight of 5 March held as
  // UTC is 21:00 on 4 March, and its date would be a day early.
  const QDate initial = notifier_->state().asOfDate.toLocalTime().date();
  const QDate first(2020, 1, 1);
  // Counts 365 days, not a calendar year: from 2024-01-01 the last day offered is 2024-12-31.
  const QDate last = todayOnThisMachine().addDays(365);
  const std::optional<QDate> day = co_await pickDate(this, initial, first, last);
  // self is tested first because notifier_ is a member and must not be read once the screen is
  // gone. An empty day means nothing was picked, and the statement stays as it is.
  if (!self || !day || !notifier_) co_return;
  // A local pointer, so the call below does not go through the screen while it is suspended.
  QPointer<FinancialReportsNotifier> notifier = notifier_;
  // Midnight in local time, which render turns back into the same calendar day with toLocalTime.
  const QDateTime asOf(*day, QTime(0, 0));
  co_await notifier->setAsOfDate(asOf);
}

// Redraws everything from the state and keeps no record of what was shown before, so it can be
// called at any time and in any order.
void BalanceSheetScreen::render() {
  if (!notifier_) return;
  const BalanceSheetTexts& t = balanceSheetTexts();
  const QString code = currentLanguageCode();
  const bool arabic = isArabicCode(code);
  const FinancialReportsState& state = notifier_->state();
  const std::optional<BalanceSheetStatement>& sheet = state.balanceSheet;

  title_->setText(t.title.pick(code));
  // Without a statement this is false, so the chip then carries the unbalanced text. The flag is
  // read only after the statement is known to exist.
  const bool balanced = sheet && sheet->isInEquilibrium;
  chip_->setVerdict(balanced, (balanced ? t.balanced : t.unbalanced).pick(code));
  dateCaption_->setText(t.asOf.pick(code));
  date_->setText(state.asOfDate.toLocalTime().date().toString(u"yyyy-MM-dd"_s));
  selectDate_->setText(t.selectDate.pick(code));

  const QFont totalFont = interfaceFont(14, QFont::Bold);
  // The column outlives each render, so its old rows must go first or they would pile up with
  // every state change. Pointers to single rows therefore do not last beyond the next render.
  clearLayout(assets_);
  assets_->addWidget(sheetCardHeading(u"account_balance_wallet", t.assets.pick(code), kSheetBlue));
  assets_->addWidget(sheetDivider());
  assets_->addWidget(sheetGroupHeading(t.currentAssets.pick(code)));
  // Only the lines depend on a statement; headings, dividers and the total row are added either
  // way, so the card keeps its shape without one.
  if (sheet) addSheetLines(assets_, sheet->currentAssets, arabic);
  assets_->addWidget(sheetGroupHeading(t.nonCurrentAssets.pick(code)));
  if (sheet) addSheetLines(assets_, sheet->nonCurrentAssets, arabic);
  assets_->addWidget(sheetDivider());
  // The total is the statement's own figure, not a sum of the rows above. Without a statement a
  // default Money stands in.
  assets_->addWidget(sheetRow(u"balanceSheetTotalAssets"_s, t.totalAssets.pick(code),
                              sheetAmount(sheet ? sheet->totalAssets : Money()), totalFont,
                              totalFont, kSheetBlue));

  // Built in the same order as the assets card: heading, two groups, then the total between
  // divider and card end.
  clearLayout(liabilities_);
  liabilities_->addWidget(
      sheetCardHeading(u"account_balance", t.liabilities.pick(code), kSheetRed));
  liabilities_->addWidget(sheetDivider());
  liabilities_->addWidget(sheetGroupHeading(t.currentLiabilities.pick(code)));
  if (sheet) addSheetLines(liabilities_, sheet->currentLiabilities, arabic);
  liabilities_->addWidget(sheetGroupHeading(t.equity.pick(code)));
  if (sheet) addSheetLines(liabilities_, sheet->equity, arabic);
  liabilities_->addWidget(sheetDivider());
  // One figure covers both groups above, liabilities and equity. It is not compared with the asset
  // total here; the chip relies on isInEquilibrium alone.
  liabilities_->addWidget(sheetRow(u"balanceSheetTotalLiabilities"_s, t.totalLiabilities.pick(code),
                                   sheetAmount(sheet ? sheet->totalLiabilitiesAndEquity : Money()),
                                   totalFont, totalFont, kSheetRed));

  // Comes last, so the statement page already holds the new rows when it is brought to the front.
  body_->setCurrentIndex(state.isLoading ? 0 : 1);
}

}  // namespace hc
