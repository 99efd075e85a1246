/*
 * Runs one video call over an HTTP signalling path: it captures local media, opens a peer
 * connection, and trades descriptions and ICE candidates by posting and polling. start() sets
 * everything up and, for the initiator, sends the offer; the other side's answer is produced in
 * applySignal() when a poll brings that offer. The coroutines share ended_, the peer connection
 * and the candidate queue, and the session may end or be destroyed while one is suspended. They
 * therefore recheck a QPointer and ended_ after an await before touching members again.
 */
#include "features/telemedicine/data/video_call_session.h"

#include "core/app_logger.h"
#include "core/app_settings.h"
#include "core/async.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/api_response.h"
#include "core/network/path_segment.h"
#include "core/service_locator.h"

#include <QPointer>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// Read once, while the session is constructed, so a later settings change does not reach a running
// call.
QStringList settingsStunHosts() {
  const AppSettings& settings = appSettings();
  return {settings.stunHostPrimary, settings.stunHostSecondary};
}

Json descriptionJson(const SessionDescription& description) {
  return Json{{"sdp", description.sdp.toStdString()}, {"type", description.type.toStdString()}};
}

// A payload that is not an object throws; when it came from a poll, that ends the poll's round in
// pollSignals().
SessionDescription descriptionFrom(const Json& payload) {
  if (!payload.is_object()) throw FormatError("a session description is not a map");
  return {textOr(payload, "sdp"), textOr(payload, "type")};
}

}  // namespace

Json videoCallCaptureConstraints() {
  return Json{{"audio", true}, {"video", Json{{"facingMode", "user"}}}};
}

// Blank hosts are skipped and the rest trimmed: {" host-a ", ""} gives a single server for host-a.
// With no usable host, "iceServers" is still present as an empty array.
Json videoCallPeerConfiguration(const QStringList& stunHosts) {
  Json servers = Json::array();
  for (const QString& host : stunHosts) {
    const QString trimmed = host.trimmed();
    if (trimmed.isEmpty()) continue;
    servers.push_back(Json{{"urls", u"stun:%1:%2"_s.arg(trimmed).arg(kStunPort).toStdString()}});
  }
  return Json{{"iceServers", servers}};
}

// Posting and polling both use this path, so sendSignal() and pollSignals() have to agree on it.
QString videoCallSignalPath(const QString& appointmentId) {
  return u"telemedicine/session/"_s + pathSegment(appointmentId) + u"/signal/"_s;
}

// Options left empty fall back to the application's own services. An empty host list selects both
// configured hosts; a list with even one entry replaces them entirely.
VideoCallSession::VideoCallSession(QString appointmentId, bool isInitiator,
                                   VideoCallSessionOptions options, QObject* parent)
    : QObject(parent),
      httpClient_(options.client ? std::move(options.client) : serviceLocator().get<ApiClient>()),
      engine_(options.engine ? std::move(options.engine) : createMediaEngine()),
      clock_(options.clock ? *options.clock : appClock()),
      pollInterval_(options.pollInterval),
      stunHosts_(options.stunHosts.isEmpty() ? settingsStunHosts() : options.stunHosts),
      appointmentId_(std::move(appointmentId)),
      isInitiator_(isInitiator) {}

VideoCallSession::~VideoCallSession() {
  end();
}

