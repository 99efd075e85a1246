// Two parties of a video consultation on the fake media stack, signalling
// through a loopback server that hands each party the signals the other one
// posted: the host offers, the guest answers on the poll that brings the
// offer, candidates that come before a description wait for it, and the
// wrong-way signals, failed polls and failed posts change nothing.

#include "features/telemedicine/data/video_call_session.h"
#include "core/async.h"
#include "core/network/client_fixture.h"
#include "features/telemedicine/state/video_call_notifier.h"
#include "support/fake_media_engine.h"
#include "support/log_capture.h"
#include "support/recording_crash_reporter.h"

#include <algorithm>
#include <map>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::ServerJson;

// Tests the session and its notifier without any screen, using real HTTP requests to a loopback
// server and a fake clock that decides when polls happen. The fixture builds a host and a guest
// with separate clients, and their differing tokens are how SignalBoard tells the parties apart.
// Some tests let the board carry signals between two sessions, others feed one session a prepared
// list through deliver. Since the requests run in real time while polling follows the fake clock,
// a test advances the clock and then waits for the traffic to settle before it checks anything.
const QString kSignalPath = u"/api/telemedicine/session/77/signal/"_s;

// The server's signal store: each poll answers the signals the other parties
// posted since that reader's last poll (a reader is its bearer token).
struct SignalBoard {
  // The sender's Authorization header and the body, in order of arrival. Entries are not removed,
  // which keeps the positions in delivered valid.
  std::vector<std::pair<QByteArray, ServerJson>> posted;
  // For each reader, the index of the next post to look at. A reader seen for the first time
  // starts at 0, because operator[] creates the entry with that value.
  std::map<QByteArray, std::size_t> delivered;

  void serve(test::LoopbackServer& server, const QString& path) {
    // Both handlers capture this board, so it must stay alive and in place as long as the server
    // may call them.
    server.on("POST", path, [this](const test::ReceivedRequest& request) {
      posted.emplace_back(request.header("Authorization"), request.json());
      return Reply::success(nullptr);
    });
    server.on("GET", path, [this](const test::ReceivedRequest& request) {
      const QByteArray reader = request.header("Authorization");
      ServerJson signals = ServerJson::array();
      std::size_t& from = delivered[reader];
      // A reader's own posts are skipped but still passed over. With an offer from the host and
      // then an answer from the guest, the guest's first poll returns just the offer and moves its
      // position to 2, so its next poll is empty.
      for (; from < posted.size(); ++from) {
        if (posted[from].first != reader) signals.push_back(posted[from].second);
      }
      return Reply::success(signals);
    });
  }
  // The types posted by `token`'s party, in order.
  std::vector<std::string> typesFrom(const QByteArray& token) const {
    std::vector<std::string> types;
    for (const auto& [sender, signal] : posted) {
      if (sender == "Bearer " + token) types.push_back(signal.value("sdp_type", ""));
    }
    return types;
  }
};

// The type appears twice, as the signal's kind outside and as the description's own type inside
// the payload.
ServerJson offerSignal(const std::string& sdp) {
  return {{"sdp_type", "offer"}, {"payload", {{"sdp", sdp}, {"type", "offer"}}}};
}
ServerJson answerSignal(const std::string& sdp) {
  return {{"sdp_type", "answer"}, {"payload", {{"sdp", sdp}, {"type", "answer"}}}};
}
ServerJson candidateSignal(const std::string& text) {
  return {{"sdp_type", "ice_candidate"},
          {"payload", {{"candidate", text}, {"sdpMid", "0"}, {"sdpMLineIndex", 0}}}};
}

std::vector<QString> candidateTexts(const test::FakePeerConnection& peer) {
  std::vector<QString> texts;
  // A candidate without text shows up as "-", so it stays visible in a comparison instead of
  // passing for an empty text.
  for (const IceCandidate& c : peer.addedCandidates) texts.push_back(c.candidate.value_or(u"-"_s));
  return texts;
}

class VideoCallSessionTest : public test::ClientFixture {
 protected:
  // The guest needs a session manager and a client of its own. With a shared token the board would
  // take both parties for one reader and hide their signals from each other.
  VideoCallSessionTest() {
    signIn(u"host"_s, u"r1"_s);
    guestStorage->values.insert(session_keys::accessToken, u"guest"_s);
    guestStorage->values.insert(session_keys::refreshToken, u"r2"_s);
    guestClient = std::make_shared<ApiClient>(config(), guestSession, clock);
  }

