#pragma once
// A patient search whose replies the test sends by hand, in any order.
//
//   auto source = std::make_shared<test::FakePatientSearchSource>();
//   PatientSearchField field({}, {}, nullptr, source, &clock);
//   ... type, advance the clock ...
//   source->reply(0, Json{{"data", Json::array({...})}});   // answers the first search
//   source->fail(1);                                         // the second fails

#include "shell/widgets/patient_search.h"

#include <QStringList>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace hc::test {

class FakePatientSearchSource final : public PatientSearchSource {
 public:
  // The queries asked, in order.
  QStringList queries;

  QCoro::Task<Json> searchPatients(QString query) override {
    queries << query;
    auto call = std::make_shared<Call>();
    calls_.push_back(call);
    Wait wait{call.get()};
    co_await wait;
    if (call->error) std::rethrow_exception(call->error);
    co_return *call->body;
  }

  // Answers search `index` (0 for the first) with `body`.
  void reply(std::size_t index, Json body) {
    auto& call = calls_.at(index);
    call->body = std::move(body);
    resume(*call);
  }
  // Fails search `index`.
  void fail(std::size_t index) {
    auto& call = calls_.at(index);
    call->error = std::make_exception_ptr(std::runtime_error("search failed"));
    resume(*call);
  }
  // Fails every search still waiting (call before the test ends: a waiting
  // search keeps its field's task, and this source, alive).
  void failAllPending() {
    for (std::size_t i = 0; i < calls_.size(); ++i) {
      if (!calls_[i]->done) fail(i);
    }
  }
  std::size_t pendingCount() const {
    std::size_t n = 0;
    for (const auto& call : calls_) n += call->handle && !call->done;
    return n;
  }

 private:
  struct Call {
    std::optional<Json> body;
    std::exception_ptr error;
    std::coroutine_handle<> handle;
    bool done = false;
  };
  // Holds a plain pointer: calls_ keeps the call alive.
  struct Wait {
    Call* call;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { call->handle = h; }
    void await_resume() const noexcept {}
  };
  static void resume(Call& call) {
    if (call.done || !call.handle) return;
    call.done = true;
    call.handle.resume();
  }
  std::vector<std::shared_ptr<Call>> calls_;
};

}  // namespace hc::test
