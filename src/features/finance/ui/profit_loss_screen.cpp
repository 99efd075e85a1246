/*
 * Shows the income statement for a chosen period in a chosen currency. The screen keeps no figures
 * of its own: the currency menu and the date picker only pass the choice to the notifier, and its
 * stateChanged signal brings the result back through render(). The bar, the period card and the
 * headline are built once and get new texts, while the three sections below them are thrown away
 * and rebuilt on each render. Amounts are held in YER and are converted only when they are
 * written, by displayAmountText.
 */
#include "features/finance/ui/profit_loss_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/number_format.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/data/fx_conversion.h"
#include "features/finance/state/financial_reports_notifier.h"
#include "features/finance/ui/finance_ui_parts.h"
#include "shell/widgets/date_time_picker.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/wheel_guard.h"

#include <QComboBox>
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

struct ProfitLossTexts {
  Bilingual title{u"قائمة الأرباح والخسائر (P&L)"_s, u"Income Statement (P&L)"_s};
  Bilingual period{u"الفترة المحاسبية المختارة:"_s, u"Selected Accounting Period:"_s};
  Bilingual selectDates{u"تغيير الفترة"_s, u"Select Dates"_s};
  Bilingual headline{u"صافي الأرباح التشغيلية للفترة"_s, u"Net Operating Income (EBIT)"_s};
  Bilingual margin{u"هامش الربح:"_s, u"Margin:"_s};
  Bilingual revenues{u"1. الإيرادات التشغيلية"_s, u"1. Operating Revenues"_s};
  Bilingual totalRevenue{u"إجمالي الإيرادات"_s, u"Total Revenue"_s};
  Bilingual costs{u"2. التكاليف الطبية المباشرة (COGS)"_s, u"2. Cost of Medical Services (COGS)"_s};
  Bilingual totalCosts{u"إجمالي التكاليف المباشرة"_s, u"Total Direct Costs"_s};
  Bilingual grossProfit{u"مجمل الربح (Gross Profit)"_s, u"Gross Profit"_s};
  Bilingual overheads{u"3. المصروفات التشغيلية والإدارية"_s, u"3. Operating Overhead Expenses"_s};
  Bilingual totalOverheads{u"إجمالي المصروفات التشغيلية"_s, u"Total Operating Expenses"_s};
  Bilingual netIncome{u"صافي الربح النهائي (Net Income)"_s, u"Final Net Income"_s};
};

const ProfitLossTexts& profitLossTexts() {
  static const ProfitLossTexts texts;
  return texts;
}

const QColor kPnlBlue(0x00, 0x88, 0xFE);
const QColor kPnlGreen(0x16, 0xC6, 0x0C);
const QColor kPnlRed(0xD6, 0x3B, 0x3B);
const QColor kPnlOrange(0xF4, 0x92, 0x0A);
const QColor kPnlGreenTint(0xE8, 0xFC, 0xE5);
const QColor kPnlRedTint(0xFF, 0xEC, 0xEC);

// The menu's entries: what it shows, and the code.
struct PnlCurrency {
  const char16_t* shown;
  const char16_t* code;
};
// The code becomes the item's data, which goes to the notifier and is matched again in render(). A
// currency added here also needs its case in displayAmountText, which treats codes it does not
// know as YER.
constexpr PnlCurrency kPnlCurrencies[] = {
    {u"YER \uFDFC", u"YER"}, {u"USD $", u"USD"}, {u"SAR \u0631.\u0633", u"SAR"}};

// A row of the label at the start and the amount at the end.
QWidget* pnlRow(const QString& objectName, const QString& label, const QString& amount,
                const QFont& font, const QColor& colour, const QMargins& margins = {0, 3, 0, 3}) {
  auto* row = new QWidget;
  row->setObjectName(objectName);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(margins);
  auto* name = new QLabel(label, row);
  name->setObjectName(u"pnlRowLabel"_s);
  name->setWordWrap(true);
  name->setFont(font);
  setTextColor(name, colour);
  line->addWidget(name, 1);
  auto* value = new QLabel(amount, row);
  value->setObjectName(u"pnlRowAmount"_s);
  value->setFont(font);
  setTextColor(value, colour);
  line->addWidget(value);
  return row;
}

