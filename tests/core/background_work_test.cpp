// Work handed to the thread pool: it runs off the main thread while the
// event loop goes on, and its answer or its failure comes back on the main
// thread.

#include "core/background_work.h"

#include "support/await.h"

#include <gtest/gtest.h>

#include <QThread>
#include <QTimer>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace hc {
namespace {

TEST(BackgroundWork, RunsOffTheMainThreadAndAnswersOnIt) {
  QThread* const main = QThread::currentThread();
  std::atomic<QThread*> ranOn{nullptr};
  std::atomic<bool> release{false};
  // The event loop goes on while the work runs: a timer fires and lets the
  // work end.
  QTimer::singleShot(0, [&release] { release = true; });
  QThread* resumedOn = nullptr;
  std::vector<int> rows;
  test::await([&]() -> QCoro::Task<> {
    rows = co_await offMainThread([&ranOn, &release] {
      ranOn = QThread::currentThread();
      while (!release) QThread::usleep(100);
      std::vector<int> built(1000);
      for (int i = 0; i < 1000; ++i) built[static_cast<std::size_t>(i)] = i;
      return built;
    });
    resumedOn = QThread::currentThread();
  }());
  EXPECT_NE(ranOn.load(), main);
  EXPECT_EQ(resumedOn, main);
  ASSERT_EQ(rows.size(), 1000u);
  EXPECT_EQ(rows.back(), 999);
}

TEST(BackgroundWork, AFailureComesBackFromTheAwait) {
  std::string caught;
  test::await([&]() -> QCoro::Task<> {
    try {
      co_await offMainThread([]() -> int { throw std::runtime_error("unreadable reply"); });
    } catch (const std::runtime_error& error) {
      caught = error.what();
    }
  }());
  EXPECT_EQ(caught, "unreadable reply");

  bool ran = false;
  test::await([&]() -> QCoro::Task<> { co_await offMainThread([&ran] { ran = true; }); }());
  EXPECT_TRUE(ran);
}

TEST(BackgroundWork, OnlyAHeavyJobLeavesTheMainThread) {
  QThread* const main = QThread::currentThread();
  // A light job runs in place: its answer is there before the event loop
  // runs again.
  QThread* lightOn = nullptr;
  auto light = offMainThreadIf(false, [&lightOn] {
    lightOn = QThread::currentThread();
    return 7;
  });
  EXPECT_TRUE(light.isReady());
  EXPECT_EQ(lightOn, main);
  EXPECT_EQ(test::await(std::move(light)), 7);

  std::atomic<QThread*> heavyOn{nullptr};
  const int answer = test::await(offMainThreadIf(true, [&heavyOn] {
    heavyOn = QThread::currentThread();
    return 8;
  }));
  EXPECT_NE(heavyOn.load(), main);
  EXPECT_EQ(answer, 8);
}

}  // namespace
}  // namespace hc
