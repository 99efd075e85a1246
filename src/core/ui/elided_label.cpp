/*
 * Keeps the full text and shortens it only when painting, so a resize needs no bookkeeping. The
 * size hint asks for the whole text and the minimum for the ellipsis alone, which lets a layout
 * squeeze the label anywhere between them.
 */
#include "core/ui/elided_label.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace hc {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  updateGeometry();
  update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}

QString ElidedLabel::shownText() const {
  return fontMetrics().elidedText(text_, Qt::ElideRight, contentsRect().width());
}

QSize ElidedLabel::sizeHint() const {
  const QFontMetrics fm = fontMetrics();
  const QMargins m = contentsMargins();
  // The extra pixel leaves the text room to spare at its hinted width.
  return {fm.horizontalAdvance(text_) + m.left() + m.right() + 1,
          fm.height() + m.top() + m.bottom()};
}

QSize ElidedLabel::minimumSizeHint() const {
  const QFontMetrics fm = fontMetrics();
  const QMargins m = contentsMargins();
  return {fm.horizontalAdvance(QChar(0x2026)) + m.left() + m.right(),
          fm.height() + m.top() + m.bottom()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  // Leading becomes an absolute side here, so Arabic text in a left-to-right layout still sits at
  // the left.
  const Qt::Alignment aligned = QStyle::visualAlignment(layoutDirection(), alignment_);
  painter.drawText(contentsRect(), static_cast<int>(aligned), shownText());
}

void ElidedLabel::changeEvent(QEvent* event) {
  // Both hints depend on font metrics.
  if (event->type() == QEvent::FontChange) updateGeometry();
  QWidget::changeEvent(event);
}

}  // namespace hc
