/*
 * Runs a video call on one GStreamer pipeline behind the MediaEngine interface. getUserMedia()
 * feeds camera and microphone into two tees; addTrack() leads a branch from a tee through an
 * encoder into webrtcbin, and what webrtcbin receives is decoded into pictures and sound. The
 * engine and its peer share one GstCall, so stopping it from either side ends the capture and the
 * connection together. GStreamer calls back on its own threads, and the relay moves pictures and
 * candidates to the main thread by queued calls. getUserMedia() has to come before addTrack(),
 * which does nothing without a tee.
 */
#include "features/telemedicine/data/gstreamer_media_engine.h"

#include "core/app_logger.h"
#include "core/errors.h"

#define GST_USE_UNSTABLE_API
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <QImage>
#include <QMetaObject>
#include <QPointer>

#include <mutex>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// The size of the captured picture. videoscale brings whatever the camera delivers to it before
// the tee, so the preview and the encoder get the same picture.
constexpr int kCaptureWidth = 640;
constexpr int kCaptureHeight = 480;

// Initialises GStreamer at the first call and remembers the outcome; a failed start is not tried
// again while the program runs.
bool gstStarted() {
  static const bool started = [] {
    GError* error = nullptr;
    const bool ok = gst_init_check(nullptr, nullptr, &error);
    if (!ok) {
      logWarning(u"GStreamer did not start"_s,
                 error ? std::optional<QString>(QString::fromUtf8(error->message)) : std::nullopt);
      if (error) g_error_free(error);
    }
    return ok;
  }();
  return started;
}

// The elements a call needs.
bool gstElementsInstalled() {
  // Looked up once per program run, so an element installed later is noticed after a restart. The
  // search ends at the first missing name, and that is the one logged. Some of the names are not
  // created directly in this code: webrtcbin needs nicesrc and dtlssrtpenc internally, and
  // decodebin picks vp8dec or opusdec by itself.
  static const bool installed = [] {
    for (const char* name :
         {"webrtcbin",    "nicesrc",       "nicesink",     "dtlssrtpenc",  "srtpenc",
          "vp8enc",       "vp8dec",        "rtpvp8pay",    "rtpvp8depay",  "opusenc",
          "opusdec",      "rtpopuspay",    "rtpopusdepay", "videoconvert", "videoscale",
          "audioconvert", "audioresample", "appsink",      "decodebin",    "tee",
          "queue",        "valve",         "volume",       "capsfilter",   "fakesink"}) {
      GstElementFactory* factory = gst_element_factory_find(name);
      if (!factory) {
        logWarning(u"Video calls need the GStreamer element %1, which is not installed"_s.arg(
            QString::fromLatin1(name)));
        return false;
      }
      gst_object_unref(factory);
    }
    return true;
  }();
  return installed;
}

// Whether the system lists a device of `klass` ("Video/Source", "Audio/Source").
bool gstHasDevice(const char* klass) {
  GstDeviceMonitor* monitor = gst_device_monitor_new();
  gst_device_monitor_add_filter(monitor, klass, nullptr);
  bool found = false;
  // A monitor that cannot start counts as no device. The returned list and the devices in it
  // belong to the caller, so both are released.
  if (gst_device_monitor_start(monitor)) {
    GList* devices = gst_device_monitor_get_devices(monitor);
    found = devices != nullptr;
    g_list_free_full(devices, gst_object_unref);
    gst_device_monitor_stop(monitor);
  }
  gst_object_unref(monitor);
  return found;
}

// Throws instead of returning null, so callers can use the result straight away. The new element's
// reference is a floating one, which gst_bin_add() takes over.
GstElement* gstMake(const char* factory) {
  GstElement* element = gst_element_factory_make(factory, nullptr);
  if (!element) {
    throw PlatformUnavailableError(
        u"the GStreamer element %1 is missing"_s.arg(QString::fromLatin1(factory)).toStdString());
  }
  return element;
}

