#include "core/async.h"
#include "core/clock.h"
#include "core/errors.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace hc {
namespace {

using namespace std::chrono_literals;

TEST(FakeClock, FiresCallsInTimeOrderAndSkipsCancelledOnes) {
  test::FakeClock clock;
  QStringList fired;
  clock.schedule(300ms, nullptr, [&] { fired << QStringLiteral("c"); });
  auto b = clock.schedule(200ms, nullptr, [&] { fired << QStringLiteral("b"); });
  clock.schedule(100ms, nullptr, [&] { fired << QStringLiteral("a"); });
  clock.cancel(b);
  clock.advance(250ms);
  EXPECT_EQ(fired, (QStringList{QStringLiteral("a")}));
  clock.advance(50ms);
  EXPECT_EQ(fired, (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
}

TEST(FakeClock, DestroyedContextCancelsTheCall) {
  test::FakeClock clock;
  bool fired = false;
  auto* context = new QObject();
  clock.schedule(10ms, context, [&] { fired = true; });
  delete context;
  clock.advance(20ms);
  EXPECT_FALSE(fired);
}

TEST(ClockTimer, DebounceRestartsAndRepeatingTimerRepeats) {
  test::FakeClock clock;
  ClockTimer debounce(clock, 350ms, false);
  QSignalSpy spy(&debounce, &ClockTimer::timeout);
  debounce.start();
  clock.advance(300ms);
  debounce.start();  // a keystroke restarts the wait
  clock.advance(300ms);
  EXPECT_EQ(spy.count(), 0);
  clock.advance(50ms);
  EXPECT_EQ(spy.count(), 1);
  EXPECT_FALSE(debounce.isActive());

  ClockTimer poll(clock, 60000ms, true);
  QSignalSpy pollSpy(&poll, &ClockTimer::timeout);
  poll.start();
  clock.advance(180000ms);
  EXPECT_EQ(pollSpy.count(), 3);
  poll.stop();
  clock.advance(60000ms);
  EXPECT_EQ(pollSpy.count(), 3);
}

QCoro::Task<> sleeper(Clock& clock, QStringList& trace) {
  trace << QStringLiteral("start");
  co_await sleepFor(clock, 1000ms);
  trace << QStringLiteral("woke");
}

TEST(SleepFor, ResumesWhenTheFakeClockPassesTheDeadline) {
  test::FakeClock clock;
  QStringList trace;
  fireAndForget(sleeper(clock, trace));
  EXPECT_EQ(trace, QStringList{QStringLiteral("start")});
  clock.advance(999ms);
  EXPECT_EQ(trace.size(), 1);
  clock.advance(1ms);
  EXPECT_EQ(trace, (QStringList{QStringLiteral("start"), QStringLiteral("woke")}));
}

QCoro::Task<> thrower(Clock& clock) {
  co_await sleepFor(clock, 10ms);
  throw std::runtime_error("late failure");
}

TEST(FireAndForget, EscapingExceptionGoesToTheUncaughtHandler) {
  test::FakeClock clock;
  std::vector<std::string> seen;
  auto previous = setUncaughtErrorHandler(
      [&](std::exception_ptr e, std::string) { seen.push_back(errorText(e)); });
  fireAndForget(thrower(clock));
  EXPECT_TRUE(seen.empty());
  clock.advance(10ms);
  EXPECT_EQ(seen, std::vector<std::string>{"late failure"});
  setUncaughtErrorHandler(previous);
}

TEST(Launch, KeepsTheCallableAliveAcrossSuspension) {
  test::FakeClock clock;
  QString result;
  {
    QString captured = QStringLiteral("kept");
    launch([&clock, &result, captured]() -> QCoro::Task<> {
      co_await sleepFor(clock, 5ms);
      result = captured;  // the closure must still exist here
    });
  }
  clock.advance(5ms);
  EXPECT_EQ(result, QStringLiteral("kept"));
}

}  // namespace
}  // namespace hc
