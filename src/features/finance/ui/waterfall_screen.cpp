/*
 * Shows how surgical revenue is shared out, with pending and settled totals, three filter chips
 * and a card for each split, and lets the user settle a pending one. The notifier holds the splits
 * and totals; its stateChanged signal leads to render(), which filters the splits into rows for
 * the list. The screen itself keeps just the filter and settling_, the ids whose payout is under
 * way. settle() adds an id there, redraws so that the card's button rests, awaits the notifier and
 * takes the id out again when the answer is in.
 */
#include "features/finance/ui/waterfall_screen.h"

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
#include "features/finance/state/waterfall_notifier.h"
#include "features/finance/ui/finance_ui_parts.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/pull_to_refresh.h"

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

// Chips and badges have entries of their own because their wording differs: the chip says "Pending
// Payout" where the badge says "Pending".
struct WaterfallTexts {
  Bilingual title{u"توزيع أرباح العمليات الجراحية (Waterfall)"_s,
                  u"Surgical Revenue Waterfall Splits"_s};
  Bilingual pending{u"مستحقات بانتظار التوزيع"_s, u"Pending Allocations"_s};
  Bilingual settled{u"مستحقات تم تسليمها"_s, u"Settled Payouts"_s};
  Bilingual all{u"الكل"_s, u"All"_s};
  Bilingual pendingChip{u"غير مسدد"_s, u"Pending Payout"_s};
  Bilingual settledChip{u"تم السداد"_s, u"Settled"_s};
  Bilingual empty{u"لا توجد توزيعات مسجلة"_s, u"No waterfall splits found."_s};
  Bilingual pendingBadge{u"قيد الانتظار"_s, u"Pending"_s};
  Bilingual settledBadge{u"مسدد"_s, u"Settled"_s};
  Bilingual settle{u"تسليم وسداد المستحقات"_s, u"Settle Payout"_s};
};

// Made on the first call and kept for the rest of the run.
const WaterfallTexts& waterfallTexts() {
  static const WaterfallTexts texts;
  return texts;
}

// Fixed shades for the summaries, badges and amounts; unlike the chips' colours they are not taken
// from the theme.
const QColor kWaterfallDeepOrange(0xFF, 0x57, 0x22);
const QColor kWaterfallDarkGreen(0x00, 0x37, 0x13);
const QColor kWaterfallLightGreen(0xE8, 0xFC, 0xE5);
const QColor kWaterfallLightOrange(0xFF, 0xF3, 0xDC);
const QColor kWaterfallBlue(0x00, 0x88, 0xFE);

// Two decimals, a space, then the currency exactly as passed in; nothing is converted.
QString waterfallAmountText(Money amount, const QString& currency) {
  return fromStd(amount.toFixed(2)) + u' ' + currency;
}

// The theme's colours are written into the style sheet when the chip is made. Qt toggles a tapped
// chip by itself, and render() then sets all three from filter_.
QPushButton* waterfallChip(const QString& objectName, QWidget* parent) {
  auto* chip = new QPushButton(parent);
  chip->setObjectName(objectName);
  chip->setCheckable(true);
  chip->setAutoDefault(false);
  chip->setCursor(Qt::PointingHandCursor);
  chip->setFont(interfaceFont(13, QFont::DemiBold));
  chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  const Theme& theme = currentTheme();
  // %5 stands twice in the checked rule, for text and border, and the one arg() call fills both
  // with the primary colour.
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

// A summary card: the caption over the total.
QFrame* waterfallSummary(const QString& objectName, const QColor& fill, const QColor& border,
                         QLabel** caption, const QColor& captionColour, QLabel** total,
                         const QColor& totalColour, QWidget* parent) {
  // Hands the two labels back through `caption` and `total`, which must not be null. The card owns
  // both labels, so the caller's pointers last as long as the card.
  auto* card = new QFrame(parent);
  card->setObjectName(objectName);
  // Selecting by object name keeps the border on the card alone. A plain QFrame rule would also
  // frame the labels inside, since QLabel is a QFrame.
  card->setStyleSheet(u"#%1 { background: %2; border: 1px solid %3; border-radius: 14px; }"_s.arg(
      objectName, styleSheetColor(fill), styleSheetColor(border)));
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(14, 12, 14, 12);
  column->setSpacing(6);
  *caption = new QLabel(card);
  (*caption)->setWordWrap(true);
  (*caption)->setFont(interfaceFont(13, QFont::DemiBold));
  setTextColor(*caption, captionColour);
  column->addWidget(*caption);
  *total = new QLabel(card);
  (*total)->setObjectName(objectName + u"Total"_s);
  (*total)->setFont(interfaceFont(18, QFont::Bold));
  setTextColor(*total, totalColour);
  column->addWidget(*total);
  return card;
}

}  // namespace

