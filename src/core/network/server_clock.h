#pragma once
// The server clock offset: milliseconds between the server's clock and this
// machine's, added to the timestamp of signed requests.
//
// One value per process, 0 at start and not stored: each password or Google
// sign-in that returns the server's time sets it again.

#include "core/clock.h"

#include <QtGlobal>

namespace hc {

qint64 serverClockOffset();
void setServerClockOffset(qint64 milliseconds);
// Sets the offset to `serverEpochMs` minus the clock's current epoch milliseconds.
void setServerClockOffsetFromServerTime(qint64 serverEpochMs, const Clock& clock = appClock());

}  // namespace hc
