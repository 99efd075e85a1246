#pragma once
// Short haptic feedback on devices that have it.
//
// Screens ask for a kind of feedback; the platform service plays it. The
// desktop has no haptic device, so its service does nothing; tests record
// the kinds asked for (tests/support/recording_haptics.h).

#include <memory>

namespace hc {

enum class HapticKind { selectionClick, lightImpact, mediumImpact, heavyImpact };

class HapticFeedback {
 public:
  virtual ~HapticFeedback() = default;
  virtual void play(HapticKind kind) = 0;
};

// The process-wide service (a silent one until another is set).
HapticFeedback& hapticFeedback();
// Installs a service (nullptr: back to the silent one); returns the previous.
std::shared_ptr<HapticFeedback> setHapticFeedback(std::shared_ptr<HapticFeedback> service);

// Through hapticFeedback(); never throws.
void playHaptic(HapticKind kind);

}  // namespace hc