// There is no default case, so a compiler can warn when a recipient type is added without a label.
// A value outside the list falls through to an empty text.
QString splitRecipientLabel(SplitRecipientType type, bool arabic) {
  switch (type) {
    case SplitRecipientType::hospital:
      return arabic ? u"حصة المنشأة / المستشفى"_s : u"Hospital Operations"_s;
    case SplitRecipientType::primarySurgeon:
      return arabic ? u"الجراح الرئيسي"_s : u"Lead Primary Surgeon"_s;
    case SplitRecipientType::assistantSurgeon:
      return arabic ? u"المساعد الجراحي"_s : u"Assistant Surgeon"_s;
    case SplitRecipientType::anesthesiologist:
      return arabic ? u"استشاري التخدير"_s : u"Anesthesiologist"_s;
    case SplitRecipientType::diagnosticLab:
      return arabic ? u"المختبر وبنك الدم"_s : u"Pathology & Blood Bank"_s;
    case SplitRecipientType::radiologyCenter:
      return arabic ? u"مركز الأشعة والتصوير"_s : u"Radiology & PACS"_s;
    case SplitRecipientType::nursingPool:
      return arabic ? u"طاقم تمريض العمليات"_s : u"OR Nursing Pool"_s;
  }
  return {};
}

// Falls back on the application's notifier when none is passed. The signal and the language are
// hooked up last, because render() and retranslate() use widgets made further up.
WaterfallScreen::WaterfallScreen(Router& router, WaterfallNotifier* notifier, QWidget* parent)
    : QWidget(parent), notifier_(notifier ? notifier : &waterfallProvider().get()) {
  setObjectName(u"waterfallScreen"_s);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);

  const FinanceAppBar bar =
      makeFinanceAppBar(this, router, u"waterfallTitle"_s, u"waterfallRefresh"_s);
  title_ = bar.title;
  bar.refresh->hide();  // the finance hub's refresh reloads the splits
  root->addWidget(bar.bar);

  auto* head = new QWidget(this);
  auto* headColumn = new QVBoxLayout(head);
  headColumn->setContentsMargins(16, 14, 16, 4);
  headColumn->setSpacing(12);
  auto* summaries = new QHBoxLayout();
  summaries->setSpacing(12);
  const QColor orange = finance_colours::orange;
  const QColor green = finance_colours::green;
  // Both cards have a stretch of 1, so they share the width equally. The calls also fill in the
  // caption and total members.
  summaries->addWidget(
      waterfallSummary(u"waterfallPending"_s, withOpacity(orange, 0.12), withOpacity(orange, 0.30),
                       &pendingCaption_, orange, &pendingTotal_, kWaterfallDeepOrange, head),
      1);
  summaries->addWidget(
      waterfallSummary(u"waterfallSettled"_s, kWaterfallLightGreen, withOpacity(green, 0.30),
                       &settledCaption_, kWaterfallDarkGreen, &settledTotal_, green, head),
      1);
  headColumn->addLayout(summaries);
  auto* chips = new QHBoxLayout();
  chips->setSpacing(8);
  allChip_ = waterfallChip(u"waterfallChipAll"_s, head);
  pendingChip_ = waterfallChip(u"waterfallChipPending"_s, head);
  settledChip_ = waterfallChip(u"waterfallChipSettled"_s, head);
  // The filter has three values: none for all splits, false for pending and true for settled.
  connect(allChip_, &QPushButton::clicked, this, [this] { setFilter(std::nullopt); });
  connect(pendingChip_, &QPushButton::clicked, this, [this] { setFilter(false); });
  connect(settledChip_, &QPushButton::clicked, this, [this] { setFilter(true); });
  chips->addWidget(allChip_);
  chips->addWidget(pendingChip_);
  chips->addWidget(settledChip_);
  chips->addStretch(1);
  headColumn->addLayout(chips);
  root->addWidget(head);

  // One of three pages shows at a time: the busy page, the list or the empty text. render() picks
  // it.
  body_ = new QStackedWidget(this);
  loading_ = makeFinanceBusyPage(u"waterfallLoading"_s, body_);
  body_->addWidget(loading_);
  // The split's id alone is the key, so settling a split changes its row but not the key.
  rows_ = new RowListModel<SplitRow>(
      [](const SplitRow& row) { return QString::number(row.split.id); }, this);
  list_ = new LazyListView;
  list_->setObjectName(u"waterfallList"_s);
  list_->setPadding(QMargins(16, 8, 16, 16));
  list_->setSpacing(10);
  // Slots are made empty and filled by index, so the cast below holds as long as the factory makes
  // CardSlot and nothing else.
  list_->setModel(
      rows_, [] { return new CardSlot; },
      [this](QWidget* slot, int index) {
        const SplitRow& shown = rows_->at(index);
        // The busy mark is hashed separately because it is the screen's own and not in the split's
        // JSON. Without "|busy" an idle and a settling card would have the same hash although
        // their buttons differ.
        static_cast<CardSlot*>(slot)->show(
            qHash(fromStd(dumpCompact(shown.split.toJson())) + u'|' + shown.language +
                  (shown.settling ? u"|busy"_s : QString())),
            [this, &shown] { return buildCard(shown); });
      });
  QScrollArea* page = lazyListPage(list_, u"waterfallPage"_s);
  pull_ = new PullToRefresh(
      page,
      [notifier = notifier_]() -> QCoro::Task<> {
        if (notifier) co_await notifier->loadSplits();
      },
      body_);
  pull_->setShortcutScope(this);
  body_->addWidget(pull_);
  empty_ = makeFinanceEmptyText(u"waterfallEmpty"_s, body_);
  body_->addWidget(empty_);
  root->addWidget(body_, 1);

  // With the screen as context object, Qt drops the connection when the screen is destroyed.
  connect(notifier_, &WaterfallNotifier::stateChanged, this, [this] { render(); });
  // The fixed texts come first, then the rows, which carry the language and so differ after a
  // switch.
  followLanguage(this, [this] {
    retranslate();
    render();
  });
}

