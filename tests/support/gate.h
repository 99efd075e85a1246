#pragma once
// A gate that holds coroutines until a test opens it: `co_await gate.wait()`
// suspends while the gate is closed; open() resumes the waiters from the
// event loop.

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <vector>

namespace hc::test {

class Gate {
 public:
  struct Awaiter {
    Gate& gate;
    bool await_ready() const noexcept { return gate.open_; }
    void await_suspend(std::coroutine_handle<> h) { gate.waiters_.push_back(h); }
    void await_resume() const noexcept {}
  };

  Awaiter wait() { return Awaiter{*this}; }
  void close() { open_ = false; }
  void open() {
    open_ = true;
    for (auto h : std::exchange(waiters_, {}))
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
  }
  std::size_t waiting() const { return waiters_.size(); }

 private:
  bool open_ = true;
  std::vector<std::coroutine_handle<>> waiters_;
};

}  // namespace hc::test
