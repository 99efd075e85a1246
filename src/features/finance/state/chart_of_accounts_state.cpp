/*
 * Produces the next ledger state from the current one and a set of changes.
 */
#include "features/finance/state/chart_of_accounts_state.h"

#include "features/finance/state/state_copy.h"

namespace hc {

ChartOfAccountsState ChartOfAccountsState::copyWith(const Changes& c) const {
  using namespace finance_state;
  ChartOfAccountsState next = *this;
  replaceIfGiven(next.isLoading, c.isLoading);
  replaceIfGiven(next.isSubmitting, c.isSubmitting);
  replaceIfGiven(next.accounts, c.accounts);
  replaceIfGiven(next.trialBalance, c.trialBalance);
  replaceIfGiven(next.journalEntries, c.journalEntries);
  replaceIfGiven(next.isTrialBalanced, c.isTrialBalanced);
  replaceIfGiven(next.totalDebits, c.totalDebits);
  replaceIfGiven(next.totalCredits, c.totalCredits);
  // Each text has its own clear flag, so the ledger loads can drop an old error while the success
  // text of a voucher just posted stays visible.
  replaceOrClear(next.error, c.error, c.clearError);
  replaceOrClear(next.success, c.success, c.clearSuccess);
  return next;
}

}  // namespace hc