// Must not be called once the notifier is gone, as the pointer is followed without a test.
WaterfallNotifier& WaterfallScreen::notifier() const {
  return *notifier_;
}

// Judged by the page on display, not by the notifier's flag, so it tells what the user sees.
bool WaterfallScreen::showsProgress() const {
  return body_->currentWidget() == loading_;
}

std::vector<QWidget*> WaterfallScreen::splitCards() const {
  return slotCards(*list_);
}

// Takes the same values as setFilter(): none gives the "All" chip, true the settled one, false the
// pending one.
QPushButton* WaterfallScreen::chip(std::optional<bool> settled) const {
  if (!settled) return allChip_;
  return *settled ? settledChip_ : pendingChip_;
}

// Works on the splits already loaded and asks the notifier for nothing.
void WaterfallScreen::setFilter(std::optional<bool> settled) {
  filter_ = settled;
  render();
}

// Totals and cards are not touched here, so a language switch needs render() as well.
void WaterfallScreen::retranslate() {
  const WaterfallTexts& t = waterfallTexts();
  const QString code = currentLanguageCode();
  title_->setText(t.title.pick(code));
  pendingCaption_->setText(t.pending.pick(code));
  settledCaption_->setText(t.settled.pick(code));
  allChip_->setText(t.all.pick(code));
  pendingChip_->setText(t.pendingChip.pick(code));
  settledChip_->setText(t.settledChip.pick(code));
  empty_->setText(t.empty.pick(code));
}

