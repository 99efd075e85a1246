#pragma once
// Quick inpatient admission: one sheet that admits an existing patient, or a
// new one registered at the front desk on the way, to a free bed.
//
// Registered as the feature dialog "QuickAdmissionDialog" (the hub's "Admit
// Patient to Bed" and "ER Triage Quick Admit" tiles, the ward map's "Quick
// Admit", a vacant bed's admit button), shown in a transparent bottom sheet
// that may take the full height:
//
//   presentFeatureSheet(this, u"QuickAdmissionDialog"_s);
//
// The dialog takes no arguments. It reloads the board once it is on screen
// and offers the board's available beds, in the board's order ("<ward> - Bed
// <number>"); a chosen bed that stops being available is dropped.
//
// Confirming checks, in this order: a bed is chosen ("Please select an
// available bed."), then, for a new patient, the trimmed name and phone
// ("Name and Phone are required."), or, for an existing one, that a patient
// was picked (the search field's own hint). A new patient is registered
// first; the admission is made under the identifier that registration
// created (the new head of the desk's results, with the typed phone), never
// under another patient's who matches the phone. A failed registration admits
// nobody and shows the desk's error; a confirm repeated with the same name,
// phone and gender after a failed admission admits the patient registered
// the first time instead of registering again. Then IpdNotifier::admitPatient runs
// with the trimmed notes, or "General Inpatient Admission" when there are
// none. On success the board's success text shows in green and the sheet
// closes; otherwise its error text shows in red and the dialog stays open
// with its input. The dialog clears the board's texts once shown.
//
// The confirm button is disabled for the whole confirm, and while the board
// or the front desk is busy. After every wait the dialog acts only while it
// is still shown. Texts follow the current language.

#include "core/bilingual.h"
#include "core/clock.h"
#include "core/json.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <tuple>
#include <utility>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace hc {

class FrontDeskRegistration;
class IpdNotifier;
class PatientSearchField;
class PatientSearchSource;
struct DialogArguments;

class QuickAdmissionDialog : public QWidget {
  Q_OBJECT
 public:
  struct Dependencies {
    IpdNotifier& board;
    FrontDeskRegistration& frontDesk;
    // The existing-patient search (the server's when null).
    std::shared_ptr<PatientSearchSource> patientSearch = nullptr;
    // The pause between registering and searching (appClock() when null).
    Clock* clock = nullptr;
  };

  // The texts of the sheet.
  static const Bilingual& titleText();
  static const Bilingual& existingPatientText();
  static const Bilingual& newPatientText();
  static const Bilingual& fullNameText();
  static const Bilingual& phoneText();
  static const Bilingual& genderText();
  static const Bilingual& maleText();
  static const Bilingual& femaleText();
  static const Bilingual& bedText();
  static const Bilingual& bedLabelJoin();  // " - Bed "
  static const Bilingual& notesText();
  static const Bilingual& confirmText();
  static const Bilingual& noBedText();
  static const Bilingual& nameAndPhoneText();
  static const Bilingual& registrationFailedText();
  static const Bilingual& admissionFailedText();
  // The reason sent when the notes are blank.
  static QString defaultReason();  // "General Inpatient Admission"

  explicit QuickAdmissionDialog(Dependencies deps, QWidget* parent = nullptr);
  ~QuickAdmissionDialog() override;

  // The confirm button's action: starts a confirm and returns at once;
  // nothing happens while one runs.
  void submitQuickAdmission();

  bool isNewPatient() const { return isNewPatient_; }
  const std::optional<QString>& selectedPatientId() const { return selectedPatientId_; }
  const std::optional<qint64>& selectedBedId() const { return selectedBedId_; }
  bool isSubmitting() const { return submitting_; }

 Q_SIGNALS:
  // Fires when a confirm that got past the checks has ended, with whether
  // the patient was admitted (the sheet is closing then).
  void submitFinished(bool admitted);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QCoro::Task<> runSubmit();
  // Registers the new patient; the identifier the registration created, or
  // none when it failed.
  QCoro::Task<std::optional<QString>> registerNewPatient(QString name, QString phone,
                                                         QString gender);
  void setNewPatient(bool isNew);
  void rebuildPatientSearch();
  void refreshBeds();
  void refreshConfirm();
  void setSubmitting(bool submitting);
  void retranslate();
  bool stillShown();
  // Reports the end of a confirm and closes the sheet after an admission.
  void finish(bool admitted);

  Dependencies deps_;
  bool isNewPatient_ = false;
  QString gender_ = QStringLiteral("M");
  std::optional<QString> selectedPatientId_;
  std::optional<QString> selectedPatientName_;
  std::optional<qint64> selectedBedId_;
  bool submitting_ = false;
  // The new patient this dialog registered, by the name, phone and gender
  // typed, so that a confirm repeated after a failed admission does not
  // register the patient twice.
  using NewPatientKey = std::tuple<QString, QString, QString>;
  std::optional<std::pair<NewPatientKey, QString>> registered_;

  QLabel* title_;
  QButtonGroup* modes_;
  QRadioButton* existingChoice_;
  QRadioButton* newChoice_;
  QWidget* existingSection_;
  PatientSearchField* patientField_ = nullptr;
  QWidget* newSection_;
  QLabel* nameLabel_;
  QLineEdit* nameField_;
  QLabel* phoneLabel_;
  QLineEdit* phoneField_;
  QLabel* genderLabel_;
  QComboBox* genderField_;
  QLabel* bedLabel_;
  QComboBox* bedField_;
  QLabel* notesLabel_;
  QPlainTextEdit* notesField_;
  QPushButton* confirm_;
  QVariantAnimation spinner_;
};

// The factory of the feature dialog "QuickAdmissionDialog": the board of the
// application and its front desk.
QWidget* buildQuickAdmissionDialog(const DialogArguments& arguments);

}  // namespace hc
