#pragma once
// The notifier of the distributor's command board: one DistributorState for
// the board, the supervisor's direct network and the provision-facility
// dialog, with one method per action.
//
// Loads: fetchDashboard sets isLoading and clears both texts, loads the
// dashboard (the kept copy when the server cannot answer) and then the
// downline tree, and sets the agreement, the lists and the six figures in one
// step; the tree only when one came, else the earlier one stays. A failed
// load is reported ("fetchDashboard failed"), keeps the data it had and sets
// errorMessage.
//
// Writes report what became of them, then reload the dashboard when the
// write was kept (posted or queued):
//  - posted: successMessage is the server's "message" for an onboarding,
//    else the operation's own text;
//  - queued in the outbox: successMessage says it was kept on this device
//    (the onboardings' own notices; a payout claim says HQ does not have it
//    yet; a toggle the shared queued text);
//  - refused by the server, or not kept at all: errorMessage is the server's
//    (or the outbox's) message and nothing is queued or reloaded.
// manageAgent is online only: a reply that does not say "success" is a
// failure like any other.
// Each load clears both texts when it starts, so screens show a text when it
// appears (stateChanged sees every step). Texts are in the interface
// language at the time; a success text may hold a login and never goes into
// a log line.
//
// One notifier is shared (distributorProvider()); it goes once nothing
// watches it. Running operations check that it still lives after each wait.
// Main thread only; operations are not serialised, the last state written
// wins.

#include "core/notifier_holders.h"
#include "features/partners/data/distributor_repository.h"
#include "features/partners/state/distributor_state.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace hc {

class DistributorNotifier : public QObject {
  Q_OBJECT
 public:
  // Starts fetchDashboard at once unless `loadNow` is false (tests).
  explicit DistributorNotifier(std::shared_ptr<DistributorRepository> repository,
                               bool loadNow = true, QObject* parent = nullptr);

  const DistributorState& state() const { return state_; }

  QCoro::Task<> fetchDashboard();
  // "update_cut" with a commission cut, or "toggle" (suspend or reactivate)
  // without one. Sets isLoading and clears both texts.
  QCoro::Task<> manageAgent(long long agentId, QString action,
                            std::optional<double> commissionCut = std::nullopt);
  // Activate or suspend an onboarded supplier or clinic; no flag changes
  // while they run.
  QCoro::Task<> toggleSupplier(long long supplierId);
  QCoro::Task<> toggleClinic(QString clinicId);
  // Each sets isSubmitting and clears errorMessage; answers true when the
  // write was kept (posted or queued), after the reload.
  QCoro::Task<bool> onboardSupplier(Json payload);
  QCoro::Task<bool> onboardClinic(Json payload);
  QCoro::Task<bool> requestPayout(QString justification, double amount);

  // Drops both texts once a screen has shown them.
  void clearMessages();

 Q_SIGNALS:
  // Fires after every change of state, with the new state.
  void stateChanged(const hc::DistributorState& state);

 private:
  enum class Onboarding { supplier, clinic };
  QCoro::Task<bool> onboard(Onboarding kind, Json payload);
  QCoro::Task<> toggle(QCoro::Task<WriteOutcome> write);
  void update(DistributorState::Changes changes);

  std::shared_ptr<DistributorRepository> repository_;
  DistributorState state_;
};

// The board's notifier, created with the locator's DistributorRepository when
// it is first watched (it starts loading then) and released once nothing
// watches it.
NotifierHolder<DistributorNotifier>& distributorProvider();

}  // namespace hc
