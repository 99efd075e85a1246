// Keyed asynchronous values: the first watch loads, invalidation loads again
// (the latest load deciding), failures are kept in the state, and a value
// goes with its last watcher.

#include "core/keyed_async_holder.h"

#include "support/await.h"
#include "support/fake_clock.h"
#include "support/gate.h"

#include <gtest/gtest.h>

#include <QList>
#include <QObject>

#include <map>
#include <memory>
#include <stdexcept>

namespace hc {
namespace {

using namespace std::chrono_literals;
using Values = QList<int>;

// A loader whose answers the test sets per key; each call waits at the
// gate of its key first, so the test decides when a load ends.
struct ScriptedLoader {
  std::map<int, Values> answers;
  std::map<int, std::unique_ptr<test::Gate>> gates;
  std::map<int, int> calls;
  bool fail = false;

  // Makes the gate of a key on first use. A gate that no test has closed lets loads straight
  // through, so a test closes it before starting a load it wants to hold.
  test::Gate& gate(int key) {
    auto& slot = gates[key];
    if (!slot) slot = std::make_unique<test::Gate>();
    return *slot;
  }
};

// Joins the holder to the scripted loader and a fake clock. The holder is declared last, because
// it is given the clock's address and its loader reads the script; it is also destroyed first.
class KeyedAsyncHolderTest : public ::testing::Test {
 protected:
  KeyedAsyncHolderTest()
      : holder(
            [this](int key) -> QCoro::Task<Values> {
              // The local reference is taken before the coroutine suspends. A coroutine lambda
              // reaches its captures through the lambda object, so after the wait the body uses
              // just its own locals.
              ScriptedLoader& script = loader;
              ++script.calls[key];
              // The answer and the failure flag are copied before the wait. A load therefore ends
              // with what was scripted when it started, and later changes affect later loads.
              const Values answer = script.answers[key];
              const bool fail = script.fail;
              co_await script.gate(key).wait();
              if (fail) throw std::runtime_error("box unreadable");
              co_return answer;
            },
            {.clock = &clock}) {}

  // Advances by no time at all, which still runs the work due now. The tests need it after a
  // watcher dies, before they check that its value is gone.
  void nextTurn() { clock.advance(0ms); }

