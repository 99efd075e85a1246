#pragma once
// A haptic service that records the kinds asked for; install it with
// ScopedHaptics.

#include "shell/widgets/haptics.h"

#include <vector>

namespace hc::test {

class RecordingHaptics final : public HapticFeedback {
 public:
  void play(HapticKind kind) override { played.push_back(kind); }
  std::vector<HapticKind> played;
};

class ScopedHaptics {
 public:
  ScopedHaptics() : haptics_(std::make_shared<RecordingHaptics>()) {
    previous_ = setHapticFeedback(haptics_);
  }
  ~ScopedHaptics() { setHapticFeedback(previous_); }
  ScopedHaptics(const ScopedHaptics&) = delete;
  ScopedHaptics& operator=(const ScopedHaptics&) = delete;

  RecordingHaptics* operator->() { return haptics_.get(); }

 private:
  std::shared_ptr<RecordingHaptics> haptics_;
  std::shared_ptr<HapticFeedback> previous_;
};

}  // namespace hc::test
