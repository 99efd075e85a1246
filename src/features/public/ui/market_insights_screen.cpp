/*
 * Shows national medicine figures as a dark dashboard: a ticker, time range chips, four figure
 * cards, a ranking of medicines and two share charts. The refresh button, the pull gesture and the
 * chips each ask the notifier to load a time range; the result returns through stateChanged to
 * render, which shows a spinner, keeps the present content or calls buildContent. That method
 * throws the old content away and builds all of it again from the state. resizeEvent rebuilds too
 * when the width crosses the limit between the narrow and wide layouts, and otherwise only adjusts
 * card heights. One process-wide switch turns the entrance animations off.
 */
#include "features/public/ui/market_insights_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/path_segment.h"
#include "core/notifier_holders.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_style_sheet.h"
#include "features/public/data/market_insights_format.h"
#include "features/public/ui/market_ticker_strip.h"
#include "shell/navigation/router.h"
#include "shell/profile/ui/avatar_image.h"
#include "shell/widgets/ui/coloured_app_bar.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/pull_to_refresh.h"

#include <QEasingCurve>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <functional>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const QColor kMarketBar{0x07, 0x1B, 0x36};
const QColor kMarketPage{0x00, 0x15, 0x33};
const QColor kMarketPanel{0x0A, 0x25, 0x4D};
const QColor kMarketCard{0x0B, 0x2A, 0x55};
const QColor kMarketGold{0xFF, 0xC1, 0x07};
const QColor kMarketError{0xFF, 0x52, 0x52};

// One flag shared by all instances of the screen. It is read when a widget is built, so a change
// affects later builds and leaves running animations alone.
bool& marketAnimations() {
  static bool enabled = true;
  return enabled;
}

namespace market_text {
const Bilingual title{u"المركز الموحد لمؤشرات تداول الدواء والوبائيات"_s,
                      u"National Pharmaceutical Command Node"_s};
const Bilingual refresh{u"تحديث"_s, u"Refresh"_s};
const Bilingual badge{u"بيانات مؤمنة ومراقبة سريرياً من إدارة جودة وحماية البيانات"_s,
                      u"Zero-Trust Encrypted Cloud Infrastructure"_s};
const Bilingual headline{u"الرصد الوبائي والتحليلات الوطنية"_s,
                         u"Enterprise Diagnostic Telemetry"_s};
const Bilingual line{
    u"مراقبة الوصفات الطبية ومعدلات الاستهلاك الوطني لتعزيز الأمن الدوائي وتتبع انتشار الأوبئة."_s,
    u"Real-time aggregated epidemiological indices, brand adoption rates, and molecule volumes."_s};
const Bilingual totalRx{u"الوصفات الطبية"_s, u"Total e-Prescriptions"_s};
const Bilingual uniqueDrugs{u"الأصناف الدوائية"_s, u"Active Molecules"_s};
const Bilingual brandPct{u"اعتماد العلامات التجارية"_s, u"Brand Adoption Rate"_s};
const Bilingual growthPct{u"مؤشر التداول"_s, u"National Vol Trend"_s};
const Bilingual topDrugs{u"أكثر الأصناف الدوائية وصفاً بالشبكة"_s,
                         u"Top Prescribed Drugs (By Volume)"_s};
const Bilingual noDrugs{u"لا توجد أصناف مسجلة بالوصفات بعد."_s,
                        u"No analytics indexed for this timeframe."_s};
const Bilingual suppliers{u"حصة الموردين"_s, u"Supplier Market Share"_s};
const Bilingual categories{u"التصنيفات العلاجية"_s, u"Therapeutic Categories"_s};
}  // namespace market_text

// The key is what the notifier is asked to load and what the state's time range is compared with;
// only the label is shown to the user.
struct MarketTimeframe {
  QString key;
  Bilingual label;
};

const std::vector<MarketTimeframe>& marketTimeframes() {
  static const std::vector<MarketTimeframe> frames{
      {u"daily"_s, {u"اليوم"_s, u"Today"_s}},
      {u"weekly"_s, {u"آخر ٧ أيام"_s, u"7 Days"_s}},
      {u"monthly"_s, {u"آخر ٣٠ يوم"_s, u"30 Days"_s}},
      {u"all"_s, {u"الكل"_s, u"All-Time"_s}},
  };
  return frames;
}

