#pragma once
// The video call of the call screen: the one VideoCallSession of the call
// that is open, started without waiting, and ended when the notifier goes.
//
// The published state is VideoCallTick, an empty marker: a new one goes out
// whenever the session reports a change, so that watchers redraw. A failure
// of the session's start never reaches the event loop: it goes to
// reportError ("Video call could not start"); when the media stack is not
// available on this device (PlatformUnavailableError) mediaUnavailable fires
// as well, and the screen closes.
//
// videoCallProvider() creates the notifier when the call screen first watches
// it and drops it once no screen does; its destruction ends the session, so
// the next call starts with a new notifier and a new session.

#include "core/notifier_holders.h"
#include "features/telemedicine/data/video_call_session.h"

#include <QObject>

#include <memory>

namespace hc {

struct VideoCallTick {};

class VideoCallNotifier : public QObject {
  Q_OBJECT
 public:
  // `options` go to each session (the application's when defaulted).
  explicit VideoCallNotifier(VideoCallSessionOptions options = {}, QObject* parent = nullptr);
  // Ends the current session.
  ~VideoCallNotifier() override;

  // Creates the session of `appointmentId`, keeps it, relays its changes and
  // starts it without waiting. A session held before is ended first.
  void startSession(QString appointmentId, bool isInitiator);
  // The current session (nullptr before startSession).
  VideoCallSession* session() const { return session_.get(); }

 Q_SIGNALS:
  // Fires when what the call shows changed.
  void stateChanged(const hc::VideoCallTick& tick);
  // Fires when the session could not start because this device cannot run
  // video calls.
  void mediaUnavailable();

 private:
  VideoCallSessionOptions options_;
  std::unique_ptr<VideoCallSession> session_;
};

// The call screen's notifier: created on first watch, released once no
// screen watches it.
NotifierHolder<VideoCallNotifier>& videoCallProvider();

}  // namespace hc
