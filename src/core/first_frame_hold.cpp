/*
 * Keeps one process-wide flag and signals listeners when the held first frame may be shown.
 */
#include "core/first_frame_hold.h"

namespace hc {

FirstFrameHold& FirstFrameHold::instance() {
  static FirstFrameHold hold;
  return hold;
}

void FirstFrameHold::hold() { held_ = true; }

void FirstFrameHold::release() {
  if (!held_) return;
  // Cleared before the signal, so a listener that asks isHeld() or calls release() again finds the
  // hold already ended.
  held_ = false;
  Q_EMIT released();
}

}  // namespace hc
