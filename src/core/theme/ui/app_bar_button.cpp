/*
 * Builds an icon button with fixed white-on-colour styling that does not follow the theme; a given
 * parent owns it, and the caller adds the icon.
 */
#include "core/theme/ui/app_bar_button.h"

#include <QToolButton>

namespace hc {

QToolButton* makeAppBarButton(const QString& objectName, int iconSize, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(objectName);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setIconSize(QSize(iconSize, iconSize));
  // Set on the widget itself, so it takes precedence over the application's style sheet.
  button->setStyleSheet(
      QStringLiteral("QToolButton { color: white; border: none; padding: 6px; }"
                     "QToolButton:hover, QToolButton:focus { background: rgba(255,255,255,40);"
                     " border-radius: 8px; }"));
  return button;
}

}  // namespace hc