// Makes a filter that lets one format through, which forces the elements before it to agree on
// that format. The property keeps its own reference to the caps, so the parsed ones are released
// here.
GstElement* gstCaps(const char* caps) {
  GstElement* filter = gstMake("capsfilter");
  GstCaps* parsed = gst_caps_from_string(caps);
  g_object_set(filter, "caps", parsed, nullptr);
  gst_caps_unref(parsed);
  return filter;
}

// Adds `chain` to `bin`, links it in order and brings it to the bin's state.
void gstAddChain(GstElement* bin, std::initializer_list<GstElement*> chain) {
  GstElement* previous = nullptr;
  for (GstElement* element : chain) {
    gst_bin_add(GST_BIN(bin), element);
    if (previous && !gst_element_link(previous, element)) {
      throw StateError("GStreamer elements of a call did not link");
    }
    previous = element;
  }
  // The states are raised after the whole chain is linked, because a source that starts to push
  // into an unlinked pad stops with an error.
  for (GstElement* element : chain) gst_element_sync_state_with_parent(element);
}

// Turns a sample into an image that owns its pixels. A sample without caps, buffer or a positive
// size gives a null image, which the caller skips.
QImage gstFrameOf(GstSample* sample) {
  GstCaps* caps = gst_sample_get_caps(sample);
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  if (!caps || !buffer) return {};
  const GstStructure* structure = gst_caps_get_structure(caps, 0);
  int width = 0;
  int height = 0;
  if (!gst_structure_get_int(structure, "width", &width) ||
      !gst_structure_get_int(structure, "height", &height) || width <= 0 || height <= 0) {
    return {};
  }
  GstMapInfo map;
  if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return {};
  QImage frame;
  // Four bytes a pixel, as the BGRx caps in front of the frame sinks demand. A 640x480 picture has
  // a stride of 2560 bytes and needs 1228800 bytes; a smaller buffer is not read and gives a null
  // image.
  const qsizetype stride = qsizetype(width) * 4;
  if (map.size >= gsize(stride * height)) {
    // The QImage first points into the mapped buffer, which is valid until the unmap below; copy()
    // gives it memory of its own.
    frame = QImage(map.data, width, height, stride, QImage::Format_RGB32).copy();
  }
  gst_buffer_unmap(buffer, &map);
  return frame;
}

// Waits for a webrtcbin promise (webrtcbin answers on its own thread, in
// milliseconds) and returns its reply; throws when it was refused.
const GstStructure* gstAwait(GstPromise* promise) {
  // Blocks the calling thread until the promise is settled.
  const GstPromiseResult result = gst_promise_wait(promise);
  if (result != GST_PROMISE_RESULT_REPLIED) throw StateError("the media stack did not answer");
  const GstStructure* reply = gst_promise_get_reply(promise);
  // A promise may count as replied and still carry a refusal in this field, so the result code is
  // not enough.
  if (reply && gst_structure_has_field(reply, "error")) {
    GError* error = nullptr;
    gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
    const std::string text = error ? error->message : "refused";
    if (error) g_error_free(error);
    throw StateError("the media stack refused: " + text);
  }
  // The reply belongs to the promise: callers must read it before they release the promise. It may
  // be null, which describe() treats as no description.
  return reply;
}

class GstPeer;

// The main-thread side of one call: GStreamer's threads hand it what they
// have, by queued calls; it outlives them (they hold it) and is deleted on
// the main thread.
class GstCallRelay final : public QObject {
 public:
  // Does not keep the stream alive; it turns null by itself when the stream is deleted, and
  // localFrame() then drops the picture.
  QPointer<MediaStream> local;
  // Set by the GstPeer constructor and cleared by its close(), after which late pictures and
  // candidates are dropped.
  QPointer<GstPeer> peer;
  // Null until the first picture of the other party arrives.
  std::shared_ptr<MediaStream> remote;
  // Kept here as well as in the valve, since the camera can be turned off before addTrack() has
  // made one.
  bool localVideoOn = true;

  void localFrame(const QImage& frame);
  void remoteFrame(const QImage& frame);
  void candidate(int mlineIndex, const QString& text);
};

using RelayRef = std::shared_ptr<GstCallRelay>;

