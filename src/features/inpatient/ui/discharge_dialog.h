#pragma once
// The plain discharge of one admission: discharge notes and "DISCHARGE NOW",
// which runs IpdNotifier::dischargePatient (device authentication, then the
// discharge posted or queued in the outbox, then the board reloaded).
//
// Registered as the feature dialog "DischargeDialog" {admissionId}, shown in
// a transparent bottom sheet:
//
//   presentFeatureSheet(this, u"DischargeDialog"_s, {{{u"admissionId"_s, id}}});
//
// A discharge that went through shows the board's success text and closes
// the sheet; one that did not (refused authentication, a server refusal)
// shows the board's error text and leaves the sheet open with the notes.
// The button is disabled, with a ring in place of its label, while the
// discharge runs. After each wait the dialog acts only while still shown.

#include "core/bilingual.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QPlainTextEdit;

namespace hc {

class IpdBusyButton;
class IpdNotifier;
struct DialogArguments;

class DischargeDialog : public QWidget {
  Q_OBJECT
 public:
  static const Bilingual& titleText();    // "Discharge Patient"
  static const Bilingual& notesText();    // "Discharge Notes / Summary"
  static const Bilingual& hintText();     // "Enter clinical summary upon discharge..."
  static const Bilingual& confirmText();  // "DISCHARGE NOW"

  DischargeDialog(IpdNotifier& board, qint64 admissionId, QWidget* parent = nullptr);

  // The button's action: starts the discharge; nothing while one runs.
  void submitDischarge();
  bool isSubmitting() const { return submitting_; }

 Q_SIGNALS:
  // A discharge has ended: whether it went through.
  void submitFinished(bool discharged);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QCoro::Task<> runSubmit();
  void setSubmitting(bool submitting);
  void retranslate();

  QPointer<IpdNotifier> board_;
  qint64 admissionId_;
  bool submitting_ = false;
  QLabel* title_;
  QLabel* notesLabel_;
  QPlainTextEdit* notes_;
  IpdBusyButton* confirm_;
};

// The factory of "DischargeDialog": the application's board.
QWidget* buildDischargeDialog(const DialogArguments& arguments);

}  // namespace hc
