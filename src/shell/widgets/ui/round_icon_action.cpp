/*
 * A circular icon button that paints itself from cached pixmaps. The constructor connects the base
 * button's click to the stored action, and press and release to a repaint. Hover, which the base
 * class does not record here, is kept in hovered_ by the enter and leave handlers. The radius
 * drives the fixed size, the hit test and the drawing together. Painting turns the current state
 * into a cache key, draws that look once if it is missing, then copies it to the screen.
 */
#include "shell/widgets/ui/round_icon_action.h"

#include "core/theme/material_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

namespace hc {

RoundIconAction::RoundIconAction(const QString& icon, const QColor& color,
                                 std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), color_(color), onTap_(std::move(onTap)) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setFixedSize(sizeHint());
  setAttribute(Qt::WA_Hover, true);
  // An empty action is checked at click time, because calling an empty std::function throws.
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (onTap_) onTap_();
  });
  connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
  connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
}

QColor RoundIconAction::fillColor() const {
  // The alpha is replaced, not multiplied: a translucent colour_ also ends up at 38.
  QColor fill = color_;
  fill.setAlpha(kFillAlpha);
  return fill;
}

void RoundIconAction::setRadius(int radius) {
  // The size is fixed, so it has to be set again from the new radius; otherwise the circle and its
  // hit area would no longer fit the widget.
  radius_ = radius;
  setFixedSize(sizeHint());
  update();
}

QSize RoundIconAction::sizeHint() const {
  return {2 * radius_, 2 * radius_};
}

bool RoundIconAction::hitButton(const QPoint& pos) const {
  // At radius 20 the centre is (20, 20): point (6, 6) gives 196 + 196 = 392, within 400, and hits;
  // (5, 5) gives 450 and misses.
  const QPointF offset = QPointF(pos) - QRectF(rect()).center();
  return offset.x() * offset.x() + offset.y() * offset.y() <= radius_ * radius_;
}

void RoundIconAction::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void RoundIconAction::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void RoundIconAction::paintEvent(QPaintEvent*) {
  // The highlight of the pointer, a press or the keyboard focus stays in the circle.
  const int highlightAlpha = isDown() ? 46 : (hovered_ || hasFocus()) ? 22 : 0;
  const bool focused = hasFocus();
  const qreal dpr = devicePixelRatioF();
  // Drawn once per look and kept: the buttons of list rows are painted again
  // at every scroll step, and an antialiased fill costs far more than a copy.
  const QString key = QStringLiteral("hcRoundAction/%1/%2/%3/%4/%5/%6")
                          .arg(icon_)
                          .arg(color_.rgba())
                          .arg(radius_)
                          .arg(highlightAlpha)
                          .arg(focused ? 1 : 0)
                          .arg(dpr);
  // Whatever changes the drawing must also be part of the key, or a stale look would be copied.
  QPixmap look;
  if (!QPixmapCache::find(key, &look)) {
    // Allocated in device pixels, e.g. 40 x 40 at ratio 1.5 becomes 60 x 60; with the ratio set,
    // the drawing below stays in logical pixels.
    look = QPixmap(size() * dpr);
    look.setDevicePixelRatio(dpr);
    look.fill(Qt::transparent);
    QPainter painter(&look);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole(QPointF(0, 0), QSizeF(size()));
    const QRectF circle = whole.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColor());
    painter.drawEllipse(circle);
    if (highlightAlpha > 0) {
      QColor highlight = color_;
      highlight.setAlpha(highlightAlpha);
      painter.setBrush(highlight);
      painter.drawEllipse(circle);
    }
    if (focused) {
      painter.setBrush(Qt::NoBrush);
      painter.setPen(QPen(color_, 1.5));
      // At radius 20 the circle is 39 wide and this path 37; the 1.5 pen reaches 38.5, so the ring
      // stays inside.
      painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
    const QPixmap glyph = materialIconPixmap(icon_, color_, kIconSize, dpr);
    const QRectF target(whole.center() - QPointF(kIconSize / 2.0, kIconSize / 2.0),
                        QSizeF(kIconSize, kIconSize));
    painter.drawPixmap(target, glyph, QRectF(glyph.rect()));
    // Ended before the insert, since copying a pixmap still being painted on makes a deep copy.
    painter.end();
    QPixmapCache::insert(key, look);
  }
  QPainter painter(this);
  painter.drawPixmap(0, 0, look);
}

}  // namespace hc