// The title is held by reference, so it must refer to text that outlives the table, as the
// constants above do.
struct MarketFigureLook {
  MarketFigure figure;
  const char* key;
  const Bilingual& title;
};

// The position in this table is the position of the card in the grid, and buildContent walks
// indexes 0 to 3, so adding or removing an entry means changing that loop too.
const std::vector<MarketFigureLook>& marketFigureLooks() {
  static const std::vector<MarketFigureLook> looks{
      {MarketFigure::totalRx, "total_rx", market_text::totalRx},
      {MarketFigure::uniqueDrugs, "unique_drugs", market_text::uniqueDrugs},
      {MarketFigure::brandPct, "brand_pct", market_text::brandPct},
      {MarketFigure::growthPct, "growth_pct", market_text::growthPct},
  };
  return looks;
}

// The transparent background lets the card or panel behind the label show through.
QLabel* marketLabel(const QString& text, int size, int weight, const QColor& colour,
                    QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(interfaceFont(size, weight));
  label->setStyleSheet(u"color: %1; background: transparent;"_s.arg(styleSheetColor(colour)));
  return label;
}

// Counts `label` up from 0 to `target`, formatted by `format` at each step.
void marketCountUp(QLabel* label, double target, int milliseconds, QEasingCurve curve,
                   std::function<QString(double)> format) {
  // The final text is set first, so with animations off the label is already complete.
  label->setText(format(target));
  if (!marketAnimations()) return;
  // The label owns the animation, so a rebuild that deletes the label in the middle of a count
  // ends the animation with it.
  auto* animation = new QVariantAnimation(label);
  animation->setStartValue(0.0);
  animation->setEndValue(target);
  animation->setDuration(milliseconds);
  animation->setEasingCurve(curve);
  QObject::connect(
      animation, &QVariantAnimation::valueChanged, label,
      [label, format](const QVariant& value) { label->setText(format(value.toDouble())); });
  // Puts the label back to zero before the start, so the final value does not flash up first.
  label->setText(format(0));
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Fades `widget` in after `delay` milliseconds.
void marketFadeIn(QWidget* widget, int delay, int milliseconds) {
  // Without animations no effect is installed and the widget is simply visible.
  if (!marketAnimations()) return;
  auto* effect = new QGraphicsOpacityEffect(widget);
  effect->setOpacity(0);
  widget->setGraphicsEffect(effect);
  auto* animation = new QVariantAnimation(widget);
  animation->setStartValue(0.0);
  animation->setEndValue(1.0);
  animation->setDuration(delay + milliseconds);
  animation->setEasingCurve(QEasingCurve::Linear);
  // One linear animation covers both the wait and the fade, and this is the fraction spent
  // waiting. With a delay of 80 and a fade of 500 the run lasts 580 ms and startAt is about 0.138;
  // at 330 ms t is about 0.569, which gives an opacity of about 0.5.
  const double startAt = static_cast<double>(delay) / (delay + milliseconds);
  QObject::connect(animation, &QVariantAnimation::valueChanged, widget,
                   [effect, startAt](const QVariant& value) {
                     const double t = value.toDouble();
                     effect->setOpacity(t <= startAt ? 0.0 : (t - startAt) / (1.0 - startAt));
                   });
  // Removing the effect makes Qt delete it and lets the widget paint directly again. It is done at
  // the end because the handler above still uses the effect pointer for each step.
  QObject::connect(animation, &QVariantAnimation::finished, widget,
                   [widget] { widget->setGraphicsEffect(nullptr); });
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// A share's bar: a faint track and a blue-to-green fill of share / 100 of
// the width from the start edge, with a glow in the accent.
class MarketShareBar : public QWidget {
 public:
  // Starts its own animation on construction, so building the bar is enough to make it grow.
  MarketShareBar(double share, QColor accent, QWidget* parent)
      : QWidget(parent), share_(share), accent_(std::move(accent)) {
    setFixedHeight(10);
    // shown_ is what gets painted and share_ is the goal; with animations off they are equal from
    // the start.
    shown_ = marketAnimations() ? 0.0 : share_;
    if (marketAnimations()) {
      auto* animation = new QVariantAnimation(this);
      animation->setStartValue(0.0);
      animation->setEndValue(share_);
      animation->setDuration(1500);
      animation->setEasingCurve(QEasingCurve::OutCubic);
      connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        shown_ = value.toDouble();
        update();
      });
      animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
  }
  // The share as currently painted, which lags behind the real one while the animation runs and is
  // not clamped.
  double shownShare() const { return shown_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    // A radius of 5 is half the fixed height of 10, which gives the track round ends.
    track.addRoundedRect(QRectF(rect()), 5, 5);
    painter.fillPath(track, QColor(255, 255, 255, 22));
    // Shares outside 0 to 100 are clamped so that the fill stays within the track. A share of 25
    // on a bar 400 px wide fills 100 px; at zero only the track is drawn.
    const double fill = width() * std::clamp(shown_, 0.0, 100.0) / 100.0;
    if (fill <= 0) return;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The fill grows from the start edge of the reading direction: in a right-to-left layout those
    // 100 px of 400 begin at x = 300.
    const QRectF filled(rtl ? width() - fill : 0, 0, fill, height());
    QColor glow = accent_;
    glow.setAlpha(70);
    // The glow is stroked before the fill, which then covers its inner part. What remains is a rim
    // of about 1 px, seen mostly at the inner end of the fill since the widget's edges clip the
    // rest.
    painter.setPen(QPen(glow, 3));
    painter.drawRoundedRect(filled.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    QLinearGradient gradient(filled.topLeft(), filled.topRight());
    // The stops swap with the direction, so blue stays at the start edge and green at the growing
    // end.
    gradient.setColorAt(rtl ? 1 : 0, market_colours::blue);
    gradient.setColorAt(rtl ? 0 : 1, market_colours::green);
    QPainterPath bar;
    bar.addRoundedRect(filled, 5, 5);
    painter.fillPath(bar, gradient);
  }

 private:
  double share_;
  double shown_;
  QColor accent_;
};

// The name serves as object name and as style selector. Without the selector the border and
// background would also apply to the labels inside, because QLabel is itself a QFrame.
QFrame* marketCard(const QString& name, QWidget* parent) {
  auto* card = new QFrame(parent);
  card->setObjectName(name);
  card->setStyleSheet(
      u"QFrame#%1 { background: %2; border: 1px solid rgba(255,255,255,0.08);"
      " border-radius: 18px; }"_s.arg(name, styleSheetColor(kMarketCard)));
  return card;
}

}  // namespace

// Call this before the screen builds its content; widgets that already exist are not changed.
void MarketInsightsScreen::setAnimationsEnabled(bool enabled) {
  marketAnimations() = enabled;
}

bool MarketInsightsScreen::animationsEnabled() {
  return marketAnimations();
}

// Builds the fixed frame of the screen, meaning the bar and the two pages, while everything that
// depends on data is left to buildContent. The language is read once and kept for the life of this
// instance.
MarketInsightsScreen::MarketInsightsScreen(Router& router, QWidget* parent)
    : QWidget(parent), router_(router), arabic_(isArabicUi()) {
  setObjectName(u"marketInsightsScreen"_s);
  // The page colour goes through the palette because a plain QWidget subclass does not paint a
  // style sheet background by itself.
  setAutoFillBackground(true);
  QPalette page = palette();
  page.setColor(QPalette::Window, kMarketPage);
  setPalette(page);
  notifier_ = &marketInsightsProvider().watch(this);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  ColouredAppBar top = makeColouredAppBar(u"marketInsightsBar"_s, kMarketBar, this);
  QLabel* title = makeAppBarTitle(u"marketInsightsTitle"_s, top.bar);
  title->setText(market_text::title.pick(arabic_));
  top.row->addWidget(title, 1);
  auto* refresh = new QPushButton(market_text::refresh.pick(arabic_), top.bar);
  refresh->setObjectName(u"marketRefreshButton"_s);
  refresh->setCursor(Qt::PointingHandCursor);
  refresh->setIcon(materialIcon(u"sync", Qt::white));
  refresh->setStyleSheet(
      u"QPushButton { color: white; background: transparent; border: none;"
      " padding: 4px 10px; font-weight: bold; }"_s);
  // Reloads the time range held by the state at the moment of the press, not the one in force when
  // the button was made.
  connect(refresh, &QPushButton::clicked, this, [this] {
    if (notifier_) fireAndForget(notifier_->load(notifier_->state().timeframe));
  });
  top.row->addWidget(refresh);
  column->addWidget(top.bar);

  // Page 0 is the spinner and page 1 the content; render, resizeEvent and shownPage rely on these
  // indexes.
  pages_ = new QStackedWidget(this);
  auto* loading = new QWidget(pages_);
  auto* loadingColumn = new QVBoxLayout(loading);
  auto* spinner = new ProgressSpinner(market_colours::green, 40, loading);
  spinner->setObjectName(u"marketProgress"_s);
  loadingColumn->addWidget(spinner, 0, Qt::AlignCenter);
  pages_->addWidget(loading);
  // content_ is the layout inside the scroll area that buildContent empties and fills again on
  // each build.
  QScrollArea* scroll = scrollingListPage(content_, u"marketInsightsContent"_s, {0, 0, 0, 0}, 0);
  scroll->setStyleSheet(u"QScrollArea { background: transparent; border: none; }"_s);
  scroll->widget()->setStyleSheet(
      u"QWidget#marketInsightsContent { background: %1; }"_s.arg(styleSheetColor(kMarketPage)));
  // The task finishes only when the load it awaits has finished, so the gesture can follow the
  // whole reload. It holds its own copy of the notifier handle and checks it before use.
  auto* pull = new PullToRefresh(
      scroll,
      [notifier = notifier_]() -> QCoro::Task<> {
        if (notifier) co_await notifier->load(notifier->state().timeframe);
      },
      pages_);
  pull->setShortcutScope(this);
  pull->setIndicatorColor(market_colours::green);
  pages_->addWidget(pull);
  column->addWidget(pages_, 1);

  // Connected after pages_ and content_ are set up, since render needs both.
  connect(notifier_, &MarketInsightsNotifier::stateChanged, this,
          [this](const MarketInsightsState& state) { render(state); });
  // Draws the state the notifier already holds; the signal only reports what changes from here on.
  render(notifier_->state());
}

QString MarketInsightsScreen::shownPage() const {
  return pages_->currentIndex() == 0 ? u"loading"_s : u"content"_s;
}

// The limit itself counts as wide.
bool MarketInsightsScreen::wide() const {
  return width() >= kWideFrom;
}

// Rebuilding on each resize would be costly and would replay the animations, so it happens only
// when the layout kind differs from the one last built. The spinner page has no content to
// rebuild, hence the index test.
void MarketInsightsScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (notifier_ && pages_->currentIndex() == 1 && wide() != builtWide_) {
    buildContent(notifier_->state());
  }
  // Heights depend on the width even when the layout kind stays the same.
  sizeFigureCards();
}