RelayRef makeRelay() {
  // The last reference may be dropped on a GStreamer thread, when an element frees its callback
  // data. A plain delete would destroy the QObject there; deleteLater() leaves it to the thread it
  // lives on.
  return RelayRef(new GstCallRelay, [](GstCallRelay* relay) { relay->deleteLater(); });
}

// The pipeline of one call and its parts.
struct GstCall {
  GstMediaEngineOptions options;
  // The elements below are plain pointers into this pipeline, which owns them from the moment they
  // are added to it.
  GstElement* pipeline = nullptr;
  GstElement* videoTee = nullptr;
  GstElement* audioTee = nullptr;
  GstElement* videoValve = nullptr;
  GstElement* micVolume = nullptr;
  GstElement* webrtc = nullptr;
  RelayRef relay = makeRelay();
  bool speaker = false;  // the other party's audio plays on the system's output
  bool stopped = false;

  ~GstCall() { stop(); }

  // Whichever comes first, getUserMedia() or the peer, creates the pipeline; the other one finds
  // it.
  void ensurePipeline() {
    if (pipeline) return;
    pipeline = gst_pipeline_new("video-call");
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(pipeline));
    // The handler runs on the thread that posts the message, so no GLib main loop is needed to see
    // errors. An error is logged and does not end the call by itself.
    gst_bus_set_sync_handler(
        bus,
        [](GstBus*, GstMessage* message, gpointer) -> GstBusSyncReply {
          if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            logWarning(u"Video call media error"_s,
                       QString::fromUtf8(error ? error->message : "unknown"));
            if (error) g_error_free(error);
          }
          return GST_BUS_DROP;
        },
        nullptr, nullptr);
    gst_object_unref(bus);
  }

  // Ends the call for good. The destructor, a closed peer, a stopped track and a failed start lead
  // here, so a second call has to do nothing.
  void stop() {
    if (stopped) return;
    stopped = true;
    if (pipeline) {
      // Going to NULL waits for the streaming threads to finish, and GStreamer requires that state
      // before the last reference is dropped.
      gst_element_set_state(pipeline, GST_STATE_NULL);
      gst_object_unref(pipeline);
      pipeline = nullptr;
    }
  }
};

// Hands each picture of `sink` to `relay` through `deliver`.
template <void (GstCallRelay::*deliver)(const QImage&)>
void gstDeliverFrames(GstElement* sink, const RelayRef& relay) {
  GstAppSinkCallbacks callbacks{};
  // Runs on the sink's streaming thread. GStreamer wants a plain function pointer, so the lambda
  // may not capture anything; the target method comes in as a template parameter and the relay
  // through the data pointer.
  callbacks.new_sample = [](GstAppSink* appSink, gpointer data) -> GstFlowReturn {
    GstSample* sample = gst_app_sink_pull_sample(appSink);
    if (!sample) return GST_FLOW_OK;
    QImage frame = gstFrameOf(sample);
    gst_sample_unref(sample);
    // A picture that cannot be read is skipped and the stream goes on; an error code here would
    // stop it.
    if (frame.isNull()) return GST_FLOW_OK;
    GstCallRelay* target = static_cast<RelayRef*>(data)->get();
    // Queued, so the picture is handled on the relay's thread. Qt discards the call if the relay
    // is deleted before its turn.
    QMetaObject::invokeMethod(
        target, [target, frame = std::move(frame)] { (target->*deliver)(frame); },
        Qt::QueuedConnection);
    return GST_FLOW_OK;
  };
  // The sink holds its own reference to the relay, which the second lambda releases when the sink
  // lets go of its callbacks.
  gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, new RelayRef(relay),
                             [](gpointer data) { delete static_cast<RelayRef*>(data); });
}

GstElement* gstFrameSink() {
  GstElement* sink = gstMake("appsink");
  // Pictures are handed over as they arrive, not by the clock, and one waits at most: a newer one
  // replaces it, so a slow reader loses pictures instead of falling behind. The signals are off
  // because callbacks are used.
  g_object_set(sink, "sync", FALSE, "max-buffers", 1, "drop", TRUE, "emit-signals", FALSE, nullptr);
  return sink;
}

