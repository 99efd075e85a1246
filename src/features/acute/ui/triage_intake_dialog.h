#pragma once
// The triage intake: the sheet in which the emergency staff register a new
// arrival. The emergency board's floating button opens it in a transparent
// bottom sheet that may take most of the window's height.
//
// Fields: name (required), phone, age, gender (male), SpO2, heart rate,
// temperature, blood pressure, respiratory rate, GCS and the chief complaint
// (required, three lines). The vital signs start empty, with the usual
// readings ("98", "80", "37.0", "120/80", "16", "15") as placeholders; an
// empty sign is sent as none and takes no part in the acuity rule. A
// required field whose trimmed text is empty shows "Required" under it; a
// phone that is not digits, blanks and one leading "+", and a sign that is
// unreadable ("8O", "37,5") or outside its range (core/vital_ranges.h: GCS
// 2, SpO2 140) show why under their field, and nothing is registered: no
// acuity is computed from what could not be read.
//
// Commit hands the values to ErTriageNotifier::calculateAndSubmitTriage; the
// sheet closes when that answers true (posted or queued) and stays open with
// everything as typed when it answers false. The board shows the messages the
// notifier leaves; the sheet shows none. The commit button is disabled while
// the notifier submits (the request included).

#include "core/bilingual.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace hc {

class ErBusyButton;
class ErTriageNotifier;
struct DialogArguments;

class TriageIntakeDialog : public QWidget {
  Q_OBJECT
 public:
  explicit TriageIntakeDialog(ErTriageNotifier& notifier, QWidget* parent = nullptr);

  // The commit button's action: validates and starts the registration;
  // nothing happens while one runs.
  void submitTriageIntake();

 Q_SIGNALS:
  // Fires when a commit that passed the checks has ended, with whether the
  // case was accepted (the sheet is closing then).
  void submitFinished(bool accepted);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Field {
    QLabel* label = nullptr;
    QLineEdit* edit = nullptr;
    QLabel* error = nullptr;
    Bilingual refusal;  // why the field was refused; empty while it passes
  };

  Field addField(const QString& objectName, const QString& placeholder, QWidget* parent);
  // The fields that validate() checks, in the order of the form.
  std::array<Field*, 8> fields();
  bool validate();
  QCoro::Task<> runSubmit();
  void refreshCommit();
  void retranslate();

  QPointer<ErTriageNotifier> notifier_;
  bool running_ = false;
  QLabel* title_;
  Field name_;
  Field phone_;
  Field age_;
  QLabel* genderLabel_;
  QComboBox* gender_;
  Field spo2_;
  Field heartRate_;
  Field temperature_;
  Field bloodPressure_;
  Field respiratoryRate_;
  Field gcs_;
  QLabel* complaintLabel_;
  QPlainTextEdit* complaint_;
  QLabel* complaintError_;
  ErBusyButton* commit_;
};

// The sheet over the application's notifier.
QWidget* buildTriageIntakeDialog(const DialogArguments& arguments);

}  // namespace hc
