/*
 * Builds new values instead of changing a state in place: copyWith lays the given changes over a
 * copy, and visibleCases filters and sorts copies of the cases, so the stored list keeps its own
 * order.
 */
#include "features/acute/state/er_board_state.h"

#include <algorithm>

namespace hc {

ErBoardState ErBoardState::copyWith(Changes changes) const {
  ErBoardState next = *this;
  if (changes.isLoading) next.isLoading = *changes.isLoading;
  if (changes.isSubmitting) next.isSubmitting = *changes.isSubmitting;
  if (changes.cases) next.cases = std::move(*changes.cases);
  // Can set a filter but not remove one, as an absent value means no change; hence the flag below.
  if (changes.levelFilter) next.levelFilter = changes.levelFilter;
  if (changes.tab) next.tab = *changes.tab;
  if (changes.searchQuery) next.searchQuery = *changes.searchQuery;
  if (changes.errorMessage) next.errorMessage = changes.errorMessage;
  if (changes.successMessage) next.successMessage = changes.successMessage;
  if (changes.lastSyncedAt) next.lastSyncedAt = changes.lastSyncedAt;
  if (changes.clearLevelFilter) next.levelFilter.reset();
  if (changes.clearMessages) {
    next.errorMessage.reset();
    next.successMessage.reset();
  }
  return next;
}

std::vector<TriageCase> ErBoardState::visibleCases() const {
  const QString query = searchQuery.toLower();
  std::vector<TriageCase> shown;
  for (const TriageCase& c : cases) {
    if (tab == ERFilterTab::activeWaiting && c.isAdmitted()) continue;
    if (tab == ERFilterTab::admittedToIpd && !c.isAdmitted()) continue;
    if (levelFilter && c.level != *levelFilter) continue;
    // An empty query lets every text pass. The phone is searched as stored.
    if (!query.isEmpty() && !c.patientName.toLower().contains(query) &&
        !c.patientPhone.contains(query) && !c.chiefComplaint.toLower().contains(query)) {
      continue;
    }
    shown.push_back(c);
  }
  // An orange case from 09:00 precedes a yellow one from 08:00; cases equal in both keep their
  // list order.
  std::stable_sort(shown.begin(), shown.end(), [](const TriageCase& a, const TriageCase& b) {
    if (a.level != b.level) return a.level < b.level;
    return a.arrivalTime < b.arrivalTime;
  });
  return shown;
}

}  // namespace hc
