/*
 * Paints a rounded card that moves between a resting and a lifted look. Pointer and focus events
 * end in updateLook(), which runs `animation_`; each of its values is stored in `progress_` and
 * asks for a repaint. LiftEffect::draw() then paints the shadows and has the card paint its face
 * through paintEvent(), while lookAt() supplies the geometry and border both need at that
 * progress. Blurred shadows and resting faces are kept in caches shared by the cards, so a
 * scrolling list seldom has to draw them again.
 */
#include "shell/widgets/ui/app_card.h"

#include "core/theme/app_theme.h"

#include <QCache>
#include <QEasingCurve>
#include <QGraphicsEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace hc {

namespace {

QColor lerp(const QColor& a, const QColor& b, double t) {
  auto mix = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
  return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                mix(a.alpha(), b.alpha()));
}

// Runs clockwise from the top edge. Qt counts angles anticlockwise, hence the sweeps of -90, and
// each arc is cut from a square of twice its radius.
QPainterPath roundedPath(const QRectF& r, const CornerRadii& radii) {
  auto clampRadius = [&r](double v) {
    // Half the shorter side is the most two neighbouring corners can share: a radius of 16 on a
    // 100 x 20 box becomes 10.
    return std::clamp(v, 0.0, std::min(r.width(), r.height()) / 2);
  };
  const double tl = clampRadius(radii.topLeft), tr = clampRadius(radii.topRight);
  const double br = clampRadius(radii.bottomRight), bl = clampRadius(radii.bottomLeft);
  QPainterPath path;
  path.moveTo(r.left() + tl, r.top());
  path.lineTo(r.right() - tr, r.top());
  path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
  path.lineTo(r.right(), r.bottom() - br);
  path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
  path.lineTo(r.left() + bl, r.bottom());
  path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
  path.lineTo(r.left(), r.top() + tl);
  path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
  path.closeSubpath();
  return path;
}

// Three passes of a running-sum box blur over every channel of a
// premultiplied image approximate a Gaussian of standard deviation `radius`.
void boxBlur(QImage& image, int radius) {
  if (radius < 1) return;
  const int w = image.width(), h = image.height();
  std::vector<int> sums(4);
  // Long enough for a row or a column, so both directions reuse it.
  std::vector<QRgb> line(static_cast<std::size_t>(std::max(w, h)));
  auto pass = [&](bool horizontal) {
    const int outer = horizontal ? h : w, inner = horizontal ? w : h;
    for (int o = 0; o < outer; ++o) {
      auto at = [&](int i) -> QRgb& {
        return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(o))[i]
                          : reinterpret_cast<QRgb*>(image.scanLine(i))[o];
      };
      // The results overwrite the image in place, so the window has to read from this copy;
      // otherwise it would sum pixels that are already blurred.
      for (int i = 0; i < inner; ++i) line[static_cast<std::size_t>(i)] = at(i);
      int a = 0, r = 0, g = 0, b = 0;
      const int window = 2 * radius + 1;
      // Beyond the edges everything counts as transparent, which lets the shadow fade out instead
      // of smearing its border pixels.
      auto pixel = [&](int i) {
        return i < 0 || i >= inner ? 0u : line[static_cast<std::size_t>(i)];
      };
      for (int i = -radius; i <= radius; ++i) {
        const QRgb p = pixel(i);
        a += qAlpha(p), r += qRed(p), g += qGreen(p), b += qBlue(p);
      }
      for (int i = 0; i < inner; ++i) {
        // The channels are already premultiplied, so they are averaged alike and packed as they
        // are; no colour sum exceeds the alpha sum, which keeps the pixel valid.
        at(i) = qRgba(r / window, g / window, b / window, a / window);
        // Sliding the window costs the same for any radius: with radius 2, going from pixel 5 to 6
        // drops pixel 3 and takes in pixel 8.
        const QRgb out = pixel(i - radius), in = pixel(i + radius + 1);
        a += qAlpha(in) - qAlpha(out), r += qRed(in) - qRed(out);
        g += qGreen(in) - qGreen(out), b += qBlue(in) - qBlue(out);
      }
    }
  };
  // Variances add up: one box of 2r + 1 pixels has r(r + 1)/3, three have r(r + 1). Radius 6 thus
  // gives a deviation of about 6.5.
  for (int i = 0; i < 3; ++i) {
    pass(true);
    pass(false);
  }
}

struct ShadowStyle {
  QColor color;
  QPointF offset;
  double blur;
  double spread;
};

