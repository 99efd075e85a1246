/*
 * Loads the inpatient directory and single charts, and admits emergency cases to beds after a
 * device authentication. Results reach listeners through publish(), which replaces state_ and
 * emits stateChanged. A failed load goes to the error reporter and leaves an empty result, whereas
 * a failed admission also sets errorMessage and answers false. The repository is held in a local
 * shared_ptr across its calls, so it outlives a notifier deleted meanwhile.
 */
#include "features/inpatient/state/inpatient_notifier.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/error_reporter.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/notifier_holders.h"
#include "core/offline/write_report.h"
#include "core/security/device_authentication.h"
#include "core/service_locator.h"
#include "features/inpatient/state/ipd_notifier.h"

#include <QPointer>

namespace hc {

using namespace Qt::StringLiterals;

InpatientState InpatientState::copyWith(Changes changes) const {
  InpatientState next = *this;
  if (changes.isLoading) next.isLoading = *changes.isLoading;
  if (changes.inpatients) next.inpatients = std::move(*changes.inpatients);
  // An empty `chart` means no change, so removing one needs its own flag. This order lets a new
  // chart win if both are given.
  if (changes.clearChart) next.chart.reset();
  if (changes.chart) next.chart = std::move(changes.chart);
  if (changes.clear) {
    next.message.reset();
    next.errorMessage.reset();
  } else {
    if (changes.message) next.message = std::move(changes.message);
    if (changes.errorMessage) next.errorMessage = std::move(changes.errorMessage);
  }
  return next;
}

QString InpatientNotifier::admittedText() {
  return u"Patient admitted from ER to Bed."_s;
}

InpatientNotifier::InpatientNotifier(std::shared_ptr<InpatientDirectoryRepository> repository,
                                     std::function<bool()> arabic, QObject* parent)
    : QObject(parent), repository_(std::move(repository)), arabic_(std::move(arabic)) {}

bool InpatientNotifier::arabic() const {
  // Asked anew at each use, so a text follows the language in force when it is published.
  return arabic_ ? arabic_() : isArabicUi();
}

void InpatientNotifier::publish(InpatientState::Changes changes) {
  state_ = state_.copyWith(std::move(changes));
  Q_EMIT stateChanged(state_);
}

void InpatientNotifier::clearMessage() {
  if (!state_.message && !state_.errorMessage) return;
  publish({.clear = true});
}

QCoro::Task<> InpatientNotifier::loadDirectory(QString search, QString wardType) {
  QPointer<InpatientNotifier> self(this);
  publish({.isLoading = true, .clear = true});
  const std::shared_ptr<InpatientDirectoryRepository> repository = repository_;
  // Stays empty if the fetch throws: the old rows are then replaced by none, and isLoading still
  // drops.
  std::vector<Json> rows;
  try {
    rows = co_await repository->fetchDirectory(std::move(search), std::move(wardType));
  } catch (...) {
    fireAndForget(reportError(u"loadDirectory failed"_s, std::current_exception()));
  }
  if (!self) co_return;
  publish({.isLoading = false, .inpatients = std::move(rows)});
}

QCoro::Task<> InpatientNotifier::loadChart(qint64 admissionId) {
  QPointer<InpatientNotifier> self(this);
  // Numbers the loads so that the latest request wins, not the latest reply. If load 1 answers
  // after load 2 has started, 1 differs from chartLoads_ (2) and its chart is dropped; isLoading
  // stays up until load 2 answers.
  const quint64 load = ++chartLoads_;
  publish({.isLoading = true, .clear = true});
  const std::shared_ptr<InpatientDirectoryRepository> repository = repository_;
  std::optional<Json> chart;
  try {
    chart = co_await repository->fetchChart(admissionId);
  } catch (...) {
    fireAndForget(reportError(u"loadChart failed"_s, std::current_exception()));
  }
  if (!self) co_return;
  if (load != chartLoads_) co_return;  // a later chart load answers
  InpatientState::Changes changes{.isLoading = false};
  if (chart) {
    changes.chart = std::move(chart);
  } else {
    // A failed load takes the previous chart away, so it cannot be mistaken for that of the
    // admission just asked for.
    changes.clearChart = true;
  }
  publish(std::move(changes));
}

QCoro::Task<bool> InpatientNotifier::admitFromEr(qint64 caseId, qint64 bedId, QString diagnosis) {
  QPointer<InpatientNotifier> self(this);
  const std::shared_ptr<InpatientDirectoryRepository> repository = repository_;
  const QString reason = ipd_texts::admissionReason().pick(arabic());
  // Stays false when the authentication throws, so an error counts as not confirmed and the
  // repository is not called.
  bool confirmed = false;
  try {
    confirmed = co_await authenticateWithBiometrics(reason);
  } catch (...) {
    fireAndForget(reportError(u"admitFromEr authentication failed"_s, std::current_exception()));
  }
  if (!self) co_return false;
  if (!confirmed) {
    logWarning(u"admitFromEr: not confirmed by device authentication"_s);
    publish({.errorMessage = ipd_texts::admissionRefused().pick(arabic())});
    co_return false;
  }
  // Optional because an exception leaves no outcome; the failure branch returns before this is
  // dereferenced.
  std::optional<WriteOutcome> outcome;
  std::exception_ptr failure;
  try {
    outcome = co_await repository->admitFromEr(caseId, bedId, std::move(diagnosis));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return false;
  if (failure) {
    fireAndForget(reportError(u"admitFromEr failed"_s, failure));
    publish({.isLoading = false, .errorMessage = netErrorMessage(failure, arabic())});
    co_return false;
  }
  // A refusal comes back as an outcome and not as an exception, so it is tested separately and
  // supplies its own message.
  if (outcome->isRefused()) {
    logWarning(u"admitFromEr: refused by the server"_s, outcome->failure);
    publish({.isLoading = false, .errorMessage = outcome->message(arabic())});
    co_return false;
  }
  // Posted or kept in the outbox: the bed board's notice either way.
  publish({.isLoading = false, .message = admittedText()});
  co_return true;
}

namespace {

LifelongNotifierHolder<InpatientNotifier>& inpatientHolder() {
  static LifelongNotifierHolder<InpatientNotifier> holder([] {
    // No language function is passed, so arabic() falls back to isArabicUi().
    return std::make_unique<InpatientNotifier>(
        serviceLocator().get<InpatientDirectoryRepository>());
  });
  return holder;
}

}  // namespace

InpatientNotifier& inpatientProvider() {
  return inpatientHolder().get();
}

namespace testing {

void releaseInpatientProvider() {
  delete inpatientHolder().peek();
}

}  // namespace testing

}  // namespace hc
