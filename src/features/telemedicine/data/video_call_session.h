#pragma once
// One party's side of a video consultation: the local camera and microphone,
// the peer connection, the two video surfaces and the signalling with the
// other party through the server.
//
// There is no signalling socket. Both parties post their signals to the
// appointment's endpoint, "telemedicine/session/<appointment id>/signal/",
// as {"sdp_type": "offer" | "answer" | "ice_candidate", "payload": {...}},
// and read the same endpoint every poll interval (2 s); a reply whose
// "status" is "success" carries the signals in "data", applied in order. Only
// the host (isInitiator) offers; the guest answers each offer a poll returns
// (a server that returns an offer again gets a new answer). The other party's
// candidates are queued until its description is applied and added in order
// right after it. Signals are not kept writes: a post that fails is logged
// ("Failed to send WebRTC signal: <error>") and lost; a poll that fails ends
// silently and the next one runs on time. Polls may overlap.
//
// A session is started once and ended once; a new call needs a new session.
// start() runs its eight steps in order and stops at the first failure,
// leaving the steps already done in effect (polling goes on when the failure
// comes after step 7); its caller decides where that failure is reported.
// end() may come at any time, also while start() waits: a start that
// resumes after end() stops its capture again and goes no further.
//
// Main thread only.

#include "core/clock.h"
#include "core/json.h"
#include "features/telemedicine/data/media_engine.h"
#include "features/telemedicine/data/video_surface.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace hc {

class ApiClient;
class ClockTimer;

inline constexpr std::chrono::milliseconds kSignalPollInterval{2000};
inline constexpr int kStunPort = 19302;

// What a session runs on; the defaults are the application's.
struct VideoCallSessionOptions {
  // The shared server client; the service locator's when null.
  std::shared_ptr<ApiClient> client;
  // The media stack; createMediaEngine() when null.
  std::shared_ptr<MediaEngine> engine;
  // The clock of the poll timer; appClock() when null.
  Clock* clock = nullptr;
  std::chrono::milliseconds pollInterval = kSignalPollInterval;
  // The STUN hosts; the two of the settings when empty.
  QStringList stunHosts;
};

// {"audio": true, "video": {"facingMode": "user"}}
Json videoCallCaptureConstraints();
// {"iceServers": [{"urls": "stun:<host>:19302"}, ...]}, one entry per host
// that is not empty.
Json videoCallPeerConfiguration(const QStringList& stunHosts);
// The signal endpoint, the appointment id as one path segment.
QString videoCallSignalPath(const QString& appointmentId);

class VideoCallSession : public QObject {
  Q_OBJECT
 public:
  VideoCallSession(QString appointmentId, bool isInitiator, VideoCallSessionOptions options = {},
                   QObject* parent = nullptr);
  ~VideoCallSession() override;

  const QString& appointmentId() const { return appointmentId_; }
  bool isInitiator() const { return isInitiator_; }

  // The eight steps: both surfaces initialised; capture; peer connection;
  // every local track added; remote-track handler; local-candidate handler;
  // polling started; the host's offer created, set and sent.
  QCoro::Task<> start();
  // Posts one signal; never throws.
  QCoro::Task<> sendSignal(QString type, Json payload);
  // One poll; never throws.
  QCoro::Task<> pollSignals();
  // Adds the queued candidates in the order received; stops at the first
  // failure (the rest are dropped) and never throws.
  QCoro::Task<> drainQueuedCandidates();

  // Flip the first audio (video) track of the local stream, then onChanged;
  // nothing without such a track.
  void toggleMic();
  void toggleVideo();
  // True when that first track exists and is disabled.
  bool isMicMuted() const;
  bool isVideoOff() const;

  // Stops polling, stops and releases the local tracks, closes the peer
  // connection and releases both surfaces. Sends nothing. Repeated calls do
  // nothing.
  void end();
  bool hasEnded() const { return ended_; }

  VideoSurface& localRenderer() { return localRenderer_; }
  VideoSurface& remoteRenderer() { return remoteRenderer_; }
  const VideoSurface& localRenderer() const { return localRenderer_; }
  const VideoSurface& remoteRenderer() const { return remoteRenderer_; }

  // Called when what the screen shows changed (the remote video arrived, a
  // track was switched).
  std::function<void()> onChanged;

  // For tests.
  bool remoteDescriptionSet() const { return remoteDescriptionSet_; }
  const std::vector<Json>& queuedCandidates() const { return queuedCandidates_; }
  bool isPolling() const;
  PeerConnection* peerConnection() const { return peerConnection_.get(); }
  const std::shared_ptr<MediaStream>& localStream() const { return localStream_; }

 private:
  QCoro::Task<> applyRemoteDescription(Json payload);
  QCoro::Task<> applySignal(Json signal);
  void changed();

  std::shared_ptr<ApiClient> httpClient_;
  std::shared_ptr<MediaEngine> engine_;
  Clock& clock_;
  std::chrono::milliseconds pollInterval_;
  QStringList stunHosts_;
  QString appointmentId_;
  bool isInitiator_;
  std::unique_ptr<PeerConnection> peerConnection_;
  std::shared_ptr<MediaStream> localStream_;
  std::unique_ptr<ClockTimer> pollTimer_;
  bool remoteDescriptionSet_ = false;
  std::vector<Json> queuedCandidates_;
  VideoSurface localRenderer_;
  VideoSurface remoteRenderer_;
  bool ended_ = false;
};

}  // namespace hc
