#include "shell/widgets/ui/floating_corner.h"

#include <QHBoxLayout>
#include <QWidget>

#include <algorithm>

namespace hc {

void placeFloatingButton(QWidget* button, QSize size) {
  QWidget* page = button ? button->parentWidget() : nullptr;
  if (!page) return;
  using namespace floating_corner;
  const int width = std::max(0, std::min(size.width(), page->width() - kEndMargin - kHubEdge));
  const int x =
      page->layoutDirection() == Qt::RightToLeft ? kEndMargin : page->width() - kEndMargin - width;
  button->setGeometry(x, page->height() - size.height() - kBottomMargin, width, size.height());
  button->raise();
}

QHBoxLayout* floatingButtonRow(QWidget* button) {
  using namespace floating_corner;
  auto* row = new QHBoxLayout();
  // The margins stay as given in both directions; the gap after the button
  // is at the row's end, which mirrors with it.
  row->setContentsMargins(kHubEdge, 8, kHubEdge, kBottomMargin);
  row->setSpacing(0);
  row->addStretch(1);
  row->addWidget(button);
  row->addSpacing(kEndMargin - kHubEdge);
  return row;
}

}  // namespace hc
