/*
 * Keeps one haptic service for the whole process and plays feedback through it, starting with one
 * that does nothing.
 */
#include "shell/widgets/haptics.h"

namespace hc {
namespace {

class SilentHaptics final : public HapticFeedback {
 public:
  void play(HapticKind) override {}
};

std::shared_ptr<HapticFeedback>& current() {
  static std::shared_ptr<HapticFeedback> service = std::make_shared<SilentHaptics>();
  return service;
}

}  // namespace

HapticFeedback& hapticFeedback() {
  return *current();
}

std::shared_ptr<HapticFeedback> setHapticFeedback(std::shared_ptr<HapticFeedback> service) {
  auto previous = current();
  // The slot is never left null, because hapticFeedback() dereferences it without a check.
  current() = service ? std::move(service) : std::make_shared<SilentHaptics>();
  return previous;
}

void playHaptic(HapticKind kind) {
  try {
    hapticFeedback().play(kind);
  } catch (...) {
    // Feedback is a nicety; a failing device never stops the action.
  }
}

}  // namespace hc
