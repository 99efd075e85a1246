#pragma once
// One notification in the centre's list.
//
// Unread: tinted in the level's colour (6 %) with a 1.5 px border in it
// (40 %); read: the theme's card colour with a 1 px divider border; 16 px
// corners. The level icon in a round badge, a chip with the type and the
// relative time, the message (bold while unread), and a forward arrow when
// the notification has a link. The title is not shown.

#include "core/notifications/app_notification.h"

#include <QWidget>

class QLabel;

namespace hc {

class NotificationCard : public QWidget {
  Q_OBJECT
 public:
  NotificationCard(const AppNotification& notification, const QString& timeLabel,
                   QWidget* parent = nullptr);

  const AppNotification& notification() const { return notification_; }
  QColor backgroundColor() const;
  QColor borderColor() const;
  double borderWidth() const;
  bool showsArrow() const;

 Q_SIGNALS:
  // Fires on a click, or Enter/Space while the card has the focus.
  void tapped();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  AppNotification notification_;
  NotificationLevel level_;
  QLabel* arrow_ = nullptr;
  bool pressed_ = false;
};

}  // namespace hc
