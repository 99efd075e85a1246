/*
 * Draws the rounded surface of a sheet and builds its grab bar and close button. The surface reads
 * the theme on each paint, while the bar and the button take their colours once, when they are
 * made. The widgets belong to the parent passed in.
 */
#include "features/clinical/ui/clinical_sheet_parts.h"

#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "shell/widgets/ui/bottom_sheet.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace hc {

using namespace Qt::StringLiterals;

void paintSheetSurface(QWidget* widget, int radius) {
  QPainter painter(widget);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = widget->rect();
  QPainterPath card;
  card.moveTo(area.left(), area.bottom());
  card.lineTo(area.left(), area.top() + radius);
  // The corner point itself is the control point of the curve. With a radius of 24 the left edge
  // stops 24 below the top and the curve meets the top edge 24 from the left; the area outside it
  // stays unpainted.
  card.quadTo(area.topLeft(), QPointF(area.left() + radius, area.top()));
  card.lineTo(area.right() - radius, area.top());
  card.quadTo(area.topRight(), QPointF(area.right(), area.top() + radius));
  card.lineTo(area.bottomRight());
  card.closeSubpath();
  painter.fillPath(card, currentTheme().colors.surface);
}

QWidget* makeSheetGrabBar(QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QWidget(row);
  bar->setObjectName(u"sheetGrabBar"_s);
  bar->setFixedSize(40, 5);
  bar->setStyleSheet(u"background: %1; border-radius: 2px;"_s.arg(
      currentTheme().colors.outline.name(QColor::HexArgb)));
  layout->addStretch(1);
  layout->addWidget(bar);
  layout->addStretch(1);
  return row;
}

QPushButton* makeSheetCloseButton(QWidget* content, const QString& objectName) {
  auto* close = new QPushButton(content);
  close->setObjectName(objectName);
  close->setFlat(true);
  close->setCursor(Qt::PointingHandCursor);
  close->setIcon(materialIcon(u"close", currentTheme().colors.subdued));
  close->setIconSize(QSize(22, 22));
  // With `content` as the context object the connection ends when it is destroyed, so the captured
  // pointer is not used after that.
  QObject::connect(close, &QPushButton::clicked, content,
                   [content] { BottomSheet::dismissOf(content); });
  return close;
}

}  // namespace hc
