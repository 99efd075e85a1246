#pragma once
// TpaClaimsNotifier: the finance department's insurance claims over
// FinanceLedgerRepository, holding TpaClaimsState. The claims list screen
// filters and appeals through it; the CFO hub reads its totals and reloads
// it.
//
//   TpaClaimsNotifier& claims = tpaClaimsProvider().get();
//   connect(&claims, &TpaClaimsNotifier::stateChanged, this, &Screen::render);
//
// tpaClaimsProvider() creates it on first use with the locator's repository,
// starts loadClaims(), and keeps it for the rest of the run.
//
//   loadClaims       isLoading, error cleared; the claims and their three
//                    totals in one change. A failure (the cache cannot be
//                    read) is reported ("Failed to load TPA Insurance
//                    Claims") and kept as error; the list stays.
//   setStatusFilter  the chosen key; nothing is loaded.
//   appealClaim      isSubmitting, both texts cleared. Posted: every claim
//                    with that id is replaced by the server's, success
//                    "Claim #<reference> dispute appeal submitted.". Queued:
//                    those claims keep their own data, marked under appeal,
//                    and success names CLM-APPEAL-QUEUED. The totals are not
//                    summed again. Refused or not kept: reported ("Failed to
//                    appeal TPA Claim") and kept as error; nothing changes.
//                    A second appeal while one runs is refused at once.
//
// No operation throws. Error texts are the shared error mapper's, in Arabic.
// Main thread only; coroutines stop touching the notifier once it is gone.

#include "core/bilingual.h"
#include "core/errors.h"
#include "core/notifier_holders.h"
#include "features/finance/state/finance_outcome.h"
#include "features/finance/state/tpa_claims_state.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>

namespace hc {

class FinanceLedgerRepository;

namespace finance_texts {
inline const Bilingual appealRunning{
    QStringLiteral("يجري إرسال استئناف آخر. انتظر حتى يكتمل."),
    QStringLiteral("Another appeal is being submitted. Wait for it to finish.")};
}  // namespace finance_texts

namespace finance_messages {
// "Claim #<reference> dispute appeal submitted."
QString claimAppealSubmitted(const QString& claimReference);
}  // namespace finance_messages

// An appeal asked for while another one runs: nothing is sent.
class AppealRunningError : public UserFacingError {
 public:
  AppealRunningError()
      : UserFacingError("An appeal is already being submitted", finance_texts::appealRunning) {}
};

class TpaClaimsNotifier : public QObject {
  Q_OBJECT
 public:
  explicit TpaClaimsNotifier(std::shared_ptr<FinanceLedgerRepository> repository,
                             QObject* parent = nullptr);
  ~TpaClaimsNotifier() override;

  const TpaClaimsState& state() const { return state_; }

  QCoro::Task<> loadClaims();
  void setStatusFilter(const QString& key);
  // Converts to true when posted or queued.
  QCoro::Task<FinanceOutcome> appealClaim(qint64 claimId, QString justification);

 Q_SIGNALS:
  // Fires after every change of the state, with the new state.
  void stateChanged(const hc::TpaClaimsState& state);

 private:
  void setState(TpaClaimsState next);

  std::shared_ptr<FinanceLedgerRepository> repository_;
  TpaClaimsState state_;
};

// The holder of the claims notifier (see above).
LifelongNotifierHolder<TpaClaimsNotifier>& tpaClaimsProvider();

}  // namespace hc