  std::unique_ptr<VideoCallSession> makeSession(bool host, const QString& id = u"77"_s,
                                                std::shared_ptr<ApiClient> over = nullptr) {
    auto engine = std::make_shared<test::FakeMediaEngine>(host ? u"host"_s : u"guest"_s);
    engines.push_back(engine);
    VideoCallSessionOptions options;
    // A client passed in wins over the role's default. The host's pointer has an empty deleter
    // because the fixture owns that client, so the session must not outlive the fixture.
    options.client = over   ? over
                     : host ? std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {})
                            : guestClient;
    options.engine = engine;
    // On the fake clock no poll happens by itself; a test decides when the next one is due.
    options.clock = &clock;
    options.stunHosts = {u"stun1.example"_s, u"stun2.example"_s};
    return std::make_unique<VideoCallSession>(id, host, options);
  }

  // Call it only after start() has made the connection. The cast holds because the engines built
  // by makeSession are fakes.
  static test::FakePeerConnection& peerOf(VideoCallSession& session) {
    return *static_cast<test::FakePeerConnection*>(session.peerConnection());
  }

  // Moves the clock one poll on and waits until every party's poll and the
  // posts it set off are answered.
  void pollOnce() {
    // Counted before the clock moves, so that the requests set off by the step are seen as new.
    const qsizetype before = server.received().size();
    clock.advance(kSignalPollInterval);
    waitForQuiet(before);
  }
  // Returns once there are more requests than before and none has arrived for 300 ms. With before
  // at 3, a poll makes 4 and the post it causes makes 5, and the quiet time starts again at each.
  // Passing 0 accepts requests that came in earlier. If nothing arrives, the wait runs to its
  // limit without failing the test, and the checks that follow have to notice.
  void waitForQuiet(qsizetype before) {
    qsizetype seen = before;
    // The quiet time is measured on the real clock, since the replies travel over a real socket
    // while the fake clock stands still.
    auto since = std::chrono::steady_clock::now();
    test::waitUntil([&] {
      const qsizetype now = server.received().size();
      if (now != seen) {
        seen = now;
        since = std::chrono::steady_clock::now();
      }
      return now > before && std::chrono::steady_clock::now() - since > 300ms;
    });
  }
  // Serves `signals` once to the next poll, then polls.
  void deliver(const ServerJson& signals) {
    // The reply is used up by the first poll to arrive, so only one session should be polling when
    // this is called.
    server.once("GET", kSignalPath, Reply::success(signals));
    pollOnce();
  }

  std::shared_ptr<test::FakeSecureStorage> guestStorage =
      std::make_shared<test::FakeSecureStorage>();
  SessionManager guestSession{guestStorage};
  std::shared_ptr<ApiClient> guestClient;
  std::vector<std::shared_ptr<test::FakeMediaEngine>> engines;
  SignalBoard board;
};

