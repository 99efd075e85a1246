// The waiting-room board on a fake clock: the wait texts, the clock, what
// the board shows of the desk's queue, and its refresh over the server and
// the local-network hub as the network comes and goes.

#include "front_desk_widgets_fixture.h"

#include "features/reception/ui/queue_tv_screen.h"

#include <QUdpSocket>
#include <QVariantAnimation>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::ServerJson;

class QueueTvScreenTest : public test::FrontDeskWidgetsFixture {
 protected:
  // The board was given raw pointers to the notifier and the clock, so it goes before the base
  // fixture is torn down. A test that never opened one leaves the pointer null, and deleting null
  // does nothing.
  void TearDown() override {
    delete board;
    FrontDeskWidgetsFixture::TearDown();
  }

  // Points discovery at the loopback address instead of a real broadcast. The HTTP port is the
  // fixture hub's in each case, so a test chooses through the discovery port alone whether anyone
  // answers. The 2 s wait runs on the fake clock and ends when a test advances it.
  HubClientOptions hubClient(quint16 discoveryPort) {
    HubClientOptions o;
    o.broadcastAddress = QHostAddress::LocalHost;
    o.discoveryPort = discoveryPort;
    o.httpPort = hub->httpPort();
    o.discoveryWait = 2s;
    o.clock = &clock;
    return o;
  }
  QueueTvScreen* open(quint16 discoveryPort) {
    board = new QueueTvScreen(notifier.get(), &clock, hubClient(discoveryPort), &host);
    board->resize(host.size());
    board->show();
    return board;
  }
  qsizetype liveLoads() const { return requests("GET", "/api/queue/live/"); }
  // Collects the texts of all labels with one object name, in the order they are found. Tests
  // compare the whole list, so a missing, extra or misplaced row fails.
  QStringList texts(const char* name) const {
    QStringList found;
    for (const QLabel* label : board->findChildren<QLabel*>(QString::fromLatin1(name)))
      found << label->text();
    return found;
  }

  // Becomes null by itself if the host, its parent, deletes the board first.
  QPointer<QueueTvScreen> board;
};

TEST(QueueEtaText, EachPatientAheadCountsAQuarterOfAnHour) {
  EXPECT_EQ(queueEtaText(0), u"تجهز، دورك هو القادم فور خروج المريض!"_s);
  EXPECT_EQ(queueEtaText(1), u"الوقت المقدر: 15 دقيقة"_s);
  EXPECT_EQ(queueEtaText(2), u"الوقت المقدر: 30 دقيقة"_s);
  EXPECT_EQ(queueEtaText(7), u"الوقت المقدر: 105 دقيقة"_s);
}

TEST_F(QueueTvScreenTest, TheClockShowsTheLocalTimeEverySecond) {
  clock.setNow(QDateTime(QDate(2026, 1, 15), QTime(21, 5, 9), Qt::LocalTime));
  QueueTvClock tvClock(clock);
  // The label stays empty until the widget is shown, which the next two lines rely on.
  EXPECT_TRUE(tvClock.text().isEmpty());
  tvClock.show();
  EXPECT_EQ(tvClock.text(), u"21:05:09"_s);
  clock.advance(1s);
  EXPECT_EQ(tvClock.text(), u"21:05:10"_s);
  // The jump to the next day shows that the text is read from the clock on each tick, not counted
  // up: 00:00:59 plus one second must carry into 00:01:00.
  clock.setNow(QDateTime(QDate(2026, 1, 16), QTime(0, 0, 59), Qt::LocalTime));
  clock.advance(1s);
  EXPECT_EQ(tvClock.text(), u"00:01:00"_s);
}

TEST_F(QueueTvScreenTest, TheBoardShowsTheFirstSessionAndTheWaitingListWithTheirWaits) {
  Json late = row(14, 6, "waiting", "Layla Omar", "");
  late["time_slot"] = "";
  // Two sessions are with a doctor, yet the expectations below find one card, that of the first.
  // The total of 5 is these two plus the three waiting.
  serveQueue(Json::array({row(11, 3, "with_doctor", "Omar Saleh", ""),
                          row(15, 7, "with_doctor", "Second Session", "")}),
             Json::array({row(12, 4, "waiting", "Huda Ali", ""),
                          row(13, 5, "scheduled", "Sami Noor", ""), late}),
             5);
  open(hub->discoveryPort());
  ASSERT_TRUE(test::waitUntil([this] { return notifier->state().waiting.size() == 3; }));
  settle();
  EXPECT_EQ(board->findChildren<QWidget*>(u"tvServingCard"_s).size(), 1);
  EXPECT_EQ(texts("tvServingNumber"), QStringList{u"#3"_s});
  EXPECT_EQ(texts("tvServingName"), QStringList{u"Omar Saleh"_s});
  EXPECT_EQ(texts("tvServingDoctor"), QStringList{u"العيادة: د. Amal Nasser"_s});
  EXPECT_EQ(board->servingTransition()->duration(), 800);
  EXPECT_EQ(texts("tvWaitingCount"), QStringList{u"المنتظرون: 3"_s});
  EXPECT_EQ(texts("tvWaitingName"), (QStringList{u"Huda Ali"_s, u"Sami Noor"_s, u"Layla Omar"_s}));
  EXPECT_EQ(texts("tvWaitingEta"),
            (QStringList{u"تجهز، دورك هو القادم فور خروج المريض!"_s, u"الوقت المقدر: 15 دقيقة"_s,
                         u"الوقت المقدر: 30 دقيقة"_s}));
  // The third row's slot was blanked above, so it shows dashes in place of a time.
  EXPECT_EQ(texts("tvWaitingSlot"), (QStringList{u"09:30"_s, u"09:30"_s, u"--:--"_s}));
  EXPECT_EQ(board->layoutDirection(), Qt::RightToLeft);

  // Every 10 s the desk refreshes; an empty session turns the card idle.
  serveQueue(ServerJson::array(), ServerJson::array(), 0);
  // Taken before the clock moves, so that exactly one more load proves a single refresh for the 10
  // s.
  const qsizetype before = liveLoads();
  clock.advance(10s);
  ASSERT_TRUE(test::waitUntil([&] { return liveLoads() == before + 1; }));
  // The server counts a request before its reply has reached the notifier, so the state needs a
  // wait of its own.
  ASSERT_TRUE(test::waitUntil([this] { return notifier->state().current.empty(); }));
  EXPECT_EQ(board->findChild<QWidget*>(u"tvServingCard"_s), nullptr);
  EXPECT_NE(board->findChild<QWidget*>(u"tvIdleCard"_s), nullptr);
  EXPECT_EQ(texts("tvNoWaiting"), QStringList{u"لا يوجد مرضى في قائمة الانتظار حالياً."_s});
}

