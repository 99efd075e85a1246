/*
 * Holds the helpdesk state and runs the loads and writes that change it, each as a coroutine over
 * the repository. Each operation first sets its busy flag and clears the old texts, then waits,
 * then publishes data or an error through update. A write that got through is followed by a
 * reload, so the lists come from the repository and are never edited here. The notifier can be
 * destroyed during a wait, so self is checked before the state is touched again.
 */
#include "features/support/state/support_notifier.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/error_reporter.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/offline/write_report.h"
#include "core/service_locator.h"

#include <QPointer>

#include <exception>
#include <utility>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

const Bilingual kSupportTicketCreated{u"تم إنشاء التذكرة بنجاح."_s,
                                      u"Ticket created successfully."_s};

bool supportArabic() {
  return LocaleNotifier::instance().isArabic();
}

}  // namespace

SupportNotifier::SupportNotifier(std::shared_ptr<SupportRepository> repository, QObject* parent)
    : QObject(parent), repository_(std::move(repository)) {
  // The task runs up to its first wait inside the constructor, so isLoading is already true when
  // the constructor returns. No listener is connected yet, so a new one has to read state() for
  // itself.
  fireAndForget(loadTickets());
}

void SupportNotifier::update(SupportState::Changes changes) {
  // The state is replaced before the signal goes out, so a slot that calls state() sees the same
  // values as its argument.
  state_ = state_.copyWith(std::move(changes));
  Q_EMIT stateChanged(state_);
}

QCoro::Task<> SupportNotifier::loadTickets() {
  QPointer<SupportNotifier> self(this);
  // The local shared pointer keeps the repository alive through the wait even if the notifier, and
  // repository_ with it, is destroyed.
  const std::shared_ptr<SupportRepository> repository = repository_;
  update({.isLoading = true, .clearTexts = true});
  std::exception_ptr failure;
  try {
    std::vector<SupportTicket> tickets = co_await repository->fetchMyTickets();
    if (!self) co_return;
    update({.isLoading = false, .tickets = std::move(tickets)});
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  // The repository answers server failures from its kept copy, so what arrives here came from
  // outside that path, such as opening or reading the box. It is reported even when the notifier
  // is gone.
  fireAndForget(reportError(u"loadTickets failed"_s, failure, currentStackTrace()));
  if (!self) co_return;
  update({.isLoading = false, .errorMessage = netErrorMessage(failure, supportArabic())});
}

QCoro::Task<> SupportNotifier::loadTicketMessages(QString ticketId) {
  QPointer<SupportNotifier> self(this);
  const std::shared_ptr<SupportRepository> repository = repository_;
  update({.isLoading = true, .clearTexts = true});
  std::exception_ptr failure;
  try {
    std::vector<TicketMessage> messages = co_await repository->fetchTicketMessages(ticketId);
    if (!self) co_return;
    update({.isLoading = false, .messages = std::move(messages)});
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  fireAndForget(reportError(u"loadTicketMessages failed"_s, failure, currentStackTrace()));
  if (!self) co_return;
  update({.isLoading = false, .errorMessage = netErrorMessage(failure, supportArabic())});
}

QCoro::Task<bool> SupportNotifier::createTicket(QString subject, QString body, QString category,
                                                QString priority,
                                                std::optional<QString> attachment) {
  QPointer<SupportNotifier> self(this);
  const std::shared_ptr<SupportRepository> repository = repository_;
  update({.isSending = true, .clearTexts = true});
  std::exception_ptr failure;
  try {
    const SupportTicket ticket =
        co_await repository->createTicket(subject, body, category, priority, attachment);
    // The write has succeeded by now, so the answer is true even with nobody left to show it.
    if (!self) co_return true;
    const QString notice = ticket.pendingSync ? write_texts::queued.pick(supportArabic())
                                              : kSupportTicketCreated.pick(supportArabic());
    // The notice needs its own update before the reload: loadTickets starts by clearing both
    // texts, so listeners get the notice from this signal.
    update({.isSending = false, .message = notice});
    co_await loadTickets();
    co_return true;
  } catch (...) {
    failure = std::current_exception();
  }
  if (self) update({.isSending = false, .errorMessage = netErrorMessage(failure, supportArabic())});
  co_return false;
}

QCoro::Task<bool> SupportNotifier::sendTicketMessage(QString ticketId, QString text,
                                                     std::optional<QString> screenshot,
                                                     std::optional<QString> attachment) {
  QPointer<SupportNotifier> self(this);
  const std::shared_ptr<SupportRepository> repository = repository_;
  update({.isSending = true, .clearTexts = true});
  std::exception_ptr failure;
  try {
    co_await repository->postTicketMessage(ticketId, text, screenshot, attachment);
    if (!self) co_return true;
    update({.isSending = false});
    // Offline, this reload reads the kept thread, where the row just stored for the message is
    // already last.
    co_await loadTicketMessages(ticketId);
    co_return true;
  } catch (...) {
    failure = std::current_exception();
  }
  if (self) update({.isSending = false, .errorMessage = netErrorMessage(failure, supportArabic())});
  co_return false;
}

NotifierHolder<SupportNotifier>& supportNotifier() {
  static NotifierHolder<SupportNotifier> holder(
      [] { return std::make_unique<SupportNotifier>(serviceLocator().get<SupportRepository>()); });
  return holder;
}

}  // namespace hc
