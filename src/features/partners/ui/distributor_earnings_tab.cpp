/*
 * Builds the earnings page once, then keeps it current in place. The constructor lays out the
 * welcome card, the figures grid, the network card and the ledger; the labels of the fixed cards
 * stay blank until retranslate and render fill them. A stateChanged runs render, which writes
 * amounts and rates and hands the payout records to renderLedger; a language change runs
 * retranslate, which ends in render. The figure, title and badge vectors share one index with
 * kEarningsCards, so the four have to stay in step. The grid places its cards itself and fixes its
 * height from its width.
 */
#include "features/partners/ui/distributor_earnings_tab.h"

#include "core/i18n/display_text.h"
#include "core/i18n/locale_notifier.h"
#include "core/json.h"
#include "core/number_format.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/partners/state/distributor_notifier.h"
#include "features/partners/state/distributor_texts.h"
#include "features/partners/ui/partner_dashboard_parts.h"
#include "features/partners/ui/withdrawal_payout_dialog.h"
#include "shell/navigation/router.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/pill_label.h"
#include "shell/widgets/ui/pull_to_refresh.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <utility>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// Green, orange and red serve payoutStatusColour as well as the cards, so a change here recolours
// the ledger's badges too.
const QColor kEarningsBlue(0x00, 0x88, 0xFE);
const QColor kEarningsGreen(0x16, 0xC6, 0x0C);
const QColor kEarningsOrange(0xFF, 0x98, 0x00);
const QColor kEarningsRed(0xF4, 0x43, 0x36);
const QColor kEarningsNavy(0x07, 0x1B, 0x36);
const QColor kEarningsBlack(0x12, 0x12, 0x12);
// Both heightForWidth and place count this gap; if they used different values, the last row would
// be cut off or leave a strip below it.
constexpr int kFiguresGap = 12;

// The title is a pointer to both languages rather than a chosen text, so that retranslate can pick
// again after a language change.
struct EarningsFigureCard {
  const Bilingual* title;
  QColor colour;
};

// The order is fixed by position: render's amounts array and kBalanceCard index the same four
// places, and the first three match its rates array. Moving a row means moving the others with it.
const std::array<EarningsFigureCard, 4> kEarningsCards{{
    {&distributor_texts::saasCommission, kEarningsBlue},
    {&distributor_texts::supplierCommission, kEarningsGreen},
    {&distributor_texts::posCommission, kEarningsOrange},
    {&distributor_texts::availableBalance, kEarningsGreen},
}};
constexpr int kBalanceCard = 3;

// Read for the badge text in Arabic only; English shows the record's own status in upper case. The
// colours do not come from here but from payoutStatusColour, so a new status needs a row here and,
// unless orange suits it, a branch there.
const KeyLabel kPayoutStatusLabels[] = {
    {u"approved", u"مقبول", u"APPROVED"},
    {u"rejected", u"مرفوض", u"REJECTED"},
    {u"pending", u"قيد الانتظار", u"PENDING"},
    {u"processing", u"قيد المعالجة", u"PROCESSING"},
    {u"paid", u"مدفوع", u"PAID"},
};

// The notifier is a parameter, so the coroutine's frame holds its own copy, whatever happens to
// the lambda that started the pull. If the notifier is already gone, the pull ends at once without
// loading.
QCoro::Task<> distributorPullRefresh(QPointer<DistributorNotifier> notifier) {
  if (!notifier) co_return;
  co_await notifier->fetchDashboard();
}

// "125,000 YER": no decimals, kept whole in a right-to-left line.
QString earningsFigure(double amount) {
  return leftToRightIsolated(formatGrouped(amount, 0) + u" YER"_s);
}

// "10.0% Rate": the percentage as a decimal number.
QString earningsRate(double percent, bool arabic) {
  // Only the number and its percent sign are isolated; the suffix stays outside and follows the
  // direction of the surrounding line.
  return leftToRightIsolated(fromStd(realText(percent)) + u'%') +
         distributor_texts::rateSuffix.pick(arabic);
}

QLabel* earningsLabel(const QString& objectName, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(objectName);
  return label;
}

}  // namespace

// "Approved" and "APPROVED" both end up green. "pending", "processing", "paid" and an empty status
// all fall through to orange.
QColor payoutStatusColour(const QString& status) {
  const QString key = status.toLower();
  if (key == u"approved") return kEarningsGreen;
  if (key == u"rejected") return kEarningsRed;
  return kEarningsOrange;
}

