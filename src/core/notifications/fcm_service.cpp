/*
 * Logs the title of a background push message, taking it from the data block when the notification
 * block has none.
 */
#include "core/notifications/fcm_service.h"

#include "core/app_logger.h"

namespace hc {

void pushBackgroundHandler(const Json& message) {
  QString title = textOr(member(message, "notification"), "title");
  if (title.isEmpty()) title = textOr(member(message, "data"), "title");
  logInfo(QStringLiteral("FCM Background message: ") + title);
}

}  // namespace hc