// Decides between spinner, present content and a rebuild. The full-page spinner is used only while
// there are no figures to show; a later load leaves the old figures up until it ends. A load that
// ended without figures still reaches buildContent, where an error message can be shown.
void MarketInsightsScreen::render(const MarketInsightsState& state) {
  if (state.isLoading && state.kpis.empty()) {
    pages_->setCurrentIndex(0);
    return;
  }
  pages_->setCurrentIndex(1);
  // A load that only started keeps what is shown.
  if (state.isLoading) return;
  buildContent(state);
}

// Replaces the whole content with widgets made from the given state. The layout kind is fixed at
// the top and used throughout, so that one build never mixes the two arrangements.
void MarketInsightsScreen::buildContent(const MarketInsightsState& state) {
  // The pointers to the previous build are dropped together with its widgets; otherwise
  // sizeFigureCards could reach cards that no longer belong to the page.
  clearLayout(content_);
  figureCards_.clear();
  ticker_ = nullptr;
  // Recorded so that resizeEvent can tell when the width has crossed the limit since this build.
  builtWide_ = wide();
  QWidget* host = content_->parentWidget();

  const std::vector<Json> stream = state.tickerStream();
  // With no entries there is no strip at all and ticker_ stays null, so users of ticker_ must
  // allow for that.
  if (!stream.empty()) {
    ticker_ = new MarketTickerStrip(stream, appClock(), host);
    content_->addWidget(ticker_);
  }
  content_->addWidget(buildTimeframeHeader(state.timeframe));

  auto* body = new QVBoxLayout;
  body->setContentsMargins(16, 16, 16, 0);
  body->setSpacing(builtWide_ ? 24 : 32);
  // The message is placed above the figures and does not replace them, so data the state still
  // holds remains readable.
  if (state.errorMessage) {
    auto* banner = new QFrame(host);
    banner->setObjectName(u"marketErrorBanner"_s);
    banner->setStyleSheet(
        u"QFrame#marketErrorBanner { background: %1; border: 1px solid %2;"
        " border-radius: 12px; }"_s.arg(styleSheetRgba(kMarketError, 0.15),
                                        styleSheetColor(kMarketError)));
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(12, 10, 12, 10);
    auto* icon = new QLabel(banner);
    icon->setPixmap(materialIconPixmap(u"error_outline", kMarketError, 20, devicePixelRatioF()));
    row->addWidget(icon);
    QLabel* text = marketLabel(*state.errorMessage, 13, QFont::Normal, Qt::white, banner);
    text->setObjectName(u"marketErrorText"_s);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    body->addWidget(banner);
  }

  figures_ = new QGridLayout;
  figures_->setSpacing(16);
  // Must be set before the loop below, which divides by it, and before sizeFigureCards, which
  // derives the height from it.
  figureColumns_ = builtWide_ ? 4 : 2;
  for (int i = 0; i < 4; ++i) {
    QWidget* card = buildFigureCard(i, state.kpis);
    figureCards_.push_back(card);
    // Fills the grid row by row. Card 3 lands in row 1, column 1 with two columns, and in row 0,
    // column 3 with four.
    figures_->addWidget(card, i / figureColumns_, i % figureColumns_);
    // The cards appear one after another: the last one, with index 3, waits 240 ms and is fully
    // visible after 740 ms.
    marketFadeIn(card, i * 80, 500);
  }
  body->addLayout(figures_);

  // The three cards are made before the arrangement is chosen, so both branches place the same
  // widgets. A share chart without rows is left out by a null pointer, whereas the medicine card
  // is present even when empty and then shows a note.
  QWidget* top = buildTopMedications(state.topMedications);
  QWidget* suppliers =
      state.supplierDistribution.empty()
          ? nullptr
          : buildDistribution(u"marketSupplierCard"_s, market_text::suppliers.pick(arabic_),
                              market_colours::blue, state.supplierDistribution);
  QWidget* categories =
      state.categoryDistribution.empty()
          ? nullptr
          : buildDistribution(u"marketCategoryCard"_s, market_text::categories.pick(arabic_),
                              market_colours::green, state.categoryDistribution);
  sideBySide_ = builtWide_;
  if (sideBySide_) {
    auto* row = new QHBoxLayout;
    row->setSpacing(24);
    // The stretch factors 6 and 4 share the width between ranking and charts at about 60 to 40.
    // Top alignment keeps the ranking at its natural height when the charts are taller.
    row->addWidget(top, 6, Qt::AlignTop);
    auto* side = new QVBoxLayout;
    side->setSpacing(24);
    if (suppliers) side->addWidget(suppliers);
    if (categories) side->addWidget(categories);
    // Takes up spare height, so the charts stay at the top of their column.
    side->addStretch(1);
    row->addLayout(side, 4);
    body->addLayout(row);
  } else {
    body->addWidget(top);
    if (suppliers) body->addWidget(suppliers);
    if (categories) body->addWidget(categories);
  }
  body->addSpacing(60);
  // The cards were created without a parent; attaching the finished layout to content_ makes them
  // children of the page.
  content_->addLayout(body);
  content_->addStretch(1);
  // Needed here because new cards have no fixed height yet and a rebuild does not bring a resize
  // event with it.
  sizeFigureCards();
}