QCoro::Task<> VideoCallSession::start() {
  QPointer<VideoCallSession> self(this);
  // 1. The surfaces.
  localRenderer_.initialize();
  remoteRenderer_.initialize();

  // 2. The local camera and microphone.
  std::shared_ptr<MediaEngine> engine = engine_;
  Json constraints = videoCallCaptureConstraints();
  std::shared_ptr<MediaStream> stream = co_await engine->getUserMedia(std::move(constraints));
  // The order of the test matters: self is checked first because ended_ cannot be read once the
  // session is gone. The same holds for the later checks.
  if (!self || ended_) {
    // The call ended while the devices opened: give them back at once.
    if (stream) {
      for (const auto& track : stream->tracks()) track->stop();
    }
    co_return;
  }
  // Tested only after the ended check, so a call that was hung up during capture finishes quietly
  // instead of throwing.
  if (!stream) throw StateError("the media engine gave no stream");
  localStream_ = stream;
  localRenderer_.setStream(localStream_);

  // 3. The peer connection.
  peerConnection_ = engine_->createPeerConnection(videoCallPeerConfiguration(stunHosts_));
  if (!peerConnection_) throw StateError("the media engine gave no peer connection");

  // 4. Every local track.
  for (const auto& track : localStream_->tracks()) peerConnection_->addTrack(track, localStream_);

  // 5. The other party's video.
  connect(peerConnection_.get(), &PeerConnection::remoteTrack, this,
          [this](const QString& kind, std::shared_ptr<MediaStream> remote) {
            // Only video needs a renderer, so the arrival of an audio track changes nothing here.
            if (kind != u"video"_s || ended_) return;
            remoteRenderer_.setStream(std::move(remote));
            changed();
          });

  // 6. Each local candidate goes out at once.
  connect(peerConnection_.get(), &PeerConnection::localCandidate, this,
          [this](const IceCandidate& candidate) {
            if (ended_) return;
            fireAndForget(sendSignal(u"ice_candidate"_s, iceCandidateToJson(candidate)));
          });

  // 7. Polling.
  pollTimer_ = std::make_unique<ClockTimer>(clock_, pollInterval_, /*repeating=*/true);
  connect(pollTimer_.get(), &ClockTimer::timeout, this, [this] { fireAndForget(pollSignals()); });
  pollTimer_->start();

  // 8. The host's offer.
  if (!isInitiator_) co_return;
  PeerConnection* connection = peerConnection_.get();
  const SessionDescription offer = co_await connection->createOffer();
  if (!self || ended_) co_return;
  co_await peerConnection_->setLocalDescription(offer);
  if (!self || ended_) co_return;
  const QString type = u"offer"_s;
  Json payload = descriptionJson(offer);
  co_await sendSignal(type, std::move(payload));
}

QCoro::Task<> VideoCallSession::sendSignal(QString type, Json payload) {
  // Everything needed after the await lives in locals, so no member is touched on resuming and no
  // self check is needed. Failures are logged and not rethrown, so callers cannot tell whether the
  // signal went out.
  std::shared_ptr<ApiClient> client = httpClient_;
  const QString path = videoCallSignalPath(appointmentId_);
  Json body = Json{{"sdp_type", type.toStdString()}, {"payload", std::move(payload)}};
  std::exception_ptr failure;
  try {
    co_await client->post(path, std::move(body));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) logWarning(u"Failed to send WebRTC signal: "_s + errorTextQ(failure));
}

QCoro::Task<> VideoCallSession::pollSignals() {
  QPointer<VideoCallSession> self(this);
  if (ended_) co_return;
  std::shared_ptr<ApiClient> client = httpClient_;
  const QString path = videoCallSignalPath(appointmentId_);
  try {
    const ApiReply reply = co_await client->get(path);
    if (!self || ended_) co_return;
    const auto envelope =
        parseApiEnvelope(reply.body, [](const Json* data) { return data ? *data : Json(); });
    if (!envelope.isSuccess()) co_return;
    if (!envelope.data.is_array()) throw FormatError("the signals are not a list");
    for (const Json& signal : envelope.data) {
      // Awaited one at a time to keep the list's order: an offer is fully applied and answered
      // before the candidates listed after it are looked at.
      co_await applySignal(signal);
      if (!self || ended_) co_return;
    }
  } catch (...) {
    // A failed poll ends here; the next one runs on time, and the signals
    // after the failing one wait for it.
  }
}

QCoro::Task<> VideoCallSession::applySignal(Json signal) {
  QPointer<VideoCallSession> self(this);
  if (!signal.is_object()) co_return;
  const QString type = textOr(signal, "sdp_type");
  const Json payload = member(signal, "payload");
  // The role decides what counts: an offer reaching the initiator, an answer reaching the other
  // side, or an unknown type matches no branch and is ignored.
  if (type == u"offer"_s && !isInitiator_) {
    co_await applyRemoteDescription(payload);
    if (!self || ended_ || !peerConnection_) co_return;
    const SessionDescription answer = co_await peerConnection_->createAnswer();
    if (!self || ended_ || !peerConnection_) co_return;
    co_await peerConnection_->setLocalDescription(answer);
    if (!self || ended_) co_return;
    const QString answerType = u"answer"_s;
    Json answerPayload = descriptionJson(answer);
    co_await sendSignal(answerType, std::move(answerPayload));
  } else if (type == u"answer"_s && isInitiator_) {
    co_await applyRemoteDescription(payload);
  } else if (type == u"ice_candidate"_s) {
    if (!peerConnection_) co_return;
    // A peer connection cannot take remote candidates before it has a remote description, so early
    // ones wait in the queue as raw JSON.
    if (remoteDescriptionSet_) {
      const IceCandidate candidate = iceCandidateFromJson(payload);
      co_await peerConnection_->addIceCandidate(candidate);
    } else {
      // A payload that is not an object is queued as {}, which later reads as a candidate with all
      // three parts missing.
      queuedCandidates_.push_back(payload.is_object() ? payload : Json::object());
    }
  }
}

