// The avatar fetches an address once, even when its page shows it again
// while the image is still on its way.

#include "shell/profile/ui/avatar_image.h"

#include "support/await.h"
#include "support/loopback_server.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;

// Checks AvatarImage against a loopback server that answers with a tiny red PNG built here in
// memory, or with a 404. The replies are delayed so that the tests can act while a request is
// still under way, then wait for the status to settle. One test counts the requests the server
// received, the other compares grabbed pictures of the widget in its different states.
QByteArray pngBytes() {
  QImage image(4, 4, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

TEST(AvatarImageTest, AddressShownAgainWhileLoadingKeepsItsRequest) {
  test::LoopbackServer server;
  server.on("GET", u"/media/avatar.png"_s,
            Reply::text(200, pngBytes(), "image/png").after(std::chrono::milliseconds(100)));
  const QString address = server.baseUrl() + u"/media/avatar.png"_s;
  AvatarImage avatar(40, AvatarImage::Shape::circle, u"person"_s);

  avatar.showSource(address);
  // Makes sure the first request has reached the server, so the second showSource call meets a
  // load in progress and not one yet to start.
  ASSERT_TRUE(server.waitForRequests(1));
  avatar.showSource(address);
  EXPECT_EQ(avatar.status(), AvatarImage::Status::loading);

  ASSERT_TRUE(test::waitUntil([&] { return avatar.status() == AvatarImage::Status::shown; }));
  EXPECT_EQ(avatar.source(), address);
  // Counted only after the image is shown, so a second request sent by the repeated call would
  // have had time to arrive.
  EXPECT_EQ(server.received("GET", u"/media/avatar.png"_s).size(), 1);
}

TEST(AvatarImageTest, TheInitialStandsInWhileLoadingAndAfterAFailure) {
  test::LoopbackServer server;
  server.on("GET", u"/media/slow.png"_s,
            Reply::text(200, pngBytes(), "image/png").after(std::chrono::milliseconds(300)));
  server.on("GET", u"/media/missing.png"_s, Reply::text(404, "gone"));
  // Gives every avatar the same colours and no border, so two grabs can differ only in what is
  // drawn inside.
  const auto render = [](AvatarImage& avatar) {
    avatar.setBorder(Qt::transparent, 0);
    avatar.setFallbackColours(Qt::black, Qt::white);
    return avatar.grab().toImage();
  };

  AvatarImage loading(40, AvatarImage::Shape::circle, u"person"_s);
  loading.setFallbackInitial(u"M"_s);
  loading.showSource(server.baseUrl() + u"/media/slow.png"_s);
  ASSERT_EQ(loading.status(), AvatarImage::Status::loading);
  const QImage whileLoading = render(loading);

  AvatarImage failed(40, AvatarImage::Shape::circle, u"person"_s);
  failed.setFallbackInitial(u"M"_s);
  failed.showSource(server.baseUrl() + u"/media/missing.png"_s);
  ASSERT_TRUE(test::waitUntil([&] { return failed.status() == AvatarImage::Status::fallback; }));
  const QImage afterFailure = render(failed);

  // The control picture: without an initial the widget falls back to its icon. It has to differ
  // from the failed avatar, or the equality of the other two would not prove that the initial was
  // drawn.
  AvatarImage icon(40, AvatarImage::Shape::circle, u"person"_s);
  icon.showSource(std::nullopt);
  EXPECT_EQ(whileLoading, afterFailure);
  EXPECT_NE(afterFailure, render(icon));
  // The same avatar leaves its initial behind once the delayed reply has come in.
  ASSERT_TRUE(test::waitUntil([&] { return loading.status() == AvatarImage::Status::shown; }));
}

}  // namespace
}  // namespace hc
