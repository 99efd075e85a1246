#pragma once
// What a write came to, told to the user the same way everywhere.
//
// A write that went through sendOrQueue (write_outcome.h) is reported by its
// status, never by the caller's own reading of it:
//
//   posted   the success text of the action ("Voucher Posted"), green;
//   queued   write_texts::queued ("Saved on this device; it will be sent
//            when the server answers"), green as well, never the posted
//            text: the server has not seen the write yet;
//   refused  the server's message (outcome.message), red; nothing was kept.
//
// A notifier awaits its repository through settleWrite(), which turns a
// failure the write threw (the outbox kept nothing, the session's storage
// failed) into a refused outcome carrying it, and keeps the report's texts:
//
//   const WriteOutcome outcome = co_await settleWrite(repository->closeShift(id));
//   if (!self) co_return outcome;
//   const WriteReport report = reportWrite(outcome, texts::shiftClosed, arabic);
//   publish({.successMessage = report.success(), .errorMessage = report.error()});
//
// A screen that shows the report itself calls showWriteReport (shell/widgets/
// ui/message_bar.h).
//
// A write whose repository answers a record instead of an outcome answers it
// as a Written<T>, with the status beside it (a refusal still throws).

#include "core/bilingual.h"
#include "core/offline/write_outcome.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace hc {

namespace write_texts {
// A write kept in this device's outbox until the server answers.
extern const Bilingual queued;
}  // namespace write_texts

struct WriteReport {
  WriteStatus status = WriteStatus::refused;
  // In the language the report was made for.
  QString text;

  // Posted or queued: the write is kept.
  bool kept() const { return status != WriteStatus::refused; }
  bool isQueued() const { return status == WriteStatus::queued; }
  // The text as a screen state's success (empty when refused) or error
  // (empty unless refused).
  std::optional<QString> success() const;
  std::optional<QString> error() const;

  bool operator==(const WriteReport&) const = default;
};

// posted: `posted`; queued: write_texts::queued; refused: outcome.message.
WriteReport reportWrite(const WriteOutcome& outcome, const Bilingual& posted, bool arabic);
// The same for a write known only by its status; a refusal carries the
// shared mapper's text of `failure`.
WriteReport reportWrite(WriteStatus status, const Bilingual& posted, bool arabic,
                        const std::exception_ptr& failure = nullptr);

// A refused outcome that carries `failure` (whose message it then tells).
WriteOutcome failedWrite(std::exception_ptr failure);

// Awaits `write`; a failure it throws comes back as failedWrite(failure).
// Never throws.
QCoro::Task<WriteOutcome> settleWrite(QCoro::Task<WriteOutcome> write);

// The record a write answers, and whether the server has it yet.
template <typename T>
struct Written {
  T value{};
  WriteStatus status = WriteStatus::posted;

  bool isQueued() const { return status == WriteStatus::queued; }
};

}  // namespace hc
