#pragma once
// Admission from the emergency room to a ward bed: the sheet that moves one
// emergency case to a free inpatient bed. Opened through
// openErToIpdAdmissionSheet (the feature dialog "ErToIpdAdmissionDialog"
// {"erCaseId", "patientName", "chiefComplaint"}) from a case card of the
// emergency board.
//
// Once on screen it reloads the inpatient board (IpdNotifier) and offers its
// beds whose status is "available", in the board's order, as "<ward> — Bed
// <number> (<floor>)" ("Floor" when a bed has none); a chosen bed that stops
// being available is dropped. Without a free bed a red alert replaces the
// list and confirm is disabled. The diagnosis starts as "[ER Transfer]: "
// and the complaint; it is not required.
//
// Confirm without a chosen bed shows "Please select an available ward bed."
// on red. Otherwise ErTriageNotifier::admitPatientToIPD runs with the trimmed
// diagnosis; on true the board is reloaded and the sheet closes, on false it
// stays open (the emergency board shows the notifier's message). The button
// is disabled for the whole write.
//
// Without an emergency case (an id below 1, as the hub passes on screens that
// show no emergency case) the sheet says it cannot admit from there and offers
// no confirm.

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace hc {

class ErBusyButton;
class ErTriageNotifier;
class IpdNotifier;
struct DialogArguments;

class ErToIpdAdmissionDialog : public QWidget {
  Q_OBJECT
 public:
  struct Dependencies {
    ErTriageNotifier& emergency;
    IpdNotifier& board;
  };

  ErToIpdAdmissionDialog(Dependencies deps, qint64 erCaseId, const QString& patientName,
                         const QString& chiefComplaint, QWidget* parent = nullptr);

  // The confirm button's action; nothing happens while a confirm runs.
  void submitErAdmission();

  const std::optional<qint64>& selectedBedId() const { return selectedBedId_; }

 Q_SIGNALS:
  // Fires when a confirm that got past the checks has ended, with whether
  // the case was admitted (the sheet is closing then).
  void submitFinished(bool admitted);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QCoro::Task<> runSubmit();
  void refreshBeds();
  void refreshConfirm();
  void retranslate();
  bool stillShown() const;
  bool hasCase() const { return erCaseId_ >= 1; }

  Dependencies deps_;
  qint64 erCaseId_;
  QString patientName_;
  std::optional<qint64> selectedBedId_;
  bool submitting_ = false;
  int availableBeds_ = 0;

  QLabel* title_;
  QLabel* patient_;
  QWidget* bedSection_;
  QLabel* bedLabel_;
  QComboBox* bedField_;
  QWidget* noBedAlert_;
  QLabel* noBedText_;
  QWidget* noCaseAlert_;
  QLabel* noCaseText_;
  QLabel* diagnosisLabel_;
  QPlainTextEdit* diagnosis_;
  ErBusyButton* confirm_;
};

// The factory of "ErToIpdAdmissionDialog" over the application's notifiers.
QWidget* buildErToIpdAdmissionDialog(const DialogArguments& arguments);

}  // namespace hc
