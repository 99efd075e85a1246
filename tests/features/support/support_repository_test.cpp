// The helpdesk's repository keeps what the server listed and answers it
// when the server cannot be asked, leaves out rows that do not parse
// without losing the others, and writes through the outbox: queued with the
// local row standing in, refused with the local row taken back.

#include "features/support/support_fixture.h"

#include <QFile>
#include <QTemporaryDir>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;

// Drives the repository against a scripted server and a recording outbox, then reads the kept JSON
// back to see what a call left on the device. Reads take the server's list when it is usable and
// store its rows; otherwise the stored copy answers. Writes are posted when online and queued when
// offline. The last test puts the notifier on top, to see how refusals and successes are told.
class SupportRepositoryTest : public test::SupportFixture {
 protected:
  const QString ticketsKey = support_cache::tickets.toString();
  const Json cachedTicket{{"id", 7}, {"subject", "Printer"}, {"status", "open"}};

  std::vector<SupportTicket> tickets() { return test::await(repository->fetchMyTickets()); }

  QString localFile(const QString& name) {
    const QString path = dir.path() + u'/' + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("bytes");
    return path;
  }
  QTemporaryDir dir;
};

TEST_F(SupportRepositoryTest, UnusableListRepliesAnswerTheKeptCopyAndLeaveIt) {
  // The order matters: with nothing kept, an offline read gives an empty list, and only after one
  // good reply is there a copy to fall back on.
  setOffline(true);
  EXPECT_TRUE(tickets().empty()) << "nothing kept yet";
  EXPECT_TRUE(test::await(repository->fetchTicketMessages(u"5"_s)).empty());

  setOffline(false);
  server.once("GET", u"/api/support/tickets/"_s, Reply::success(Json::array({cachedTicket})));
  ASSERT_EQ(tickets().size(), 1u);
  EXPECT_EQ(kept(ticketsKey), Json::array({cachedTicket}));

  // Three ways to be unusable: an error told inside a 200 reply, data that is a map where a list
  // is expected, and a plain HTTP error.
  const std::pair<const char*, Reply> unusable[] = {
      {"status error", Reply::json(200, {{"status", "error"}, {"message", "Busy"}})},
      {"data is a map", Reply::success(Json{{"id", 9}})},
      {"503", Reply::error(503, u"maintenance"_s)},
  };
  for (const auto& [name, reply] : unusable) {
    SCOPED_TRACE(name);
    server.once("GET", u"/api/support/tickets/"_s, reply);
    const std::vector<SupportTicket> answered = tickets();
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0].id, u"7"_s);
    EXPECT_EQ(kept(ticketsKey), Json::array({cachedTicket}));
  }
}

TEST_F(SupportRepositoryTest, AMalformedRowIsLeftOutAndLaterOfflineReadsStillWork) {
  const Json good2{{"id", 8}, {"subject", "Scanner"}};
  // Three rows go in and the middle one has a number as its subject, so ids 7 and 8 remain.
  server.once("GET", u"/api/support/tickets/"_s,
              Reply::success(Json::array({cachedTicket, Json{{"id", 9}, {"subject", 12}}, good2})));
  ASSERT_EQ(tickets().size(), 2u);
  // The bad row is not stored either; a stored one would be met again on each offline read.
  EXPECT_EQ(kept(ticketsKey), Json::array({cachedTicket, good2}));

  setOffline(true);
  const std::vector<SupportTicket> offline = tickets();
  ASSERT_EQ(offline.size(), 2u);
  EXPECT_EQ(offline[1].subject, u"Scanner"_s);
}

TEST_F(SupportRepositoryTest, AThreadWithoutMessagesIsKeptEmptyAndAnEmptyIdAsksNothing) {
  // An old message is put in first, so the empty list checked below shows an overwrite and not
  // just a missing key.
  putRows(support_cache::box.toString(),
          {{u"messages_ticket_5"_s, Json::array({Json{{"id", 1}, {"message", "old"}}})}});
  // The reply has a ticket but no messages key, which counts as an empty thread and not as an
  // unusable reply.
  server.once("GET", u"/api/support/tickets/5/"_s, Reply::success(Json{{"ticket", cachedTicket}}));
  EXPECT_TRUE(test::await(repository->fetchTicketMessages(u"5"_s)).empty());
  EXPECT_EQ(kept(u"messages_ticket_5"_s), Json::array());

  server.clearReceived();
  EXPECT_TRUE(test::await(repository->fetchTicketMessages(QString())).empty());
  EXPECT_TRUE(server.received().isEmpty());

  // An id that would change the path goes in as one segment.
  server.once("GET", u"/api/support/tickets/a/b/"_s, Reply::success(Json::object()));
  test::await(repository->fetchTicketMessages(u"a/b"_s));
  ASSERT_EQ(server.received().size(), 1);
  // The stub is registered under the decoded path, so only the raw path tells a%2Fb from two
  // segments.
  EXPECT_EQ(server.received()[0].rawPath, "/api/support/tickets/a%2Fb/");
}

