#pragma once
// A message-bar service that records the messages screens show instead of
// showing them; install it with ScopedMessageBar.
//
//   test::ScopedMessageBar messages;
//   ... drive the screen ...
//   EXPECT_EQ(messages->texts(), QStringList{u"Saved"_s});
//   EXPECT_EQ(messages->last().background, successMessageColor());

#include "shell/widgets/ui/message_bar.h"

#include <QPointer>
#include <QStringList>

#include <vector>

namespace hc::test {

class RecordingMessageBar final : public MessageBarService {
 public:
  struct Shown {
    AppMessage message;
    QPointer<QWidget> context;
  };

  void show(QWidget* context, const AppMessage& message) override {
    shown.push_back({message, context});
  }

  std::vector<Shown> shown;

  QStringList texts() const {
    QStringList result;
    for (const Shown& s : shown) result << s.message.text;
    return result;
  }
  // The last message (an empty one when none was shown).
  AppMessage last() const { return shown.empty() ? AppMessage{} : shown.back().message; }
  void clear() { shown.clear(); }
};

// Installs a RecordingMessageBar for the lifetime of the object.
class ScopedMessageBar {
 public:
  ScopedMessageBar() : bar_(std::make_shared<RecordingMessageBar>()) {
    previous_ = setMessageBarService(bar_);
  }
  ~ScopedMessageBar() { setMessageBarService(previous_); }
  ScopedMessageBar(const ScopedMessageBar&) = delete;
  ScopedMessageBar& operator=(const ScopedMessageBar&) = delete;

  RecordingMessageBar& operator*() { return *bar_; }
  RecordingMessageBar* operator->() { return bar_.get(); }

 private:
  std::shared_ptr<RecordingMessageBar> bar_;
  std::shared_ptr<MessageBarService> previous_;
};

}  // namespace hc::test
