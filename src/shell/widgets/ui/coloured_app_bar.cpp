/*
 * Builds a fixed-height bar with an empty row for the caller to fill, and a title label that the
 * caller has to add to that row itself.
 */
#include "shell/widgets/ui/coloured_app_bar.h"

#include "core/theme/app_fonts.h"
#include "core/theme/ui/theme_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>

namespace hc {

ColouredAppBar makeColouredAppBar(const QString& objectName, const QColor& colour,
                                  QWidget* parent) {
  auto* bar = new QWidget(parent);
  bar->setObjectName(objectName);
  // A plain child widget paints no background of its own; auto fill makes it use the palette's
  // Window colour set below.
  bar->setAutoFillBackground(true);
  QPalette palette = bar->palette();
  palette.setColor(QPalette::Window, colour);
  bar->setPalette(palette);
  bar->setFixedHeight(56);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 0, 8, 0);
  return {bar, row};
}

QLabel* makeAppBarTitle(const QString& objectName, QWidget* bar) {
  auto* title = new QLabel(bar);
  title->setObjectName(objectName);
  title->setFont(interfaceFont(18, QFont::Bold));
  setTextColor(title, Qt::white);
  return title;
}

}  // namespace hc
