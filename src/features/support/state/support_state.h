#pragma once
// The helpdesk's one state, shared by the tickets screen, the new-ticket
// sheet and the ticket thread.

#include "features/support/data/support_records.h"

#include <QString>

#include <optional>
#include <vector>

namespace hc {

struct SupportState {
  bool isLoading = false;  // the ticket list or a thread loads
  bool isSending = false;  // a ticket or a message is being sent
  std::vector<SupportTicket> tickets;
  std::vector<TicketMessage> messages;  // of the thread loaded last
  std::optional<QString> errorMessage;
  std::optional<QString> message;  // the last success notice

  // An absent value keeps the field; clearTexts drops both texts, also any
  // given in the same call.
  struct Changes {
    std::optional<bool> isLoading{};
    std::optional<bool> isSending{};
    std::optional<std::vector<SupportTicket>> tickets{};
    std::optional<std::vector<TicketMessage>> messages{};
    std::optional<QString> errorMessage{};
    std::optional<QString> message{};
    bool clearTexts = false;
  };
  SupportState copyWith(Changes changes) const;
  bool operator==(const SupportState&) const = default;
};

}  // namespace hc
