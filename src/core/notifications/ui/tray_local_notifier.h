#pragma once
// Local notifications as system-tray messages.

#include "core/notifications/local_notifier.h"

#include <QPointer>

class QSystemTrayIcon;

namespace hc {

// Shows each notification as a message of a tray icon with the edition's
// icon, made on the first message and kept (hidden icons cannot show
// messages). Without a system tray, or a tray that cannot show messages,
// show() answers false. Main thread only; needs the application object.
class TrayLocalNotifier final : public LocalNotifier {
 public:
  TrayLocalNotifier() = default;
  ~TrayLocalNotifier() override;

  bool show(const QString& title, const QString& body) override;

  // Whether this desktop can show tray messages at all.
  static bool isAvailable();

 private:
  QPointer<QSystemTrayIcon> icon_;
};

}  // namespace hc
