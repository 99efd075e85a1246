#pragma once
// The picture side of a video call: the other party's video filling the
// view (scaled to cover), the waiting text until that video arrives, the
// local preview in the top right corner (mirrored) and the three round
// controls along the bottom (microphone, hang up, camera).
//
// The view paints the session's surfaces; it follows their pictures and the
// notifier's ticks. It never owns the session.

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace hc {

class VideoCallSession;
class VideoCallNotifier;

// A round call control: a circle of `diameter` in `colour` with a white
// material icon half its size. A click, or Space while focused, runs the
// action.
class CallButton : public QAbstractButton {
  Q_OBJECT
 public:
  CallButton(int diameter, QColor colour, QString icon, std::function<void()> onTap,
             QWidget* parent = nullptr);

  void setLook(QColor colour, QString icon);
  QColor colour() const { return colour_; }
  const QString& iconName() const { return icon_; }

  QSize sizeHint() const override { return {diameter_, diameter_}; }
  bool hitButton(const QPoint& pos) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int diameter_;
  QColor colour_;
  QString icon_;
};

// buildCallButton: the round control of the call view.
CallButton* buildCallButton(int diameter, const QColor& colour, const QString& icon,
                            std::function<void()> onTap, QWidget* parent = nullptr);

class CallView : public QWidget {
  Q_OBJECT
 public:
  // `onHangUp` closes the screen.
  CallView(VideoCallSession& session, VideoCallNotifier& notifier, std::function<void()> onHangUp,
           QWidget* parent = nullptr);

  // Reads the session again (buttons, waiting text) and repaints.
  void refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();
  void applyTexts();

  QPointer<VideoCallSession> session_;
  QWidget* waiting_;
  QLabel* waitingText_;
  QWidget* preview_;
  QWidget* controls_;
  CallButton* mic_;
  CallButton* hangUp_;
  CallButton* camera_;
};

// buildCallView: the call view of `session`.
CallView* buildCallView(VideoCallSession& session, VideoCallNotifier& notifier,
                        std::function<void()> onHangUp, QWidget* parent = nullptr);

// The colours of the call screen.
inline const QColor kCallSky{0x38, 0xBD, 0xF8};
inline const QColor kCallRed{0xF4, 0x43, 0x36};
inline const QColor kCallNavy{0x00, 0x2B, 0x6B};

}  // namespace hc