// Gives all figure cards one height that follows from their width. Before the first build there
// are no cards and it returns at once.
void MarketInsightsScreen::sizeFigureCards() {
  if (figureCards_.empty() || figureColumns_ == 0) return;
  // Takes off the side margins of 16 px each and the 16 px gaps between columns.
  const int available = width() - 32 - 16 * (figureColumns_ - 1);
  const double ratio = figureColumns_ == 4 ? 1.5 : 1.15;
  // At a width of 1200 with four columns, 1120 px remain, each card is 280 px wide and 186 px
  // high. At 400 with two columns, 352 px remain, which gives 176 px by 153 px. The lower bound of
  // 80 keeps cards usable on very narrow windows and also covers a negative width.
  const int height = std::max(80, static_cast<int>(available / figureColumns_ / ratio));
  for (QWidget* card : figureCards_) card->setFixedHeight(height);
}

// Builds the heading and the chips for the given time range. The selected look is fixed at build
// time, so the highlight moves to another chip only when a finished load triggers a new build.
QWidget* MarketInsightsScreen::buildTimeframeHeader(const QString& timeframe) {
  auto* panel = new QFrame;
  panel->setObjectName(u"marketTimeframeHeader"_s);
  panel->setStyleSheet(
      u"QFrame#marketTimeframeHeader { background: %1;"
      " border-bottom-left-radius: 28px; border-bottom-right-radius: 28px; }"_s.arg(
          styleSheetColor(kMarketPanel)));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(20, 18, 20, 20);
  column->setSpacing(8);
  auto* badge = new QLabel(panel);
  badge->setObjectName(u"marketSecureBadge"_s);
  badge->setText(market_text::badge.pick(arabic_));
  badge->setFont(interfaceFont(11, QFont::Bold));
  badge->setStyleSheet(u"color: %1; background: %2; border-radius: 10px; padding: 4px 10px;"_s.arg(
      styleSheetColor(market_colours::green), styleSheetRgba(market_colours::green, 0.15)));
  column->addWidget(badge, 0, Qt::AlignLeading);
  column->addWidget(
      marketLabel(market_text::headline.pick(arabic_), 22, QFont::Bold, Qt::white, panel));
  QLabel* line = marketLabel(market_text::line.pick(arabic_), 13, QFont::Normal,
                             QColor(255, 255, 255, 170), panel);
  line->setWordWrap(true);
  column->addWidget(line);

  // The chips have a scroll area of their own so that their combined width does not force the page
  // to be wider than a narrow window.
  auto* chipScroll = new QScrollArea(panel);
  chipScroll->setFrameShape(QFrame::NoFrame);
  chipScroll->setWidgetResizable(true);
  chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Leaves room for chips of at least 38 px plus the row margins of 4 px above and below, 46 px in
  // all.
  chipScroll->setFixedHeight(52);
  chipScroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
  auto* chips = new QWidget(chipScroll);
  chips->setStyleSheet(u"background: transparent;"_s);
  auto* row = new QHBoxLayout(chips);
  row->setContentsMargins(0, 4, 0, 4);
  row->setSpacing(10);
  for (const MarketTimeframe& frame : marketTimeframes()) {
    auto* chip = new QPushButton(frame.label.pick(arabic_), chips);
    chip->setObjectName(u"marketChip_"_s + frame.key);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setMinimumHeight(38);
    const bool selected = frame.key == timeframe;
    chip->setStyleSheet(
        selected
            ? u"QPushButton { color: white; font-weight: bold; border: none; border-radius: 19px;"
              " padding: 0 18px; background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
              " stop:0 %1, stop:1 %2); }"_s.arg(styleSheetColor(market_colours::blue),
                                                styleSheetColor(market_colours::green))
            : u"QPushButton { color: rgba(255,255,255,0.6); background: transparent;"
              " border: 1px solid rgba(255,255,255,0.25); border-radius: 19px;"
              " padding: 0 18px; }"_s);
    // Copied for the handler so that it carries a key of its own.
    const QString key = frame.key;
    connect(chip, &QPushButton::clicked, this, [this, key] {
      if (notifier_) fireAndForget(notifier_->load(key));
    });
    row->addWidget(chip);
  }
  row->addStretch(1);
  chipScroll->setWidget(chips);
  column->addWidget(chipScroll);
  return panel;
}

