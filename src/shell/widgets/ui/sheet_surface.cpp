/*
 * Fills a widget with the theme's surface colour, looked up at each paint.
 */
#include "shell/widgets/ui/sheet_surface.h"

#include "core/theme/app_theme.h"
#include "core/theme/theme.h"

#include <QPainter>
#include <QWidget>

namespace hc {

void paintSheetSurface(QWidget* widget, qreal radius) {
  QPainter painter(widget);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(currentTheme().colors.surface);
  // At radius 24 a 100 px high widget gets a 124 px box.
  painter.drawRoundedRect(QRectF(widget->rect()).adjusted(0, 0, 0, radius), radius, radius);
}

}  // namespace hc