// The blurred shape of `box` grown by the spread, on an image with room for
// the blur; `origin` is where the image's top-left goes relative to the box.
struct ShadowImage {
  QImage image;
  QPointF origin;
};

// Works in logical units and scales by `dpr` only for the pixels, so the result lies sharp on a
// high-density screen.
ShadowImage renderShadow(const QSizeF& box, const CornerRadii& radii, const ShadowStyle& style,
                         qreal dpr) {
  // Blur radius to standard deviation, as the toolkits convert it.
  const double sigma = style.blur > 0 ? style.blur * 0.57735 + 0.5 : 0.0;
  // Three box passes spread the shape by three radii. A blur of 10 gives sigma 6.27, a radius of 6
  // at dpr 1 and so a reach of 18 px, within the 19 px kept here.
  const double room = std::ceil(3 * sigma + style.spread);
  const QSizeF size(box.width() + 2 * room, box.height() + 2 * room);
  QImage image((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    // The inner scope ends the painter before the blur writes to the image's pixels directly.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(dpr, dpr);
    // Places the box itself at (room, room) and grows it by the spread on every side.
    const QRectF shape(room - style.spread, room - style.spread, box.width() + 2 * style.spread,
                       box.height() + 2 * style.spread);
    p.fillPath(roundedPath(shape, radii), style.color);
  }
  boxBlur(image, static_cast<int>(std::lround(sigma * dpr)));
  // Set only after painting: QPainter applies an image's ratio by itself, so setting it earlier
  // would scale the shape twice.
  image.setDevicePixelRatio(dpr);
  // For a room of 19 and an offset of (0, 4) the image starts at (-19, -15) from the box's corner.
  return {image, QPointF(-room, -room) + style.offset};
}

// What a shadow image is made of.
struct ShadowShape {
  QSizeF box;
  CornerRadii radii;
  QRgb color = 0;
  // Part of the key because the cached origin already contains it.
  QPointF offset;
  double blur = 0;
  double spread = 0;
  qreal dpr = 0;

  bool operator==(const ShadowShape&) const = default;
};

// Covers the same members that equality compares. Mix in a new member here too, or shapes that
// differ only in it will all collide.
size_t qHash(const ShadowShape& s, size_t seed = 0) {
  return qHashMulti(seed, s.box.width(), s.box.height(), s.radii.topLeft, s.radii.topRight,
                    s.radii.bottomRight, s.radii.bottomLeft, s.color, s.offset.x(), s.offset.y(),
                    s.blur, s.spread, s.dpr);
}

// The shadows of every card, by shape and look: cards of one list share a few
// sizes, and a blur costs far more than a look-up (a list row bound to a row
// of another height finds the shadow of that height here). At most 32 MiB.
ShadowImage cachedShadow(const ShadowShape& shape, const ShadowStyle& style) {
  // Costs are counted in KiB, so 32 * 1024 of them make the 32 MiB.
  static QCache<ShadowShape, ShadowImage> cache(32 * 1024);
  if (const ShadowImage* found = cache.object(shape)) return *found;
  auto* made = new ShadowImage(renderShadow(shape.box, shape.radii, style, shape.dpr));
  // Copied before the insert, since QCache takes ownership and may delete an object at once when
  // it costs more than the whole cache. QImage shares its pixels, so the copy is cheap.
  const ShadowImage copy = *made;
  // A 338 x 138 image of 4 bytes per pixel costs 182. The minimum of 1 keeps tiny images from
  // counting as free.
  cache.insert(shape, made, std::max<qsizetype>(1, made->image.sizeInBytes() / 1024));
  return copy;
}

// A shadow the effect holds, fetched again only when its shape changed.
struct HeldShadow {
  ShadowShape shape;
  ShadowImage image;

  // The reference points into this holder and shows the new image after the next get() on it, so
  // two shadows needed at once require two holders.
  const ShadowImage& get(const QSizeF& box, const CornerRadii& radii, const ShadowStyle& style,
                         qreal dpr) {
    const ShadowShape wanted{box,          radii, style.color.rgba(), style.offset, style.blur,
                             style.spread, dpr};
    // The null test makes the first call fetch, whatever the default shape compares to.
    if (!(wanted == shape) || image.image.isNull()) {
      shape = wanted;
      image = cachedShadow(wanted, style);
    }
    return image;
  }
};

}  // namespace

// Draws the shadow under the card and the card itself lifted and scaled,
// outside the card's rectangle where needed.
class LiftEffect : public QGraphicsEffect {
 public:
  explicit LiftEffect(AppCard* card) : QGraphicsEffect(card), card_(card) {}