// The index must be within the table of figure looks, since it is used unchecked.
QWidget* MarketInsightsScreen::buildFigureCard(int index, const Json& kpis) {
  const MarketFigureLook& look = marketFigureLooks()[static_cast<std::size_t>(index)];
  // Colour and icon are chosen from the final value, so they stay the same while the number counts
  // up to it.
  const double value = marketNumber(member(kpis, look.key));
  const QColor colour = marketFigureColour(look.figure, value);
  QFrame* card = marketCard(u"marketFigureCard"_s, nullptr);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(6);
  auto* icon = new QLabel(card);
  icon->setFixedSize(40, 40);
  icon->setAlignment(Qt::AlignCenter);
  icon->setPixmap(
      materialIconPixmap(marketFigureIcon(look.figure, value), colour, 22, devicePixelRatioF()));
  icon->setStyleSheet(u"background: %1; border-radius: 10px;"_s.arg(styleSheetRgba(colour, 0.15)));
  column->addWidget(icon);
  column->addStretch(1);
  auto* shown = new QLabel(card);
  shown->setObjectName(u"marketFigure_"_s + QLatin1String(look.key));
  shown->setFont(figuresFont(22, QFont::Bold));
  shown->setStyleSheet(u"color: %1; background: transparent;"_s.arg(styleSheetColor(colour)));
  const MarketFigure figure = look.figure;
  // Each step goes through the same formatter as the final value, so the unit and the notation do
  // not change during the count.
  marketCountUp(shown, value, 1500, QEasingCurve::OutCubic,
                [figure](double step) { return marketFigureText(figure, step); });
  column->addWidget(shown);
  QLabel* title =
      marketLabel(look.title.pick(arabic_), 12, QFont::Normal, QColor(255, 255, 255, 180), card);
  title->setWordWrap(true);
  // Caps the title at two lines, because the height of the card is fixed by sizeFigureCards and a
  // longer title would take space from the figure.
  title->setMaximumHeight(2 * QFontMetrics(title->font()).lineSpacing());
  column->addWidget(title);
  return card;
}