QCoro::Task<> VideoCallSession::applyRemoteDescription(Json payload) {
  if (!peerConnection_) co_return;
  QPointer<VideoCallSession> self(this);
  const SessionDescription description = descriptionFrom(payload);
  co_await peerConnection_->setRemoteDescription(description);
  if (!self || ended_) co_return;
  // Set only after the description is accepted. Candidates arriving during the await above are
  // therefore still queued, and the drain started next picks them up; if the await throws, the
  // flag is left as it was.
  remoteDescriptionSet_ = true;
  // Not awaited, so an answer does not have to wait for the queued candidates to be added.
  fireAndForget(drainQueuedCandidates());
}

QCoro::Task<> VideoCallSession::drainQueuedCandidates() {
  QPointer<VideoCallSession> self(this);
  // Taking the whole queue at once leaves the member empty, so a later drain cannot add the same
  // candidates twice and the loop never walks a vector that others may change.
  std::vector<Json> queued = std::exchange(queuedCandidates_, {});
  std::exception_ptr failure;
  try {
    for (const Json& payload : queued) {
      if (!self || ended_ || !peerConnection_) co_return;
      const IceCandidate candidate = iceCandidateFromJson(payload);
      co_await peerConnection_->addIceCandidate(candidate);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) logWarning(u"A queued ICE candidate was refused: "_s + errorTextQ(failure));
}

void VideoCallSession::toggleMic() {
  // Before capture finishes, after end(), or without an audio track this is null and the toggle
  // does nothing.
  MediaTrack* track = localStream_ ? localStream_->firstTrack(u"audio"_s) : nullptr;
  if (!track) return;
  // Flips the enabled flag and does not stop the track, since a stopped track could not be turned
  // back on.
  track->setEnabled(!track->isEnabled());
  changed();
}

void VideoCallSession::toggleVideo() {
  MediaTrack* track = localStream_ ? localStream_->firstTrack(u"video"_s) : nullptr;
  if (!track) return;
  track->setEnabled(!track->isEnabled());
  changed();
}

bool VideoCallSession::isMicMuted() const {
  const MediaTrack* track = localStream_ ? localStream_->firstTrack(u"audio"_s) : nullptr;
  // Without an audio track the answer is false, so "not muted" does not prove that a microphone is
  // being sent.
  return track && !track->isEnabled();
}

bool VideoCallSession::isVideoOff() const {
  const MediaTrack* track = localStream_ ? localStream_->firstTrack(u"video"_s) : nullptr;
  return track && !track->isEnabled();
}

bool VideoCallSession::isPolling() const {
  // False until start() has reached its polling step, as the timer does not exist before then.
  return pollTimer_ && pollTimer_->isActive();
}

void VideoCallSession::end() {
  // The destructor also calls end(), so after an explicit hang-up the second call returns here.
  if (ended_) return;
  // Raised before the teardown, so handlers it triggers and coroutines that resume later see the
  // call as over.
  ended_ = true;
  if (pollTimer_) pollTimer_->stop();
  if (localStream_) {
    for (const auto& track : localStream_->tracks()) track->stop();
    localStream_.reset();
  }
  if (peerConnection_) {
    // Disconnected before closing, so nothing emitted during close() reaches this session. The
    // connection object itself is kept until the session is destroyed.
    peerConnection_->disconnect(this);
    peerConnection_->close();
  }
  localRenderer_.release();
  remoteRenderer_.release();
}

void VideoCallSession::changed() {
  // The callback is optional; an empty one is skipped.
  if (onChanged) onChanged();
}

}  // namespace hc
