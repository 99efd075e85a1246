#pragma once
// The bell of the app bars: the unread count, and the way to the notification
// centre.
//
//   appBar->addWidget(new NotificationBell(context.router, nullptr, appBar));
//
// Showing a bell creates the application's notification notifier (which
// loads the list) and starts its poll when it is not running, e.g. after a new
// sign-in. The icon is white, for coloured app bars.

#include "core/bilingual.h"
#include "core/notifications/notification_centre_notifier.h"

#include <QPointer>
#include <QToolButton>

namespace hc {

class Router;

class NotificationBell : public QToolButton {
  Q_OBJECT
 public:
  static constexpr int kIconSize = 24;

  // Watches `centre` (notificationCentre() when null). A press pushes
  // "/notifications" on `router`.
  explicit NotificationBell(Router& router, NotificationCentreNotifier* centre = nullptr,
                            QWidget* parent = nullptr);

  int unreadCount() const { return unreadCount_; }
  // The badge's text ("7", "99+"); empty when no badge is shown.
  QString badgeText() const;

  static const Bilingual& tooltipText();
  // #D63B3B.
  static QColor badgeColor();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void render(const NotificationCentreState& state);

  QPointer<Router> router_;
  int unreadCount_ = 0;
};

}  // namespace hc
