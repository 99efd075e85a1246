#pragma once
// What a user action of the finance notifiers came to: done (posted, or
// queued in the outbox until the server answers), or the failure that
// stopped it. Screens show report(posted, arabic) in their own language: the
// action's text once posted, the shared queued text while queued, the
// failure's message otherwise. The notifiers keep their own texts in their
// state as well.

#include "core/bilingual.h"
#include "core/errors.h"
#include "core/offline/write_report.h"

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
  // Done: posted, or kept in the outbox (`queued`).
  static FinanceOutcome done(WriteStatus status = WriteStatus::posted) {
    return FinanceOutcome(nullptr, status);
  }
  // Failed with `failure`; done (posted) when it is null.
  static FinanceOutcome of(std::exception_ptr failure) {
    return FinanceOutcome(std::move(failure), WriteStatus::posted);
  }

  bool ok() const { return !failure_; }
  explicit operator bool() const { return ok(); }
  // posted, queued, or refused for a failure.
  WriteStatus status() const { return failure_ ? WriteStatus::refused : status_; }
  bool isQueued() const { return status() == WriteStatus::queued; }
  const std::exception_ptr& failure() const { return failure_; }
  // The failure through the shared error mapper; empty when done.
  QString message(bool arabic) const;
  // What the screen tells (core/offline/write_report.h).
  WriteReport report(const Bilingual& posted, bool arabic) const {
    return reportWrite(status(), posted, arabic, failure_);
  }

 private:
  FinanceOutcome(std::exception_ptr failure, WriteStatus status)
      : failure_(std::move(failure)), status_(status) {}
  std::exception_ptr failure_;
  WriteStatus status_ = WriteStatus::posted;
};

// The success text a notifier keeps for a write: `posted` once posted, the
// shared queued text (write_texts::queued, in the interface's language)
// while it waits in the outbox.
QString financeSuccessText(WriteStatus status, const QString& posted);

}  // namespace hc