TEST_F(VideoCallSessionTest, StartCapturesConnectsAndTheHostAloneOffers) {
  board.serve(server, kSignalPath);
  auto host = makeSession(true);
  auto guest = makeSession(false);
  test::await(host->start());
  test::await(guest->start());
  // The posts may still be on their way when start() has finished, so the board is read only after
  // they have settled.
  waitForQuiet(0);

  EXPECT_EQ(engines[0]->captureConstraints.at(0),
            Json::parse(R"({"audio": true, "video": {"facingMode": "user"}})"));
  EXPECT_EQ(peerOf(*host).configuration,
            Json::parse(R"({"iceServers": [{"urls": "stun:stun1.example:19302"},
                                           {"urls": "stun:stun2.example:19302"}]})"));
  // Audio is added before video, and both tracks carry the id of the captured stream, which is
  // what groups them at the other end.
  ASSERT_EQ(peerOf(*host).addedTracks.size(), 2u);
  EXPECT_EQ(peerOf(*host).addedTracks[0].kind, u"audio"_s);
  EXPECT_EQ(peerOf(*host).addedTracks[1].streamId, u"local-host"_s);
  EXPECT_TRUE(host->localRenderer().hasStream());
  EXPECT_FALSE(host->remoteRenderer().hasStream());
  EXPECT_TRUE(host->isPolling());

  // The host's offer and its two candidates; the guest has sent nothing yet.
  std::vector<std::string> hostTypes = board.typesFrom("host");
  std::sort(hostTypes.begin(), hostTypes.end());
  EXPECT_EQ(hostTypes, (std::vector<std::string>{"ice_candidate", "ice_candidate", "offer"}));
  EXPECT_TRUE(board.typesFrom("guest").empty());
  const auto offers = server.received("POST", kSignalPath);
  const auto offer = std::find_if(offers.begin(), offers.end(), [](const auto& r) {
    return r.json().value("sdp_type", "") == "offer";
  });
  ASSERT_NE(offer, offers.end());
  EXPECT_EQ(offer->json()["payload"], Json::parse(R"({"sdp": "offer host 1", "type": "offer"})"));
  EXPECT_TRUE(offer->signatureValid.value_or(false));

  // The first poll, 2 s later: the guest applies the offer and the host's
  // candidates (in whatever order they reached the server) and answers.
  EXPECT_TRUE(server.received("GET", kSignalPath).isEmpty());
  // Both parties poll on this step, but the guest's answer is posted only after its poll has
  // returned, so it takes another poll to bring it to the host.
  pollOnce();
  ASSERT_EQ(peerOf(*guest).remoteDescriptions.size(), 1u);
  EXPECT_EQ(peerOf(*guest).remoteDescriptions[0],
            (SessionDescription{u"offer host 1"_s, u"offer"_s}));
  EXPECT_EQ(peerOf(*guest).localDescriptions,
            (std::vector<SessionDescription>{{u"answer guest 1"_s, u"answer"_s}}));
  std::vector<QString> atGuest = candidateTexts(peerOf(*guest));
  std::sort(atGuest.begin(), atGuest.end());
  EXPECT_EQ(atGuest, (std::vector<QString>{u"cand host 1"_s, u"cand host 2"_s}));
  // Empty whichever way the signals arrived: candidates ahead of the offer were queued and then
  // applied, and those behind it were applied directly.
  EXPECT_TRUE(guest->queuedCandidates().empty());

  // The next poll brings the answer and the guest's candidates to the host.
  pollOnce();
  EXPECT_EQ(peerOf(*host).remoteDescriptions,
            (std::vector<SessionDescription>{{u"answer guest 1"_s, u"answer"_s}}));
  std::vector<QString> atHost = candidateTexts(peerOf(*host));
  std::sort(atHost.begin(), atHost.end());
  EXPECT_EQ(atHost, (std::vector<QString>{u"cand guest 1"_s, u"cand guest 2"_s}));
  EXPECT_TRUE(host->remoteDescriptionSet());
  EXPECT_EQ(peerOf(*host).localDescriptions.size(), 1u) << "the host never answers";
}

TEST_F(VideoCallSessionTest, CandidatesBeforeTheDescriptionWaitAndFollowItInOrder) {
  auto guest = makeSession(false);
  test::await(guest->start());
  auto& peer = peerOf(*guest);

  deliver(ServerJson::array({candidateSignal("c1"), candidateSignal("c2")}));
  EXPECT_TRUE(peer.addedCandidates.empty());
  // The queue keeps the payload as the JSON that was received, without the outer signal type.
  ASSERT_EQ(guest->queuedCandidates().size(), 2u);
  EXPECT_EQ(guest->queuedCandidates()[1], Json::parse(R"({"candidate": "c2", "sdpMid": "0",
                                                          "sdpMLineIndex": 0})"));

  // c3 stands before the offer in the same list, so it joins c1 and c2 in the queue. Applying o1
  // releases the three in order, and c4 then goes straight to the peer, which gives c1, c2, c3,
  // c4.
  deliver(ServerJson::array({candidateSignal("c3"), offerSignal("o1"), candidateSignal("c4")}));
  EXPECT_EQ(candidateTexts(peer), (std::vector<QString>{u"c1"_s, u"c2"_s, u"c3"_s, u"c4"_s}));
  EXPECT_EQ(peer.addedCandidates[0].sdpMid, u"0"_s);
  EXPECT_EQ(peer.addedCandidates[0].sdpMLineIndex, 0);
  EXPECT_TRUE(guest->queuedCandidates().empty());
  EXPECT_TRUE(guest->remoteDescriptionSet());
}

