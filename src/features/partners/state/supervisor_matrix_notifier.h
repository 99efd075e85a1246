#pragma once
// The notifier of a supervising distributor's matrix: the supervisor's key
// figures, team rows and downline tree, the franchise tree, and the hire of a
// sub-distributor, whose reply carries the new account's one-time login.
//
// Online only: each operation asks the server through the shared ApiClient
// and checks the reply with checkApiReply; nothing is cached or queued, so a
// hire that did not reach the server is a failure, never a success. Each
// operation clears both texts when it starts; a failure sets errorMessage
// (the mapper's text in the interface language) and keeps the matrix and the
// tree. Loads are not serialised: the one that finishes last decides.
//
// One notifier serves the supervisor screen and the hire dialog
// (supervisorMatrixProvider()); creating it through the provider starts a
// matrix load. Running operations check that it still lives after each wait
// and then change nothing. Main thread only.

#include "core/json.h"
#include "core/notifier_holders.h"
#include "features/partners/state/supervisor_matrix_state.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>

namespace hc {

class ApiClient;

class SupervisorMatrixNotifier : public QObject {
  Q_OBJECT
 public:
  explicit SupervisorMatrixNotifier(std::shared_ptr<ApiClient> client, QObject* parent = nullptr);

  const SupervisorMatrixState& state() const { return state_; }

  // GET "partners/supervisor/matrix/": sets the matrix and, when the reply
  // has one, the root tree (a reply without "root_tree" keeps the tree). A
  // failure is reported and becomes errorMessage.
  QCoro::Task<> loadMatrix();
  // GET "partners/franchise/endless-tree/": sets the root tree. Any failure
  // shows "Failed to load endless tree." and is not reported.
  QCoro::Task<> loadEndlessTree();
  // POST "partners/supervisor/onboard-team/" with `body` unchanged. On
  // success sets the credentials and the success text in one change, waits
  // for loadMatrix and answers true; otherwise sets errorMessage and answers
  // false. isSubmitting is set while it runs.
  QCoro::Task<bool> hireTeamMember(Json body);

  // Drop the texts, or the credentials, once a screen has shown them.
  void clearMessages();
  void clearCredentials();

 Q_SIGNALS:
  // Fires after every change of state, with the new state.
  void stateChanged(const hc::SupervisorMatrixState& state);

 private:
  void update(SupervisorMatrixState::Changes changes);

  std::shared_ptr<ApiClient> client_;
  SupervisorMatrixState state_;
};

// The supervisor's notifier over the locator's ApiClient, created (and its
// first matrix load started) when a screen or dialog first watches it, and
// released once none does.
NotifierHolder<SupervisorMatrixNotifier>& supervisorMatrixProvider();

}  // namespace hc