  test::FakeClock clock;
  ScriptedLoader loader;
  KeyedAsyncHolder<int, Values> holder;
};

TEST_F(KeyedAsyncHolderTest, FirstWatchLoadsAndAReloadKeepsTheValueOnShow) {
  loader.answers[7] = {1, 2};
  // Closed before the watch, since watching starts the load at once.
  loader.gate(7).close();
  QObject screen;
  auto& entries = holder.watch(7, &screen);
  int changes = 0;
  QObject::connect(&entries, &AsyncValueSignals::changed, [&] { ++changes; });
  EXPECT_EQ(entries.state().phase(), AsyncPhase::loading);
  EXPECT_TRUE(entries.state().isLoading);

  loader.gate(7).open();
  ASSERT_TRUE(test::waitUntil([&] { return !entries.state().isLoading; }));
  EXPECT_EQ(entries.state().phase(), AsyncPhase::data);
  EXPECT_EQ(*entries.state().value, (Values{1, 2}));
  // The signal was connected after loading had begun, so the one change counted is the arrival of
  // the value.
  EXPECT_EQ(changes, 1);

  // A save: the value loads again and the old one stays on show meanwhile.
  loader.answers[7] = {3, 1, 2};
  loader.gate(7).close();
  holder.invalidate(7);
  EXPECT_TRUE(entries.state().isLoading);
  // The phase stays data while isLoading is true, so a screen has to look at isLoading to show
  // that a reload is running.
  EXPECT_EQ(entries.state().phase(), AsyncPhase::data);
  EXPECT_EQ(*entries.state().value, (Values{1, 2}));
  loader.gate(7).open();
  ASSERT_TRUE(test::waitUntil([&] { return !entries.state().isLoading; }));
  EXPECT_EQ(*entries.state().value, (Values{3, 1, 2}));
  EXPECT_EQ(loader.calls[7], 2);
  EXPECT_EQ(&holder.watch(7, &screen), &entries) << "watching again loads nothing";
  EXPECT_EQ(loader.calls[7], 2);
}

// The first load started with the answer {10} and the second with {20}. What decides is the order
// of starting, not of finishing.
TEST_F(KeyedAsyncHolderTest, OverlappingLoadsShowTheLatestStarted) {
  loader.answers[1] = {10};
  loader.gate(1).close();
  QObject screen;
  auto& entries = holder.watch(1, &screen);
  // The first load still waits at the gate; the second is answered at once.
  loader.answers[1] = {20};
  auto& gate = loader.gate(1);
  gate.open();
  holder.invalidate(1);
  ASSERT_TRUE(test::waitUntil([&] { return !entries.state().isLoading; }));
  // Both have ended now; the older answer, resumed last, is dropped.
  ASSERT_TRUE(test::waitUntil([&] { return gate.waiting() == 0; }));
  // Lets a resumed load deliver its answer. Without this turn the check could pass before the
  // older answer had a chance to overwrite the newer.
  QCoreApplication::processEvents();
  EXPECT_EQ(*entries.state().value, (Values{20}));
}

TEST_F(KeyedAsyncHolderTest, AFailureIsKeptAndTheNextSuccessDropsIt) {
  loader.answers[3] = {5};
  QObject screen;
  auto& entries = holder.watch(3, &screen);
  ASSERT_TRUE(test::waitUntil([&] { return !entries.state().isLoading; }));

  loader.fail = true;
  holder.invalidate(3);
  ASSERT_TRUE(test::waitUntil([&] { return !entries.state().isLoading; }));
  EXPECT_EQ(entries.state().phase(), AsyncPhase::error);
  EXPECT_EQ(entries.state().errorMessage(), QStringLiteral("box unreadable"));
  // The error phase and the old value exist side by side, so a screen can show both.
  EXPECT_EQ(*entries.state().value, (Values{5})) << "the previous value is kept";

  loader.fail = false;
  holder.invalidate(3);
  ASSERT_TRUE(test::waitUntil([&] { return !entries.state().isLoading; }));
  EXPECT_EQ(entries.state().phase(), AsyncPhase::data);
  EXPECT_TRUE(entries.state().errorMessage().isEmpty());
}

TEST_F(KeyedAsyncHolderTest, KeysAreApartAndAValueGoesWithItsLastWatcher) {
  loader.answers[1] = {1};
  loader.answers[2] = {2};
  auto screen = std::make_unique<QObject>();
  auto& first = holder.watch(1, screen.get());
  QObject other;
  auto& second = holder.watch(2, &other);
  ASSERT_TRUE(
      test::waitUntil([&] { return !first.state().isLoading && !second.state().isLoading; }));
  EXPECT_EQ(*first.state().value, (Values{1}));
  EXPECT_EQ(*second.state().value, (Values{2}));

  holder.invalidate(2);
  EXPECT_FALSE(first.state().isLoading) << "invalidating one key leaves the others";

  // Destroying the watching object is what releases key 1. The reference named first must not be
  // used from here on, because its value goes in the next turn.
  screen.reset();
  nextTurn();
  EXPECT_EQ(holder.peek(1), nullptr);
  holder.invalidate(1);
  EXPECT_EQ(loader.calls[1], 1) << "nothing to load without a living value";

  loader.gate(1).close();
  QObject again;
  auto& fresh = holder.watch(1, &again);
  EXPECT_TRUE(fresh.state().isLoading) << "the next visit loads again";
  // Unlike a reload, a new visit has no earlier value to show while it waits.
  EXPECT_FALSE(fresh.state().value) << "from nothing";
  EXPECT_EQ(loader.calls[1], 2);
  loader.gate(1).open();
  // Key 2 has been loading since its invalidation above, so both are awaited before the test ends.
  ASSERT_TRUE(
      test::waitUntil([&] { return !fresh.state().isLoading && !second.state().isLoading; }));
}

TEST_F(KeyedAsyncHolderTest, ALoadThatOutlivesItsValueIsDropped) {
  loader.answers[4] = {4};
  loader.gate(4).close();
  {
    // The screen lives just for this block and dies while its load is still held at the gate.
    QObject screen;
    holder.watch(4, &screen);
  }
  nextTurn();
  EXPECT_EQ(holder.peek(4), nullptr);
  loader.gate(4).open();
  ASSERT_TRUE(test::waitUntil([&] { return loader.gate(4).waiting() == 0; }));
  QCoreApplication::processEvents();
  // The late answer must not bring an entry back for a key that nobody watches.
  EXPECT_EQ(holder.size(), 0u);
}

}  // namespace
}  // namespace hc
