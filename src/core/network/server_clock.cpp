/*
 * Holds the offset in one atomic, so threads can read and set it without a lock.
 */
#include "core/network/server_clock.h"

#include <atomic>

namespace hc {

namespace {
std::atomic<qint64> g_offset{0};
}

qint64 serverClockOffset() {
  return g_offset.load();
}

void setServerClockOffset(qint64 milliseconds) {
  g_offset.store(milliseconds);
}

// Positive when the server is ahead: 10500 against 10000 gives 500.
void setServerClockOffsetFromServerTime(qint64 serverEpochMs, const Clock& clock) {
  g_offset.store(serverEpochMs - clock.nowMs());
}

}  // namespace hc