// The style sheet picks the row by its object name, so the row must be named before it comes here,
// and the fill does not spread to the labels inside. WA_StyledBackground makes the widget paint
// that fill.
QWidget* pnlBand(QWidget* row, const QColor& fill) {
  row->setAttribute(Qt::WA_StyledBackground, true);
  row->setStyleSheet(u"#%1 { background: %2; border-radius: 8px; }"_s.arg(row->objectName(),
                                                                          styleSheetColor(fill)));
  return row;
}

QLabel* pnlHeading(const QString& text, const QColor& colour) {
  auto* heading = new QLabel(text);
  heading->setObjectName(u"pnlSectionHeading"_s);
  heading->setWordWrap(true);
  heading->setFont(interfaceFont(15, QFont::Bold));
  setTextColor(heading, colour);
  return heading;
}

}  // namespace

// The same code picks the rate and is written after the figure, so the two cannot disagree. A code
// outside the three, such as "EUR", or an empty one gives the YER figure marked YER, not a YER
// figure under a foreign name.
QString displayAmountText(Money amount, const QString& currency) {
  const QString code = currency == u"USD"_s || currency == u"SAR"_s ? currency : u"YER"_s;
  const double shown = convertAtSpotRates(amount.toDouble(), u"YER"_s, code);
  return formatFixedQ(shown, 2) + u' ' + code;
}

