/*
 * Paints the edition's icon, or a symbol in its place, on a rounded background. The constructor
 * loads the pixmap once, and paintEvent chooses between the two by whether that load succeeded.
 * Radius and background are optional overrides resolved at each paint, so passing nullopt to a
 * setter brings the default back.
 */
#include "shell/widgets/ui/edition_logo.h"

#include "core/edition_profile.h"
#include "core/theme/material_icons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace hc {

EditionLogo::EditionLogo(double size, QWidget* parent, std::optional<QString> iconPath)
    : QWidget(parent), size_(size) {
  setObjectName(QStringLiteral("editionLogo"));
  const QString path =
      iconPath.value_or(QStringLiteral(":/") + EditionProfile::current().iconAsset);
  icon_ = QPixmap(path);
  // Rounded up so a fractional size is not cut off: 40.5 gives a widget of 41, while the painted
  // square stays 40.5.
  const int side = static_cast<int>(std::ceil(size));
  setFixedSize(side, side);
}

void EditionLogo::setBorderRadius(std::optional<double> radius) {
  radius_ = radius;
  update();
}

double EditionLogo::effectiveBorderRadius() const {
  return radius_.value_or(size_ * 0.25);
}

void EditionLogo::setBackgroundColor(std::optional<QColor> color) {
  background_ = color;
  update();
}

QColor EditionLogo::effectiveBackgroundColor() const {
  return background_.value_or(QColor(255, 255, 255, 31));
}

QString EditionLogo::fallbackSymbol() const {
  return isHospitalEdition() ? QStringLiteral("local_hospital")
                             : QStringLiteral("medical_services");
}

QSize EditionLogo::sizeHint() const {
  const int side = static_cast<int>(std::ceil(size_));
  return QSize(side, side);
}

void EditionLogo::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF square(0, 0, size_, size_);
  // A radius beyond half the side is capped, so 50 on a size of 72 becomes 36, a full circle.
  const double radius = std::min(effectiveBorderRadius(), size_ / 2);
  QPainterPath clip;
  clip.addRoundedRect(square, radius, radius);
  painter.fillPath(clip, effectiveBackgroundColor());
  if (!icon_.isNull()) {
    painter.setClipPath(clip);
    // A 200 x 100 icon in a square of 72 becomes 72 x 36 and starts at y = 18, leaving background
    // above and below.
    const QSizeF fitted = QSizeF(icon_.size()).scaled(square.size(), Qt::KeepAspectRatio);
    const QRectF target(square.center().x() - fitted.width() / 2,
                        square.center().y() - fitted.height() / 2, fitted.width(), fitted.height());
    painter.drawPixmap(target, icon_, QRectF(icon_.rect()));
    return;
  }
  const double symbol = fallbackSymbolSize();
  const QColor color = QColor::fromRgba(EditionProfile::current().primaryColor);
  // The glyph is requested in whole pixels, but the target keeps the exact side: size 72 gives
  // 43.2, so a glyph of 43 is drawn into 43.2.
  const QPixmap glyph = materialIconPixmap(
      fallbackSymbol(), color, static_cast<int>(std::lround(symbol)), devicePixelRatioF());
  const QRectF target(square.center().x() - symbol / 2, square.center().y() - symbol / 2, symbol,
                      symbol);
  painter.drawPixmap(target, glyph, QRectF(glyph.rect()));
}

}  // namespace hc
