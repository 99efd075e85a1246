/*
 * Splits loaded tickets into a resolved and an unresolved side, narrows them by category and
 * priority, and counts both sides; the shared status test keeps tabs and counts in agreement.
 */
#include "features/support/state/support_filters.h"

namespace hc {

bool isSupportTicketResolved(const SupportTicket& ticket) {
  return ticket.status == u"resolved" || ticket.status == u"closed";
}

std::vector<SupportTicket> filterSupportTickets(const std::vector<SupportTicket>& tickets,
                                                const SupportTicketFilter& filter) {
  std::vector<SupportTicket> shown;
  for (const SupportTicket& ticket : tickets) {
    // The tab is an equality test, so each ticket belongs to exactly one tab.
    if (isSupportTicketResolved(ticket) != filter.resolvedTab) continue;
    if (filter.category != u"all" && filter.category != ticket.category) continue;
    if (filter.priority != u"all" && filter.priority != ticket.priority) continue;
    shown.push_back(ticket);
  }
  return shown;
}

SupportTicketCounts countSupportTickets(const std::vector<SupportTicket>& tickets) {
  SupportTicketCounts counts;
  counts.total = static_cast<int>(tickets.size());
  for (const SupportTicket& ticket : tickets) {
    if (!isSupportTicketResolved(ticket)) ++counts.underReview;
  }
  // Derived by subtraction, so the two counts add up to the total: five tickets with three under
  // review leave two resolved.
  counts.resolved = counts.total - counts.underReview;
  return counts;
}

}  // namespace hc
