#pragma once
// The desktop media engine: GStreamer's WebRTC element (webrtcbin) with the
// system's camera and microphone (autovideosrc, autoaudiosrc), VP8 video and
// Opus audio, ICE through libnice.
//
// One engine carries one call: getUserMedia starts the capture (640 x 480,
// pictures handed to the local stream through an app sink), and the peer
// connection joins the same pipeline, so stopping the tracks or closing the
// connection ends both. The other party's video arrives decoded through an
// app sink as the frames of the remote stream; its audio plays on the
// system's output. A device without a camera or a microphone, or without the
// GStreamer elements of calls, makes getUserMedia throw
// PlatformUnavailableError. Of the ICE servers the first STUN address is used
// (webrtcbin takes one).
//
// GStreamer runs its own threads; everything the engine reports (frames,
// candidates, remote tracks) is handed to the main thread first.

#include "features/telemedicine/data/media_engine.h"

#include <memory>

namespace hc {

struct GstMediaEngineOptions {
  // GStreamer's test sources (a moving test picture and a tone) in place of
  // the camera and the microphone; the integration test uses them.
  bool testSources = false;
  // Plays the other party's audio on the system's output (else drops it).
  bool playRemoteAudio = true;
};

// True when GStreamer starts and every element a call needs is installed.
bool gstMediaEngineSupported();

std::shared_ptr<MediaEngine> createGstMediaEngine(GstMediaEngineOptions options = {});

}  // namespace hc
