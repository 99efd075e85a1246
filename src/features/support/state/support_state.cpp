/*
 * Builds the next helpdesk state from the current one and a set of optional changes.
 */
#include "features/support/state/support_state.h"

namespace hc {

SupportState SupportState::copyWith(Changes changes) const {
  SupportState next = *this;
  if (changes.isLoading) next.isLoading = *changes.isLoading;
  if (changes.isSending) next.isSending = *changes.isSending;
  // A present but empty list still replaces the old one; only an absent value keeps it. The moves
  // take from this call's own copy of the changes.
  if (changes.tickets) next.tickets = std::move(*changes.tickets);
  if (changes.messages) next.messages = std::move(*changes.messages);
  if (changes.clearTexts) {
    next.errorMessage.reset();
    next.message.reset();
    return next;
  }
  if (changes.errorMessage) next.errorMessage = std::move(changes.errorMessage);
  if (changes.message) next.message = std::move(changes.message);
  return next;
}

}  // namespace hc