// Safe to repeat, as it writes the same widgets from the notifier's state, filter_ and settling_
// each time.
void WaterfallScreen::render() {
  if (!notifier_) return;
  const WaterfallState& state = notifier_->state();
  allChip_->setChecked(!filter_);
  // Not the same as !filter_: this asks whether the optional holds false. An empty optional equals
  // neither false nor true, so under "All" both status chips are unchecked.
  pendingChip_->setChecked(filter_ == false);
  settledChip_->setChecked(filter_ == true);
  // Both totals are taken from the notifier's state, so choosing a chip does not change them.
  pendingTotal_->setText(waterfallAmountText(state.pendingTotal, u"YER"_s));
  settledTotal_->setText(waterfallAmountText(state.settledTotal, u"YER"_s));

  const QString code = currentLanguageCode();
  std::vector<SplitRow> rows;
  for (const WaterfallSplit& split : state.splits) {
    // With the filter at true, a split whose isSettled is false is skipped; with no filter,
    // nothing is.
    if (filter_ && split.isSettled != *filter_) continue;
    // The busy flag is copied into the row so that the comparison below notices when a payout
    // starts or ends.
    rows.push_back({split, code, settling_.count(split.id) > 0});
  }
  // Read now, because the rows may be moved away on the next line.
  const bool none = rows.empty();
  // The model is left alone when nothing differs, for instance when just a total has changed.
  if (rows != rows_->rows()) rows_->setRows(std::move(rows));
  // While the notifier loads, the busy page covers the list, even if earlier splits are still in
  // the state.
  if (state.isLoading) {
    body_->setCurrentWidget(loading_);
  } else {
    body_->setCurrentWidget(none ? static_cast<QWidget*>(empty_) : pull_);
  }
}

// A second call for the same split is ignored while the first runs; different splits may be
// settled side by side.
void WaterfallScreen::settle(qint64 splitId) {
  if (!notifier_ || settling_.count(splitId)) return;
  // Entered before the request starts, so another click in the meantime is turned away. The
  // render() after it disables the button.
  settling_.insert(splitId);
  render();
  // The request may outlast the screen or the notifier, so the coroutine holds both weakly and
  // tests each before use.
  QPointer<WaterfallScreen> self(this);
  QPointer<WaterfallNotifier> notifier = notifier_;
  launch([self, notifier, splitId]() -> QCoro::Task<> {
    if (!notifier) co_return;
    // The screen does not mark the split as settled itself; the card changes when the notifier's
    // state does.
    const FinanceOutcome outcome = co_await notifier->settleSplit(splitId);
    if (!self) co_return;
    // Taken out after success and failure alike, so the button of a refused payout can be pressed
    // again.
    self->settling_.erase(splitId);
    self->render();
    // Only a failure is reported. The language is read now, after the wait, so the message suits
    // the interface as it is at this point.
    if (!outcome) showErrorMessage(self, outcome.message(isArabicUi()));
  });
}