TEST_F(SupportRepositoryTest, OfflineCreatePutsTheLocalRowFirstAndQueuesOneEntry) {
  putRows(support_cache::box.toString(), {{ticketsKey, Json::array({cachedTicket})}});
  setOffline(true);
  // The second round runs on what the first left: one cached row plus two local ones gives the
  // three rows at the end.
  for (const bool withFile : {false, true}) {
    SCOPED_TRACE(withFile);
    outbox->writes.clear();
    const std::optional<QString> file =
        withFile ? std::optional(localFile(u"shot.png"_s)) : std::nullopt;
    const SupportTicket ticket = test::await(
        repository->createTicket(u"Printer"_s, u"Blank slips"_s, u"billing"_s, u"high"_s, file));
    EXPECT_EQ(ticket.status, u"open"_s);
    EXPECT_TRUE(ticket.pendingSync);
    const Json rows = kept(ticketsKey);
    EXPECT_EQ(textOr(rows[0], "id"), ticket.id) << "the local row comes first";
    ASSERT_EQ(outbox->writes.size(), 1u);
    const test::RecordingOutbox::Write& w = outbox->writes[0];
    EXPECT_EQ(w.endpoint, u"support/tickets/"_s);
    EXPECT_EQ(w.method, u"POST"_s);
    EXPECT_EQ(w.priority, 50);
    EXPECT_EQ(w.multipart, withFile);
    // The local row's id travels as offline_id, which ties the queued write to the row shown on
    // the device.
    EXPECT_EQ(textOr(w.payload, "offline_id"), ticket.id);
    EXPECT_EQ(textOr(w.payload, "body"), u"Blank slips"_s);
    if (withFile) {
      ASSERT_EQ(w.files.size(), 1u);
      EXPECT_EQ(w.files[0].first, u"attachment"_s);
    }
  }
  EXPECT_EQ(kept(ticketsKey).size(), 3u);
}

TEST_F(SupportRepositoryTest, AMessagePostQueuesMultipartOnlyWithAFile) {
  setOffline(true);
  const QString shot = localFile(u"shot.png"_s);
  // The first post has a file and no text, the second text and no file, so the two forms stand
  // side by side in the queue.
  test::await(repository->postTicketMessage(u"5"_s, QString(), shot, std::nullopt));
  test::await(repository->postTicketMessage(u"5"_s, u"Thanks"_s, std::nullopt, std::nullopt));
  ASSERT_EQ(outbox->writes.size(), 2u);
  EXPECT_TRUE(outbox->writes[0].multipart);
  EXPECT_EQ(outbox->writes[0].files, (FormFiles{{u"screenshot"_s, shot}}));
  EXPECT_FALSE(outbox->writes[1].multipart);
  EXPECT_TRUE(outbox->writes[1].files.empty());
  EXPECT_EQ(outbox->writes[1].endpoint, u"support/tickets/5/"_s);
  // Nothing was kept for this thread before, so its two rows are the local ones, in the order they
  // were posted.
  const Json thread = kept(u"messages_ticket_5"_s);
  ASSERT_EQ(thread.size(), 2u);
  EXPECT_EQ(textOr(thread[1], "message"), u"Thanks"_s) << "local rows go last";
  EXPECT_EQ(textOr(thread[1], "sender_name"), u"You"_s);
}

TEST_F(SupportRepositoryTest, ARefusedCreateTakesTheLocalRowBackAndTellsTheServersMessage) {
  putRows(support_cache::box.toString(), {{ticketsKey, Json::array({cachedTicket})}});
  server.on("GET", u"/api/support/tickets/"_s, Reply::success(Json::array({cachedTicket})));
  SupportNotifier& n = makeNotifier();
  server.once("POST", u"/api/support/tickets/"_s, Reply::error(400, u"Subject too long."_s));
  EXPECT_FALSE(test::await(n.createTicket(u"S"_s, u"B"_s, u"general"_s, u"medium"_s, {})));
  // A refusal is final: the ticket is neither kept as a local row nor queued for later, unlike one
  // made offline.
  EXPECT_EQ(kept(ticketsKey), Json::array({cachedTicket}));
  EXPECT_TRUE(outbox->writes.empty());
  EXPECT_EQ(n.state().errorMessage, u"Subject too long."_s);
  EXPECT_FALSE(n.state().isSending);

  // Posted: the server's ticket, the notice, and a reload that replaces the list.
  const Json created{{"id", 77}, {"subject", "S"}};
  server.once("POST", u"/api/support/tickets/"_s, Reply::success(created));
  server.on("GET", u"/api/support/tickets/"_s,
            Reply::success(Json::array({created, cachedTicket})));
  std::vector<QString> notices;
  // Notices are gathered from each state change, since a later state may no longer carry the
  // message. Comparing with a one-element list also catches a notice told twice.
  QObject::connect(&n, &SupportNotifier::stateChanged, [&](const SupportState& s) {
    if (s.message) notices.push_back(*s.message);
  });
  EXPECT_TRUE(test::await(n.createTicket(u"S"_s, u"B"_s, u"general"_s, u"medium"_s, {})));
  EXPECT_EQ(notices, std::vector<QString>{u"Ticket created successfully."_s});
  ASSERT_EQ(n.state().tickets.size(), 2u);
  EXPECT_EQ(n.state().tickets[0].id, u"77"_s);

  // Posted with an answer that does not read: still told as created, never
  // as waiting on this device.
  notices.clear();
  server.once("POST", u"/api/support/tickets/"_s, Reply::success(Json{{"subject", 5}}));
  // The reload fails as well, so the rows checked below come from the kept copy and not from a new
  // list.
  server.on("GET", u"/api/support/tickets/"_s, Reply::error(500, u"Down"_s));
  EXPECT_TRUE(test::await(n.createTicket(u"T"_s, u"B"_s, u"general"_s, u"medium"_s, {})));
  EXPECT_EQ(notices, std::vector<QString>{u"Ticket created successfully."_s});
  EXPECT_FALSE(member(kept(ticketsKey)[0], "is_local").is_boolean());
  EXPECT_FALSE(n.state().tickets[0].pendingSync);
  EXPECT_TRUE(outbox->writes.empty());
}

}  // namespace
}  // namespace hc
