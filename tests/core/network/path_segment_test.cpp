// An identifier stays one segment of the request path it is put in.

#include "core/network/path_segment.h"
#include "client_fixture.h"
#include "core/errors.h"

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;

class PathSegmentTest : public test::ClientFixture {};

TEST_F(PathSegmentTest, AnyIdentifierReachesTheServerAsOneSegment) {
  struct Case {
    QString id;
    QByteArray wire;
  };
  const Case cases[] = {
      {u"RQ-2026_7~x"_s, "RQ-2026_7~x"},
      {u"a/b"_s, "a%2Fb"},
      {u"../../token"_s, "..%2F..%2Ftoken"},
      {u"1?force=1"_s, "1%3Fforce%3D1"},
      {u"7#frag"_s, "7%23frag"},
      {u"100%"_s, "100%25"},
      {u"two words"_s, "two%20words"},
      {u"ملف-٣"_s, "%D9%85%D9%84%D9%81-%D9%A3"},
      {u"v1.5"_s, "v1.5"},  // the network layer writes an encoded dot as a dot
  };
  server.setFallback([](const test::ReceivedRequest&) { return Reply::success(nullptr); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id.toStdString());
    server.clearReceived();
    test::await(client->post(u"lis/quick/receive-all/"_s + pathSegment(c.id) + u'/'));
    ASSERT_EQ(server.received().size(), 1);
    const test::ReceivedRequest& sent = server.received().front();
    // The raw path keeps the id encoded, so "a/b" adds no slash; decoded, it gives the id back.
    EXPECT_EQ(sent.rawPath, "/api/lis/quick/receive-all/" + c.wire + "/");
    EXPECT_EQ(sent.path, u"/api/lis/quick/receive-all/"_s + c.id + u'/');
    // Left unencoded, "1?force=1" would end the path at "1" and turn "force=1" into a query.
    EXPECT_TRUE(sent.query.isEmpty());
  }
}

TEST(PathSegment, RefusesWhatNoEncodingKeepsInPlace) {
  // An empty id would leave two slashes in a row. Encoding cannot help "." and "..", since an
  // encoded dot goes out as a plain dot and would then name a place in the path.
  for (const QString& id : {QString(), u"."_s, u".."_s}) {
    EXPECT_THROW(pathSegment(id), FormatError) << id.toStdString();
  }
  // Three dots have no special meaning in a path, so they are accepted.
  EXPECT_EQ(pathSegment(u"..."_s), u"%2E%2E%2E"_s);
}

}  // namespace
}  // namespace hc
