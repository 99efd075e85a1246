// The sync engine on the connectivity stream: a network that comes back runs
// one pull and one push (which ends with a pull of its own).

#include "sync_fixture.h"

namespace hc {
namespace {

using test::Reply;
using test::ServerJson;

const QString kRestored =
    QStringLiteral("Active network restored. Initiating delta-pull and outbox flush...");

class SyncTriggers : public test::SyncFixture {
 protected:
  SyncTriggers() { answerEmptyPullsAndCommitPushes(); }

  // "GET pull", "POST push" ... in arrival order.
  QStringList requests() const {
    QStringList out;
    for (const auto& r : server.received())
      out.push_back(QString::fromLatin1(r.method) + u' ' + r.path.section(u'/', 3, 3));
    return out;
  }
  // Lets every started task run to its end.
  void settle() {
    test::waitUntil([] { return false; }, std::chrono::milliseconds(200));
  }
};

TEST_F(SyncTriggers, ANetworkListWithoutNoneRunsOnePullAndOnePush) {
  connectivity->setCurrent({connection_kind::none});
  const QString mutation = test::await(engine->queuePatientInsert({{"patient_id", "p-1"}}, "p-1"));
  settle();
  ASSERT_TRUE(server.received().isEmpty());  // offline: the enqueue's push did nothing

  engine->start();
  engine->start();  // a second subscription would run everything twice
  connectivity->report({connection_kind::wifi, connection_kind::ethernet});
  ASSERT_TRUE(test::waitUntil([&] { return server.received().size() >= 3; }));
  settle();
  EXPECT_EQ(requests(), (QStringList{"GET pull", "POST push", "GET pull"}));
  EXPECT_EQ(server.received("POST", "/api/sync/push/")[0].json()["mutations"][0]["mutation_id"],
            toStd(mutation));
  EXPECT_EQ(log.messages(LogLevel::info).filter(kRestored).size(), 1);
  EXPECT_TRUE(engine->boxes().zorel().box("sync_queue_records")->isEmpty());

  // Another network: again one pull and one push (an empty outbox only pulls).
  server.clearReceived();
  connectivity->report({connection_kind::mobile});
  ASSERT_TRUE(test::waitUntil([&] { return server.received().size() >= 2; }));
  settle();
  EXPECT_EQ(requests(), (QStringList{"GET pull", "GET pull"}));
}

TEST_F(SyncTriggers, AListWithNoneRunsNothingAndAnEngineNotStartedDoesNotListen) {
  connectivity->report({connection_kind::wifi});
  settle();
  EXPECT_TRUE(server.received().isEmpty());

  engine->start();
  connectivity->report({connection_kind::none});
  connectivity->report({connection_kind::wifi, connection_kind::none});
  settle();
  EXPECT_TRUE(server.received().isEmpty());
  EXPECT_TRUE(log.messages(LogLevel::info).filter(kRestored).isEmpty());
}

TEST_F(SyncTriggers, AServerThatStoppedAnsweringHoldsThePushUntilItAnswersAgain) {
  engine->start();
  ConnectivityWatcher& watcher = ConnectivityWatcher::instance();
  watcher.reportServerSilent();  // a request got no answer
  const QString mutation = test::await(engine->queuePatientInsert({{"patient_id", "p-2"}}, "p-2"));
  settle();
  ASSERT_TRUE(server.received().isEmpty());  // the enqueue's push waits

  watcher.reportServerAnswered();  // a probe or a request got a reply
  ASSERT_TRUE(test::waitUntil([&] { return server.received().size() >= 3; }));
  settle();
  EXPECT_EQ(requests(), (QStringList{"GET pull", "POST push", "GET pull"}));
  EXPECT_EQ(server.received("POST", "/api/sync/push/")[0].json()["mutations"][0]["mutation_id"],
            toStd(mutation));
}

}  // namespace
}  // namespace hc
