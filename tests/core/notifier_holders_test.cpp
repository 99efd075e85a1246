// Notifier holders on the fake clock: created on first use, shared, released
// after the last watcher, held for a time, one per key, or kept for the run.

#include "core/notifier_holders.h"

#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <QObject>

#include <memory>

namespace hc {
namespace {

using namespace std::chrono_literals;

// A notifier that counts how many of its kind were made and still live.
class CountingNotifier : public QObject {
 public:
  // The key defaults to 0 so that holders without keys can use the same class.
  explicit CountingNotifier(int key = 0) : key(key) {
    ++made;
    ++alive;
  }
  ~CountingNotifier() override { --alive; }
  int key;
  int loads = 0;
  // Static, so the counts cover every instance and survive from one test to the next.
  static inline int made = 0;
  static inline int alive = 0;
};

class NotifierHolderTest : public ::testing::Test {
 protected:
  // Clears what an earlier test counted, before the test makes its first notifier.
  NotifierHolderTest() {
    CountingNotifier::made = 0;
    CountingNotifier::alive = 0;
  }
  // A step of no length fires what is due at the present moment, which includes the release that a
  // holder puts off when its last watcher goes.
  void nextTurn() { clock.advance(0ms); }

  test::FakeClock clock;
};

TEST_F(NotifierHolderTest, WatchersShareOneNotifierThatGoesAfterTheLast) {
  NotifierHolder<CountingNotifier> holder([] { return std::make_unique<CountingNotifier>(); },
                                          {.clock = &clock});
  EXPECT_EQ(holder.peek(), nullptr) << "nothing before first use";
  auto screen = std::make_unique<QObject>();
  auto sheet = std::make_unique<QObject>();
  // The watch ends with the QObject, so destroying the object is enough and no unwatch call is
  // needed.
  CountingNotifier& first = holder.watch(screen.get());
  first.loads = 3;
  EXPECT_EQ(&holder.watch(sheet.get()), &first);
  EXPECT_EQ(&holder.watch(sheet.get()), &first) << "watching twice counts once";
  EXPECT_EQ(CountingNotifier::made, 1);

  // The sheet was watched twice; one destruction must take away all of its share and leave the
  // screen's.
  sheet.reset();
  nextTurn();
  EXPECT_EQ(holder.peek(), &first) << "the screen still watches";

  screen.reset();
  EXPECT_EQ(holder.peek(), &first) << "not inside the watcher's destructor";
  nextTurn();
  EXPECT_EQ(holder.peek(), nullptr);
  EXPECT_EQ(CountingNotifier::alive, 0);

  // The next watcher starts from a fresh notifier.
  QObject again;
  // The first notifier had loads set to 3, so 0 here shows that nothing was carried over.
  EXPECT_EQ(holder.watch(&again).loads, 0);
  EXPECT_EQ(CountingNotifier::made, 2);
}

TEST_F(NotifierHolderTest, AScreenReplacingAnotherInTheSameTurnKeepsTheNotifier) {
  NotifierHolder<CountingNotifier> holder([] { return std::make_unique<CountingNotifier>(); },
                                          {.clock = &clock});
  auto old = std::make_unique<QObject>();
  CountingNotifier* kept = &holder.watch(old.get());
  // No turn passes between this and the next watch. The release is already pending at that point
  // and must find the new watcher when it runs.
  old.reset();
  QObject replacement;
  EXPECT_EQ(&holder.watch(&replacement), kept);
  nextTurn();
  EXPECT_EQ(holder.peek(), kept);
  EXPECT_EQ(CountingNotifier::made, 1);
}

TEST_F(NotifierHolderTest, ReadWithoutWatchingLastsUntilTheNextTurn) {
  NotifierHolder<CountingNotifier> holder([] { return std::make_unique<CountingNotifier>(); },
                                          {.clock = &clock});
  // Reading adds no watcher, so the reference is good only until the next turn; code that needs
  // the notifier longer has to watch.
  CountingNotifier& read = holder.read();
  EXPECT_EQ(holder.peek(), &read);
  nextTurn();
  EXPECT_EQ(holder.peek(), nullptr);
  EXPECT_EQ(CountingNotifier::alive, 0);
}

// Kept at least the hold time from creation, then as long as it is watched.
TEST_F(NotifierHolderTest, HoldTimeKeepsAnUnwatchedNotifierFromItsCreation) {
  // The hold runs on the same fake clock, so ten minutes pass in a single step.
  KeyedNotifierHolder<qint64, CountingNotifier> holder(
      [](qint64 id) { return std::make_unique<CountingNotifier>(int(id)); },
      {.holdFor = 10min, .clock = &clock});
  {
    QObject workspace;
    // The only watcher dies at the end of this block, and from then on just the hold keeps the
    // notifier.
    holder.watch(41, &workspace).loads = 1;
  }
  clock.advance(9min);
  ASSERT_NE(holder.peek(41), nullptr) << "reopened within the hold: same state";
  EXPECT_EQ(holder.peek(41)->loads, 1);
  // 9 + 1 minutes since creation reaches the ten of the hold.
  clock.advance(1min);
  EXPECT_EQ(holder.peek(41), nullptr) << "released when the hold ends unwatched";

  // Watched when the hold ends: it stays until the watcher goes.
  auto screen = std::make_unique<QObject>();
  holder.watch(42, screen.get());
  // 15 minutes is past the hold, so the watcher alone keeps the notifier now, and after it goes
  // the next turn releases it.
  clock.advance(15min);
  EXPECT_NE(holder.peek(42), nullptr);
  screen.reset();
  nextTurn();
  EXPECT_EQ(holder.peek(42), nullptr);
  EXPECT_EQ(CountingNotifier::alive, 0);
}

TEST_F(NotifierHolderTest, KeysHaveTheirOwnNotifiersAndUnwatchSwitchesBetweenThem) {
  KeyedNotifierHolder<QString, CountingNotifier> holder(
      [](const QString& id) { return std::make_unique<CountingNotifier>(id.toInt()); },
      {.clock = &clock});
  QObject dossier;
  QObject preview;
  CountingNotifier& seven = holder.watch(QStringLiteral("7"), &dossier);
  EXPECT_EQ(&holder.watch(QStringLiteral("7"), &preview), &seven) << "same patient, same notifier";
  // The preview now watches two keys at once; watching a new key does not end the watch on the old
  // one.
  CountingNotifier& eight = holder.watch(QStringLiteral("8"), &preview);
  EXPECT_NE(&eight, &seven);
  // The factory receives the key, so "8" arrives as the number 8.
  EXPECT_EQ(eight.key, 8);

  // The preview turns to another patient: 8 goes, 7 stays with the dossier.
  holder.unwatch(QStringLiteral("8"), &preview);
  holder.unwatch(QStringLiteral("8"), &preview);  // twice does nothing more
  nextTurn();
  EXPECT_EQ(holder.peek(QStringLiteral("8")), nullptr);
  // The preview never left key 7 and the dossier watches it too, so ending the watch on 8 must not
  // touch it.
  EXPECT_EQ(holder.peek(QStringLiteral("7")), &seven);
  EXPECT_EQ(holder.size(), 1u);
}

TEST_F(NotifierHolderTest, FailingFactoryLeavesNothingBehind) {
  bool fail = true;
  NotifierHolder<CountingNotifier> holder(
      [&fail]() -> std::unique_ptr<CountingNotifier> {
        // Thrown before anything is made, so the holder gets no notifier to store.
        if (fail) throw std::runtime_error("repository missing");
        return std::make_unique<CountingNotifier>();
      },
      {.clock = &clock});
  QObject screen;
  EXPECT_THROW(holder.watch(&screen), std::runtime_error);
  EXPECT_EQ(holder.peek(), nullptr);
  fail = false;
  // The same watcher tries again, so the failed attempt must not have left it registered or
  // blocked a new creation.
  EXPECT_NO_THROW(holder.watch(&screen));
}

TEST_F(NotifierHolderTest, LifelongNotifierOutlivesEveryWatcherAndGoesWithItsHolder) {
  {
    LifelongNotifierHolder<CountingNotifier> holder(
        [] { return std::make_unique<CountingNotifier>(); });
    EXPECT_EQ(holder.peek(), nullptr);
    CountingNotifier& board = holder.get();
    // The application is the parent, yet the holder still deletes the notifier at the end of this
    // block, as the count of living ones shows.
    EXPECT_EQ(board.parent(), QCoreApplication::instance());
    // No watcher exists, and a whole day on the clock still releases nothing.
    clock.advance(24h);
    EXPECT_EQ(&holder.get(), &board);
    EXPECT_EQ(CountingNotifier::made, 1);
  }
  EXPECT_EQ(CountingNotifier::alive, 0);
}

TEST_F(NotifierHolderTest, DestroyedHolderTakesItsNotifiersAndTimersWithIt) {
  // Kept by pointer so that the holder can be destroyed while the watching screen and the clock
  // live on.
  auto holder = std::make_unique<KeyedNotifierHolder<int, CountingNotifier>>(
      [](int id) { return std::make_unique<CountingNotifier>(id); },
      NotifierHoldOptions{.holdFor = 1min, .clock = &clock});
  QObject screen;
  holder->watch(1, &screen);
  // Key 1 has a watcher and key 2 only its hold, so the holder goes with both kinds pending.
  holder->read(2);
  holder.reset();
  EXPECT_EQ(CountingNotifier::alive, 0);
  clock.advance(2min);  // no timer reaches the holder
}

}  // namespace
}  // namespace hc
