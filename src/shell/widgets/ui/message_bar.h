#pragma once
// Short messages along the bottom of the window.
//
// Screens report the outcome of an action in the message bar: a strip across
// the whole bottom of the window, shown for a few seconds (4 s unless a
// screen says otherwise). One message is shown at a time; messages sent while
// one is shown wait their turn. Screens go through the service, so tests can
// record what would be shown (tests/support/recording_message_bar.h):
//
//   showErrorMessage(this, state.error);                  // red, 4 s
//   showSuccessMessage(this, copied.pick(code), kCopiedConfirmationDuration);  // green, 2 s
//   showMessage(this, {text, currentTheme().colors.error});  // any colour
//   showWriteReport(this, reportWrite(outcome, texts::saved, arabic));  // a write
//
// The bar sits above bottom sheets, so a sheet's own messages stay visible.

#include "core/clock.h"
#include "core/offline/write_report.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <chrono>
#include <deque>
#include <memory>

class QLabel;

namespace hc {

inline constexpr std::chrono::milliseconds kMessageDuration{4000};
// How long "copied" confirmations stay.
inline constexpr std::chrono::milliseconds kCopiedConfirmationDuration{2000};

// #16C60C and #D63B3B.
QColor successMessageColor();
QColor errorMessageColor();

struct AppMessage {
  QString text;
  QColor background = errorMessageColor();
  std::chrono::milliseconds duration = kMessageDuration;
  bool bold = false;

  bool operator==(const AppMessage&) const = default;
};

AppMessage successMessage(const QString& text,
                          std::chrono::milliseconds duration = kMessageDuration);
AppMessage errorMessage(const QString& text, std::chrono::milliseconds duration = kMessageDuration);

class MessageBarService {
 public:
  virtual ~MessageBarService() = default;
  // Shows `message` in the bar of `context`'s window (nothing without a
  // context).
  virtual void show(QWidget* context, const AppMessage& message) = 0;
};

// The process-wide service (the window bar until one is set).
MessageBarService& messageBarService();
// Installs a service (nullptr: back to the window bar); returns the previous.
std::shared_ptr<MessageBarService> setMessageBarService(std::shared_ptr<MessageBarService> service);

// Through messageBarService().
void showMessage(QWidget* context, const AppMessage& message);
void showSuccessMessage(QWidget* context, const QString& text,
                        std::chrono::milliseconds duration = kMessageDuration);
void showErrorMessage(QWidget* context, const QString& text,
                      std::chrono::milliseconds duration = kMessageDuration);

// A write's report (core/offline/write_report.h): green when the write was
// kept (posted or queued), red when refused. A report without text (an
// action that says nothing once posted) shows nothing.
AppMessage writeReportMessage(const WriteReport& report,
                              std::chrono::milliseconds duration = kMessageDuration);
void showWriteReport(QWidget* context, const WriteReport& report,
                     std::chrono::milliseconds duration = kMessageDuration);

// The bar of one window: a child of the window laid along its bottom edge,
// full width, as high as its text needs. Its timer runs on a Clock (appClock()
// unless given), so tests drive it with FakeClock.
class MessageBar : public QWidget {
  Q_OBJECT
 public:
  // The bar of `window` (a top-level widget), created on first use.
  static MessageBar* forWindow(QWidget* window, Clock& clock = appClock());
  // The bar of `window`, or nullptr when it has none.
  static MessageBar* existing(const QWidget* window);

  // Shows `message` now when nothing is shown, else after the queued ones.
  void enqueue(const AppMessage& message);
  // Hides the shown message at once and shows the next one.
  void dismissCurrent();

  bool isShowing() const { return current_.has_value(); }
  // The message shown now (empty text when none).
  AppMessage current() const { return current_.value_or(AppMessage{}); }
  int queuedCount() const { return static_cast<int>(queue_.size()); }

 Q_SIGNALS:
  // Fires when a message appears, with that message's text.
  void messageShown(const QString& text);
  // Fires when the shown message goes away (its time ran out or it was dismissed).
  void messageHidden(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  MessageBar(QWidget* window, Clock& clock);
  void showNext();
  void place();

  QLabel* label_;
  ClockTimer timer_;
  std::optional<AppMessage> current_;
  std::deque<AppMessage> queue_;
};

// The default service: MessageBar::forWindow(context->window())->enqueue(message).
class WindowMessageBarService final : public MessageBarService {
 public:
  void show(QWidget* context, const AppMessage& message) override;
};

}  // namespace hc