  // Qt takes this as the area the effect may touch when it repaints. It comes to 38 px above, 32
  // at each side and 42 below; a larger lift, blur or offset in draw() needs more room here.
  QRectF boundingRectFor(const QRectF& rect) const override {
    return rect.adjusted(-kRoom, -kRoom - AppCard::kLift, kRoom, kRoom + 10);
  }

 protected:
  // Shadows go first and the card over them. At rest the card is painted straight through; in any
  // other state it is taken as a pixmap, so that it can be scaled as one piece with its child.
  void draw(QPainter* painter) override {
    const double t = card_->progress_;
    const QRectF box = card_->boxRect();
    const bool dark = currentTheme().isDark();
    const QColor primary = currentTheme().colors.primary;
    const ShadowStyle rest{QColor(0, 0, 0, dark ? 51 : 10), {0, 4}, 10, 0};
    const ShadowStyle hover{withOpacity(primary, dark ? 0.2 : 0.1), {0, 10}, 20, 2};
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const CornerRadii radii = card_->effectiveBorderRadius();
    if (t <= 0.0) {
      // At rest only the shadow around the card shows: its middle, under the
      // face, is left out (rows of long lists are painted at every step).
      const ShadowImage& shadow = rest_.get(box.size(), radii, rest, dpr);
      const QRectF image(box.topLeft() + shadow.origin, shadow.image.deviceIndependentSize());
      // Inset by the largest radius, the left-out rectangle stays clear of the rounded corners: a
      // 300 x 100 box with radii of 16 leaves out 268 x 68.
      const double inset =
          std::max({radii.topLeft, radii.topRight, radii.bottomRight, radii.bottomLeft});
      const QRectF hidden = box.adjusted(inset, inset, -inset, -inset);
      const double scale = shadow.image.devicePixelRatio();
      // `target` is in logical units but drawImage() wants the source in image pixels, hence the
      // scale.
      const auto part = [&](const QRectF& target) {
        if (target.width() <= 0 || target.height() <= 0) return;
        const QRectF source((target.topLeft() - image.topLeft()) * scale, target.size() * scale);
        painter->drawImage(target, shadow.image, source);
      };
      // A box no higher than twice the radius, such as 32 px with 16, has no middle to leave out.
      if (hidden.isEmpty()) {
        painter->drawImage(image.topLeft(), shadow.image);
      } else {
        // Top and bottom strips take the full width, the side strips only the height between them.
        // They must not overlap, or the translucent shadow would be darker there.
        part(QRectF(image.left(), image.top(), image.width(), hidden.top() - image.top()));
        part(
            QRectF(image.left(), hidden.bottom(), image.width(), image.bottom() - hidden.bottom()));
        part(QRectF(image.left(), hidden.top(), hidden.left() - image.left(), hidden.height()));
        part(QRectF(hidden.right(), hidden.top(), image.right() - hidden.right(), hidden.height()));
      }
      drawSource(painter);
      return;
    }
    // Lifted: the hover shadow too.
    const ShadowImage& restShadow = rest_.get(box.size(), radii, rest, dpr);
    const ShadowImage& hoverShadow = hover_.get(box.size(), radii, hover, dpr);

    const AppCard::Look look = card_->lookAt(t);
    // Applied to a point from the last call to the first: centre to the origin, scale, then back
    // and up by the lift. For a 300 x 100 box at t = 1 the centre (150, 50) goes to (150, 44) and
    // the corner (0, 0) to (-1.5, -6.5).
    QTransform lift;
    lift.translate(box.center().x(), box.center().y() - look.lift);
    lift.scale(look.scale, look.scale);
    lift.translate(-box.center().x(), -box.center().y());

    painter->save();
    painter->setTransform(lift, true);
    // The two shadows cross-fade: at t = 0.25 the resting one has 75 % opacity and the hover one
    // 25 %.
    if (t < 1.0) {
      painter->setOpacity(1.0 - t);
      painter->drawImage(box.topLeft() + restShadow.origin, restShadow.image);
    }
    painter->setOpacity(t);
    painter->drawImage(box.topLeft() + hoverShadow.origin, hoverShadow.image);
    // Back to full opacity before the card is drawn, or its face would fade along with the shadow.
    painter->setOpacity(1.0);
    QPoint offset;
    // NoPad, because the shadows are drawn separately and the pixmap needs no margin for them;
    // `offset` receives its position.
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(offset, source);
    painter->restore();
  }