// Lists the rows in the order received and ranks them by position, starting at 1; nothing is
// sorted here.
QWidget* MarketInsightsScreen::buildTopMedications(const std::vector<Json>& rows) {
  QFrame* card = marketCard(u"marketTopMedications"_s, nullptr);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(18, 18, 18, 18);
  column->setSpacing(10);
  auto* heading = new QHBoxLayout;
  auto* star = new QLabel(card);
  star->setPixmap(materialIconPixmap(u"star", kMarketGold, 22, devicePixelRatioF()));
  star->setStyleSheet(u"background: transparent;"_s);
  heading->addWidget(star);
  heading->addWidget(
      marketLabel(market_text::topDrugs.pick(arabic_), 16, QFont::Bold, Qt::white, card), 1);
  column->addLayout(heading);
  if (rows.empty()) {
    QLabel* none = marketLabel(market_text::noDrugs.pick(arabic_), 13, QFont::Normal,
                               QColor(255, 255, 255, 150), card);
    none->setObjectName(u"marketNoMedications"_s);
    none->setWordWrap(true);
    column->addWidget(none);
    return card;
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Json& row = rows[i];
    // Dividers go between rows only, so the first row has none above it.
    if (i > 0) {
      auto* divider = new QFrame(card);
      divider->setFixedHeight(1);
      divider->setStyleSheet(u"background: rgba(255,255,255,0.08); border: none;"_s);
      column->addWidget(divider);
    }
    // The whole row is one button with labels laid out inside it. The children let mouse events
    // pass through, so a click anywhere on the row reaches the button.
    auto* line = new QPushButton(card);
    line->setObjectName(u"marketMedicationRow"_s);
    line->setCursor(Qt::PointingHandCursor);
    line->setMinimumHeight(66);
    line->setStyleSheet(u"QPushButton { background: transparent; border: none; }"_s);
    auto* lineRow = new QHBoxLayout(line);
    lineRow->setContentsMargins(0, 4, 0, 4);
    lineRow->setSpacing(12);
    QLabel* rank = marketLabel(marketRankText(static_cast<int>(i) + 1), 14, QFont::Bold,
                               QColor(255, 255, 255, 150), line);
    rank->setObjectName(u"marketMedicationRank"_s);
    rank->setAttribute(Qt::WA_TransparentForMouseEvents);
    lineRow->addWidget(rank);
    auto* picture = new AvatarImage(QSize(50, 50), 10, u"medication"_s, line);
    picture->setFallbackColours(market_colours::blue, QColor(255, 255, 255, 20));
    const Json& image = member(row, "image");
    // An empty string is treated like a missing picture, so showSource gets a source only when
    // there is text in it.
    picture->showSource(image.is_string() && !image.get<std::string>().empty()
                            ? std::optional<QString>(textFormQ(image))
                            : std::nullopt);
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    lineRow->addWidget(picture);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* name =
        marketLabel(marketMedicationName(row, arabic_), 14, QFont::Bold, Qt::white, line);
    name->setObjectName(u"marketMedicationName"_s);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(name);
    QLabel* detail = marketLabel(marketMedicationDetail(row), 12, QFont::Normal,
                                 QColor(255, 255, 255, 140), line);
    detail->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(detail);
    lineRow->addLayout(texts, 1);
    auto* volume = new QLabel(marketVolumeText(row), line);
    volume->setObjectName(u"marketMedicationVolume"_s);
    volume->setFont(interfaceFont(12, QFont::Bold));
    volume->setStyleSheet(
        u"color: %1; background: %2; border-radius: 10px; padding: 3px 10px;"_s.arg(
            styleSheetColor(market_colours::green), styleSheetRgba(market_colours::green, 0.15)));
    volume->setAttribute(Qt::WA_TransparentForMouseEvents);
    lineRow->addWidget(volume, 0, Qt::AlignVCenter);
    auto* arrow = new QLabel(line);
    // The arrow points in the reading direction: left in Arabic, right otherwise.
    arrow->setPixmap(materialIconPixmap(arabic_ ? u"chevron_left" : u"chevron_right",
                                        QColor(255, 255, 255, 120), 20, devicePixelRatioF()));
    arrow->setStyleSheet(u"background: transparent;"_s);
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    lineRow->addWidget(arrow);
    // A row with a null id is still shown but gets no click handler, as there is no page to open.
    // An id of 12 leads to "/public/medications/12".
    const Json& id = member(row, "id");
    if (!id.is_null()) {
      const QString path = u"/public/medications/"_s + pathSegment(textFormQ(id));
      connect(line, &QPushButton::clicked, this, [this, path] { router_.push(path); });
    }
    column->addWidget(line);
    // Row i begins to fade in after 60 ms times i, so the tenth row waits 540 ms and is complete
    // after 940 ms.
    marketFadeIn(line, static_cast<int>(i) * 60, 400);
  }
  return card;
}

