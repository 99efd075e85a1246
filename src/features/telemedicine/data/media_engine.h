#pragma once
// The real-time media stack of video calls, a platform service.
//
// A media engine captures the local camera and microphone as a stream of
// tracks and makes peer connections that carry those tracks to the other
// party: session descriptions (offer, answer) and network candidates go out
// through the caller's signalling, the other party's come back in, and the
// other party's tracks arrive as remote-track events. Pictures are handed
// over as frames (QImage) on the streams; the call view paints them, so no
// widget comes from the engine.
//
// The desktop engine (gstreamer_media_engine.h) runs on GStreamer's WebRTC
// element; tests install a deterministic engine
// (tests/support/fake_media_engine.h) with ScopedMediaEngine. An engine that
// cannot capture on this device (no camera, no microphone, no media stack)
// throws PlatformUnavailableError from getUserMedia.
//
// Main thread only: engines deliver their events and frames on the main
// thread.

#include "core/json.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace hc {

// A session description as the media stack gives it: the SDP text and its
// type ("offer" or "answer").
struct SessionDescription {
  QString sdp;
  QString type;

  bool operator==(const SessionDescription&) const = default;
};

// One ICE candidate; each part may be missing (the end-of-candidates marker
// carries none).
struct IceCandidate {
  std::optional<QString> candidate;
  std::optional<QString> sdpMid;
  std::optional<int> sdpMLineIndex;

  bool operator==(const IceCandidate&) const = default;
};

// {"candidate", "sdpMid", "sdpMLineIndex"}, null for a missing part.
Json iceCandidateToJson(const IceCandidate& candidate);
// The three keys of a signal's payload; a missing or unreadable part is left
// out (a text that is not a text, an index that is not a whole number).
IceCandidate iceCandidateFromJson(const Json& payload);

// One audio or video track of a stream. The track is state only: an engine
// watches enabledChanged and stopped and acts on its pipeline. A disabled
// track sends silence or black; a stopped one never runs again.
class MediaTrack : public QObject {
  Q_OBJECT
 public:
  MediaTrack(QString kind, QString id, QObject* parent = nullptr)
      : QObject(parent), kind_(std::move(kind)), id_(std::move(id)) {}

  // "audio" or "video".
  const QString& kind() const { return kind_; }
  const QString& id() const { return id_; }
  bool isEnabled() const { return enabled_; }
  bool isStopped() const { return stopped_; }

  void setEnabled(bool enabled);
  // Stops the track for good (its device is released); repeated calls do
  // nothing.
  void stop();

 Q_SIGNALS:
  // Fires when setEnabled changes the flag, with the new value.
  void enabledChanged(bool enabled);
  // Fires once, on the first stop().
  void stopped();

 private:
  QString kind_;
  QString id_;
  bool enabled_ = true;
  bool stopped_ = false;
};

// A group of tracks of one party (the local capture, or what the other party
// sends), and the latest picture of its video.
class MediaStream : public QObject {
  Q_OBJECT
 public:
  explicit MediaStream(QString id, QObject* parent = nullptr)
      : QObject(parent), id_(std::move(id)) {}

  const QString& id() const { return id_; }
  const std::vector<std::shared_ptr<MediaTrack>>& tracks() const { return tracks_; }
  void addTrack(std::shared_ptr<MediaTrack> track) { tracks_.push_back(std::move(track)); }
  // The first track of that kind, or nullptr.
  MediaTrack* firstTrack(const QString& kind) const;

  // The latest picture (null before the first one).
  const QImage& frame() const { return frame_; }
  // Engines hand each new picture here.
  void presentFrame(const QImage& frame);

 Q_SIGNALS:
  // Fires for each new picture, with that picture.
  void frameReady(const QImage& frame);

 private:
  QString id_;
  std::vector<std::shared_ptr<MediaTrack>> tracks_;
  QImage frame_;
};

// One peer connection. Each asynchronous call fails (throws) when the media
// stack refuses it; calls made after close() fail with StateError.
class PeerConnection : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Sends `track` to the other party as part of `stream`.
  virtual void addTrack(std::shared_ptr<MediaTrack> track, std::shared_ptr<MediaStream> stream) = 0;
  // Offers and answers with the media stack's default constraints.
  virtual QCoro::Task<SessionDescription> createOffer() = 0;
  virtual QCoro::Task<SessionDescription> createAnswer() = 0;
  virtual QCoro::Task<> setLocalDescription(SessionDescription description) = 0;
  virtual QCoro::Task<> setRemoteDescription(SessionDescription description) = 0;
  virtual QCoro::Task<> addIceCandidate(IceCandidate candidate) = 0;
  // Ends the connection; no event fires after it. Repeated calls do nothing.
  virtual void close() = 0;

 Q_SIGNALS:
  // Fires when a track of the other party arrives: its kind ("audio",
  // "video") and the stream it belongs to.
  void remoteTrack(const QString& kind, std::shared_ptr<hc::MediaStream> stream);
  // Fires for each local ICE candidate as the media stack gathers it.
  void localCandidate(const hc::IceCandidate& candidate);
};

class MediaEngine {
 public:
  virtual ~MediaEngine() = default;

  // The local camera and microphone, captured with `constraints`
  // ({"audio": true, "video": {"facingMode": "user"}}). Throws
  // PlatformUnavailableError when this device cannot capture them.
  virtual QCoro::Task<std::shared_ptr<MediaStream>> getUserMedia(Json constraints) = 0;
  // A new peer connection with `configuration`
  // ({"iceServers": [{"urls": "stun:<host>:<port>"}, ...]}).
  virtual std::unique_ptr<PeerConnection> createPeerConnection(Json configuration) = 0;
};

using MediaEngineFactory = std::function<std::shared_ptr<MediaEngine>()>;

// The engine of a new call (the desktop engine until another factory is set).
std::shared_ptr<MediaEngine> createMediaEngine();
// Installs a factory (empty: back to the desktop engine); returns the previous.
MediaEngineFactory setMediaEngineFactory(MediaEngineFactory factory);

}  // namespace hc
