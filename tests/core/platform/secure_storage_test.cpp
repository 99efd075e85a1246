/*
 * Checks that a storage read with a time limit yields exactly one result: the value, the storage's
 * own failure, or a time-out. The fake storage delays its answers on the same fake clock that
 * drives the limit, so a test moves both by advancing the clock. capture() runs the read and
 * writes its end into an Outcome, which the tests inspect between steps.
 */
#include "core/platform/secure_storage.h"
#include "core/errors.h"
#include "support/fake_clock.h"
#include "support/fake_secure_storage.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace std::chrono_literals;
using test::FakeClock;
using test::FakeSecureStorage;

// The outcome of a task driven by the fake clock alone (no event loop).
struct Outcome {
  // Separates a read still waiting from one that ended with no value, since value is empty in
  // both.
  bool done = false;
  std::optional<QString> value;
  std::exception_ptr error;
};

// Catches everything, so a failure becomes data in out; done is set last, after value or error.
QCoro::Task<> capture(QCoro::Task<std::optional<QString>> task, Outcome& out) {
  try {
    out.value = co_await std::move(task);
  } catch (...) {
    out.error = std::current_exception();
  }
  out.done = true;
}

template <typename E>
bool failedWith(const Outcome& out) {
  if (!out.error) return false;
  try {
    std::rethrow_exception(out.error);
  } catch (const E&) {
    return true;
  } catch (...) {
    return false;
  }
}

class ReadWithTimeoutTest : public ::testing::Test {
 protected:
  // `out` must outlive the read.
  void start(const QString& key, Outcome& out) {
    // QCoro tasks start at once and go on after the task object is gone, so the read stays pending
    // until the clock moves it.
    capture(readWithTimeout(storage, key, kSecureReadTimeout, clock), out);
  }
  FakeClock clock;
  std::shared_ptr<FakeSecureStorage> storage = std::make_shared<FakeSecureStorage>(&clock);
};

TEST_F(ReadWithTimeoutTest, AnswersBeforeTheLimitPassThroughAndStopTheTimer) {
  storage->values.insert(QStringLiteral("k"), QStringLiteral("v"));
  storage->delay = 14999ms;
  Outcome stored;
  Outcome missing;
  start(QStringLiteral("k"), stored);
  start(QStringLiteral("none"), missing);
  clock.advance(14999ms);
  ASSERT_TRUE(stored.done && missing.done);
  EXPECT_EQ(stored.value, QStringLiteral("v"));
  EXPECT_FALSE(stored.error);
  EXPECT_EQ(missing.value, std::nullopt);
  EXPECT_FALSE(missing.error);
  EXPECT_EQ(clock.pendingCount(), 0u);  // the time-outs were cancelled
}

TEST_F(ReadWithTimeoutTest, ReadFailureBeforeTheLimitIsRethrown) {
  storage->failingKeys.insert(QStringLiteral("k"));
  storage->delay = 3s;
  Outcome out;
  start(QStringLiteral("k"), out);
  EXPECT_FALSE(out.done);
  clock.advance(3s);
  ASSERT_TRUE(out.done);
  EXPECT_TRUE(failedWith<SecureStorageError>(out));
}

TEST_F(ReadWithTimeoutTest, SlowReadTimesOutAtFifteenSecondsAndItsLateAnswerIsDropped) {
  storage->values.insert(QStringLiteral("k"), QStringLiteral("v"));
  storage->delay = 40s;
  Outcome out;
  start(QStringLiteral("k"), out);
  clock.advance(14999ms);
  EXPECT_FALSE(out.done);
  // 14999 ms plus 1 ms reaches the limit exactly; the storage would answer at 40 s.
  clock.advance(1ms);
  ASSERT_TRUE(out.done);
  EXPECT_TRUE(failedWith<TimeoutError>(out));
  EXPECT_FALSE(out.value);
  clock.advance(30s);  // the read answers now: nothing changes, nothing crashes
  EXPECT_TRUE(failedWith<TimeoutError>(out));
  EXPECT_FALSE(out.value);
}

TEST_F(ReadWithTimeoutTest, HangingReadTimesOutAndKeepsTheStorageAliveUntilItEnds) {
  storage->hangingReads.insert(QStringLiteral("k"));
  Outcome out;
  start(QStringLiteral("k"), out);
  std::weak_ptr<FakeSecureStorage> watch = storage;
  // Moving the pointer empties the fixture's member, so after held.reset() only the unfinished
  // read can keep the storage alive.
  auto held = std::move(storage);  // the test lets go of the store ...
  clock.advance(15s);
  ASSERT_TRUE(out.done);
  EXPECT_TRUE(failedWith<TimeoutError>(out));
  held.reset();
  ASSERT_FALSE(watch.expired());  // ... but the abandoned read still holds it
  // Ending the read lets go of the last reference, yet the result stays the time-out.
  watch.lock()->releaseHangingReads();
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(failedWith<TimeoutError>(out));
}

}  // namespace
}  // namespace hc