TEST_F(QueueTvScreenTest, AFailedDiscoveryIsNotRepeatedUntilTheNetworkReturnsAndGoesAgain) {
  // A bound port that never answers: a search leaves a datagram here, and finds no hub.
  QUdpSocket silent;
  ASSERT_TRUE(silent.bind(QHostAddress::LocalHost, 0));
  // Empties the socket, so that a datagram seen later can only come from a new search.
  const auto drain = [&silent] {
    while (silent.hasPendingDatagrams()) {
      QByteArray datagram(static_cast<int>(silent.pendingDatagramSize()), '\0');
      silent.readDatagram(datagram.data(), datagram.size());
    }
  };
  setOnline(false);
  open(silent.localPort());
  // The search must have been sent before the clock moves, or the 2 s would pass before its wait
  // for an answer began.
  ASSERT_TRUE(test::waitUntil([&] { return silent.hasPendingDatagrams(); }));
  clock.advance(2s);
  ASSERT_TRUE(test::waitUntil([this] {
    return log.contains(
        LogLevel::warning,
        u"Zero-Config: Could not find receptionist local hub on this Wi-Fi network."_s);
  }));
  // Offline, the board stays on the hub side even though it has no address to load from.
  EXPECT_TRUE(board->usingHub());
  EXPECT_EQ(board->hubAddress(), std::nullopt);
  drain();

  // With the 2 s already spent on the search this makes 10 s since the board opened.
  clock.advance(8s);  // the first tick, still offline
  settle();
  // The result is ignored on purpose: this gives a stray datagram 100 ms of real time to arrive
  // before its absence is checked.
  test::waitUntil([&] { return silent.hasPendingDatagrams(); }, 100ms);
  EXPECT_FALSE(silent.hasPendingDatagrams());
  EXPECT_EQ(liveLoads(), 0);

  setOnline(true);  // back online: the server again, and the flag clears
  clock.advance(10s);
  ASSERT_TRUE(test::waitUntil([&] { return liveLoads() == 1; }));
  EXPECT_FALSE(board->usingHub());

  setOnline(false);  // gone again: a new search
  clock.advance(10s);
  EXPECT_TRUE(test::waitUntil([&] { return silent.hasPendingDatagrams(); }));
  // Lets the second search run out its 2 s wait before the test ends.
  clock.advance(2s);
}

TEST_F(QueueTvScreenTest, ComingBackOnlineLeavesTheHubBeforeTheServerLoad) {
  setOnline(false);
  open(hub->discoveryPort());
  ASSERT_TRUE(test::waitUntil([this] { return board->hubAddress().has_value(); }));
  EXPECT_TRUE(board->usingHub());
  EXPECT_EQ(board->hubAddress(), u"127.0.0.1"_s);

  serveQueue(ServerJson::array(), Json::array({row(12, 4, "waiting", "Huda Ali", "")}), 1);
  // The same queue, held back for 100 ms, so that the two checks right after the tick run while
  // the load is still open. They then show that the hub was dropped first and not as a result of
  // the reply.
  server.on("GET", "/api/queue/live/",
            Reply::success({{"current", ServerJson::array()},
                            {"waiting", Json::array({row(12, 4, "waiting", "Huda Ali", "")})},
                            {"total", 1}})
                .after(100ms));
  setOnline(true);
  clock.advance(10s);
  EXPECT_FALSE(board->usingHub());
  EXPECT_EQ(board->hubAddress(), std::nullopt);
  ASSERT_TRUE(test::waitUntil([this] { return notifier->state().waiting.size() == 1; }));
  EXPECT_EQ(texts("tvWaitingName"), QStringList{u"Huda Ali"_s});
}

}  // namespace
}  // namespace hc
