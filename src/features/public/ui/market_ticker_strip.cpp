/*
 * Draws a band of entries that moves sideways on its own. A clock timer, started after the first
 * frame, drives tick(), which moves the offset and asks for a repaint; paintEvent() turns that
 * offset into a range of places and draws only those. The place width feeds the range, the largest
 * offset and the drawing, so measure() has to run whenever the entries change.
 */
#include "features/public/ui/market_ticker_strip.h"

#include "core/theme/app_fonts.h"
#include "features/public/data/market_insights_format.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

constexpr int kTickerHeight = 40;
constexpr int kTickerPadding = 30;
constexpr int kTickerGap = 8;
const QColor kTickerEdge{0x00, 0x47, 0xAB};

QFont tickerNameFont() {
  QFont font = figuresFont(13, QFont::Bold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
  return font;
}

}  // namespace

// With a largest offset of 1000, 949 becomes 950 and 950 jumps back to 50. If the largest offset
// is 100 or less, the value settles at 50 and the row stands still.
double nextTickerOffset(double offset, double maxExtent) {
  return offset >= maxExtent - 50 ? 50 : offset + 1;
}

MarketTickerStrip::MarketTickerStrip(std::vector<Json> entries, Clock& clock, QWidget* parent)
    : QWidget(parent),
      entries_(std::move(entries)),
      timer_(std::make_unique<ClockTimer>(clock, kTickInterval, true)) {
  setObjectName(u"marketTickerStrip"_s);
  setFixedHeight(kTickerHeight);
  // Qt no longer clears the background before painting, so paintEvent() has to fill the whole
  // rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  measure();
  connect(timer_.get(), &ClockTimer::timeout, this, [this] { tick(); });
  runAfterFirstFrame(this, [this] { timer_->start(); });
}

MarketTickerStrip::~MarketTickerStrip() {
  timer_->stop();
}

void MarketTickerStrip::setEntries(std::vector<Json> entries) {
  entries_ = std::move(entries);
  measure();
  update();
}

int MarketTickerStrip::placeCount() const {
  return static_cast<int>(entries_.size()) * kPlacesPerEntry;
}

int MarketTickerStrip::entryOfPlace(int place) const {
  // The 0 for an empty strip only avoids a modulo by zero; it is not a usable index then.
  return entries_.empty() ? 0 : place % static_cast<int>(entries_.size());
}

double MarketTickerStrip::maxExtent() const {
  return std::max(0.0, static_cast<double>(placeCount()) * placeWidth_ - width());
}

std::pair<int, int> MarketTickerStrip::visiblePlaces() const {
  // The last place lies before the first, so the loop in paintEvent() runs zero times.
  if (entries_.empty()) return {0, -1};
  // With places 120 wide, an offset of 250 and a strip 400 wide, this gives places 2 to 5,
  // including those partly in view.
  const int first = static_cast<int>(std::floor(offset_ / placeWidth_));
  const int last = static_cast<int>(std::floor((offset_ + width()) / placeWidth_));
  return {std::max(0, first), std::min(placeCount() - 1, last)};
}

bool MarketTickerStrip::isRunning() const {
  return timer_->isActive();
}

QSize MarketTickerStrip::sizeHint() const {
  return {placeWidth_ * 3, kTickerHeight};
}

// The sum per entry must match the one in paintEvent(), or the widest entry loses its padding. The
// 14 is the arrow, 10 wide, and 4 free after it.
void MarketTickerStrip::measure() {
  const QFontMetrics name(tickerNameFont());
  const QFontMetrics small(figuresFont(12, QFont::Normal));
  const QFontMetrics change(figuresFont(13, QFont::Black));
  int widest = 0;
  for (const Json& entry : entries_) {
    const TickerEntryLook look = tickerEntryLook(entry);
    const int content = name.horizontalAdvance(look.name) + kTickerGap +
                        small.horizontalAdvance(look.volume) + kTickerGap + 14 +
                        change.horizontalAdvance(look.change);
    widest = std::max(widest, content);
  }
  // Without entries this is 60, so visiblePlaces() never divides by zero.
  placeWidth_ = std::max(60, widest + 2 * kTickerPadding);
}

void MarketTickerStrip::tick() {
  // A hidden strip keeps its offset while the timer goes on firing.
  if (entries_.empty() || !isVisible() || width() <= 0) return;
  offset_ = nextTickerOffset(offset_, maxExtent());
  update();
}

void MarketTickerStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto [first, last] = visiblePlaces();
  const QFont nameFont = tickerNameFont();
  const QFont volumeFont = figuresFont(12, QFont::Normal);
  const QFont changeFont = figuresFont(13, QFont::Black);
  for (int place = first; place <= last; ++place) {
    const TickerEntryLook look =
        tickerEntryLook(entries_[static_cast<std::size_t>(entryOfPlace(place))]);
    const QColor tone = look.rising ? market_colours::green : market_colours::red;
    // Negative for a place cut off at the left edge: place 2, 120 wide, at offset 250 starts at
    // -10.
    const double left = place * static_cast<double>(placeWidth_) - offset_;
    const int content = QFontMetrics(nameFont).horizontalAdvance(look.name) + kTickerGap +
                        QFontMetrics(volumeFont).horizontalAdvance(look.volume) + kTickerGap + 14 +
                        QFontMetrics(changeFont).horizontalAdvance(look.change);
    double x = left + (placeWidth_ - content) / 2.0;
    const double middle = height() / 2.0;
    const auto drawText = [&](const QString& text, const QFont& font, const QColor& colour) {
      painter.setFont(font);
      painter.setPen(colour);
      const QFontMetrics metrics(font);
      // Centres the text on the middle line: ascent 12 and descent 4 around 20 put the baseline at
      // 24.
      painter.drawText(QPointF(x, middle + (metrics.ascent() - metrics.descent()) / 2.0), text);
      x += metrics.horizontalAdvance(text);
    };
    drawText(look.name, nameFont, Qt::white);
    x += kTickerGap;
    QColor dim(Qt::white);
    dim.setAlphaF(0.54);
    drawText(look.volume, volumeFont, dim);
    x += kTickerGap;
    // The arrow: a small triangle, up when rising.
    QPainterPath arrow;
    if (look.rising) {
      arrow.moveTo(x + 5, middle - 5);
      arrow.lineTo(x + 10, middle + 4);
      arrow.lineTo(x, middle + 4);
    } else {
      arrow.moveTo(x, middle - 4);
      arrow.lineTo(x + 10, middle - 4);
      arrow.lineTo(x + 5, middle + 5);
    }
    painter.fillPath(arrow, tone);
    x += 14;
    drawText(look.change, changeFont, tone);
  }
  QPen edge(kTickerEdge, 1.5);
  painter.setPen(edge);
  // The pen is 1.5 wide, so a line centred at 0.75 lies wholly inside the strip.
  painter.drawLine(QPointF(0, 0.75), QPointF(width(), 0.75));
  painter.drawLine(QPointF(0, height() - 0.75), QPointF(width(), height() - 0.75));
}

}  // namespace hc
