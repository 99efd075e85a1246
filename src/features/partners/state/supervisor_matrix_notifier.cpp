/*
 * Loads a supervisor's matrix and downline tree and submits hires, keeping the results in one
 * state that is replaced as a whole and announced by a signal. Each operation sets its busy flag,
 * waits for the server, keeps a failure aside, and touches the state again only if the notifier
 * still lives. A successful hire runs the matrix load as its last step. Both loads write the same
 * root tree and share one isLoading flag.
 */
#include "features/partners/state/supervisor_matrix_notifier.h"

#include "core/async.h"
#include "core/error_reporter.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/api_client.h"
#include "core/network/api_response.h"
#include "core/network/error_kinds.h"
#include "core/service_locator.h"
#include "features/partners/state/supervisor_texts.h"

#include <QPointer>

#include <exception>
#include <utility>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

}  // namespace

SupervisorMatrixNotifier::SupervisorMatrixNotifier(std::shared_ptr<ApiClient> client,
                                                   QObject* parent)
    : QObject(parent), client_(std::move(client)) {}

// The new state is in place before the signal, so a slot that calls state() reads the same values
// it was sent. The signal goes out even when the changes alter nothing.
void SupervisorMatrixNotifier::update(SupervisorMatrixState::Changes changes) {
  state_ = state_.copyWith(std::move(changes));
  Q_EMIT stateChanged(state_);
}

void SupervisorMatrixNotifier::clearMessages() {
  update({.clearMessages = true});
}

void SupervisorMatrixNotifier::clearCredentials() {
  update({.clearCredentials = true});
}

QCoro::Task<> SupervisorMatrixNotifier::loadMatrix() {
  QPointer<SupervisorMatrixNotifier> self(this);
  const std::shared_ptr<ApiClient> client = client_;
  // Read once before the wait, so the texts of this load keep the language it started in.
  const bool arabic = isArabicUi();
  update({.isLoading = true, .clearMessages = true});
  std::exception_ptr failure;
  std::optional<SupervisorMatrix> matrix;
  try {
    const ApiReply reply = co_await client->get(u"partners/supervisor/matrix/"_s);
    checkApiReply(reply.body, supervisor_texts::matrixLoadFailed.pick(arabic));
    matrix = SupervisorMatrix::fromJson(member(reply.body, "data"));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Reported before the check for a destroyed notifier, so the failure is recorded even when
    // nobody is left to see it. The load does not wait for the report.
    fireAndForget(reportError(u"Failed to load Supervisor Matrix"_s, failure));
    if (!self) co_return;
    update({.isLoading = false, .errorMessage = netErrorMessage(failure, arabic)});
    co_return;
  }
  if (!self) co_return;
  // Copied before the matrix is moved away in the next statement. Without a tree in the reply this
  // is empty, and copyWith then keeps the present one.
  std::optional<DownlineNode> tree = matrix->rootTree;
  update({.isLoading = false, .matrix = std::move(matrix), .rootTree = std::move(tree)});
}

QCoro::Task<> SupervisorMatrixNotifier::loadEndlessTree() {
  QPointer<SupervisorMatrixNotifier> self(this);
  const std::shared_ptr<ApiClient> client = client_;
  const bool arabic = isArabicUi();
  update({.isLoading = true, .clearMessages = true});
  std::optional<DownlineNode> tree;
  try {
    const ApiReply reply = co_await client->get(u"partners/franchise/endless-tree/"_s);
    checkApiReply(reply.body, supervisor_texts::treeLoadFailed.pick(arabic));
    tree = DownlineNode::fromJson(member(reply.body, "data"));
  } catch (...) {
    // Whatever the cause, the user reads the one text below.
  }
  if (!self) co_return;
  // The missing tree is the only sign of failure here, because the exception itself was not kept.
  if (!tree) {
    update({.isLoading = false, .errorMessage = supervisor_texts::treeLoadFailed.pick(arabic)});
    co_return;
  }
  update({.isLoading = false, .rootTree = std::move(tree)});
}

QCoro::Task<bool> SupervisorMatrixNotifier::hireTeamMember(Json body) {
  QPointer<SupervisorMatrixNotifier> self(this);
  const std::shared_ptr<ApiClient> client = client_;
  const bool arabic = isArabicUi();
  // The previous hire's login is dropped at the start, so a failed hire cannot leave it showing as
  // if it were new.
  update({.isSubmitting = true, .clearMessages = true, .clearCredentials = true});
  std::exception_ptr failure;
  std::optional<ProvisionedCredentials> credentials;
  try {
    const ApiReply reply =
        co_await client->post(u"partners/supervisor/onboard-team/"_s, std::move(body));
    checkApiReply(reply.body, supervisor_texts::hireFailed.pick(arabic));
    credentials = ProvisionedCredentials::fromJson(member(reply.body, "data"));
  } catch (...) {
    failure = std::current_exception();
  }
  // Still tells the caller whether the hire went through, though there is no state left to update.
  if (!self) co_return !failure;
  if (failure) {
    update({.isSubmitting = false, .errorMessage = netErrorMessage(failure, arabic)});
    co_return false;
  }
  update({.isSubmitting = false,
          .credentials = std::move(credentials),
          .successMessage = supervisor_texts::hired.pick(arabic)});
  // loadMatrix begins by clearing both texts, so listeners get the success text from the signal
  // sent just above; the credentials stay. A failed reload does not change the answer.
  co_await loadMatrix();
  co_return true;
}

NotifierHolder<SupervisorMatrixNotifier>& supervisorMatrixProvider() {
  // The holder is built once, at the first call; the function inside it makes and starts a
  // notifier whenever the holder needs one.
  static NotifierHolder<SupervisorMatrixNotifier> holder([] {
    auto notifier = std::make_unique<SupervisorMatrixNotifier>(serviceLocator().get<ApiClient>());
    // A QCoro task starts running when it is called, so isLoading is already true when the
    // notifier is handed over.
    fireAndForget(notifier->loadMatrix());
    return notifier;
  });
  return holder;
}

}  // namespace hc