// Texts that depend on the language or the state are left empty here and set in render().
ProfitLossScreen::ProfitLossScreen(Router& router, FinancialReportsNotifier* notifier,
                                   QWidget* parent)
    : QWidget(parent), notifier_(notifier ? notifier : &financialReportsProvider().get()) {
  setObjectName(u"profitLossScreen"_s);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  const FinanceAppBar bar = makeFinanceAppBar(this, router, u"pnlTitle"_s, u"pnlRefresh"_s);
  title_ = bar.title;
  bar.refresh->hide();  // the statement follows the period chosen; the hub reloads it
  currency_ = new QComboBox(bar.bar);
  currency_->setObjectName(u"pnlCurrency"_s);
  currency_->setCursor(Qt::PointingHandCursor);
  currency_->setFont(interfaceFont(14, QFont::Bold));
  currency_->setStyleSheet(
      u"QComboBox { color: white; background: transparent; border: none; padding: 2px 8px; }"
      u"QComboBox QAbstractItemView { color: %1; background: %2; }"_s.arg(
          styleSheetColor(currentTheme().colors.onSurface),
          styleSheetColor(currentTheme().colors.surface)));
  for (const PnlCurrency& entry : kPnlCurrencies) {
    currency_->addItem(QString::fromUtf16(entry.shown), QString::fromUtf16(entry.code));
  }
  // Listens to activated, which a combo box sends only for a choice by the user. render() sets the
  // index from the state, and with currentIndexChanged that would call the notifier again from
  // inside its own update.
  connect(currency_, &QComboBox::activated, this, [this](int index) {
    if (notifier_) notifier_->setDisplayCurrency(currency_->itemData(index).toString());
  });
  // The hidden refresh button still holds its place in the bar's layout, so its index puts the
  // menu where the button would stand. The cast relies on makeFinanceAppBar giving the bar a
  // horizontal layout.
  auto* barRow = static_cast<QHBoxLayout*>(bar.bar->layout());
  barRow->insertWidget(barRow->indexOf(bar.refresh), currency_);
  root->addWidget(bar.bar);

  body_ = new QStackedWidget(this);
  loading_ = makeFinanceBusyPage(u"pnlLoading"_s, body_);
  // The progress page has to be added first and the statement second: render() picks them by the
  // indexes 0 and 1.
  body_->addWidget(loading_);

  QVBoxLayout* list = nullptr;
  // The helper sets list to the layout inside the scrolled page, and the cards below are added to
  // that layout.
  QScrollArea* page = scrollingListPage(list, u"pnlPage"_s, {16, 14, 16, 24}, 14);

  auto* periodContent = new QWidget;
  auto* periodRow = new QHBoxLayout(periodContent);
  periodRow->setContentsMargins(16, 12, 12, 12);
  auto* periodColumn = new QVBoxLayout();
  periodColumn->setSpacing(2);
  periodCaption_ = new QLabel(periodContent);
  periodCaption_->setFont(interfaceFont(12));
  setTextColor(periodCaption_, finance_colours::grey);
  periodColumn->addWidget(periodCaption_);
  period_ = new QLabel(periodContent);
  period_->setObjectName(u"pnlPeriod"_s);
  period_->setFont(interfaceFont(15, QFont::Bold));
  setTextColor(period_, currentTheme().colors.onSurface);
  periodColumn->addWidget(period_);
  periodRow->addLayout(periodColumn, 1);
  selectDates_ = new QPushButton(materialIcon(u"date_range", currentTheme().colors.primary),
                                 QString(), periodContent);
  selectDates_->setObjectName(u"pnlSelectDates"_s);
  selectDates_->setFlat(true);
  selectDates_->setCursor(Qt::PointingHandCursor);
  selectDates_->setFont(interfaceFont(13, QFont::DemiBold));
  selectDates_->setStyleSheet(u"QPushButton { color: %1; border: none; padding: 6px 10px; }"_s.arg(
      styleSheetColor(currentTheme().colors.primary)));
  // A click handler cannot wait for the picker, so the coroutine is started and left to finish by
  // itself.
  connect(selectDates_, &QPushButton::clicked, this, [this] { fireAndForget(selectDates()); });
  periodRow->addWidget(selectDates_, 0, Qt::AlignVCenter);
  auto* periodCard = new AppCard(periodContent);
  periodCard->setObjectName(u"pnlPeriodCard"_s);
  list->addWidget(periodCard);

  headlinePanel_ = new QWidget;
  headlinePanel_->setObjectName(u"pnlHeadline"_s);
  headlinePanel_->setAttribute(Qt::WA_StyledBackground, true);
  const Theme& theme = currentTheme();
  headlinePanel_->setStyleSheet(u"#pnlHeadline { background: %1; border-radius: 16px; }"_s.arg(
      styleSheetColor(theme.colors.primaryContainer)));
  auto* headlineRow = new QHBoxLayout(headlinePanel_);
  headlineRow->setContentsMargins(18, 16, 18, 16);
  auto* headlineColumn = new QVBoxLayout();
  headlineColumn->setSpacing(4);
  headlineCaption_ = new QLabel(headlinePanel_);
  headlineCaption_->setWordWrap(true);
  headlineCaption_->setFont(interfaceFont(13, QFont::DemiBold));
  setTextColor(headlineCaption_, theme.colors.onPrimaryContainer);
  headlineColumn->addWidget(headlineCaption_);
  headline_ = new QLabel(headlinePanel_);
  headline_->setObjectName(u"pnlNetIncome"_s);
  headline_->setFont(interfaceFont(26, QFont::Bold));
  setTextColor(headline_, theme.colors.onPrimaryContainer);
  headlineColumn->addWidget(headline_);
  headlineRow->addLayout(headlineColumn, 1);
  margin_ = new QLabel(headlinePanel_);
  margin_->setObjectName(u"pnlMargin"_s);
  margin_->setFont(interfaceFont(13, QFont::Bold));
  headlineRow->addWidget(margin_, 0, Qt::AlignVCenter);
  list->addWidget(headlinePanel_);

  // Holds only what render() builds again each time. It has its own host widget so that clearing
  // it leaves the period card and the headline alone.
  auto* sectionsHost = new QWidget;
  sections_ = new QVBoxLayout(sectionsHost);
  sections_->setContentsMargins(4, 0, 4, 0);
  sections_->setSpacing(4);
  list->addWidget(sectionsHost);
  list->addStretch(1);
  body_->addWidget(page);
  root->addWidget(body_, 1);

  installWheelGuard();
  // Both a new state and a new language lead to a full redraw, since labels, account names and
  // amounts are all written anew there.
  connect(notifier_, &FinancialReportsNotifier::stateChanged, this, [this] { render(); });
  followLanguage(this, [this] { render(); });
}

FinancialReportsNotifier& ProfitLossScreen::notifier() const {
  return *notifier_;
}

