#pragma once
// A shell session whose user the test sets and whose logout can fail.
//
//   test::FakeShellSession session;
//   session.setUser(ShellUser{u"Dr. Salem"_s, u"DOCTOR"_s, u"12"_s, u"clinic"_s});
//   session.logoutFails = true;   // logout() throws

#include "shell/navigation/shell_session.h"

#include <stdexcept>

namespace hc::test {

class FakeShellSession final : public ShellSession {
 public:
  std::optional<ShellUser> user() const override { return user_; }

  void setUser(std::optional<ShellUser> user) {
    user_ = std::move(user);
    Q_EMIT changed();
  }

  QCoro::Task<> logout() override {
    ++logoutCalls;
    if (logoutFails) throw std::runtime_error("logout refused");
    co_return;
  }

  bool logoutFails = false;
  int logoutCalls = 0;

 private:
  std::optional<ShellUser> user_;
};

}  // namespace hc::test
