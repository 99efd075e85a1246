#pragma once
// The helpdesk's notifier: the ticket list, the thread loaded last and the
// two writes, over SupportRepository.
//
// A create or send that was posted or queued answers true and reloads the
// list (the thread); its notice is "Ticket created successfully." when the
// server has the ticket, the shared "saved on this device" text when it
// waits in the outbox. A refusal or a write the outbox could not keep
// answers false with its message in errorMessage (the sheet and the thread
// show it in red); the local row is gone then. Texts follow the interface
// language.

#include "core/notifier_holders.h"
#include "features/support/data/support_repository.h"
#include "features/support/state/support_state.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>

namespace hc {

class SupportNotifier : public QObject {
  Q_OBJECT
 public:
  // Starts loadTickets at once.
  explicit SupportNotifier(std::shared_ptr<SupportRepository> repository,
                           QObject* parent = nullptr);

  const SupportState& state() const { return state_; }

  QCoro::Task<> loadTickets();
  QCoro::Task<bool> createTicket(QString subject, QString body, QString category, QString priority,
                                 std::optional<QString> attachment);
  QCoro::Task<> loadTicketMessages(QString ticketId);
  QCoro::Task<bool> sendTicketMessage(QString ticketId, QString text,
                                      std::optional<QString> screenshot,
                                      std::optional<QString> attachment);

 Q_SIGNALS:
  // Every replacement of the state, with the new one.
  void stateChanged(const SupportState& state);

 private:
  void update(SupportState::Changes changes);
  std::shared_ptr<SupportRepository> repository_;
  SupportState state_;
};

// The screens' notifier: created on first use (SupportRepository from the
// service locator), released once no screen watches it.
NotifierHolder<SupportNotifier>& supportNotifier();

}  // namespace hc
