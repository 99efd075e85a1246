#pragma once
// The tickets screen's tabs, filters and counts over the loaded tickets.
// Comparisons are exact: "Resolved" with a capital R is not resolved.

#include "features/support/data/support_records.h"

#include <QString>

#include <vector>

namespace hc {

// "resolved" or "closed".
bool isSupportTicketResolved(const SupportTicket& ticket);

struct SupportTicketFilter {
  bool resolvedTab = false;
  QString category = QStringLiteral("all");  // "all" or a category
  QString priority = QStringLiteral("all");  // "all" or a priority
};

// The tickets of a tab that pass both filters, in their order.
std::vector<SupportTicket> filterSupportTickets(const std::vector<SupportTicket>& tickets,
                                                const SupportTicketFilter& filter);

struct SupportTicketCounts {
  int total = 0;
  int underReview = 0;  // neither resolved nor closed
  int resolved = 0;
  bool operator==(const SupportTicketCounts&) const = default;
};

// Over every ticket, whatever the tab and the filters.
SupportTicketCounts countSupportTickets(const std::vector<SupportTicket>& tickets);

}  // namespace hc
