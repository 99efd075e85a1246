/*
 * Turns a write's status into the one text the user sees, exposed as a success or as an error,
 * never both. The two reportWrite overloads end in the same status switch. settleWrite passes a
 * thrown failure through failedWrite, so it reaches that switch as a refusal.
 */
#include "core/offline/write_report.h"

#include "core/network/error_kinds.h"

namespace hc {

using namespace Qt::StringLiterals;

namespace write_texts {
const Bilingual queued{u"حُفظ على هذا الجهاز وسيُرسل عند اتصال الخادم"_s,
                       u"Saved on this device; it will be sent when the server answers"_s};
}  // namespace write_texts

std::optional<QString> WriteReport::success() const {
  if (!kept()) return std::nullopt;
  return text;
}

std::optional<QString> WriteReport::error() const {
  if (kept()) return std::nullopt;
  return text;
}

WriteReport reportWrite(const WriteOutcome& outcome, const Bilingual& posted, bool arabic) {
  return reportWrite(outcome.status, posted, arabic, outcome.failure);
}

WriteReport reportWrite(WriteStatus status, const Bilingual& posted, bool arabic,
                        const std::exception_ptr& failure) {
  switch (status) {
    case WriteStatus::posted: return {status, posted.pick(arabic)};
    case WriteStatus::queued: return {status, write_texts::queued.pick(arabic)};
    case WriteStatus::refused: break;
  }
  // A refusal without a failure gets an empty text, so error() then holds an empty string, not
  // nullopt.
  return {WriteStatus::refused, failure ? netErrorMessage(failure, arabic) : QString()};
}

// offlineId, reply and queued keep their defaults.
WriteOutcome failedWrite(std::exception_ptr failure) {
  WriteOutcome outcome;
  outcome.status = WriteStatus::refused;
  outcome.failure = std::move(failure);
  return outcome;
}

QCoro::Task<WriteOutcome> settleWrite(QCoro::Task<WriteOutcome> write) {
  std::exception_ptr failure;
  try {
    co_return co_await std::move(write);
  } catch (...) {
    failure = std::current_exception();
  }
  co_return failedWrite(failure);
}

}  // namespace hc
