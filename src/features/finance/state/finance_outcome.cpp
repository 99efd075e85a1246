/*
 * Picks the text for a finished write: message() takes its language from the caller, while the
 * queued text follows the interface's current language.
 */
#include "features/finance/state/finance_outcome.h"

#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"

namespace hc {

QString FinanceOutcome::message(bool arabic) const {
  return failure_ ? netErrorMessage(failure_, arabic) : QString();
}

QString financeSuccessText(WriteStatus status, const QString& posted) {
  return status == WriteStatus::queued ? write_texts::queued.pick(isArabicUi()) : posted;
}

}  // namespace hc