// --- the figures grid ---

DistributorFiguresGrid::DistributorFiguresGrid(QWidget* parent) : QWidget(parent) {
  setObjectName(u"distributorFiguresGrid"_s);
  // The height follows from the width, so the policy announces height-for-width and lets the
  // layout ask heightForWidth instead of stretching the grid.
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

// Cards keep the order in which they are added, and that order decides their place. Each call lays
// out all the cards again and adjusts the height, so the grid is consistent after every single
// card.
void DistributorFiguresGrid::addCard(QWidget* card) {
  card->setParent(this);
  cards_.push_back(card);
  place();
}

// The limit of 800 stands here, in cardRatio and in heightForWidth, and the three must change
// together. Exactly 800 still gives two columns; 801 gives four.
int DistributorFiguresGrid::columnCount() const {
  return width() > 800 ? 4 : 2;
}

double DistributorFiguresGrid::cardRatio() const {
  return width() > 800 ? 1.5 : 1.1;
}

int DistributorFiguresGrid::heightForWidth(int w) const {
  const int columns = w > 800 ? 4 : 2;
  const double ratio = w > 800 ? 1.5 : 1.1;
  // Division rounded up: five cards in two columns make (5 + 1) / 2 = 3 rows.
  const int rows = (static_cast<int>(cards_.size()) + columns - 1) / columns;
  // Without this an empty grid would count minus one gap and return -12.
  if (rows == 0) return 0;
  const double cardWidth = (w - (columns - 1) * kFiguresGap) / static_cast<double>(columns);
  return static_cast<int>(std::ceil(rows * (cardWidth / ratio) + (rows - 1) * kFiguresGap));
}

QSize DistributorFiguresGrid::sizeHint() const {
  // Until the grid has a width, 600 stands in, so that the hint has a plausible height.
  const int w = width() > 0 ? width() : 600;
  return {w, heightForWidth(w)};
}

void DistributorFiguresGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

// Sets every card's geometry from the current width, then corrects the grid's own height.
// Positions are computed in fractions and rounded per card, so rounding errors do not add up
// across columns or rows.
void DistributorFiguresGrid::place() {
  const int columns = columnCount();
  const double cardWidth = (width() - (columns - 1) * kFiguresGap) / static_cast<double>(columns);
  const double cardHeight = cardWidth / cardRatio();
  const bool mirrored = layoutDirection() == Qt::RightToLeft;
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    const int row = static_cast<int>(i) / columns;
    int column = static_cast<int>(i) % columns;
    // Qt mirrors layouts by itself but not geometry set by hand. In a right-to-left grid of four
    // columns, card 0 goes to column 3 and card 3 to column 0.
    if (mirrored) column = columns - 1 - column;
    cards_[i]->setGeometry(qRound(column * (cardWidth + kFiguresGap)),
                           qRound(row * (cardHeight + kFiguresGap)), qRound(cardWidth),
                           qRound(cardHeight));
  }
  // Fixing the height can bring another resizeEvent and so another place(). The width is unchanged
  // then and the height already matches, so the comparison ends the cycle; setting it
  // unconditionally would do needless layout work on each pass.
  const int needed = heightForWidth(width());
  if (height() != needed) {
    setFixedHeight(needed);
    updateGeometry();
  }
}

// --- the tab ---

