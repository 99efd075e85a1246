#pragma once
// The entry point the push service calls for a message that arrives while the
// application is closed. Its name and place are fixed: the push service is
// configured with this function.

#include "core/json.h"

namespace hc {

// `message` is the push message as a map: {"notification": {"title", "body"},
// "data": {...}}. Logs at info level "FCM Background message: <title>", the
// title being the notification's title, else the data member "title" (empty
// when neither is there). Never throws.
void pushBackgroundHandler(const Json& message);

}  // namespace hc