// The connection to the other party, built around one webrtcbin in the shared pipeline. Failures
// in the media stack come out as exceptions from its methods.
class GstPeer final : public PeerConnection {
 public:
  GstPeer(std::shared_ptr<GstCall> call, const Json& configuration) : call_(std::move(call)) {
    call_->ensurePipeline();
    webrtc_ = gstMake("webrtcbin");
    // Sends audio and video over one shared transport instead of one for each.
    g_object_set(webrtc_, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
    const std::string stun = firstStunServer(configuration);
    if (!stun.empty()) g_object_set(webrtc_, "stun-server", stun.c_str(), nullptr);
    gst_bin_add(GST_BIN(call_->pipeline), webrtc_);
    call_->webrtc = webrtc_;
    call_->relay->peer = this;

    // The candidate text belongs to the signal, so it is copied into a QString before the queued
    // call. The closure owns one reference to the relay and frees it when the handler goes away.
    g_signal_connect_data(
        webrtc_, "on-ice-candidate",
        G_CALLBACK(+[](GstElement*, guint mline, gchar* candidate, gpointer data) {
          GstCallRelay* target = static_cast<RelayRef*>(data)->get();
          const QString text = QString::fromUtf8(candidate);
          QMetaObject::invokeMethod(
              target, [target, mline, text] { target->candidate(int(mline), text); },
              Qt::QueuedConnection);
        }),
        new RelayRef(call_->relay),
        [](gpointer data, GClosure*) { delete static_cast<RelayRef*>(data); }, GConnectFlags(0));
    // The call outlives its pipeline's threads (stop() waits for them), so
    // the handlers may hold it plainly.
    g_signal_connect(webrtc_, "pad-added", G_CALLBACK(+[](GstElement*, GstPad* pad, gpointer data) {
                       // webrtcbin also reports the sink pads that addTrack() requests; incoming
                       // media arrives on source pads.
                       if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
                       // An exception must not travel through GStreamer's C code, so it ends here
                       // as a log entry.
                       try {
                         onIncomingPad(static_cast<GstCall*>(data), pad);
                       } catch (...) {
                         logWarning(u"The other party's media could not be played"_s);
                       }
                     }),
                     call_.get());
    // Started after both handlers are connected, so that no early candidate or pad is missed.
    gst_element_set_state(call_->pipeline, GST_STATE_PLAYING);
  }
  ~GstPeer() override { close(); }

  // Gives the track its own branch: from the tee through a queue, the encoder and the payloader
  // into a new pad of webrtcbin. Without a tee for its kind, or after close(), the track is
  // ignored.
  void addTrack(std::shared_ptr<MediaTrack> track, std::shared_ptr<MediaStream>) override {
    if (closed_) return;
    GstElement* pipeline = call_->pipeline;
    GstElement* tee = track->kind() == u"video"_s ? call_->videoTee : call_->audioTee;
    if (!tee) return;
    // The queue gives the branch its own thread, so that encoding does not hold up the preview fed
    // by the same tee.
    GstElement* queue = gstMake("queue");
    std::vector<GstElement*> chain{queue};
    if (track->kind() == u"video"_s) {
      GstElement* encoder = gstMake("vp8enc");
      // The smallest deadline makes the encoder favour speed, as a live call needs, and a key
      // frame comes after 30 pictures at the latest. The cast matters: the property is 64 bits
      // wide and the variable argument list does not convert.
      g_object_set(encoder, "deadline", gint64(1), "keyframe-max-dist", 30, nullptr);
      // Turning the camera off drops the pictures here, before they are
      // encoded: the other party keeps the last one, never a new one.
      GstElement* valve = gstMake("valve");
      // The camera may have been turned off before this track was added, so the valve starts from
      // the remembered state.
      g_object_set(valve, "drop", call_->relay->localVideoOn ? FALSE : TRUE, nullptr);
      call_->videoValve = valve;
      // The caps at the end tell webrtcbin what the branch carries. The payload numbers, 96 for
      // video and 97 for audio, must differ because the bundled streams share one transport.
      chain.insert(chain.end(), {valve, gstMake("videoconvert"), encoder, gstMake("rtpvp8pay"),
                                 gstCaps("application/x-rtp,media=video,encoding-name=VP8,"
                                         "payload=96")});
    } else {
      chain.insert(chain.end(), {gstMake("audioconvert"), gstMake("audioresample"),
                                 gstMake("opusenc"), gstMake("rtpopuspay"),
                                 gstCaps("application/x-rtp,media=audio,encoding-name=OPUS,"
                                         "payload=97")});
    }
    for (GstElement* element : chain) gst_bin_add(GST_BIN(pipeline), element);
    for (std::size_t i = 1; i < chain.size(); ++i) gst_element_link(chain[i - 1], chain[i]);
    // Requesting the pad is what gives the track its media line in the session description, so
    // tracks have to be added before createOffer() or createAnswer().
    GstPad* sinkPad = gst_element_request_pad_simple(webrtc_, "sink_%u");
    GstPad* payloaded = gst_element_get_static_pad(chain.back(), "src");
    const bool linked = sinkPad && gst_pad_link(payloaded, sinkPad) == GST_PAD_LINK_OK;
    gst_object_unref(payloaded);
    if (sinkPad) gst_object_unref(sinkPad);
    GstPad* teePad = gst_element_request_pad_simple(tee, "src_%u");
    GstPad* queuePad = gst_element_get_static_pad(queue, "sink");
    const bool fed = gst_pad_link(teePad, queuePad) == GST_PAD_LINK_OK;
    gst_object_unref(queuePad);
    gst_object_unref(teePad);
    for (GstElement* element : chain) gst_element_sync_state_with_parent(element);
    // Checked at the end, when the pad references have been released, so the exception leaks none
    // of them.
    if (!linked || !fed) throw StateError("a local track could not join the call");
  }

  // describe() blocks until webrtcbin has answered, so this coroutine does not suspend and its
  // result or exception is there at once. The three that follow work the same way.
  QCoro::Task<SessionDescription> createOffer() override {
    co_return describe("create-offer", "offer");
  }
  QCoro::Task<SessionDescription> createAnswer() override {
    co_return describe("create-answer", "answer");
  }
  QCoro::Task<> setLocalDescription(SessionDescription description) override {
    apply("set-local-description", description);
    co_return;
  }
  QCoro::Task<> setRemoteDescription(SessionDescription description) override {
    apply("set-remote-description", description);
    co_return;
  }
  QCoro::Task<> addIceCandidate(IceCandidate candidate) override {
    checkOpen();
    // An empty or absent candidate is not passed on. A missing line index counts as 0.
    if (candidate.candidate && !candidate.candidate->isEmpty()) {
      const QByteArray text = candidate.candidate->toUtf8();
      g_signal_emit_by_name(webrtc_, "add-ice-candidate",
                            guint(candidate.sdpMLineIndex.value_or(0)), text.constData());
    }
    co_return;
  }
  void close() override {
    if (closed_) return;
    closed_ = true;
    // Cleared before the pipeline stops, so that pictures and candidates still in the event queue
    // find no peer.
    call_->relay->peer = nullptr;
    // Stops the shared call, and with it the local camera and microphone.
    call_->stop();
  }

 private:
  static std::string firstStunServer(const Json& configuration) {
    const Json& servers = member(configuration, "iceServers");
    if (!servers.is_array()) return {};
    for (const Json& server : servers) {
      const std::string url = textOr(server, "urls").toStdString();
      if (url.rfind("stun:", 0) == 0) return "stun://" + url.substr(5);
    }
    return {};
  }

  // A stream of the other party: decoded, its video to the frame sink, its
  // audio to the speaker (or dropped).
  static void onIncomingPad(GstCall* call, GstPad* pad) {
    GstElement* decoder = gst_element_factory_make("decodebin", nullptr);
    if (!decoder) return;
    g_signal_connect(decoder, "pad-added",
                     G_CALLBACK(+[](GstElement*, GstPad* decoded, gpointer data) {
                       try {
                         onDecodedPad(static_cast<GstCall*>(data), decoded);
                       } catch (...) {
                         logWarning(u"The other party's media could not be played"_s);
                       }
                     }),
                     call);
    gst_bin_add(GST_BIN(call->pipeline), decoder);
    // The decoder is brought to the pipeline's state before the pad is linked, so it is ready when
    // the first data arrives. Its own handler is connected earlier still, since decoded pads can
    // appear at once.
    gst_element_sync_state_with_parent(decoder);
    GstPad* sink = gst_element_get_static_pad(decoder, "sink");
    gst_pad_link(pad, sink);
    gst_object_unref(sink);
  }

  static void onDecodedPad(GstCall* call, GstPad* decoded) {
    GstCaps* caps = gst_pad_get_current_caps(decoded);
    // A new pad may not have its final caps yet; then the caps it could produce are asked for. The
    // name of the first structure is enough to tell video from audio.
    if (!caps) caps = gst_pad_query_caps(decoded, nullptr);
    const QString name =
        QString::fromLatin1(gst_structure_get_name(gst_caps_get_structure(caps, 0)));
    gst_caps_unref(caps);
    std::vector<GstElement*> chain;
    if (name.startsWith(u"video/"_s)) {
      GstElement* sink = gstFrameSink();
      gstDeliverFrames<&GstCallRelay::remoteFrame>(sink, call->relay);
      // BGRx is the layout gstFrameOf() reads.
      chain = {gstMake("queue"), gstMake("videoconvert"), gstCaps("video/x-raw,format=BGRx"), sink};
    } else if (name.startsWith(u"audio/"_s)) {
      // With no speaker the sound still needs somewhere to go, so a fakesink swallows it, without
      // waiting for the clock.
      GstElement* sink = gstMake(call->speaker ? "autoaudiosink" : "fakesink");
      if (!call->speaker) g_object_set(sink, "sync", FALSE, nullptr);
      chain = {gstMake("queue"), gstMake("audioconvert"), gstMake("audioresample"), sink};
    } else {
      return;
    }
    for (GstElement* element : chain) gst_bin_add(GST_BIN(call->pipeline), element);
    for (std::size_t i = 1; i < chain.size(); ++i) gst_element_link(chain[i - 1], chain[i]);
    for (GstElement* element : chain) gst_element_sync_state_with_parent(element);
    // Linked last, when the branch behind it has been brought to the pipeline's state.
    GstPad* first = gst_element_get_static_pad(chain.front(), "sink");
    gst_pad_link(decoded, first);
    gst_object_unref(first);
  }

  // Asks webrtcbin for an offer or an answer. `field` names the place in the reply that matches
  // `signal`: "create-offer" puts its result under "offer".
  SessionDescription describe(const char* signal, const char* field) {
    checkOpen();
    GstPromise* promise = gst_promise_new();
    g_signal_emit_by_name(webrtc_, signal, nullptr, promise);
    SessionDescription description;
    try {
      const GstStructure* reply = gstAwait(promise);
      GstWebRTCSessionDescription* made = nullptr;
      if (reply) {
        gst_structure_get(reply, field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &made, nullptr);
      }
      if (!made) throw StateError("the media stack made no session description");
      gchar* text = gst_sdp_message_as_text(made->sdp);
      description.sdp = QString::fromUtf8(text);
      // Gives "offer" or "answer", the same words apply() accepts.
      description.type = QString::fromLatin1(gst_webrtc_sdp_type_to_string(made->type));
      g_free(text);
      // gst_structure_get() handed out a copy, so it is freed here apart from the reply.
      gst_webrtc_session_description_free(made);
    } catch (...) {
      // The promise is released on the failing path as well; the reply lives inside it and is no
      // longer needed.
      gst_promise_unref(promise);
      throw;
    }
    gst_promise_unref(promise);
    return description;
  }

  // Parses the text and gives it to webrtcbin as the local or remote description, then waits for
  // the verdict. An unknown type or text that does not parse throws before webrtcbin is involved.
  void apply(const char* signal, const SessionDescription& description) {
    checkOpen();
    GstWebRTCSDPType type;
    if (description.type == u"offer"_s) {
      type = GST_WEBRTC_SDP_TYPE_OFFER;
    } else if (description.type == u"answer"_s) {
      type = GST_WEBRTC_SDP_TYPE_ANSWER;
    } else {
      throw FormatError("a session description is neither an offer nor an answer");
    }
    GstSDPMessage* sdp = nullptr;
    gst_sdp_message_new(&sdp);
    const QByteArray text = description.sdp.toUtf8();
    if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(text.constData()),
                                     guint(text.size()), sdp) != GST_SDP_OK) {
      gst_sdp_message_free(sdp);
      throw FormatError("a session description does not parse");
    }
    // Takes over the parsed message, so from here on freeing the description frees both. On the
    // failing path above the message is freed alone.
    GstWebRTCSessionDescription* parsed = gst_webrtc_session_description_new(type, sdp);
    GstPromise* promise = gst_promise_new();
    g_signal_emit_by_name(webrtc_, signal, parsed, promise);
    gst_webrtc_session_description_free(parsed);
    try {
      gstAwait(promise);
    } catch (...) {
      gst_promise_unref(promise);
      throw;
    }
    gst_promise_unref(promise);
  }

  void checkOpen() const {
    if (closed_) throw StateError("the peer connection is closed");
  }

  std::shared_ptr<GstCall> call_;
  GstElement* webrtc_ = nullptr;
  bool closed_ = false;
};

