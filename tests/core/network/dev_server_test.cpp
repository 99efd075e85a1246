// The development server speaks the protocol the client expects.

#include "dev_server.h"
#include "client_fixture.h"
#include "core/notifications/app_notification.h"

namespace hc {
namespace {

class DevServerTest : public test::ClientFixture {
 protected:
  // The base fixture has already made a client for its own loopback server. This one replaces it
  // and talks to the development server, while keeping the same session, so tokens saved there go
  // out with its requests.
  DevServerTest() {
    auto c = config();
    c.serverAddress = dev.baseUrl();
    client = makeClient(c);
  }

  // Gives back the unfinished task, so a test can either await the reply or hand it to
  // failureOf().
  QCoro::Task<ApiReply> login(const char* user, const QString& password) {
    return client->post(QStringLiteral("token/"),
                        Json{{"username", user}, {"password", toStd(password)}});
  }

  // The signing key is the one config() gives the client. With two different keys the server would
  // refuse every login, as the wrong-key test below shows.
  devserver::DevServer dev{devserver::DevServerOptions{0, test::LoopbackServer::testSigningKey(),
                                                       QStringLiteral("demo-pass"),
                                                       std::chrono::seconds(60)}};
};

TEST_F(DevServerTest, SignInProfileRefreshAndEmptySync) {
  ASSERT_TRUE(dev.listening());
  // One user for each demo role.
  EXPECT_EQ(dev.users().size(), devserver::DevServer::demoRoles().size());

  const ApiReply signedIn = test::await(login("doctor", QStringLiteral("demo-pass")));
  // A reference into signedIn, which therefore has to stay alive as long as data is used.
  const Json& data = signedIn.body["data"];
  EXPECT_EQ(signedIn.body["status"], "success");
  EXPECT_TRUE(data["access"].is_string());
  EXPECT_TRUE(data["refresh"].is_string());
  EXPECT_TRUE(data["server_timestamp"].is_number_integer());
  EXPECT_EQ(data["user_profile"]["role"], "DOCTOR");
  EXPECT_EQ(data["user_profile"]["clinic_id"], devserver::DevServer::demoFacility()["id"]);

  // Signing in does not store the tokens by itself. The calls below need them in the session to
  // count as signed in.
  test::await(session.saveTokens(fromStd(data["access"].get<std::string>()),
                                 fromStd(data["refresh"].get<std::string>())));
  EXPECT_EQ(test::await(client->get(QStringLiteral("profile/"))).body["data"]["username"],
            "doctor");
  const ApiReply pulled = test::await(client->get(QStringLiteral("sync/pull/")));
  EXPECT_EQ(pulled.body["delta"], Json::object());

  // Each refresh token serves once.
  const Json refreshBody{{"refresh", data["refresh"]}};
  // The same body is sent twice: the first use is answered with 200, the second with 401, because
  // the token was used up.
  EXPECT_EQ(test::await(client->post(QStringLiteral("token/refresh/"), refreshBody)).status, 200);
  EXPECT_EQ(failureOf(client->post(QStringLiteral("token/refresh/"), refreshBody)).status(), 401);
}

TEST_F(DevServerTest, BootstrapAndPullServePushedPatients) {
  const ApiReply signedIn = test::await(login("receptionist", QStringLiteral("demo-pass")));
  const Json& data = signedIn.body["data"];
  test::await(session.saveTokens(fromStd(data["access"].get<std::string>()),
                                 fromStd(data["refresh"].get<std::string>())));

  const Json boot = test::await(client->get(QStringLiteral("sync/bootstrap/"))).body;
  EXPECT_EQ(boot["status"], "success");
  // The sync routes give their timestamp as a string, while the sign-in reply has an integer.
  EXPECT_TRUE(boot["server_timestamp"].is_string());
  EXPECT_FALSE(boot["catalogs"]["medications"].empty());
  EXPECT_FALSE(boot["infrastructure"]["doctors"].empty());
  EXPECT_TRUE(boot["patients"][0].contains("patient_id"));

  // Pulled before the push, for its timestamp: the later pull passes it back as last_synced_at and
  // so asks for what changed since then.
  const Json first = test::await(client->get(QStringLiteral("sync/pull/"))).body;
  EXPECT_EQ(first["delta"], Json::object());
  const std::string watermark = first["server_timestamp"].get<std::string>();

  test::await(client->post(QStringLiteral("sync/push/"), Json::parse(R"({"mutations":[
      {"mutation_id":"m-2","entity_name":"patient","record_id":"p-9","operation":"INSERT",
       "payload":{"patient_id":"p-9","full_name":"New Patient"},
       "endpoint":"sync/push/","method":"POST"}]})")));
  const Json changed = test::await(client->get(QStringLiteral("sync/pull/"),
                                               {{"last_synced_at", fromStd(watermark)}}))
                           .body;
  // Just the pushed patient comes back, not those the bootstrap already listed.
  ASSERT_EQ(changed["delta"]["patients"].size(), 1u);
  EXPECT_EQ(changed["delta"]["patients"][0]["patient_id"], "p-9");
  // A time far ahead of any change must give an empty delta, which shows that last_synced_at is
  // really compared.
  const Json later = test::await(client->get(QStringLiteral("sync/pull/"),
                                             {{"last_synced_at", "2999-01-01T00:00:00.000Z"}}))
                         .body;
  EXPECT_EQ(later["delta"], Json::object());
}

TEST_F(DevServerTest, NotificationsAreTheUsersOwnAndMarksStick) {
  // Hides the fixture's signIn(), which stores made-up tokens. This one logs in at the server and
  // replaces the session's tokens, so the requests that follow belong to the given user.
  auto signIn = [&](const char* user) {
    const Json data = test::await(login(user, QStringLiteral("demo-pass"))).body["data"];
    test::await(session.saveTokens(fromStd(data["access"].get<std::string>()),
                                   fromStd(data["refresh"].get<std::string>())));
  };
  // Returns the ids of the unread notifications in list order. Along the way it checks that each
  // entry parses into a usable notification and that the list still has five entries, so marking
  // one as read must not remove it.
  auto unread = [&] {
    const Json list = test::await(client->get(QStringLiteral("notifications/"))).body["data"];
    std::vector<qint64> ids;
    for (const Json& map : list) {
      const AppNotification n = AppNotification::fromJson(map, QDateTime::currentDateTimeUtc());
      EXPECT_GT(n.id, 0);
      EXPECT_FALSE(n.message.isEmpty());
      if (!n.isRead) ids.push_back(n.id);
    }
    EXPECT_EQ(list.size(), 5u);
    return ids;
  };

  signIn("doctor");
  // Of the five entries three start out unread.
  EXPECT_EQ(unread(), (std::vector<qint64>{1, 2, 3}));
  test::await(client->post(QStringLiteral("notifications/2/read/")));
  EXPECT_EQ(unread(), (std::vector<qint64>{1, 3}));

  // Another user's list is untouched; marking all read empties it.
  signIn("nurse");
  // The nurse's list uses the same ids as the doctor's, so a mark has to be kept per user and id:
  // the doctor's mark on 2 must not show here.
  EXPECT_EQ(unread(), (std::vector<qint64>{1, 2, 3}));
  test::await(client->post(QStringLiteral("notifications/"), Json{{"action", "mark_all_read"}}));
  EXPECT_TRUE(unread().empty());
  // A new sign-in must not reset the marks: 2 stays read for the doctor, and the nurse's marking
  // of all leaves 1 and 3 unread.
  signIn("doctor");
  EXPECT_EQ(unread(), (std::vector<qint64>{1, 3}));
}

TEST_F(DevServerTest, WrongPasswordAndUnsignedRequestsAreRefused) {
  const ApiClientError wrong = failureOf(login("nurse", QStringLiteral("nope")));
  EXPECT_EQ(wrong.status(), 401);
  EXPECT_TRUE(wrong.body()["message"].is_string());

  // The password is right this time and the signing key is not, so the refusal can come from the
  // signature alone.
  auto c = config();
  c.serverAddress = dev.baseUrl();
  c.signingKey = QStringLiteral("another key");
  client = makeClient(c);
  const ApiClientError unsigned_ = failureOf(login("nurse", QStringLiteral("demo-pass")));
  EXPECT_EQ(unsigned_.body()["message"], "Invalid request signature.");
}

// The routes of the area files: patterns with parameters and signed-in only
// routes.
TEST_F(DevServerTest, AreaRoutesMatchPatterns) {
  using test::Reply;
  // A part starting with a colon matches one path segment and hands its text to the handler under
  // that name.
  dev.serve("GET", QStringLiteral("/api/support/tickets/:id/messages/"),
            [](const test::ReceivedRequest&, const devserver::DevServer::RouteParams& params) {
              return Reply::success({{"ticket", params.at(QStringLiteral("id")).toStdString()}});
            });
  dev.serveSignedIn("POST", QStringLiteral("/api/support/tickets/:id/close/"),
                    [](const test::ReceivedRequest&, const devserver::DevServer::RouteParams&,
                       const devserver::DemoUser& user) {
                      return Reply::success({{"closed_by", user.username.toStdString()}});
                    });

  const ApiReply messages =
      test::await(client->get(QStringLiteral("support/tickets/T%2F7/messages/")));
  EXPECT_EQ(messages.body["data"]["ticket"], "T/7") << "an encoded slash stays in its segment";
  // The pattern has to match the whole path: the id fits, but the last segment is other and not
  // messages, so no route is found.
  EXPECT_EQ(failureOf(client->get(QStringLiteral("support/tickets/7/other/"))).status(), 404);
  // Nobody has signed in yet. The handler itself would report success, so the 401 comes from the
  // check in front of it.
  EXPECT_EQ(failureOf(client->post(QStringLiteral("support/tickets/7/close/"))).status(), 401);

  const Json data = test::await(login("patient", QStringLiteral("demo-pass"))).body["data"];
  test::await(session.saveTokens(fromStd(data["access"].get<std::string>()),
                                 fromStd(data["refresh"].get<std::string>())));
  EXPECT_EQ(test::await(client->post(QStringLiteral("support/tickets/7/close/")))
                .body["data"]["closed_by"],
            "patient");
}

// A pushed mutation is applied as the request it stands for: the handler of
// its method and endpoint gets its payload as the body, under the pusher's
// session, and the result is the handler's: committed once, a repeat (of the
// mutation, or of a write already applied directly) ignored, a refusal a
// failure with the handler's message.
TEST_F(DevServerTest, APushAppliesEachMutationThroughTheHandlerOfItsEndpoint) {
  using test::Reply;
  // Records each close the handler accepts, in order, which tells a mutation that was really
  // applied from one merely reported as such.
  std::vector<std::pair<std::string, test::ServerJson>> applied;
  dev.serveSignedIn(
      "POST", QStringLiteral("/api/support/tickets/:id/close/"),
      [&applied](const test::ReceivedRequest& r, const devserver::DevServer::RouteParams& params,
                 const devserver::DemoUser& user) {
        const test::ServerJson body = r.json();
        // The refusal comes with HTTP status 200 and says error in its body, so the push has to
        // look at the body to tell that the mutation failed. It returns before anything is
        // recorded.
        if (body.value("reason", "").empty())
          return Reply::json(200, {{"status", "error"}, {"message", "A reason, please."}});
        applied.emplace_back(params.at(QStringLiteral("id")).toStdString(), body);
        return Reply::success({{"closed_by", user.username.toStdString()}});
      });
  const Json data = test::await(login("nurse", QStringLiteral("demo-pass"))).body["data"];
  test::await(session.saveTokens(fromStd(data["access"].get<std::string>()),
                                 fromStd(data["refresh"].get<std::string>())));
  // Sent directly first: its pushed copy is a repeat.
  test::await(client->post(QStringLiteral("support/tickets/3/close/"),
                           Json{{"reason", "done"}, {"offline_id", "off-3"}}));

  // Wraps the array in a push request and returns the results, which stand in the order of the
  // mutations.
  const auto push = [&](const char* mutations) {
    const Json body = Json::parse(std::string(R"({"mutations":)") + mutations + "}");
    return test::await(client->post(QStringLiteral("sync/push/"), body)).body["results"];
  };
  // One case each: m-1 is new and valid, m-2 lacks the reason, m-3 names a path without a route,
  // m-4 has no endpoint, and m-5 repeats the direct close above, with its method in lower case.
  const char* batch = R"([
      {"mutation_id":"m-1","endpoint":"support/tickets/T%2F7/close/","method":"POST",
       "entity_name":"general","operation":"INSERT","payload":{"reason":"fixed","offline_id":"o-1"}},
      {"mutation_id":"m-2","endpoint":"support/tickets/8/close/","method":"POST",
       "payload":{"offline_id":"o-2"}},
      {"mutation_id":"m-3","endpoint":"support/tickets/9/open/","method":"POST","payload":{}},
      {"mutation_id":"m-4","entity_name":"general","payload":{"reason":"old client"}},
      {"mutation_id":"m-5","endpoint":"support/tickets/3/close/","method":"post",
       "payload":{"reason":"done","offline_id":"off-3"}}])";
  const Json first = push(batch);
  ASSERT_EQ(first.size(), 5u);
  // Compared as a whole object: a committed result still carries the error field, set to null.
  EXPECT_EQ(first[0], (Json{{"status", "COMMITTED"}, {"error", nullptr}, {"mutation_id", "m-1"}}));
  EXPECT_EQ(first[1]["status"], "FAILED");
  EXPECT_EQ(first[1]["error"], "A reason, please.");
  EXPECT_EQ(first[2]["status"], "FAILED");
  EXPECT_EQ(first[2]["error"], "Not available on the development server.");
  EXPECT_EQ(first[3]["status"], "FAILED");
  EXPECT_NE(first[3]["error"].get<std::string>().find("endpoint"), std::string::npos);
  // The id m-5 is new to the server, so the repeat is recognised by the write it carries, whose
  // offline_id off-3 came with the direct request.
  EXPECT_EQ(first[4]["status"], "IGNORED_IDEMPOTENT");
  ASSERT_EQ(applied.size(), 2u);  // the direct close and m-1
  // Entry 0 is the direct close, so entry 1 is m-1. Its encoded slash is decoded just as in a
  // direct request.
  EXPECT_EQ(applied[1].first, "T/7");
  // The handler sees the payload alone, without the mutation's own fields such as its id or
  // endpoint.
  EXPECT_EQ(applied[1].second, (test::ServerJson{{"reason", "fixed"}, {"offline_id", "o-1"}}));

  // Pushed again (the reply was lost): nothing is applied twice; a failed
  // mutation is tried again.
  const Json again = push(batch);
  // What was COMMITTED the first time now counts as a repeat, so a client that lost the reply can
  // send the whole batch again.
  EXPECT_EQ(again[0]["status"], "IGNORED_IDEMPOTENT");
  EXPECT_EQ(again[1]["status"], "FAILED");
  EXPECT_EQ(applied.size(), 2u);
}

}  // namespace
}  // namespace hc