// Asks the stack itself and not the notifier, so the answer is what the user sees at this moment.
bool ProfitLossScreen::showsProgress() const {
  return body_->currentWidget() == loading_;
}

// The picker opens on the current period. The reference to the state is read only before the first
// wait, because the notifier may change or vanish while the picker is open.
QCoro::Task<> ProfitLossScreen::selectDates() {
  if (!notifier_) co_return;
  QPointer<ProfitLossScreen> self(this);
  const FinancialReportsState& state = notifier_->state();
  const QDate start = state.startDate.toLocalTime().date();
  const QDate end = state.endDate.toLocalTime().date();
  // The picker offers days from the start of 2020 up to 365 days after today, so a period may end
  // in the future.
  const QDate first(2020, 1, 1);
  const QDate last = todayOnThisMachine().addDays(365);
  const std::optional<DateRange> range = co_await pickDateRange(this, start, end, first, last);
  // Three things can end it here: the screen was destroyed while the picker was open, no range
  // came back, or the notifier has gone. The period then stays as it was.
  if (!self || !range || !notifier_) co_return;
  QPointer<FinancialReportsNotifier> notifier = notifier_;
  // The chosen days count in full: picking the 1st to the 31st asks from 00:00:00 on the 1st to
  // 23:59:59 on the 31st, and a single day runs from its first second to its last. The times are
  // local, which matches the toLocalTime() used wherever the period is read back.
  const QDateTime from(range->start, QTime(0, 0));
  const QDateTime to(range->end, QTime(23, 59, 59));
  co_await notifier->setReportPeriod(from, to);
}