QWidget* WaterfallScreen::buildCard(const SplitRow& row) {
  const WaterfallTexts& t = waterfallTexts();
  const WaterfallSplit& split = row.split;
  const QString& code = row.language;
  const bool arabic = isArabicCode(code);
  // Copied because the click handler outlives this call, and the row it came from may be replaced.
  const qint64 id = split.id;

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(8);

  // The side the reading starts from, whatever script the name is in.
  const Qt::Alignment start = lineStartAlignment(arabic) | Qt::AlignVCenter;
  auto* first = new QHBoxLayout();
  auto* name = new QLabel(content);
  name->setAlignment(start);
  name->setObjectName(u"waterfallPayee"_s);
  name->setFont(interfaceFont(15, QFont::Bold));
  name->setMinimumWidth(80);
  // The Ignored policy stops a long name from widening the card: the label takes the room that is
  // left, but at least 80 pixels. A name that is cut off can be read in full in the tooltip.
  name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  name->setText(payeeLabel(split));
  name->setToolTip(payeeLabel(split));
  setTextColor(name, currentTheme().colors.onSurface);
  first->addWidget(name, 1);
  auto* badge = new QLabel((split.isSettled ? t.settledBadge : t.pendingBadge).pick(code), content);
  badge->setObjectName(u"waterfallBadge"_s);
  badge->setFont(interfaceFont(11, QFont::Bold));
  const QColor badgeText = split.isSettled ? finance_colours::green : finance_colours::orange;
  badge->setStyleSheet(
      u"QLabel { color: %1; background: %2; border-radius: 8px;"
      u" padding: 3px 10px; }"_s.arg(
          styleSheetColor(badgeText),
          styleSheetColor(split.isSettled ? kWaterfallLightGreen : kWaterfallLightOrange)));
  first->addWidget(badge, 0, Qt::AlignVCenter);
  column->addLayout(first);

  auto* second = new QHBoxLayout();
  // The rate is printed as it is, followed by a percent sign, so it must already be a percentage:
  // 15, not 0.15, for fifteen percent.
  auto* role = new QLabel(splitRecipientLabel(split.recipientRole, arabic) + u" • "_s +
                              fromStd(realText(split.percentageRate)) + u'%',
                          content);
  role->setObjectName(u"waterfallRole"_s);
  role->setAlignment(start);
  role->setFont(interfaceFont(12));
  setTextColor(role, finance_colours::grey);
  second->addWidget(role, 1);
  // Uses the split's own currency, unlike the totals, which are labelled by render().
  auto* amount = new QLabel(waterfallAmountText(split.allocatedAmount, split.currency), content);
  amount->setObjectName(u"waterfallAmount"_s);
  amount->setFont(interfaceFont(15, QFont::Bold));
  setTextColor(amount, kWaterfallBlue);
  second->addWidget(amount);
  column->addLayout(second);

  // A settled split gets no button, so its card ends with the amount line.
  if (!split.isSettled) {
    auto* settle = new QPushButton(materialIcon(u"check", Qt::white), t.settle.pick(code), content);
    settle->setObjectName(u"waterfallSettle"_s);
    settle->setAutoDefault(false);
    settle->setCursor(Qt::PointingHandCursor);
    settle->setMinimumHeight(42);
    settle->setFont(interfaceFont(13, QFont::Bold));
    // Follows the row's flag, not settling_, so the button matches the state that was hashed for
    // this card. The sheet's disabled rule pales it meanwhile.
    settle->setEnabled(!row.settling);
    settle->setStyleSheet(
        u"QPushButton { background: %1; color: white; border: none; border-radius: 10px; }"
        u"QPushButton:disabled { background: %2; }"_s.arg(
            styleSheetColor(finance_colours::green),
            styleSheetColor(withOpacity(finance_colours::green, 0.4))));
    // The this-> is needed, because the local button named settle hides the method of the same
    // name.
    connect(settle, &QPushButton::clicked, this, [this, id] { this->settle(id); });
    column->addWidget(settle);
  }

  auto* card = new AppCard(content);
  card->setObjectName(u"waterfallCard"_s);
  // Ties a card returned by splitCards() to its split.
  card->setProperty("splitId", id);
  return card;
}

}  // namespace hc