// Serves both share charts; the accent colours the percentage and the glow of the bar, while the
// bar's own gradient is the same in both.
QWidget* MarketInsightsScreen::buildDistribution(const QString& name, const QString& title,
                                                 const QColor& accent,
                                                 const std::vector<Json>& rows) {
  QFrame* card = marketCard(name, nullptr);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(18, 18, 18, 18);
  column->setSpacing(12);
  column->addWidget(marketLabel(title, 16, QFont::Bold, Qt::white, card));
  // Computed once from the complete list and then read by row index, so the result must have an
  // entry for each row in the same order.
  const std::vector<double> shares = marketShares(rows);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto* row = new QWidget(card);
    row->setObjectName(u"marketShareRow"_s);
    row->setStyleSheet(u"background: transparent;"_s);
    auto* rowColumn = new QVBoxLayout(row);
    rowColumn->setContentsMargins(0, 0, 0, 0);
    rowColumn->setSpacing(6);
    auto* top = new QHBoxLayout;
    QLabel* label = marketLabel(QString(), 13, QFont::Normal, QColor(255, 255, 255, 210), row);
    label->setObjectName(u"marketShareLabel"_s);
    const QString full = marketDistributionLabel(rows[i]);
    // The label is created empty because its own font is needed to measure the text. Names wider
    // than 260 px are cut with an ellipsis, and the tool tip carries the full one.
    label->setText(label->fontMetrics().elidedText(full, Qt::ElideRight, 260));
    label->setToolTip(full);
    top->addWidget(label, 1);
    QLabel* share = marketLabel(QString(), 13, QFont::Bold, accent, row);
    share->setObjectName(u"marketShareValue"_s);
    // The number reaches its value after 1000 ms, while the bar beneath it goes on growing until
    // 1500 ms.
    marketCountUp(share, shares[i], 1000, QEasingCurve::OutQuad, marketShareText);
    top->addWidget(share);
    rowColumn->addLayout(top);
    rowColumn->addWidget(new MarketShareBar(shares[i], accent, row));
    column->addWidget(row);
    // The fade is delayed per row but the count and the bar are not: the fourth row starts to
    // appear at 240 ms with its number already under way.
    marketFadeIn(row, static_cast<int>(i) * 80, 600);
  }
  return card;
}

}  // namespace hc
