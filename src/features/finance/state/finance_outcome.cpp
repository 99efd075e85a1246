#include "features/finance/state/finance_outcome.h"

#include "core/network/error_kinds.h"

namespace hc {

QString FinanceOutcome::message(bool arabic) const {
  return failure_ ? netErrorMessage(failure_, arabic) : QString();
}

}  // namespace hc
