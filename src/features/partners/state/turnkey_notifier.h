#pragma once
// The notifier of turnkey provisioning: the partner's deployed network, the
// deploy of a new facility, and the management of a deployed facility by
// proxy (its dashboard, wards, departments and staff).
//
// Writes report what became of them:
//  - posted: successMessage is the write's text; a deploy or hire also sets
//    issuedCredentials from the reply's "data" -> "credentials". A reply
//    without them is an error (the account exists, but its login cannot be
//    handed over) and nothing is written again;
//  - queued in the outbox (the server gave no answer): a deploy or hire says
//    the login will be issued once it reaches the server (no credentials: the
//    client never makes a password of its own); a ward or department says
//    it was saved on this device;
//  - refused by the server, or not kept at all: errorMessage is the server's
//    (or the outbox's) message, nothing is queued, and a deploy's local row
//    is gone again.
// A write that was kept reloads what it changed (the network after a deploy,
// the facility after a proxy write); each load clears both texts when it
// starts, so screens react to a text's appearance.
//
// One notifier serves the turnkey screens (turnkeyProvider()); it goes once
// none of them watches it. Running operations check that it still lives after
// each wait and then change nothing. Creating it loads nothing. Main thread
// only.

#include "core/notifier_holders.h"
#include "features/partners/data/turnkey_repository.h"
#include "features/partners/state/turnkey_state.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace hc {

class TurnkeyNotifier : public QObject {
  Q_OBJECT
 public:
  explicit TurnkeyNotifier(std::shared_ptr<TurnkeyRepository> repository,
                           QObject* parent = nullptr);

  const TurnkeyState& state() const { return state_; }

  // Sets isLoading and clears both texts, then the network list. A failure
  // is reported ("loadNetwork failed") and becomes errorMessage.
  QCoro::Task<> loadNetwork();
  // Sets isLoading and clears both texts, then the facility's dashboard.
  QCoro::Task<> loadFacility(QString facilityId);

  // Sets isSubmitting and clears the texts and the credentials; answers true
  // when the facility was deployed or queued, after the network's reload.
  // Posted credentials without a "name" take the reply's "doctor_name", else
  // its "clinic_name", else the body's "first_name", else "Admin"; without a
  // "role", "Hospital Director" or "Doctor / Surgeon".
  QCoro::Task<bool> deployFacility(bool isHospital, Json body);
  // Each sets isSubmitting and clears the texts (a hire also the
  // credentials); answers true when the write was posted or queued, after
  // the facility's reload.
  QCoro::Task<bool> addWard(QString facilityId, Json payload);
  QCoro::Task<bool> addDepartment(QString facilityId, Json payload);
  QCoro::Task<bool> hireStaff(QString facilityId, Json payload);

  // Drop the texts, or the credentials, once a screen has shown them.
  void clearMessages();
  void clearCredentials();

 Q_SIGNALS:
  // Fires after every change of state, with the new state.
  void stateChanged(const hc::TurnkeyState& state);

 private:
  void update(TurnkeyState::Changes changes);

  std::shared_ptr<TurnkeyRepository> repository_;
  TurnkeyState state_;
};

// The turnkey screens' notifier, created with the locator's TurnkeyRepository
// when a screen first watches it and released once none does.
NotifierHolder<TurnkeyNotifier>& turnkeyProvider();

}  // namespace hc
