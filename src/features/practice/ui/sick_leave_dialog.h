#pragma once
// The sick-leave certificate of an open consultation
// (featureDialogRegistry()'s "SickLeaveDialog" {visitId, patientName},
// behind openSickLeaveSheet).
//
// The doctor sets the rest days (1 to 90: minus, plus or a chip), the first
// day ("Edit Start": 14 days back to 30 days ahead), the clinical reason (empty
// at first; a preset chip replaces it) and the addressee. "Print A4 Sealed"
// issues the certificate (issueSickLeaveCertificate) and prints its page;
// "Seal & WhatsApp" also opens the messaging chat, without a number, with the
// patient message, after the certificate is issued. An issued certificate
// has the open consultation load again (openConsultations().requestReload),
// closes the sheet and shows the green confirmation. A blank reason is
// refused before anything is sent; a failure shows the shared error text
// and keeps the sheet. A reply after the sheet closed changes nothing. In a
// window shorter than the whole sheet the form ("sickLeaveForm") scrolls
// inside the card and the two actions stay below it, in view.

#include "core/bilingual.h"
#include "shell/widgets/ui/sheet_card.h"

#include <QDate>

#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace hc {

struct DialogArguments;

class SickLeaveDialog : public SheetCard {
  Q_OBJECT
 public:
  explicit SickLeaveDialog(const DialogArguments& arguments, QWidget* parent = nullptr);

  static const Bilingual& reasonMissingText();
  // "✅ Sick leave certificate (<days> days) approved & sealed!" and its Arabic.
  static QString issuedText(int restDays, bool arabic);

  // At most the window's height (the form scrolls inside).
  int heightForWidth(int width) const override;

  int restDays() const { return restDays_; }
  QDate startDate() const { return start_; }
  bool isSubmitting() const { return submitting_; }

  // Issues the certificate; with `composeMessage` the patient message opens
  // in the messaging chat once it is issued. Ignored while submitting.
  void submitSickLeave(bool composeMessage);

 Q_SIGNALS:
  // The outcome is in (before the sheet closes).
  void submissionFinished(bool issued);

 private:
  void setRestDays(int days);
  void editStart();
  void refresh();
  void setSubmitting(bool submitting);

  qint64 visitId_;
  QString patientName_;
  int restDays_ = 3;
  QDate start_;
  bool submitting_ = false;
  QLabel* days_;
  std::vector<std::pair<int, QPushButton*>> chips_;
  QLabel* from_;
  QLabel* to_;
  QLabel* resume_;
  QPlainTextEdit* reason_;
  QLineEdit* addressee_;
  SheetActionButton* message_;
  SheetActionButton* print_;
};

}  // namespace hc
