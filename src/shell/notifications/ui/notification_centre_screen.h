#pragma once
// The notification centre (route "/notifications"): the user's
// notifications, newest as the server orders them, with the unread ones
// tinted in their level's colour.
//
// A tap on a card marks it read (when unread) and opens the in-app screen its
// link leads to on top of the centre. "Mark all read" in the app bar shows
// while anything is unread. F5, or scrolling up past the top of the list,
// loads the list again (PullToRefresh, its bar showing while it loads).

#include "core/bilingual.h"
#include "core/clock.h"
#include "core/notifications/notification_centre_notifier.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace hc {

class PullToRefresh;
class Router;
class SeparatedListView;

class NotificationCentreScreen : public QWidget {
  Q_OBJECT
 public:
  // #0088FE: the app bar and the progress indicator.
  static QColor barColor();

  static const Bilingual& titleText();
  static const Bilingual& markAllReadText();
  static const Bilingual& emptyText();

  // Watches `centre` (notificationCentre() when null); relative times are
  // measured on `clock`. Tapped links are pushed on `router`.
  explicit NotificationCentreScreen(Router& router, NotificationCentreNotifier* centre = nullptr,
                                    Clock& clock = appClock(), QWidget* parent = nullptr);

  // Runs the notifier's load (what pulling the list down does).
  void refresh();

 private:
  void render(const NotificationCentreState& state);
  void retranslate();
  QWidget* buildCard(const AppNotification& notification);
  void openNotification(const AppNotification& notification);

  QPointer<Router> router_;
  QPointer<NotificationCentreNotifier> centre_;
  Clock& clock_;
  QToolButton* back_;
  QLabel* title_;
  QToolButton* markAllRead_;
  QStackedWidget* body_;
  QWidget* loading_;
  QWidget* empty_;
  QLabel* emptyIcon_;
  QLabel* emptyLabel_;
  SeparatedListView* list_;
  PullToRefresh* pull_;
};

}  // namespace hc
