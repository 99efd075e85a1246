/*
 * Keeps one process-wide notifier in a function-local static and fills it with the tray
 * implementation whenever a caller finds it empty.
 */
#include "core/notifications/local_notifier.h"

#include "core/notifications/ui/tray_local_notifier.h"

namespace hc {

namespace {

std::shared_ptr<LocalNotifier>& installed() {
  static std::shared_ptr<LocalNotifier> notifier;
  return notifier;
}

}  // namespace

LocalNotifier& localNotifier() {
  auto& slot = installed();
  if (!slot) slot = std::make_shared<TrayLocalNotifier>();
  return *slot;
}

std::shared_ptr<LocalNotifier> setLocalNotifier(std::shared_ptr<LocalNotifier> notifier) {
  // Moving out first hands the old notifier to the caller instead of letting the assignment drop
  // it.
  auto previous = std::move(installed());
  installed() = std::move(notifier);
  return previous;
}

}  // namespace hc