TEST_F(VideoCallSessionTest, EachSideAppliesOnlyTheOtherSidesDescription) {
  // One list for both roles: the host should take a1 and skip o1, the guest the reverse. The last
  // signal has an unknown type and no payload, and must be passed over without stopping the rest.
  const ServerJson mixed =
      ServerJson::array({answerSignal("a1"), offerSignal("o1"), ServerJson{{"sdp_type", "bye"}}});
  auto host = makeSession(true);
  test::await(host->start());
  deliver(mixed);
  EXPECT_EQ(peerOf(*host).remoteDescriptions,
            (std::vector<SessionDescription>{{u"a1"_s, u"answer"_s}}));
  EXPECT_EQ(peerOf(*host).answers, 0);
  // Ended before the guest starts; otherwise the host would poll on the next clock step as well
  // and could use up the single reply meant for the guest.
  host->end();

  auto guest = makeSession(false);
  test::await(guest->start());
  deliver(mixed);
  EXPECT_EQ(peerOf(*guest).remoteDescriptions,
            (std::vector<SessionDescription>{{u"o1"_s, u"offer"_s}}));
  EXPECT_EQ(peerOf(*guest).answers, 1);
}

TEST_F(VideoCallSessionTest, TwoHostsNeverConnect) {
  board.serve(server, kSignalPath);
  auto first = makeSession(true);
  // A host by role but with the guest's client, so the board sees two senders and does deliver
  // each one's offer to the other.
  auto second = makeSession(true, u"77"_s, guestClient);
  test::await(first->start());
  test::await(second->start());
  // Several rounds, so that the missing connection is not just a matter of checking too early.
  for (int i = 0; i < 3; ++i) pollOnce();
  for (VideoCallSession* side : {first.get(), second.get()}) {
    EXPECT_TRUE(peerOf(*side).remoteDescriptions.empty());
    EXPECT_FALSE(side->remoteDescriptionSet());
    // Each side ignores the other's offer, so no remote description ever releases the two
    // candidates that came with it.
    EXPECT_EQ(side->queuedCandidates().size(), 2u) << "the other host's candidates wait";
    EXPECT_EQ(peerOf(*side).answers, 0);
  }
}

TEST_F(VideoCallSessionTest, APollThatIsNotASuccessChangesNothing) {
  auto guest = makeSession(false);
  test::await(guest->start());
  // The first three replies carry an offer that would be applied in a proper envelope, so only the
  // status or the shape of the data can be the reason for leaving it alone.
  const std::pair<const char*, Reply> replies[] = {
      {"status error",
       Reply::json(200, {{"status", "error"}, {"data", ServerJson::array({offerSignal("o1")})}})},
      {"no status", Reply::json(200, {{"data", ServerJson::array({offerSignal("o1")})}})},
      {"data not a list", Reply::success(offerSignal("o1"))},
      {"server error", Reply::error(500, u"down"_s)},
  };
  // The same session goes through all the replies in turn, so a failure that damaged its state or
  // ended its polling would show up in the cases after it.
  for (const auto& [name, reply] : replies) {
    SCOPED_TRACE(name);
    server.once("GET", kSignalPath, reply);
    pollOnce();
    EXPECT_TRUE(peerOf(*guest).remoteDescriptions.empty());
    EXPECT_FALSE(guest->remoteDescriptionSet());
    EXPECT_TRUE(guest->isPolling());
  }
  // No answer was posted, which also rules out an offer that was acted on without being recorded
  // as the remote description.
  EXPECT_TRUE(server.received("POST", kSignalPath).isEmpty());
}

TEST_F(VideoCallSessionTest, AFailedPostIsLoggedAndTheCallGoesOn) {
  test::LogCapture log;
  server.on("POST", kSignalPath, Reply::error(500, u"Signal store down"_s));
  auto host = makeSession(true);
  test::await(host->start());
  waitForQuiet(0);
  const QStringList warnings = log.messages(LogLevel::warning);
  // One warning for each failed post: the offer and the two candidates.
  ASSERT_EQ(warnings.filter(u"Failed to send WebRTC signal: "_s).size(), 3)
      << warnings.join(u"\n"_s).toStdString();
  EXPECT_EQ(server.received("POST", kSignalPath).size(), 3) << "never resent";

  // An answer is still accepted although the server refused the offer, so a failed post leaves the
  // local state of the connection as it was.
  deliver(ServerJson::array({answerSignal("a1")}));
  EXPECT_TRUE(host->remoteDescriptionSet());
  EXPECT_TRUE(host->isPolling());
}