DistributorEarningsTab::DistributorEarningsTab(Router& router, DistributorNotifier& notifier,
                                               QWidget* parent)
    : QWidget(parent), router_(&router), notifier_(&notifier) {
  setObjectName(u"distributorEarningsTab"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea;
  scroll_->setObjectName(u"distributorEarningsScroll"_s);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Always scrollable, so that it can be pulled.
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* content = new QWidget;
  content->setObjectName(u"distributorEarningsPage"_s);
  auto* page = new QVBoxLayout(content);
  page->setContentsMargins(16, 16, 16, 24);
  page->setSpacing(16);

  page->addWidget(buildWelcome());
  grid_ = new DistributorFiguresGrid(content);
  // Built in index order, because buildFigureCard appends to figures_, titles_ and badges_, and
  // later code takes the position in them as the card's index.
  for (int i = 0; i < static_cast<int>(kEarningsCards.size()); ++i)
    grid_->addCard(buildFigureCard(i));
  page->addWidget(grid_);
  page->addWidget(buildNetworkCard());

  ledgerHeading_ = earningsLabel(u"distributorLedgerHeading"_s, content);
  applyTextStyle(ledgerHeading_, TextRole::titleMedium);
  page->addWidget(ledgerHeading_);
  ledgerEmpty_ = earningsLabel(u"distributorLedgerEmpty"_s, content);
  ledgerEmpty_->setAlignment(Qt::AlignCenter);
  ledgerEmpty_->setWordWrap(true);
  applyTextStyle(ledgerEmpty_, TextRole::bodyMedium, ColorRole::subdued);
  page->addWidget(ledgerEmpty_);
  // The records have a layout of their own, so renderLedger can empty it without touching the
  // heading or the empty-list text above.
  ledger_ = new QVBoxLayout;
  ledger_->setSpacing(10);
  page->addLayout(ledger_);
  // Takes up the spare height, so a short page stays at the top of the viewport.
  page->addStretch(1);
  scroll_->setWidget(content);

  pull_ = new PullToRefresh(
      scroll_, [notifier = notifier_]() { return distributorPullRefresh(notifier); }, this);
  pull_->setObjectName(u"distributorEarningsPull"_s);
  pull_->setIndicatorColor(kEarningsBlue);
  column->addWidget(pull_);

  // Connected after the page is built, since render and retranslate use the labels, the grid's
  // vectors and the ledger layout without checking them.
  connect(notifier_, &DistributorNotifier::stateChanged, this, &DistributorEarningsTab::render);
  followLanguage(this, [this] { retranslate(); });
}

// Goes through retranslate because the name is part of the translated welcome line. That also
// rebuilds the ledger's cards.
void DistributorEarningsTab::setUserName(const QString& name) {
  userName_ = name;
  retranslate();
}

QWidget* DistributorEarningsTab::buildWelcome() {
  auto* card = new QWidget;
  card->setObjectName(u"distributorWelcome"_s);
  card->setAttribute(Qt::WA_StyledBackground);
  // The id selector limits the navy background and the rounded corners to this card; a bare
  // declaration would pass on to the labels inside it.
  card->setStyleSheet(
      u"#distributorWelcome { background: %1; border-radius: 16px; }"_s.arg(kEarningsNavy.name()));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(20, 18, 20, 20);
  column->setSpacing(10);
  chip_ = earningsLabel(u"distributorFranchiseChip"_s, card);
  chip_->setFont(interfaceFont(12, QFont::Bold));
  // Alpha runs from 0 to 255 here, so 38 is about 15 % of the text's own blue.
  chip_->setStyleSheet(
      u"QLabel { color: #38BDF8; background: rgba(56,189,248,38); border-radius: 10px;"
      u" padding: 4px 10px; }"_s);
  column->addWidget(chip_, 0, Qt::AlignLeading);
  welcome_ = earningsLabel(u"distributorWelcomeLine"_s, card);
  welcome_->setFont(interfaceFont(24, QFont::Bold));
  welcome_->setWordWrap(true);
  setTextColor(welcome_, Qt::white);
  column->addWidget(welcome_);
  return card;
}

// Makes one card of kEarningsCards and appends exactly one entry to each of the three vectors, on
// both paths. The balance card puts its title above the figure and adds the tap hint; the others
// have an icon and a rate badge on top, then figure and title.
QWidget* DistributorEarningsTab::buildFigureCard(int index) {
  const EarningsFigureCard& entry = kEarningsCards[index];
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(14, 12, 14, 12);
  column->setSpacing(4);
  auto* figure = earningsLabel(u"distributorFigure%1"_s.arg(index), inner);
  figure->setFont(interfaceFont(20, QFont::Bold));
  auto* title = earningsLabel(u"distributorFigureTitle%1"_s.arg(index), inner);
  title->setWordWrap(true);
  figures_.push_back(figure);
  titles_.push_back(title);

  auto* card = new AppCard(inner);
  card->setObjectName(u"distributorFigureCard%1"_s.arg(index));
  if (index == kBalanceCard) {
    card->setColor(kEarningsBlack);
    card->setBorder(kEarningsGreen, 1.5);
    title->setFont(interfaceFont(13, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    setTextColor(title, kEarningsGreen);
    figure->setAlignment(Qt::AlignCenter);
    setTextColor(figure, kEarningsGreen);
    tapHint_ = earningsLabel(u"distributorTapToWithdraw"_s, inner);
    tapHint_->setAlignment(Qt::AlignCenter);
    tapHint_->setWordWrap(true);
    tapHint_->setFont(interfaceFont(12));
    setTextColor(tapHint_, withOpacity(Qt::white, 0.7));
    column->addStretch(1);
    column->addWidget(title);
    column->addWidget(figure);
    column->addWidget(tapHint_);
    column->addStretch(1);
    card->setOnTap([this] { openPayout(); });
    // The empty entry keeps badges_ as long as figures_ and tells render that this card has no
    // rate.
    badges_.push_back(nullptr);
    return card;
  }
  card->setColor(withOpacity(entry.colour, 0.08));
  card->setBorder(withOpacity(entry.colour, 0.4));
  auto* top = new QHBoxLayout;
  top->setSpacing(6);
  auto* icon = new QLabel(inner);
  icon->setPixmap(materialIconPixmap(u"payments", entry.colour, 24, devicePixelRatioF()));
  top->addWidget(icon, 0, Qt::AlignVCenter);
  top->addStretch(1);
  auto* badge = new PillLabel(inner);
  badge->setObjectName(u"distributorRateBadge%1"_s.arg(index));
  badge->setColours(entry.colour, withOpacity(entry.colour, 0.15));
  badge->setFont(interfaceFont(11, QFont::Bold));
  top->addWidget(badge, 0, Qt::AlignVCenter);
  badges_.push_back(badge);
  column->addLayout(top);
  column->addStretch(1);
  setTextColor(figure, entry.colour);
  column->addWidget(figure);
  title->setFont(interfaceFont(12, QFont::DemiBold));
  // Leaves room for two lines of text and 2 px more, so a long title cannot push the figure out of
  // the card: a line spacing of 15 gives at most 32.
  title->setMaximumHeight(QFontMetrics(title->font()).lineSpacing() * 2 + 2);
  setTextColor(title, entry.colour.darker(130));
  column->addWidget(title);
  return card;
}

AppCard* DistributorEarningsTab::buildNetworkCard() {
  auto* inner = new QWidget;
  auto* row = new QHBoxLayout(inner);
  row->setContentsMargins(16, 14, 16, 14);
  row->setSpacing(14);
  row->addWidget(new RoundIconBadge(u"account_tree"_s, Qt::white, kEarningsBlue, 48, 24, inner));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  networkTitle_ = earningsLabel(u"distributorNetworkTitle"_s, inner);
  applyTextStyle(networkTitle_, TextRole::titleMedium);
  networkSubtitle_ = earningsLabel(u"distributorNetworkSubtitle"_s, inner);
  networkSubtitle_->setWordWrap(true);
  applyTextStyle(networkSubtitle_, TextRole::bodySmall, ColorRole::subdued);
  texts->addWidget(networkTitle_);
  texts->addWidget(networkSubtitle_);
  row->addLayout(texts, 1);
  auto* arrow = new QLabel(inner);
  // The arrow has no picture yet: retranslate finds the label by this name and sets one that suits
  // the reading direction. A rename has to be made in both places.
  arrow->setObjectName(u"distributorNetworkArrow"_s);
  row->addWidget(arrow);
  auto* card = new AppCard(inner);
  card->setObjectName(u"distributorNetworkCard"_s);
  card->setOnTap([this] {
    if (router_) router_->push(u"/b2b/network"_s);
  });
  return card;
}

// Language, colour and texts are taken once, while the card is built, and no pointer to its labels
// is kept. A changed record or language therefore needs a new card, which renderLedger makes.
AppCard* DistributorEarningsTab::buildLedgerCard(const PayoutLedgerEntry& entry) {
  const QString code = currentLanguageCode();
  const QColor colour = payoutStatusColour(entry.status);
  auto* inner = new QWidget;
  auto* row = new QHBoxLayout(inner);
  row->setContentsMargins(14, 10, 14, 10);
  row->setSpacing(12);
  row->addWidget(
      new RoundIconBadge(u"payment"_s, colour, withOpacity(colour, 0.12), 40, 20, inner));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* amount = earningsLabel(u"payoutAmount"_s, inner);
  // Amount and currency share one isolate, so a right-to-left line cannot swap them.
  amount->setText(leftToRightIsolated(fromStd(realText(entry.amount)) + u' ' + entry.currency));
  applyTextStyle(amount, TextRole::titleSmall);
  auto* date = earningsLabel(u"payoutDate"_s, inner);
  date->setText(formatServerDateText(entry.date));
  applyTextStyle(date, TextRole::bodySmall, ColorRole::subdued);
  texts->addWidget(amount);
  texts->addWidget(date);
  row->addLayout(texts, 1);
  auto* status = new PillLabel(inner);
  status->setObjectName(u"payoutStatus"_s);
  status->setColours(Qt::white, colour);
  status->setFont(interfaceFont(11, QFont::Bold));
  status->setText(isArabicCode(code) ? keyLabel(kPayoutStatusLabels, entry.status, code)
                                     : entry.status.toUpper());
  row->addWidget(status, 0, Qt::AlignVCenter);
  auto* card = new AppCard(inner);
  card->setObjectName(u"payoutCard"_s);
  return card;
}

void DistributorEarningsTab::render(const DistributorState& state) {
  const bool arabic = isArabicUi();
  // Before an agreement has loaded, the rates come from a default-made one, so the badges still
  // get a text.
  const DistributorAgreement agreement = state.agreement.value_or(DistributorAgreement{});
  const std::array<double, 4> amounts{state.saasComm, state.supComm, state.posComm,
                                      state.availableBalance};
  const std::array<double, 3> rates{agreement.saasCommissionPercent,
                                    agreement.supplierCommissionPercent,
                                    agreement.posCommissionPercent};
  for (std::size_t i = 0; i < figures_.size(); ++i) {
    figures_[i]->setText(earningsFigure(amounts[i]));
    // There are four amounts but only three rates. For i = 3 the badge is null, and this check is
    // what keeps rates[3], past the array's end, from being read.
    if (badges_[i]) badges_[i]->setText(earningsRate(rates[i], arabic));
  }
  renderLedger(state);
}

void DistributorEarningsTab::renderLedger(const DistributorState& state) {
  ledgerEmpty_->setVisible(state.payoutsLedger.empty());
  // Many state changes leave the payouts alone, and the cards then stay as they are. An empty
  // ledger passes this test and goes on to clear a layout that may still hold old cards.
  if (state.payoutsLedger == shownLedger_ && !ledgerCards_.empty()) return;
  clearLayout(ledger_);
  // The vector holds plain pointers, so it is emptied together with the layout that held the
  // cards.
  ledgerCards_.clear();
  for (const PayoutLedgerEntry& entry : state.payoutsLedger) {
    AppCard* card = buildLedgerCard(entry);
    ledger_->addWidget(card);
    ledgerCards_.push_back(card);
  }
  shownLedger_ = state.payoutsLedger;
}

void DistributorEarningsTab::retranslate() {
  const bool arabic = isArabicUi();
  chip_->setText(distributor_texts::franchiseChip.pick(arabic));
  welcome_->setText(distributor_texts::welcome.pick(arabic) + isolated(userName_));
  for (std::size_t i = 0; i < titles_.size(); ++i)
    titles_[i]->setText(kEarningsCards[i].title->pick(arabic));
  tapHint_->setText(distributor_texts::tapToWithdraw.pick(arabic));
  networkTitle_->setText(distributor_texts::networkTitle.pick(arabic));
  networkSubtitle_->setText(distributor_texts::networkSubtitle.pick(arabic));
  // "Onward" points left in Arabic, so the icon changes with the language; its colour is read from
  // the theme at the same moment.
  if (auto* arrow = findChild<QLabel*>(u"distributorNetworkArrow"_s)) {
    arrow->setPixmap(materialIconPixmap(arabic ? u"arrow_back_ios" : u"arrow_forward_ios",
                                        currentTheme().colors.subdued, 18, devicePixelRatioF()));
  }
  ledgerHeading_->setText(distributor_texts::ledgerHeading.pick(arabic));
  ledgerEmpty_->setText(distributor_texts::ledgerEmpty.pick(arabic));
  shownLedger_.clear();  // the records' texts change with the language
  // Writes the rate suffixes in the new language. As shownLedger_ is now empty, a ledger of three
  // records differs from it, and all three cards are built anew.
  if (notifier_) render(notifier_->state());
}

void DistributorEarningsTab::openPayout() {
  // The dialog takes the notifier by reference, so a tap after the notifier is gone opens nothing.
  if (!notifier_) return;
  // The balance on screen now: a later reload changes neither the line nor the limit.
  CentredDialog::open(this,
                      new WithdrawalPayoutDialog(*notifier_, notifier_->state().availableBalance));
}

}  // namespace hc
