/*
 * Checks how the platform's list of network kinds and the server's own answers combine into one
 * online or offline state. Fake platform sources feed a ConnectivityWatcher, which delivers a list
 * through connectivityChanged when it differs from the last one. Once a probe is installed, the
 * server's answer outranks the platform, whose changes merely cause a new probe. Time comes from a
 * fake clock, so the retry intervals are stepped through without waiting, and each started probe
 * needs a turn of the event loop to finish.
 */
#include "core/offline/connectivity_watcher.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_connectivity_source.h"
#include "support/gate.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace hc {
namespace {

using test::FakeConnectivitySource;

QStringList kinds(std::initializer_list<const char*> names) {
  QStringList list;
  for (const char* n : names) list << QString::fromLatin1(n);
  return list;
}

TEST(Connectivity, OfflineMeansNoneAnywhereInTheList) {
  struct Case {
    QStringList kinds;
    bool offline;
  };
  // An empty list means that nothing is known and counts as online; just an explicit "none" is
  // offline, even beside a working kind.
  const Case cases[] = {
      {kinds({"none"}), true}, {kinds({"wifi", "none"}), true}, {kinds({"none", "mobile"}), true},
      {kinds({}), false},      {kinds({"wifi"}), false},        {kinds({"ethernet", "vpn"}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kinds.join(u',').toStdString());
    // isOffline() and hasNetworkConnection() take no argument and read the installed source, so
    // each case installs its own.
    testing::installConnectivitySource(std::make_unique<FakeConnectivitySource>(c.kinds));
    EXPECT_EQ(isOfflineList(c.kinds), c.offline);
    EXPECT_EQ(isOffline(), c.offline);
    EXPECT_EQ(hasNetworkConnection(), !c.offline);
  }
  // The installed source is global, so the last fake is taken out before other tests run.
  testing::installConnectivitySource(nullptr);
}

TEST(Connectivity, ChangesAreDeliveredOnceEachAndNothingAtStart) {
  auto owned = std::make_unique<FakeConnectivitySource>(kinds({"none"}));
  // The watcher takes ownership on the next line. This pointer is kept to drive the source and is
  // valid only while the watcher lives.
  FakeConnectivitySource* source = owned.get();
  ConnectivityWatcher watcher(std::move(owned));
  QSignalSpy changes(&watcher, &ConnectivityWatcher::connectivityChanged);
  EXPECT_EQ(changes.count(), 0);
  // The source already holds "none", but a list counts as delivered only after a report.
  EXPECT_FALSE(watcher.lastDelivered());

  source->report(kinds({"none"}));  // the first report is delivered
  source->report(kinds({"none"}));  // equal: dropped
  source->report(kinds({"wifi", "mobile"}));
  source->report(kinds({"mobile", "wifi"}));  // other order: delivered
  source->report(kinds({"mobile", "wifi"}));
  source->report(kinds({}));
  // Six reports give four signals, as the second and the fifth repeat the list before them.
  ASSERT_EQ(changes.count(), 4);
  EXPECT_EQ(changes.at(0).at(0).toStringList(), kinds({"none"}));
  EXPECT_EQ(changes.at(1).at(0).toStringList(), kinds({"wifi", "mobile"}));
  EXPECT_EQ(changes.at(2).at(0).toStringList(), kinds({"mobile", "wifi"}));
  EXPECT_EQ(changes.at(3).at(0).toStringList(), kinds({}));
  EXPECT_EQ(watcher.lastDelivered(), kinds({}));
}

// Uses the real network backend, so the result depends on the machine and only its form can be
// checked.
TEST(Connectivity, ThePlatformSourceReportsOneKnownKindOrNothing) {
  NetworkInformationSource source;
  const QStringList now = source.currentKinds();
  if (!source.hasBackend()) {
    EXPECT_TRUE(now.isEmpty());  // no backend: online
    return;
  }
  const QStringList known{connection_kind::wifi,   connection_kind::ethernet,
                          connection_kind::mobile, connection_kind::bluetooth,
                          connection_kind::other,  connection_kind::none};
  EXPECT_LE(now.size(), 1);
  for (const QString& kind : now) EXPECT_TRUE(known.contains(kind)) << kind.toStdString();
}

// A watcher over a fake platform, with a probe whose answers the test sets.
class ServerReachTest : public ::testing::Test {
 protected:
  ServerReachTest() {
    auto owned = std::make_unique<FakeConnectivitySource>(kinds({"wifi"}));
    platform = owned.get();
    watcher = std::make_unique<ConnectivityWatcher>(std::move(owned));
  }

  void installProbe() {
    // The probe is a coroutine that reaches its captures through the lambda object, so that object
    // has to stay alive until a started probe has ended.
    watcher->setServerProbe(
        &context,
        [this]() -> QCoro::Task<bool> {
          ++probes;
          co_return serverAnswers;
        },
        clock);
  }
  // Lets started probes finish.
  void settle() { QCoreApplication::processEvents(); }

  // Members are destroyed in reverse order, so the watcher goes before the clock and the context
  // it was given.
  test::FakeClock clock;
  QObject context;
  FakeConnectivitySource* platform = nullptr;
  std::unique_ptr<ConnectivityWatcher> watcher;
  bool serverAnswers = true;
  int probes = 0;
};

TEST_F(ServerReachTest, TheServerDecidesAndThePlatformOnlyHints) {
  struct Case {
    const char* name;
    QStringList platformNow;
    bool withProbe;
    bool probeAnswers;
    bool offline;
  };
  const Case cases[] = {
      // The OS says "no network", but the server on the LAN answers.
      {"none, server answers", kinds({"none"}), true, true, false},
      {"none, server silent", kinds({"none"}), true, false, true},
      // Nothing to ask: the platform's word stands.
      {"none, no probe", kinds({"none"}), false, false, true},
      {"wifi, no probe", kinds({"wifi"}), false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto owned = std::make_unique<FakeConnectivitySource>(c.platformNow);
    ConnectivityWatcher w(std::move(owned));
    serverAnswers = c.probeAnswers;
    if (c.withProbe) {
      w.setServerProbe(
          &context, [this]() -> QCoro::Task<bool> { co_return serverAnswers; }, clock);
    }
    // The clock does not move here, so the two "none" cases can differ only because a probe is
    // asked without waiting for an interval.
    settle();
    EXPECT_EQ(isOfflineList(w.currentKinds()), c.offline);
  }
}

TEST_F(ServerReachTest, AnUnansweredRequestIsOfflineUntilAProbeOnAGrowingIntervalAnswers) {
  installProbe();
  QSignalSpy changes(watcher.get(), &ConnectivityWatcher::connectivityChanged);

  // The first answer of a session taken as online tells nobody anything.
  watcher->reportServerAnswered();
  EXPECT_EQ(changes.count(), 0);

  serverAnswers = false;
  watcher->reportServerSilent();
  // Checked without running the event loop: the report of silence takes effect within the call.
  ASSERT_EQ(changes.count(), 1);
  EXPECT_EQ(changes.at(0).at(0).toStringList(), kinds({"none"}));
  EXPECT_EQ(watcher->currentKinds(), kinds({"none"}));

  // 2 s, 4 s, 8 s ... never more than a minute apart.
  const std::chrono::milliseconds expected[] = {std::chrono::seconds(2),  std::chrono::seconds(4),
                                                std::chrono::seconds(8),  std::chrono::seconds(16),
                                                std::chrono::seconds(32), std::chrono::seconds(60),
                                                std::chrono::seconds(60)};
  // Each failed probe doubles the wait until 32 s; the next doubling would give 64 s and is cut to
  // 60 s. Stopping 1 ms short must start no probe, and the last millisecond must start exactly
  // one.
  for (const auto delay : expected) {
    ASSERT_EQ(watcher->nextProbeDelay(), delay);
    const int before = probes;
    clock.advance(delay - std::chrono::milliseconds(1));
    settle();
    EXPECT_EQ(probes, before);
    clock.advance(std::chrono::milliseconds(1));
    settle();
    EXPECT_EQ(probes, before + 1);
  }
  EXPECT_EQ(changes.count(), 1);  // still offline: nothing new to deliver

  serverAnswers = true;
  clock.advance(std::chrono::seconds(60));
  settle();
  ASSERT_EQ(changes.count(), 2);
  // Once the server answers, the platform's own list is delivered again in place of "none".
  EXPECT_EQ(changes.at(1).at(0).toStringList(), kinds({"wifi"}));
  EXPECT_EQ(watcher->serverReach(), ServerReach::answering);
  EXPECT_FALSE(watcher->nextProbeDelay());

  // A later silence starts the growth over.
  watcher->reportServerSilent();
  // The wait had reached 60 s before the answer, so 2 s here shows that the answer reset it.
  EXPECT_EQ(watcher->nextProbeDelay(), std::chrono::seconds(2));
  // A request that gets a reply ends it at once, without waiting for a probe.
  watcher->reportServerAnswered();
  // The four deliveries are none, wifi, none, wifi.
  EXPECT_EQ(changes.count(), 4);
  EXPECT_FALSE(watcher->nextProbeDelay());
}

TEST_F(ServerReachTest, APlatformChangeAsksTheServerAtOnceAndAStaleProbeDoesNotOverrule) {
  installProbe();
  QSignalSpy changes(watcher.get(), &ConnectivityWatcher::connectivityChanged);

  // The OS loses its network, but the server still answers: online.
  platform->report(kinds({"none"}));
  settle();
  EXPECT_EQ(probes, 1);
  ASSERT_EQ(changes.count(), 1);
  // The platform's "none" cannot be passed on, since it would read as offline, so an empty list is
  // delivered instead.
  EXPECT_EQ(changes.at(0).at(0).toStringList(), QStringList());

  // A probe that ends after a fresher report leaves that report standing.
  test::Gate gate;
  // The closed gate holds the probe halfway, which lets a newer report arrive while it is still
  // running.
  gate.close();
  watcher->setServerProbe(
      &context,
      [&gate]() -> QCoro::Task<bool> {
        co_await gate.wait();
        co_return false;
      },
      clock);
  platform->report(kinds({"ethernet"}));
  // The probe is already waiting without a turn of the event loop, so the platform change starts
  // it at once.
  ASSERT_EQ(gate.waiting(), 1u);
  watcher->reportServerAnswered();
  // The released probe now returns false. That answer is older than the reported reply and has to
  // be discarded, or the state would drop to offline.
  gate.open();
  test::waitUntil([&] { return changes.count() >= 2; });
  settle();
  EXPECT_EQ(watcher->serverReach(), ServerReach::answering);
  EXPECT_EQ(changes.last().at(0).toStringList(), kinds({"ethernet"}));

  // A probe whose context is gone is not asked.
  watcher->setServerProbe(&context, {}, clock);
  // Passing an empty function removes the probe, although the context object still exists.
  EXPECT_FALSE(watcher->hasServerProbe());
}

}  // namespace
}  // namespace hc