TEST_F(VideoCallSessionTest, EndStopsPollingTracksAndTheConnection) {
  server.on("GET", kSignalPath, Reply::success(ServerJson::array()));
  auto guest = makeSession(false);
  test::await(guest->start());
  pollOnce();
  // Taken before the end because end() clears the session's own pointer; without this copy the
  // tracks could not be checked afterwards.
  const std::shared_ptr<MediaStream> stream = guest->localStream();
  auto& peer = peerOf(*guest);

  guest->end();
  EXPECT_FALSE(guest->isPolling());
  EXPECT_EQ(guest->localStream(), nullptr);
  for (const auto& track : stream->tracks()) EXPECT_TRUE(track->isStopped());
  EXPECT_TRUE(peer.closed);
  EXPECT_FALSE(guest->localRenderer().hasStream());
  // Cleared after the end, so that anything recorded from here on would come from a session that
  // should be silent.
  server.clearReceived();
  // Three intervals pass, enough for several polls if the timer were still running.
  clock.advance(3 * kSignalPollInterval);
  QCoreApplication::processEvents();
  EXPECT_TRUE(server.received().isEmpty()) << "no poll and no signal after the end";
}

TEST_F(VideoCallSessionTest, ARepeatedOfferIsAnsweredAgain) {
  server.on("POST", kSignalPath, Reply::success(nullptr));
  auto guest = makeSession(false);
  test::await(guest->start());
  deliver(ServerJson::array({offerSignal("o1")}));
  // The same text again, from a later poll. The session does not compare an offer with the one
  // before it, so the description is applied twice and two answers go out.
  deliver(ServerJson::array({offerSignal("o1")}));
  EXPECT_EQ(peerOf(*guest).remoteDescriptions.size(), 2u);
  int answers = 0;
  for (const auto& post : server.received("POST", kSignalPath)) {
    if (post.json().value("sdp_type", "") == "answer") ++answers;
  }
  EXPECT_EQ(answers, 2);
}

TEST_F(VideoCallSessionTest, TheAppointmentIdIsOnePathSegment) {
  // The slash in the id becomes %2F. Left as it is, "a/b" would make two segments and the request
  // would go to a different route.
  EXPECT_EQ(videoCallSignalPath(u"a/b"_s), u"telemedicine/session/a%2Fb/signal/"_s);
  // A fallback answers whatever path is asked for, so a wrongly built path shows up in the
  // comparison below instead of as a failed request.
  server.setFallback([](const test::ReceivedRequest&) { return Reply::success(nullptr); });
  auto host = makeSession(true, u"a/b"_s);
  test::await(host->start());
  waitForQuiet(0);
  ASSERT_FALSE(server.received().isEmpty());
  for (const auto& request : server.received()) {
    // The raw path is compared because decoding would turn %2F back into a slash and hide the
    // difference.
    EXPECT_EQ(request.rawPath, "/api/telemedicine/session/a%2Fb/signal/");
  }
  // Names are trimmed and empty ones left out: " stun.one " and an empty name give a single server
  // entry.
  EXPECT_EQ(videoCallPeerConfiguration({u" stun.one "_s, QString()}),
            Json::parse(R"({"iceServers": [{"urls": "stun:stun.one:19302"}]})"));
}

TEST_F(VideoCallSessionTest, TogglesFlipTheFirstTracksAndTellTheScreen) {
  auto host = makeSession(true);
  int changes = 0;
  host->onChanged = [&changes] { ++changes; };
  // Toggling before start() must neither remember a muted state nor report a change, since there
  // is no track to switch.
  host->toggleMic();  // no stream yet: nothing
  EXPECT_FALSE(host->isMicMuted());
  EXPECT_EQ(changes, 0);
  test::await(host->start());

  host->toggleMic();
  EXPECT_TRUE(host->isMicMuted());
  EXPECT_FALSE(host->isVideoOff());
  // Muting disables the track and leaves it in the stream, so the next toggle can bring the sound
  // back without a new capture.
  EXPECT_FALSE(host->localStream()->firstTrack(u"audio"_s)->isEnabled());
  host->toggleVideo();
  host->toggleMic();
  EXPECT_FALSE(host->isMicMuted());
  EXPECT_TRUE(host->isVideoOff());
  // Mic, video and mic again make three. The count was still 0 before start(), so starting the
  // call reports nothing through this callback.
  EXPECT_EQ(changes, 3);

  // A remote audio track neither fills the renderer nor counts as a change. The video track does
  // both, which takes the count from 3 to 4.
  peerOf(*host).receiveRemoteTrack(u"audio"_s);
  EXPECT_FALSE(host->remoteRenderer().hasStream());
  peerOf(*host).receiveRemoteTrack(u"video"_s);
  EXPECT_TRUE(host->remoteRenderer().hasStream());
  EXPECT_FALSE(host->remoteRenderer().frame().isNull());
  EXPECT_EQ(changes, 4);
}

