/*
 * Loads, edits and submits the operative report of one surgery case. Implants added or removed
 * here stay in the local state until submitReport sends the whole list with the report. A load
 * tells two kinds of failure apart: an answer from the server without a report counts as answered,
 * while silence or a server failure becomes a load error. Both coroutines hold the repository
 * themselves and check a QPointer before they touch the notifier after a wait.
 */
#include "features/acute/state/operative_report_notifier.h"

#include "core/async.h"
#include "core/error_reporter.h"
#include "core/network/api_client_error.h"
#include "core/network/api_response.h"
#include "core/network/error_kinds.h"
#include "core/service_locator.h"
#include "features/acute/data/operative_report.h"
#include "features/acute/data/surgery_repository.h"

#include <QPointer>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// Whether the server answered the read: a reply below 500 tells what it
// holds (a refusal, no report yet); no reply, a server failure or a body
// that is no envelope tell nothing.
bool serverAnswered(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ApiClientError& error) {
    // A 404 gives true, a 503 false.
    return error.hasReply() && error.status() < 500;
  } catch (...) {
    return false;
  }
}

}  // namespace

OperativeReportNotifier::OperativeReportNotifier(std::shared_ptr<SurgeryRepository> repository,
                                                 qint64 caseId, QObject* parent)
    : QObject(parent), repository_(std::move(repository)), caseId_(caseId) {}

OperativeReportNotifier::~OperativeReportNotifier() = default;

void OperativeReportNotifier::setState(OperativeReportState next) {
  state_ = std::move(next);
  Q_EMIT stateChanged(state_);
}

QCoro::Task<> OperativeReportNotifier::loadReport() {
  QPointer<OperativeReportNotifier> self(this);
  auto repository = repository_;
  setState(state_.copyWith({.isLoading = true, .clearMessages = true, .clearLoadError = true}));
  Json reply;
  std::exception_ptr failure;
  try {
    reply = co_await repository->fetchOperativeReport(caseId_);
    // Thrown inside the try, so a reply that is no object takes the same path as a failed request.
    if (!reply.is_object()) throwNotAnObject();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    if (serverAnswered(failure)) {
      setState(state_.copyWith({.isLoading = false, .hasAnswered = true}));
    } else {
      setState(state_.copyWith({.isLoading = false, .loadError = netErrorMessage(failure, true)}));
    }
    co_return;
  }
  if (textOr(reply, "status") != u"success"_s) {
    setState(state_.copyWith({.isLoading = false, .hasAnswered = true}));
    co_return;
  }
  const Json& data = member(reply, "data");
  // A success without an object as data becomes an empty report, so implantsFromReport is given an
  // object in either case.
  const Json report = data.is_object() ? data : Json::object();
  // The implant list is replaced along with the report, including entries added locally.
  setState(state_.copyWith({.isLoading = false,
                            .report = report,
                            .implants = implantsFromReport(report),
                            .hasAnswered = true}));
}

void OperativeReportNotifier::addImplant(const Json& implant) {
  Json implants = state_.implants;
  implants.push_back(implant);
  setState(state_.copyWith({.implants = std::move(implants)}));
}

void OperativeReportNotifier::removeImplantAt(int index) {
  // With three implants, 0 to 2 are accepted; -1 and 3 change nothing and send no signal.
  if (index < 0 || index >= static_cast<int>(state_.implants.size())) return;
  Json implants = state_.implants;
  implants.erase(implants.begin() + index);
  setState(state_.copyWith({.implants = std::move(implants)}));
}

QCoro::Task<bool> OperativeReportNotifier::submitReport(Json payload) {
  // A second call during a submission returns false without sending or publishing anything.
  if (state_.isSubmitting) co_return false;
  QPointer<OperativeReportNotifier> self(this);
  auto repository = repository_;
  setState(state_.copyWith({.isSubmitting = true, .clearMessages = true}));
  // Overwrites any "implants" the caller put in the payload, so the list in the state is what is
  // sent.
  payload["implants"] = state_.implants;
  std::exception_ptr failure;
  Json reply;
  try {
    reply = co_await repository->publishOperativeReport(caseId_, std::move(payload));
    // Inside the try, so a reply that this check rejects by throwing is handled like a failed
    // request.
    checkApiReply(reply, operative_report_messages::submitFailed);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Comes before the check of self, so the failure is reported even when the notifier is gone.
    fireAndForget(reportError(u"Submit Operative Report failed"_s, failure));
    if (!self) co_return false;
    setState(
        state_.copyWith({.isSubmitting = false, .errorMessage = netErrorMessage(failure, true)}));
    co_return false;
  }
  // The report was accepted, so the answer is true even with no notifier left to publish it.
  if (!self) co_return true;
  const Json& data = member(reply, "data");
  OperativeReportState::Changes changes{.isSubmitting = false,
                                        .successMessage = operative_report_messages::finalized};
  if (data.is_object()) {
    changes.report = data;
  } else {
    // An absent report in Changes would not ask for removal, so dropping the old one takes this
    // flag.
    changes.clearReport = true;
  }
  setState(state_.copyWith(changes));
  co_return true;
}

KeyedNotifierHolder<qint64, OperativeReportNotifier>& operativeReports() {
  static KeyedNotifierHolder<qint64, OperativeReportNotifier> holder([](qint64 caseId) {
    auto notifier = std::make_unique<OperativeReportNotifier>(
        serviceLocator().get<SurgeryRepository>(), caseId);
    // Started on creation and not awaited; the result arrives through stateChanged.
    fireAndForget(notifier->loadReport());
    return notifier;
  });
  return holder;
}

}  // namespace hc
