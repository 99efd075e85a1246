#pragma once
// Notifications shown outside the application window (the desktop's
// notification area).
//
// The desktop implementation (ui/tray_local_notifier.h) shows them as
// messages of a system-tray icon where the desktop has a tray that shows
// messages; elsewhere show() answers false and nothing appears. Tests install
// test::RecordingLocalNotifier with setLocalNotifier().

#include <QString>

#include <memory>

namespace hc {

class LocalNotifier {
 public:
  virtual ~LocalNotifier() = default;
  // Shows `body` under `title`; false when the platform cannot show it.
  virtual bool show(const QString& title, const QString& body) = 0;
};

// The process-wide notifier (the tray one until another is set).
LocalNotifier& localNotifier();
// Installs a notifier (nullptr: back to the tray one); returns the previous.
std::shared_ptr<LocalNotifier> setLocalNotifier(std::shared_ptr<LocalNotifier> notifier);

}  // namespace hc
