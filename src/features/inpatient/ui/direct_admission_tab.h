#pragma once
// The "Admit Patient" tab of the bed board: a registered patient admitted
// straight to a free bed through IpdNotifier::admitPatient (device
// authentication, then the admission posted or queued in the outbox).
//
// The bed selector offers the board's free beds, recomputed on every state;
// a bed chosen here or by chooseBed (a bed sheet's "Admit Patient to this
// Bed") stays chosen until the form is cleared, even when a reload no longer
// lists it as free (it is then offered by itself, and the server decides).
//
// "ADMIT PATIENT" with a patient id of only spaces, or no bed, shows "Please
// provide Patient ID and select a Bed." and sends nothing. Otherwise the
// outcome is shown (the board's success in green, its error in red); an
// admission that went through (posted or queued) clears the form and emits
// admitted, one that did not keeps the form as typed. The button is
// disabled, with a ring in place of its label, while the board loads and
// while the admission runs.

#include "core/json.h"
#include "features/inpatient/data/bed.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace hc {

class IpdNotifier;
class IpdBusyButton;
struct IpdBoardState;

class DirectAdmissionTab : public QWidget {
  Q_OBJECT
 public:
  // "Please provide Patient ID and select a Bed." (English in both languages).
  static QString missingText();

  // `board` must outlive the tab.
  explicit DirectAdmissionTab(IpdNotifier& board, QWidget* parent = nullptr);

  void render(const IpdBoardState& state);
  void chooseBed(qint64 bedId);
  std::optional<qint64> chosenBed() const { return chosenBed_; }
  // The button's action.
  void submit();
  void clearForm();

  QLineEdit* patientField() const { return patient_; }
  QComboBox* bedChoices() const { return beds_; }
  QPlainTextEdit* reasonField() const { return reason_; }
  IpdBusyButton* admitButton() const { return admit_; }

 Q_SIGNALS:
  // An admission went through (posted or queued) and the form was cleared.
  void admitted();

 private:
  QCoro::Task<> runAdmission(QString patientId, qint64 bedId, QString reason);
  void fillChoices();
  void retranslate();
  void refreshButton();

  IpdNotifier& board_;
  std::optional<qint64> chosenBed_;
  bool admitting_ = false;
  QLabel* heading_;
  QLabel* line_;
  QLabel* patientLabel_;
  QLabel* bedLabel_;
  QLabel* reasonLabel_;
  QLineEdit* patient_;
  QComboBox* beds_;
  QPlainTextEdit* reason_;
  IpdBusyButton* admit_;
};

}  // namespace hc