void GstCallRelay::localFrame(const QImage& frame) {
  if (!local) return;
  // The valve in addTrack() stops what is sent, while the preview branch keeps running. So the
  // preview is blanked here, with a black picture of the same size.
  if (localVideoOn) {
    local->presentFrame(frame);
  } else {
    QImage black(frame.size(), QImage::Format_RGB32);
    black.fill(Qt::black);
    local->presentFrame(black);
  }
}

void GstCallRelay::remoteFrame(const QImage& frame) {
  if (!peer) return;
  if (!remote) {
    // The first picture, not the sound, announces the other party. The stream is created once and
    // already shows the picture when remoteTrack is emitted; later pictures go straight to it.
    remote = std::make_shared<MediaStream>(u"remote"_s);
    remote->addTrack(std::make_shared<MediaTrack>(u"video"_s, u"remote-video"_s));
    remote->presentFrame(frame);
    Q_EMIT peer->remoteTrack(u"video"_s, remote);
    return;
  }
  remote->presentFrame(frame);
}

void GstCallRelay::candidate(int mlineIndex, const QString& text) {
  if (!peer) return;
  // webrtcbin identifies the media line by its number, so the field between the text and the index
  // stays empty.
  Q_EMIT peer->localCandidate(IceCandidate{text, std::nullopt, mlineIndex});
}

