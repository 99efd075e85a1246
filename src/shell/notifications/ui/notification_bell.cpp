/*
 * Shows the unread count on a tool button and opens the notification centre when clicked. The
 * notifier drives it: each stateChanged signal reaches render(), which stores the count, picks the
 * icon and asks for a repaint, and paintEvent() then draws the badge over the button from the
 * stored count.
 */
#include "shell/notifications/ui/notification_bell.h"

#include "core/notifications/app_notification.h"
#include "core/theme/app_fonts.h"
#include "core/theme/material_icons.h"
#include "shell/navigation/router.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace hc {

using namespace Qt::StringLiterals;

NotificationBell::NotificationBell(Router& router, NotificationCentreNotifier* centre,
                                   QWidget* parent)
    : QToolButton(parent), router_(&router) {
  setObjectName(u"notificationBell"_s);
  setAutoRaise(true);
  setCursor(Qt::PointingHandCursor);
  setIconSize(QSize(kIconSize, kIconSize));
  setToolTip(tooltipText().en);
  setAccessibleName(tooltipText().en);

  NotificationCentreNotifier& notifier = centre ? *centre : notificationCentre();
  connect(&notifier, &NotificationCentreNotifier::stateChanged, this, &NotificationBell::render);
  // The signal reports later changes only, so the state the notifier already has is drawn once
  // here.
  render(notifier.state());
  notifier.startPolling();

  connect(this, &QToolButton::clicked, this, [this] {
    if (router_) router_->push(u"/notifications"_s);
  });
}

const Bilingual& NotificationBell::tooltipText() {
  // One text in both languages, whatever the language in force.
  static const Bilingual text{u"Notifications / الإشعارات"_s, u"Notifications / الإشعارات"_s};
  return text;
}

QColor NotificationBell::badgeColor() {
  return QColor(0xD6, 0x3B, 0x3B);
}

QString NotificationBell::badgeText() const {
  return unreadCount_ > 0 ? unreadBadgeText(unreadCount_) : QString();
}

void NotificationBell::render(const NotificationCentreState& state) {
  unreadCount_ = state.unreadCount;
  // The same limit as in badgeText(): a count of 0 or less gives the plain bell and no badge.
  setIcon(
      materialIcon(unreadCount_ < 1 ? u"notifications_none" : u"notifications_active", Qt::white));
  update();
}

QSize NotificationBell::sizeHint() const {
  return QSize(48, 48);
}

void NotificationBell::paintEvent(QPaintEvent* event) {
  QToolButton::paintEvent(event);
  const QString text = badgeText();
  if (text.isEmpty()) return;

  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setFont(interfaceFont(10, QFont::Bold));
  const int textWidth = painter.fontMetrics().horizontalAdvance(text);
  const qreal height = 16;
  // At least as wide as high, so one digit gives a circle: a text of 7 px gives 16, one of 21 px
  // gives 29.
  const qreal width = std::max(height, textWidth + 8.0);
  // Over the bell's upper end corner: right in left-to-right layouts.
  const QPointF iconCentre = QRectF(rect()).center();
  qreal x = isRightToLeft() ? iconCentre.x() - 2 - width : iconCentre.x() + 2;
  // Keeps a wide badge inside the button. At 48 px a badge of 29 would start at 26 and end at 55,
  // so it moves back to 19. The inner max keeps the upper limit from falling below 0, which
  // std::clamp does not allow.
  x = std::clamp(x, 0.0, std::max(0.0, this->width() - width));
  const QRectF badge(x, iconCentre.y() - kIconSize / 2.0 - 3, width, height);
  QPainterPath pill;
  pill.addRoundedRect(badge, height / 2, height / 2);
  painter.fillPath(pill, badgeColor());
  painter.setPen(Qt::white);
  painter.drawText(badge, Qt::AlignCenter, text);
}

}  // namespace hc
