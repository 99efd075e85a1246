#pragma once
// The form that raises a support ticket: subject, category, priority,
// description and one optional file (pdf, png, jpg, jpeg, mp4, mkv), handed
// to SupportNotifier::createTicket. An empty subject or description does
// nothing; both are sent trimmed. Posted or queued, the sheet closes (the
// screen shows the notice); refused, it stays open with its values and the
// server's message in red. "SUBMIT TICKET" is disabled while a ticket or
// message is being sent.

#include "shell/widgets/ui/sheet_card.h"

#include <QPointer>
#include <QString>

#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace hc {

class SupportNotifier;
struct SupportState;

class NewTicketSheet : public SheetCard {
  Q_OBJECT
 public:
  NewTicketSheet(SupportNotifier& notifier, bool arabic, QWidget* parent = nullptr);

  QLineEdit* subjectField() const { return subject_; }
  QComboBox* categoryField() const { return category_; }
  QComboBox* priorityField() const { return priority_; }
  QPlainTextEdit* descriptionField() const { return description_; }
  QPushButton* attachButton() const { return attach_; }
  QPushButton* submitButton() const { return submit_; }
  const std::optional<QString>& attachment() const { return attachment_; }

  // The extensions the file picker offers.
  static const QStringList& allowedExtensions();

  void submit();

 private:
  void pickAttachment();
  void showAttachment();
  void follow(const SupportState& state);

  QPointer<SupportNotifier> notifier_;
  QLineEdit* subject_;
  QComboBox* category_;
  QComboBox* priority_;
  QPlainTextEdit* description_;
  QPushButton* attach_;
  QPushButton* submit_;
  std::optional<QString> attachment_;
};

// Opens the sheet over `context`'s window for `notifier`.
NewTicketSheet* openNewTicketSheet(QWidget* context, SupportNotifier* notifier);

}  // namespace hc