// Stands for one call: the GstCall is made with the engine and shared with the peer it creates.
class GstEngine final : public MediaEngine {
 public:
  explicit GstEngine(GstMediaEngineOptions options) {
    call_ = std::make_shared<GstCall>();
    call_->options = options;
  }

  // Builds the capture part of the pipeline and returns a stream with one audio and one video
  // track. The constraints are not read: both devices are required, unless test sources replace
  // them.
  QCoro::Task<std::shared_ptr<MediaStream>> getUserMedia(Json /*constraints*/) override {
    if (!gstMediaEngineSupported()) {
      throw PlatformUnavailableError("video calls are not available on this device");
    }
    const bool test = call_->options.testSources;
    if (!test && (!gstHasDevice("Video/Source") || !gstHasDevice("Audio/Source"))) {
      throw PlatformUnavailableError("this device has no camera or no microphone");
    }
    call_->ensurePipeline();
    // Decided before any sound arrives; onDecodedPad() reads it when it picks the sink. Without an
    // output device the sound is dropped.
    call_->speaker = call_->options.playRemoteAudio && gstHasDevice("Audio/Sink");
    GstElement* pipeline = call_->pipeline;

    GstElement* videoSource = gstMake(test ? "videotestsrc" : "autovideosrc");
    if (test) g_object_set(videoSource, "is-live", TRUE, "pattern", 18 /* ball */, nullptr);
    call_->videoTee = gstMake("tee");
    // A tee with nothing linked to it would otherwise report an error and stop its source. The
    // audio tee has no branch at all until addTrack() adds one.
    g_object_set(call_->videoTee, "allow-not-linked", TRUE, nullptr);
    gstAddChain(pipeline, {videoSource, gstMake("videoconvert"), gstMake("videoscale"),
                           gstCaps(QStringLiteral("video/x-raw,width=%1,height=%2")
                                       .arg(kCaptureWidth)
                                       .arg(kCaptureHeight)
                                       .toLatin1()
                                       .constData()),
                           call_->videoTee});
    GstElement* previewQueue = gstMake("queue");
    // Holds two pictures at most and drops the older ones when full (2 means leaking at the
    // downstream end), so a slow preview cannot block the tee and the encoder with it.
    g_object_set(previewQueue, "leaky", 2, "max-size-buffers", 2, nullptr);
    GstElement* preview = gstFrameSink();
    gstAddChain(pipeline, {previewQueue, gstMake("videoconvert"),
                           gstCaps("video/x-raw,format=BGRx"), preview});
    gst_element_link(call_->videoTee, previewQueue);
    gstDeliverFrames<&GstCallRelay::localFrame>(preview, call_->relay);

    GstElement* audioSource = gstMake(test ? "audiotestsrc" : "autoaudiosrc");
    if (test) g_object_set(audioSource, "is-live", TRUE, "volume", 0.05, nullptr);
    call_->micVolume = gstMake("volume");
    call_->audioTee = gstMake("tee");
    g_object_set(call_->audioTee, "allow-not-linked", TRUE, nullptr);
    gstAddChain(pipeline, {audioSource, gstMake("audioconvert"), gstMake("audioresample"),
                           call_->micVolume, call_->audioTee});

    // Catches a device that fails at once; a failure that shows up later is logged by the bus
    // handler.
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
      call_->stop();
      throw PlatformUnavailableError("the camera or the microphone could not start");
    }

