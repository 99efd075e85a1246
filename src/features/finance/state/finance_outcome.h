#pragma once
// What a user action of the finance notifiers came to: done, or the failure
// that stopped it. Screens show message(arabic) in their own language; the
// notifiers keep the Arabic text in their state as well.

#include "core/bilingual.h"
#include "core/errors.h"

#include <QString>

#include <exception>

namespace hc {

namespace finance_texts {
inline const Bilingual shiftWriteRunning{
    QStringLiteral("عملية أخرى على الوردية قيد التنفيذ. انتظر حتى تكتمل."),
    QStringLiteral("Another shift operation is still running. Wait for it to finish.")};
}  // namespace finance_texts

// A shift write asked for while another one runs: nothing is sent.
class ShiftWriteRunningError : public UserFacingError {
 public:
  ShiftWriteRunningError()
      : UserFacingError("A shift write is already running", finance_texts::shiftWriteRunning) {}
};

class FinanceOutcome {
 public:
  static FinanceOutcome done() { return FinanceOutcome(nullptr); }
  // Failed with `failure`; done when it is null.
  static FinanceOutcome of(std::exception_ptr failure) {
    return FinanceOutcome(std::move(failure));
  }

  bool ok() const { return !failure_; }
  explicit operator bool() const { return ok(); }
  const std::exception_ptr& failure() const { return failure_; }
  // The failure through the shared error mapper; empty when done.
  QString message(bool arabic) const;

 private:
  explicit FinanceOutcome(std::exception_ptr failure) : failure_(std::move(failure)) {}
  std::exception_ptr failure_;
};

}  // namespace hc