 private:
  static constexpr double kRoom = 32;

  AppCard* card_;
  // One holder for each look, so that painting both in one frame doesn't make them replace each
  // other.
  HeldShadow rest_, hover_;
};

AppCard::AppCard(QWidget* child, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("appCard"));
  // Has to exist before setChild() and setMargin(), which go through layout().
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  setCursor(Qt::ArrowCursor);
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0.215, 0.61), QPointF(0.355, 1.0), QPointF(1.0, 1.0));
  animation_.setEasingCurve(curve);
  animation_.setDuration(kAnimationMs);
  connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    progress_ = value.toDouble();
    update();
  });
  // The card owns the effect, so the effect's plain pointer back to it stays valid for as long as
  // it draws.
  effect_ = new LiftEffect(this);
  setGraphicsEffect(effect_);
  if (child) setChild(child);
}

// Deletes the previous child at once; null just empties the card. The early return matters, as
// passing the current child would otherwise delete it and then add it again. A child destroyed
// elsewhere reads as null through the QPointer.
void AppCard::setChild(QWidget* child) {
  if (child_ == child) return;
  delete child_;
  child_ = child;
  if (child_) layout()->addWidget(child_);
}

// Focus policy follows the action, which keeps a card without one out of the Tab order.
void AppCard::setOnTap(std::function<void()> onTap) {
  onTap_ = std::move(onTap);
  setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setFocusPolicy(onTap_ ? Qt::StrongFocus : Qt::NoFocus);
}

// The layout and boxRect() must use the same margin, or the child would no longer match the
// painted box.
void AppCard::setMargin(const QMargins& margin) {
  margin_ = margin;
  layout()->setContentsMargins(margin);
  update();
}

void AppCard::setColor(std::optional<QColor> color) {
  color_ = color;
  update();
}

// Resolved at each call and not stored, so a theme change needs no more than a repaint.
QColor AppCard::effectiveColor() const {
  return color_.value_or(currentTheme().colors.surface);
}

void AppCard::setBorderRadius(std::optional<CornerRadii> radii) {
  radii_ = radii;
  update();
}

CornerRadii AppCard::effectiveBorderRadius() const {
  return radii_.value_or(CornerRadii{});
}

// The width counts only together with a colour: without one it goes back to 1.0, whatever was
// passed.
void AppCard::setBorder(std::optional<QColor> color, double width) {
  borderColor_ = color;
  borderWidth_ = color ? width : 1.0;
  update();
}

void AppCard::setAnimationDuration(int milliseconds) {
  animation_.setDuration(std::max(0, milliseconds));
}

// Everything moves linearly with t, the easing being in `progress_` already. At t = 0.5 a 1 px
// border gives a lift of 3, a scale of 1.005 and a width of 1.25.
AppCard::Look AppCard::lookAt(double t) const {
  const Theme& theme = currentTheme();
  const bool dark = theme.isDark();
  const QColor restBorder =
      borderColor_.value_or(withOpacity(theme.colors.faintOutline, dark ? 0.2 : 0.6));
  const QColor hoverBorder = withOpacity(theme.colors.primary, 0.5);
  return Look{kLift * t, 1.0 + (kHoverScale - 1.0) * t, lerp(restBorder, hoverBorder, t),
              borderWidth_ + 0.5 * t};
}

QRectF AppCard::boxRect() const {
  return QRectF(rect()).marginsRemoved(QMarginsF(margin_));
}

namespace {

// The card's face (fill and border) painted on `painter` inside `box`.
void paintCardFace(QPainter& painter, const QRectF& box, const CornerRadii& radii,
                   const QColor& fill, const AppCard::Look& look) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(roundedPath(box, radii), fill);
  // A pen strokes half its width to each side of the path. Moving the path in by that half keeps
  // the border inside the box, and the radii shrink with it to stay concentric: 16 becomes 15.5
  // for a 1 px border.
  const double inset = look.borderWidth / 2;
  CornerRadii inner = radii;
  for (double* r : {&inner.topLeft, &inner.topRight, &inner.bottomRight, &inner.bottomLeft}) {
    *r = std::max(0.0, *r - inset);
  }
  painter.setPen(QPen(look.border, look.borderWidth));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(roundedPath(box.adjusted(inset, inset, -inset, -inset), inner));
}

}  // namespace

void AppCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF box = boxRect();
  const CornerRadii radii = effectiveBorderRadius();
  const QColor fill = effectiveColor();
  const Look look = lookAt(progress_);
  // The border changes with every frame of the animation, so caching these faces would fill the
  // cache with images used once.
  if (progress_ > 0.0) {
    paintCardFace(painter, box, radii, fill, look);
    return;
  }
  // At rest, the face of every card of one shape and look is drawn once and
  // kept (cards of long lists are painted again at every scroll step).
  const qreal dpr = devicePixelRatioF();
  // The key names every input of paintCardFace() that affects the pixels, and a new one must be
  // added or cards will show each other's faces. Lift and scale are absent because the effect
  // applies them.
  const QString key = QStringLiteral("hcCardFace/%1x%2/%3,%4,%5,%6/%7/%8/%9/%10")
                          .arg(box.width())
                          .arg(box.height())
                          .arg(radii.topLeft)
                          .arg(radii.topRight)
                          .arg(radii.bottomRight)
                          .arg(radii.bottomLeft)
                          .arg(fill.rgba())
                          .arg(look.border.rgba())
                          .arg(look.borderWidth)
                          .arg(dpr);
  QPixmap face;
  if (!QPixmapCache::find(key, &face)) {
    face = QPixmap((box.size() * dpr).toSize());
    face.setDevicePixelRatio(dpr);
    face.fill(Qt::transparent);
    QPainter facePainter(&face);
    paintCardFace(facePainter, QRectF(QPointF(0, 0), box.size()), radii, fill, look);
    // Ended explicitly so that the pixmap is complete and no longer painted on when the cache
    // takes it.
    facePainter.end();
    QPixmapCache::insert(key, face);
  }
  painter.drawPixmap(box.topLeft(), face);
}

void AppCard::setHovered(bool hovered) {
  if (hovered_ == hovered) return;
  hovered_ = hovered;
  updateLook();
}

void AppCard::updateLook() {
  // A tappable card with the keyboard focus looks hovered, so keyboard users
  // see where they are.
  const double target = hovered_ || (onTap_ && hasFocus()) ? 1.0 : 0.0;
  // Already on the way to this target; starting again would stretch the move.
  if (animation_.state() == QAbstractAnimation::Running && animation_.endValue() == target) return;
  animation_.stop();
  // With no duration or no distance there is nothing to animate, so the value is set directly.
  if (animation_.duration() == 0 || progress_ == target) {
    progress_ = target;
    update();
    return;
  }
  // Starting from the current progress avoids a jump: a pointer leaving at 0.4 runs from 0.4 to 0,
  // over the full duration.
  animation_.setStartValue(progress_);
  animation_.setEndValue(target);
  animation_.start();
}

// Qt has updated hasFocus() before it delivers focus events, so updateLook() sees the new state
// here and in focusOutEvent().
void AppCard::focusInEvent(QFocusEvent* event) {
  updateLook();
  QWidget::focusInEvent(event);
}

void AppCard::focusOutEvent(QFocusEvent* event) {
  updateLook();
  QWidget::focusOutEvent(event);
}

void AppCard::enterEvent(QEnterEvent* event) {
  setHovered(true);
  QWidget::enterEvent(event);
}

void AppCard::leaveEvent(QEvent* event) {
  setHovered(false);
  // A press doesn't outlast the pointer's stay, so a later release can't count as a tap.
  pressed_ = false;
  QWidget::leaveEvent(event);
}

void AppCard::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && onTap_) {
    pressed_ = true;
    // Accepting the press brings the matching release here. Without an action the base class gets
    // the event and a parent may handle it.
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void AppCard::mouseReleaseEvent(QMouseEvent* event) {
  // Read and cleared first, so no path leaves the flag set and no member is touched after tap(),
  // which may delete the card.
  const bool wasPressed = pressed_;
  pressed_ = false;
  if (event->button() == Qt::LeftButton && wasPressed &&
      rect().contains(event->position().toPoint())) {
    event->accept();
    tap();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void AppCard::keyPressEvent(QKeyEvent* event) {
  if (onTap_ && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                 event->key() == Qt::Key_Enter)) {
    event->accept();
    tap();
    return;
  }
  QWidget::keyPressEvent(event);
}

void AppCard::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) update();
  QWidget::changeEvent(event);
}

void AppCard::tap() {
  if (!onTap_) return;
  // The action may delete the card (a list rebuilt from it).
  QPointer<AppCard> self(this);
  // Runs a copy, because the action may replace `onTap_` or destroy the card, and with it the
  // function being executed.
  auto action = onTap_;
  action();
  if (self) Q_EMIT tapped();
}

}  // namespace hc