    auto stream = std::make_shared<MediaStream>(u"local"_s);
    auto audio = std::make_shared<MediaTrack>(u"audio"_s, u"microphone"_s);
    auto video = std::make_shared<MediaTrack>(u"video"_s, u"camera"_s);
    // The tracks may outlive the call. A weak reference keeps them from holding it alive, and the
    // handlers do nothing once it is gone.
    std::weak_ptr<GstCall> weak = call_;
    QObject::connect(audio.get(), &MediaTrack::enabledChanged, audio.get(), [weak](bool on) {
      if (auto call = weak.lock(); call && call->micVolume) {
        g_object_set(call->micVolume, "mute", on ? FALSE : TRUE, nullptr);
      }
    });
    QObject::connect(video.get(), &MediaTrack::enabledChanged, video.get(), [weak](bool on) {
      if (auto call = weak.lock()) {
        // Recorded even while there is no valve, because addTrack() and localFrame() read it.
        call->relay->localVideoOn = on;
        if (call->videoValve) g_object_set(call->videoValve, "drop", on ? FALSE : TRUE, nullptr);
      }
    });
    // Stopping either track ends the whole call, not just that track's part.
    for (const auto& track : {audio, video}) {
      QObject::connect(track.get(), &MediaTrack::stopped, track.get(), [weak] {
        if (auto call = weak.lock()) call->stop();
      });
    }
    stream->addTrack(audio);
    stream->addTrack(video);
    call_->relay->local = stream.get();
    co_return stream;
  }

  std::unique_ptr<PeerConnection> createPeerConnection(Json configuration) override {
    if (!gstMediaEngineSupported()) {
      throw PlatformUnavailableError("video calls are not available on this device");
    }
    // A stopped call cannot be resumed; a new call needs a new engine.
    if (call_->stopped) throw StateError("the call has ended");
    return std::make_unique<GstPeer>(call_, configuration);
  }

 private:
  std::shared_ptr<GstCall> call_;
};

}  // namespace

bool gstMediaEngineSupported() {
  // The order matters: elements can be looked up after GStreamer has started, and a failed start
  // skips the lookup.
  return gstStarted() && gstElementsInstalled();
}

std::shared_ptr<MediaEngine> createGstMediaEngine(GstMediaEngineOptions options) {
  return std::make_shared<GstEngine>(options);
}

}  // namespace hc
