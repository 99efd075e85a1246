#pragma once
// A media stack and a permission answer the test drives, for video calls.
//
// FakeMediaEngine captures a stream with one audio and one video track (a
// still picture as its frame) and makes FakePeerConnections whose answers are
// deterministic: the n-th offer of engine "host" is "offer host n", the n-th
// answer of "guest" is "answer guest n", and setting a local description
// gathers the candidates in `candidatesPerDescription` ("cand host 1", ...)
// at once. Every call completes at once; a failure is set per call. Install
// them with ScopedMediaEngine and ScopedMediaPermissions; each new call then
// gets a new engine, and `last()` is the latest.
//
//   test::ScopedMediaEngine engines;  // engines.configure = ... for each new engine
//   test::ScopedMediaPermissions permissions(/*camera=*/true, /*microphone=*/true);
//   ... open the call screen ...
//   EXPECT_EQ(engines.last()->peer()->localDescriptions.size(), 1u);

#include "core/errors.h"
#include "features/telemedicine/data/media_engine.h"
#include "features/telemedicine/data/media_permissions.h"

#include <QColor>
#include <QPointer>

#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

namespace hc::test {

class FakePeerConnection final : public PeerConnection {
 public:
  FakePeerConnection(QString tag, Json madeWith)
      : configuration(std::move(madeWith)), tag_(std::move(tag)) {}

  void addTrack(std::shared_ptr<MediaTrack> track, std::shared_ptr<MediaStream> stream) override {
    addedTracks.push_back({track->kind(), stream ? stream->id() : QString()});
  }
  QCoro::Task<SessionDescription> createOffer() override {
    checkOpen();
    if (failCreateOffer) throw std::runtime_error("offer refused by the media stack");
    co_return SessionDescription{QStringLiteral("offer %1 %2").arg(tag_).arg(++offers),
                                 QStringLiteral("offer")};
  }
  QCoro::Task<SessionDescription> createAnswer() override {
    checkOpen();
    co_return SessionDescription{QStringLiteral("answer %1 %2").arg(tag_).arg(++answers),
                                 QStringLiteral("answer")};
  }
  QCoro::Task<> setLocalDescription(SessionDescription description) override {
    checkOpen();
    localDescriptions.push_back(description);
    for (int i = 0; i < candidatesPerDescription; ++i) {
      ++gathered;
      Q_EMIT localCandidate(IceCandidate{QStringLiteral("cand %1 %2").arg(tag_).arg(gathered),
                                         QStringLiteral("0"), 0});
    }
    co_return;
  }
  QCoro::Task<> setRemoteDescription(SessionDescription description) override {
    checkOpen();
    remoteDescriptions.push_back(description);
    co_return;
  }
  QCoro::Task<> addIceCandidate(IceCandidate candidate) override {
    checkOpen();
    addedCandidates.push_back(candidate);
    co_return;
  }
  void close() override { closed = true; }

  // The other party's video arrives (a stream with one video track and a
  // picture of `colour`).
  std::shared_ptr<MediaStream> receiveRemoteTrack(const QString& kind = QStringLiteral("video"),
                                                  QColor colour = QColor(0x1E, 0x3A, 0x5F)) {
    auto stream = std::make_shared<MediaStream>(QStringLiteral("remote-%1").arg(tag_));
    stream->addTrack(std::make_shared<MediaTrack>(kind, QStringLiteral("remote-%1").arg(kind)));
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(colour);
    stream->presentFrame(picture);
    Q_EMIT remoteTrack(kind, stream);
    return stream;
  }

  struct AddedTrack {
    QString kind;
    QString streamId;
  };
  Json configuration;
  std::vector<AddedTrack> addedTracks;
  std::vector<SessionDescription> localDescriptions;
  std::vector<SessionDescription> remoteDescriptions;
  std::vector<IceCandidate> addedCandidates;
  int candidatesPerDescription = 2;
  bool failCreateOffer = false;
  bool closed = false;
  int offers = 0;
  int answers = 0;
  int gathered = 0;

 private:
  void checkOpen() const {
    if (closed) throw StateError("the peer connection is closed");
  }
  QString tag_;
};

class FakeMediaEngine final : public MediaEngine {
 public:
  explicit FakeMediaEngine(QString tag = QStringLiteral("fake")) : tag_(std::move(tag)) {}

  QCoro::Task<std::shared_ptr<MediaStream>> getUserMedia(Json constraints) override {
    captureConstraints.push_back(constraints);
    if (unavailable) throw PlatformUnavailableError("no camera on this device");
    auto stream = std::make_shared<MediaStream>(QStringLiteral("local-%1").arg(tag_));
    stream->addTrack(std::make_shared<MediaTrack>(QStringLiteral("audio"), QStringLiteral("mic")));
    stream->addTrack(
        std::make_shared<MediaTrack>(QStringLiteral("video"), QStringLiteral("camera")));
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(QColor(0x3B, 0x5B, 0x4B));
    stream->presentFrame(picture);
    localStream = stream;
    co_return stream;
  }
  std::unique_ptr<PeerConnection> createPeerConnection(Json configuration) override {
    auto peer = std::make_unique<FakePeerConnection>(tag_, std::move(configuration));
    peer->failCreateOffer = failCreateOffer;
    peers.push_back(peer.get());
    return peer;
  }

  // The latest peer connection (nullptr when none or gone).
  FakePeerConnection* peer() const { return peers.empty() ? nullptr : peers.back().data(); }

  bool unavailable = false;
  bool failCreateOffer = false;
  std::vector<Json> captureConstraints;
  std::shared_ptr<MediaStream> localStream;
  std::vector<QPointer<FakePeerConnection>> peers;

 private:
  QString tag_;
};

class ScopedMediaEngine {
 public:
  ScopedMediaEngine() {
    previous_ = setMediaEngineFactory([this] {
      auto engine = std::make_shared<FakeMediaEngine>();
      if (configure) configure(*engine);
      engines.push_back(engine);
      return engine;
    });
  }
  ~ScopedMediaEngine() { setMediaEngineFactory(std::move(previous_)); }
  ScopedMediaEngine(const ScopedMediaEngine&) = delete;
  ScopedMediaEngine& operator=(const ScopedMediaEngine&) = delete;

  FakeMediaEngine* last() const { return engines.empty() ? nullptr : engines.back().get(); }
  // Runs on each new engine before the call uses it.
  std::function<void(FakeMediaEngine&)> configure;
  std::vector<std::shared_ptr<FakeMediaEngine>> engines;

 private:
  MediaEngineFactory previous_;
};

class FakeMediaPermissions final : public MediaPermissions {
 public:
  explicit FakeMediaPermissions(MediaPermissionGrant grant) : grant_(grant) {}
  QCoro::Task<MediaPermissionGrant> requestCameraAndMicrophone() override {
    ++requests;
    co_return grant_;
  }
  int requests = 0;

 private:
  MediaPermissionGrant grant_;
};

class ScopedMediaPermissions {
 public:
  ScopedMediaPermissions(bool camera, bool microphone)
      : permissions(
            std::make_shared<FakeMediaPermissions>(MediaPermissionGrant{camera, microphone})) {
    previous_ = setMediaPermissionsFactory([this] { return permissions; });
  }
  ~ScopedMediaPermissions() { setMediaPermissionsFactory(std::move(previous_)); }
  ScopedMediaPermissions(const ScopedMediaPermissions&) = delete;
  ScopedMediaPermissions& operator=(const ScopedMediaPermissions&) = delete;

  std::shared_ptr<FakeMediaPermissions> permissions;

 private:
  MediaPermissionsFactory previous_;
};

}  // namespace hc::test
