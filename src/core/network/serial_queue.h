#pragma once
// One-at-a-time turns for coroutines, in arrival order.
//
//   auto turn = co_await queue.acquire();
//   ... only one holder at a time; the next waiter starts once `turn` is gone.
//
// The next waiter is resumed from the event loop, never inside the releasing
// coroutine. Main thread only.

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <deque>

namespace hc {

class SerialQueue {
 public:
  class Turn {
   public:
    explicit Turn(SerialQueue* queue) : queue_(queue) {}
    Turn(Turn&& other) noexcept : queue_(std::exchange(other.queue_, nullptr)) {}
    Turn& operator=(Turn&&) = delete;
    ~Turn() {
      if (queue_) queue_->release();
    }

   private:
    SerialQueue* queue_;
  };

  class Awaiter {
   public:
    explicit Awaiter(SerialQueue& queue) : queue_(queue) {}
    bool await_ready() {
      if (queue_.busy_) return false;
      queue_.busy_ = true;
      return true;
    }
    void await_suspend(std::coroutine_handle<> handle) { queue_.waiters_.push_back(handle); }
    Turn await_resume() { return Turn(&queue_); }

   private:
    SerialQueue& queue_;
  };

  Awaiter acquire() { return Awaiter(*this); }
  bool busy() const { return busy_; }
  std::size_t waiting() const { return waiters_.size(); }

 private:
  void release() {
    if (waiters_.empty()) {
      busy_ = false;
      return;
    }
    // The turn passes straight to the next waiter (busy_ stays set).
    auto next = waiters_.front();
    waiters_.pop_front();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
  }

  bool busy_ = false;
  std::deque<std::coroutine_handle<>> waiters_;
};

}  // namespace hc
