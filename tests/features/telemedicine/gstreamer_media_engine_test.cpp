// Two desktop media engines in one process, each with GStreamer's test
// sources, connect over the loopback address: the offer, the answer and the
// candidates pass straight from one to the other, and each side then shows
// the other's pictures. No STUN server: the two meet on this machine's own
// addresses.

#include "features/telemedicine/data/gstreamer_media_engine.h"
#include "support/await.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Plays both ends of a call in one test body, with a Side holding what one end owns and what it
// has received so far. The loop captures media, makes each peer connection and hooks up its
// signals before any description exists, so no early candidate or track is missed. The
// descriptions then cross in a fixed order, and candidates follow from inside the wait loop. The
// handlers write into the Side by reference, so the array must stay in place for the whole call.
struct Side {
  std::shared_ptr<MediaEngine> engine;
  std::shared_ptr<MediaStream> local;
  std::unique_ptr<PeerConnection> peer;
  std::shared_ptr<MediaStream> remote;
  std::vector<IceCandidate> gathered;
  int remoteFrames = 0;
};

TEST(GstLoopbackCall, EachSideReceivesTheOthersPictures) {
  ASSERT_TRUE(gstMediaEngineSupported()) << "the GStreamer elements of calls are installed";

  Side sides[2];
  const Json constraints = Json::parse(R"({"audio": true, "video": {"facingMode": "user"}})");
  for (Side& side : sides) {
    side.engine = createGstMediaEngine({.testSources = true, .playRemoteAudio = false});
    side.local = test::await(side.engine->getUserMedia(constraints));
    ASSERT_NE(side.local, nullptr);
    side.peer = side.engine->createPeerConnection(Json{{"iceServers", Json::array()}});
    for (const auto& track : side.local->tracks()) side.peer->addTrack(track, side.local);
    // Candidates are only stored here. One may turn up before the other end has a description to
    // go with it, so the wait loop below hands them on later.
    QObject::connect(side.peer.get(), &PeerConnection::localCandidate,
                     [&side](const IceCandidate& c) { side.gathered.push_back(c); });
    QObject::connect(side.peer.get(), &PeerConnection::remoteTrack,
                     [&side](const QString& kind, std::shared_ptr<MediaStream> stream) {
                       if (kind != u"video"_s) return;
                       side.remote = stream;
                       // The arrival of the track counts as one, so with a single video track the
                       // later test for more than 3 needs at least three frameReady signals.
                       ++side.remoteFrames;
                       QObject::connect(stream.get(), &MediaStream::frameReady,
                                        [&side] { ++side.remoteFrames; });
                     });
  }
  ASSERT_TRUE(test::waitUntil([&] { return !sides[0].local->frame().isNull(); }, 20s))
      << "the local preview shows the test picture";

  Side& host = sides[0];
  Side& guest = sides[1];
  // Each step needs the one before: the guest can only answer an offer it has already applied, and
  // the host can only apply an answer after setting its own offer.
  const SessionDescription offer = test::await(host.peer->createOffer());
  EXPECT_EQ(offer.type, u"offer"_s);
  EXPECT_TRUE(offer.sdp.contains(u"m=video"_s) && offer.sdp.contains(u"m=audio"_s));
  test::await(host.peer->setLocalDescription(offer));
  test::await(guest.peer->setRemoteDescription(offer));
  const SessionDescription answer = test::await(guest.peer->createAnswer());
  EXPECT_EQ(answer.type, u"answer"_s);
  test::await(guest.peer->setLocalDescription(answer));
  test::await(host.peer->setRemoteDescription(answer));

  // Candidates go across as they come, until both sides see pictures.
  std::size_t sent[2] = {0, 0};
  const bool connected = test::waitUntil(
      [&] {
        for (int i = 0; i < 2; ++i) {
          Side& from = sides[i];
          Side& to = sides[1 - i];
          // The position in sent survives between runs of the predicate, so a candidate crosses
          // once. The size is read again on each round, which also picks up candidates gathered in
          // the meantime.
          for (; sent[i] < from.gathered.size(); ++sent[i]) {
            test::await(to.peer->addIceCandidate(from.gathered[sent[i]]));
          }
        }
        return host.remoteFrames > 3 && guest.remoteFrames > 3;
      },
      60s);
  EXPECT_GT(host.gathered.size(), 0u);
  ASSERT_TRUE(connected) << "frames at the host " << host.remoteFrames << ", at the guest "
                         << guest.remoteFrames;
  EXPECT_FALSE(host.remote->frame().isNull());
  EXPECT_EQ(guest.remote->frame().size(), QSize(640, 480));

  for (Side& side : sides) {
    for (const auto& track : side.local->tracks()) track->stop();
    side.peer->close();
  }
}

}  // namespace
}  // namespace hc
