#pragma once
// The counter-report dialog: the doctor's clinical reply to the doctor who
// referred a patient.
//
//   openCounterReportDialog(this, doctorDashboardProvider().notifier(), referral.id);
//
// "Submit Report" does nothing while the field holds nothing but blanks;
// the report is sent trimmed. Otherwise the button is disabled while the report is posted or
// queued; then the dialog closes with "Report sent successfully!" (also
// when the report waits in the outbox), or stays open with the refusal's
// message so the text is not lost. "Cancel", Escape or a click outside
// close it. Registered in featureDialogRegistry() as "CounterReportDialog"
// {recordId: the referral's id}.

#include "core/bilingual.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace hc {

class DoctorDashboardNotifier;

class CounterReportDialog : public QWidget {
  Q_OBJECT
 public:
  CounterReportDialog(qint64 referralId, DoctorDashboardNotifier& notifier,
                      QWidget* parent = nullptr);

  static const Bilingual& titleText();
  static const Bilingual& hintText();
  static const Bilingual& submitText();
  static const Bilingual& cancelText();
  static const Bilingual& sentText();

  qint64 referralId() const { return referralId_; }
  bool isSubmitting() const { return submitting_; }

 Q_SIGNALS:
  // Fires when the outcome of a submission is in (and before the dialog closes).
  void submissionFinished();

 private:
  void retranslate();
  void submit();
  QCoro::Task<> send(QString text);
  void setSubmitting(bool submitting);

  qint64 referralId_;
  QPointer<DoctorDashboardNotifier> notifier_;
  bool submitting_ = false;
  QLabel* title_;
  QPlainTextEdit* field_;
  QProgressBar* progress_;
  QPushButton* cancel_;
  QPushButton* submit_;
};

// Shows the dialog for `referralId` in the middle of the window of `context`.
void openCounterReportDialog(QWidget* context, DoctorDashboardNotifier& notifier,
                             qint64 referralId);

}  // namespace hc
