/*
 * Shows messages through one tray icon that is created on first use and then reused.
 */
#include "core/notifications/ui/tray_local_notifier.h"

#include "core/edition_profile.h"

#include <QApplication>
#include <QIcon>
#include <QSystemTrayIcon>

namespace hc {

TrayLocalNotifier::~TrayLocalNotifier() {
  // The icon is also a child of the application object; if that went first, the QPointer is null
  // and the delete does nothing.
  delete icon_.data();
}

bool TrayLocalNotifier::isAvailable() {
  // The cast comes first, so the tray is asked only when a widgets application exists.
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
         QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages();
}

bool TrayLocalNotifier::show(const QString& title, const QString& body) {
  if (!isAvailable()) return false;
  if (!icon_) {
    icon_ = new QSystemTrayIcon(QIcon(EditionProfile::current().iconAsset), qApp);
    icon_->show();
  }
  icon_->showMessage(title, body, QSystemTrayIcon::Information);
  return true;
}

}  // namespace hc
