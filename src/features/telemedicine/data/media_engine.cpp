/*
 * Holds the state behind call media: track flags, a stream's latest picture, the conversion of ICE
 * candidates to and from JSON, and the replaceable factory that engines come from. Tracks and
 * streams only record a change and emit a signal; whoever is connected does the real work.
 */
#include "features/telemedicine/data/media_engine.h"

#include "features/telemedicine/data/gstreamer_media_engine.h"

#include <utility>

namespace hc {

namespace {

MediaEngineFactory& mediaEngineFactory() {
  static MediaEngineFactory factory;
  return factory;
}

}  // namespace

Json iceCandidateToJson(const IceCandidate& candidate) {
  Json json = Json::object();
  json["candidate"] = candidate.candidate ? Json(candidate.candidate->toStdString()) : Json();
  json["sdpMid"] = candidate.sdpMid ? Json(candidate.sdpMid->toStdString()) : Json();
  json["sdpMLineIndex"] = candidate.sdpMLineIndex ? Json(*candidate.sdpMLineIndex) : Json();
  return json;
}

IceCandidate iceCandidateFromJson(const Json& payload) {
  IceCandidate candidate;
  if (!payload.is_object()) return candidate;
  // JSON null, which iceCandidateToJson writes for a missing part, is not a string, so it reads
  // back as a missing part.
  const auto text = [&payload](const char* key) -> std::optional<QString> {
    const auto it = payload.find(key);
    if (it == payload.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
  };
  candidate.candidate = text("candidate");
  candidate.sdpMid = text("sdpMid");
  const auto index = payload.find("sdpMLineIndex");
  if (index != payload.end() && index->is_number_integer()) {
    // Read wide, then range-checked before narrowing: 65535 is kept, while 65536 or -1 leaves the
    // index missing.
    const auto value = index->get<long long>();
    if (value >= 0 && value <= 0xFFFF) candidate.sdpMLineIndex = static_cast<int>(value);
  }
  return candidate;
}

void MediaTrack::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Q_EMIT enabledChanged(enabled);
}

void MediaTrack::stop() {
  if (stopped_) return;
  // Set before the signal, so a slot that calls stop() again returns at once.
  stopped_ = true;
  Q_EMIT stopped();
}

MediaTrack* MediaStream::firstTrack(const QString& kind) const {
  for (const auto& track : tracks_) {
    if (track->kind() == kind) return track.get();
  }
  return nullptr;
}

void MediaStream::presentFrame(const QImage& frame) {
  // Stored first, so a slot that reads frame() sees the picture being announced.
  frame_ = frame;
  Q_EMIT frameReady(frame_);
}

std::shared_ptr<MediaEngine> createMediaEngine() {
  if (const auto& factory = mediaEngineFactory()) return factory();
  return createGstMediaEngine();
}

MediaEngineFactory setMediaEngineFactory(MediaEngineFactory factory) {
  return std::exchange(mediaEngineFactory(), std::move(factory));
}

}  // namespace hc
