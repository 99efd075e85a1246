/*
 * Builds a scroll page whose inner column the caller fills through the pointer it gets back, and
 * empties a layout, nested ones included, so that it can be filled again.
 */
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/wheel_guard.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace hc {

QScrollArea* scrollingListPage(QVBoxLayout*& list, const QString& objectName,
                               const QMargins& margins, int spacing) {
  auto* content = new QWidget;
  content->setObjectName(objectName);
  list = new QVBoxLayout(content);
  list->setContentsMargins(margins);
  list->setSpacing(spacing);
  installWheelGuard();
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(content);
  return scroll;
}

void clearLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->setParent(nullptr);
      // Deletion waits for the event loop, since the widget may be the sender of the signal being
      // handled.
      widget->deleteLater();
    } else if (QLayout* inner = item->layout()) {
      clearLayout(inner);
    }
    delete item;
  }
}

}  // namespace hc
