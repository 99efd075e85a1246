#pragma once
// The visit summary for the patient through the messaging service
// (featureDialogRegistry()'s "WhatsAppVisitSummaryDialog" {visitId,
// patientName}, behind openVisitSummarySheet). Online only.
//
// On opening it asks the server to compose the summary
// (loadVisitSummaryMessage: POST "doctor/workspace/<visitId>/whatsapp-summary/")
// and shows the message it answers for review; "SEND VIA WHATSAPP NOW" hands
// the server's chat link to openExternalUrl (which opens only web and chat
// links) and closes the sheet. Any failure, or a reply that is not "success",
// ends the progress indicator with an empty box and no message; a reply
// after the sheet closed changes nothing.

#include "core/bilingual.h"
#include "shell/widgets/ui/sheet_card.h"

class QLabel;

namespace hc {

struct DialogArguments;
class ProgressSpinner;

class WhatsAppVisitSummaryDialog : public SheetCard {
  Q_OBJECT
 public:
  explicit WhatsAppVisitSummaryDialog(const DialogArguments& arguments, QWidget* parent = nullptr);

  bool isLoading() const { return loading_; }
  const QString& message() const { return message_; }
  const QString& chatLink() const { return chatLink_; }

  // Runs once, on the first showing.
  void loadVisitSummaryMessage();
  // The send button's action.
  void sendVisitSummary();

 Q_SIGNALS:
  // Loading ended, with or without a message.
  void loaded();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void render();

  qint64 visitId_;
  QString patientName_;  // held, not shown
  bool loading_ = true;
  bool started_ = false;
  QString message_;
  QString chatLink_;
  ProgressSpinner* spinner_;
  QWidget* body_;
  QLabel* text_;
};

}  // namespace hc