// The notifier starts the session without waiting and keeps its failures out
// of the event loop.
class VideoCallNotifierTest : public VideoCallSessionTest {
 protected:
  VideoCallNotifierTest() {
    // The handler is global, so the earlier one is kept and put back in the destructor. Exceptions
    // that escape into the event loop are counted here instead of being handled elsewhere.
    previousHandler =
        setUncaughtErrorHandler([this](std::exception_ptr, std::string) { ++uncaught; });
  }
  ~VideoCallNotifierTest() override { setUncaughtErrorHandler(previousHandler); }

  std::unique_ptr<VideoCallNotifier> makeNotifier(
      std::function<void(test::FakeMediaEngine&)> setup) {
    VideoCallSessionOptions options;
    options.client = std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {});
    options.engine = std::make_shared<test::FakeMediaEngine>(u"host"_s);
    // The engine is adjusted before the notifier receives it, so the failure is already in place
    // when the session starts.
    setup(static_cast<test::FakeMediaEngine&>(*options.engine));
    options.clock = &clock;
    options.stunHosts = {u"stun1.example"_s};
    return std::make_unique<VideoCallNotifier>(options);
  }

  UncaughtErrorHandler previousHandler;
  int uncaught = 0;
  test::ScopedCrashReporter crashes;
};

TEST_F(VideoCallNotifierTest, AFailedOfferIsReportedAndPollingGoesOn) {
  test::LogCapture log;
  server.on("GET", kSignalPath, Reply::success(ServerJson::array()));
  auto notifier = makeNotifier([](test::FakeMediaEngine& e) { e.failCreateOffer = true; });
  int unavailable = 0;
  QObject::connect(notifier.get(), &VideoCallNotifier::mediaUnavailable, [&] { ++unavailable; });
  notifier->startSession(u"77"_s, true);
  // startSession returns before the outcome is known, so the logged error serves as the sign that
  // the start has failed.
  ASSERT_TRUE(test::waitUntil([&] { return !log.messages(LogLevel::error).isEmpty(); }));
  EXPECT_TRUE(log.messages(LogLevel::error)[0].contains(u"Video call could not start"_s));
  EXPECT_EQ(uncaught, 0);
  // A failed offer is a different matter from missing media: the devices were captured, so the
  // screen is not told that calls are unavailable.
  EXPECT_EQ(unavailable, 0);
  EXPECT_TRUE(notifier->session()->isPolling());
  pollOnce();
  EXPECT_EQ(server.received("GET", kSignalPath).size(), 1);

  // The notifier's end is the session's end: the devices are given back.
  const std::shared_ptr<MediaStream> stream = notifier->session()->localStream();
  // The stream is held outside, so its tracks can be checked after the notifier and its session
  // are gone.
  notifier.reset();
  for (const auto& track : stream->tracks()) EXPECT_TRUE(track->isStopped());
}

TEST_F(VideoCallNotifierTest, NoMediaOnThisDeviceIsToldAndOnlyWarned) {
  test::LogCapture log;
  auto notifier = makeNotifier([](test::FakeMediaEngine& e) { e.unavailable = true; });
  int unavailable = 0;
  int ticks = 0;
  QObject::connect(notifier.get(), &VideoCallNotifier::mediaUnavailable, [&] { ++unavailable; });
  QObject::connect(notifier.get(), &VideoCallNotifier::stateChanged, [&] { ++ticks; });
  notifier->startSession(u"77"_s, false);
  ASSERT_TRUE(test::waitUntil([&] { return unavailable == 1; }));
  // Missing media is an expected condition on some devices: the signal goes out once, and nothing
  // reaches the uncaught handler, the crash reports or the error log.
  EXPECT_EQ(uncaught, 0);
  EXPECT_TRUE(crashes->reports.empty());
  EXPECT_TRUE(log.messages(LogLevel::error).isEmpty());
  // The session object is still there after the failed start, but without media it never begins to
  // poll.
  EXPECT_FALSE(notifier->session()->isPolling());
}

}  // namespace
}  // namespace hc