// Writes the whole screen from the notifier's state and can be called at any time, as it changes
// nothing in the notifier. While there is no statement the headings and totals are still drawn,
// with zero amounts and no account lines.
void ProfitLossScreen::render() {
  if (!notifier_) return;
  const ProfitLossTexts& t = profitLossTexts();
  const QString code = currentLanguageCode();
  const bool arabic = isArabicCode(code);
  const FinancialReportsState& state = notifier_->state();
  const std::optional<ProfitLossStatement>& pnl = state.profitLoss;
  const QString& currency = state.currency;
  const auto shown = [&currency](Money amount) { return displayAmountText(amount, currency); };

  title_->setText(t.title.pick(code));
  // Brings the menu in line when the currency was changed elsewhere; a code that the menu lacks
  // leaves the selection as it was.
  for (int i = 0; i < currency_->count(); ++i) {
    if (currency_->itemData(i).toString() == currency) currency_->setCurrentIndex(i);
  }
  periodCaption_->setText(t.period.pick(code));
  const QString pattern = u"yyyy-MM-dd"_s;
  period_->setText(state.startDate.toLocalTime().date().toString(pattern) + u"  \u2794  "_s +
                   state.endDate.toLocalTime().date().toString(pattern));
  selectDates_->setText(t.selectDates.pick(code));

  headlineCaption_->setText(t.headline.pick(code));
  headline_->setText(shown(pnl ? pnl->netIncome : Money()));
  // The sign of the net income decides the colour, not the margin. A net income of exactly zero,
  // like a missing statement, counts as not negative and stays green.
  const bool negative = pnl && pnl->netIncome < Money();
  // One decimal is shown: a margin of 12.34 reads "12.3%", and without a statement it reads "0%".
  const QString marginFigure =
      pnl ? formatFixedQ(pnl->netProfitMarginPercent.toDouble(), 1) : u"0"_s;
  margin_->setText(t.margin.pick(code) + u' ' + marginFigure + u'%');
  // Records the sign on the label for whoever inspects the widget. The style sheet below does not
  // select on the property: its colours are chosen from the same flag.
  margin_->setProperty("negative", negative);
  margin_->setStyleSheet(
      u"QLabel { color: %1; background: %2; border-radius: 12px; padding: 6px 12px; }"_s.arg(
          styleSheetColor(negative ? kPnlRed : QColor(0x00, 0x37, 0x13)),
          styleSheetColor(negative ? kPnlRedTint : kPnlGreenTint)));

  // Without this each render would add another full set of sections under the last one.
  clearLayout(sections_);
  const QFont lineFont = interfaceFont(13);
  const QFont lineAmountFont = interfaceFont(13, QFont::DemiBold);
  const QFont totalFont = interfaceFont(14, QFont::Bold);
  const QColor text = currentTheme().colors.onSurface;
  // Every figure is converted and rounded by itself. In a foreign currency the lines can therefore
  // differ from their total in the last digit: two lines worth 1.004 show as 1.00 each, while
  // their total of 2.008 shows as 2.01.
  const auto addLines = [&](const std::vector<ProfitLossLine>& lines) {
    for (const ProfitLossLine& line : lines) {
      QWidget* row =
          pnlRow(u"pnlLine"_s, line.displayName(arabic), shown(line.amount), lineFont, text);
      // pnlRow gives label and amount one font, so the heavier one is set afterwards on the
      // amount, found by the object name pnlRow assigns.
      row->findChild<QLabel*>(u"pnlRowAmount"_s)->setFont(lineAmountFont);
      sections_->addWidget(row);
    }
  };
  const auto addDivider = [this] {
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setStyleSheet(
        u"color: %1;"_s.arg(styleSheetColor(withOpacity(currentTheme().colors.outline, 0.6))));
    sections_->addWidget(divider);
  };

  // The sections follow the order of the calculation: revenue, direct costs, gross profit,
  // overheads, net income. The totals are the statement's own fields and are not summed from the
  // lines here.
  sections_->addWidget(pnlHeading(t.revenues.pick(code), kPnlBlue));
  if (pnl) addLines(pnl->revenueStreams);
  addDivider();
  sections_->addWidget(pnlRow(u"pnlTotalRevenue"_s, t.totalRevenue.pick(code),
                              shown(pnl ? pnl->totalRevenue : Money()), totalFont, kPnlGreen));
  sections_->addSpacing(12);

  sections_->addWidget(pnlHeading(t.costs.pick(code), kPnlRed));
  // Costs are written as the statement holds them, without a minus sign being added; the red of
  // the heading and the total marks them as deductions.
  if (pnl) addLines(pnl->costOfMedicalServices);
  addDivider();
  sections_->addWidget(pnlRow(u"pnlTotalCosts"_s, t.totalCosts.pick(code),
                              shown(pnl ? pnl->totalCogs : Money()), totalFont, kPnlRed));
  // The gross profit stays green whatever its sign.
  sections_->addWidget(
      pnlBand(pnlRow(u"pnlGrossProfit"_s, t.grossProfit.pick(code),
                     shown(pnl ? pnl->grossProfit : Money()), totalFont, kPnlGreen, {10, 8, 10, 8}),
              withOpacity(finance_colours::grey, 0.12)));
  sections_->addSpacing(12);

  sections_->addWidget(pnlHeading(t.overheads.pick(code), kPnlOrange));
  if (pnl) addLines(pnl->operatingExpenses);
  addDivider();
  sections_->addWidget(pnlRow(u"pnlTotalOverheads"_s, t.totalOverheads.pick(code),
                              shown(pnl ? pnl->totalOperatingExpenses : Money()), totalFont,
                              kPnlRed));
  sections_->addSpacing(10);

  // A frame with a fixed height and a background serves as the heavy rule, drawn in the theme's
  // text colour so that it shows on light and dark themes alike.
  auto* thick = new QFrame;
  thick->setFixedHeight(3);
  thick->setStyleSheet(u"background: %1; border: none;"_s.arg(styleSheetColor(text)));
  sections_->addWidget(thick);
  // Repeats the net income of the headline, read from the same field and converted the same way,
  // so the two agree. White text on a nearly black band does not depend on the theme.
  sections_->addWidget(pnlBand(
      pnlRow(u"pnlFinalNetIncome"_s, t.netIncome.pick(code), shown(pnl ? pnl->netIncome : Money()),
             interfaceFont(17, QFont::Bold), Qt::white, {14, 12, 14, 12}),
      withOpacity(Qt::black, 0.87)));

  // Turning the page comes last, when the content is already rebuilt, so the statement appears
  // complete and not with the figures of the previous period.
  body_->setCurrentIndex(state.isLoading ? 0 : 1);
}

}  // namespace hc
