#pragma once
// The quick specialist referral: a short sheet that sends a visit's patient to
// a specialty, and optionally to one of the facility's doctors, straight to
// the server (no outbox: the doctor sees at once whether it went out).
//
// Registered as the feature dialog "SpecialistReferralDialog" and opened by
// the quick-action hub's "Specialist Referral" tile on a visit's workspace:
//
//   openSpecialistReferralSheet(this, visitId, patientId);  // feature_openers.h
//
// Arguments: "visitId" (the visit), "patientId" (may be empty) and
// "patientName" (shown after "Patient: " when the visit is not open; the open
// visit names its own patient; without either, "Patient file"). With an empty patient id the
// dialog takes the patient and the consultation record of the visit from the
// open consultations (practice's openConsultations()) when it dispatches:
// "record_id" is the record's id (the visit's when the record has none yet),
// "patient_id" the workspace's patient. A visit that is not open, or names no
// patient, sends nothing and asks the doctor to open the visit. A given
// patient id is sent as it is, with the visit as the record.
//
// Once on screen it loads the doctor catalogue (loadReferralDoctors); the
// doctor picker is disabled and empty meanwhile, and offers only "Any
// Available Specialist" when the load fails. Rows without an integer "id"
// are not offered. dispatchSpecialistReferral checks the trimmed reason,
// posts the referral and closes the sheet with a green message; a refusal
// (a 4xx, or a reply that is not "success") shows the server's message and a
// failure (no connection, time-out, server fault) "Referral Failed: " and the
// reason, both in red, keeping the form. After every wait the dialog acts
// only while it is still shown. Texts follow the current language.

#include "core/bilingual.h"
#include "core/json.h"

#include <QVariantAnimation>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace hc {

class OpenConsultations;
class SpecialistReferralRepository;
struct DialogArguments;

class SpecialistReferralDialog : public QWidget {
  Q_OBJECT
 public:
  struct Dependencies {
    std::shared_ptr<SpecialistReferralRepository> repository;
    OpenConsultations& consultations;
  };

  // The eight specialties in their order: key and label.
  static const std::vector<std::pair<QString, Bilingual>>& specialtyTable();

  static const Bilingual& titleText();
  static const Bilingual& patientPrefix();  // "Patient: "
  static const Bilingual& specialtyText();
  static const Bilingual& doctorText();
  static const Bilingual& anyDoctorText();
  static const Bilingual& routineText();
  static const Bilingual& urgentText();
  // Shown after "Patient: " when neither the arguments nor the open visit
  // name the patient.
  static const Bilingual& patientFileText();
  static const Bilingual& reasonText();
  static const Bilingual& reasonHint();
  static const Bilingual& dispatchText();
  static const Bilingual& reasonMissingText();
  static const Bilingual& openVisitText();
  static const Bilingual& dispatchedText();
  static const Bilingual& failedPrefix();  // "Referral Failed: "

  SpecialistReferralDialog(Dependencies deps, qint64 visitId, QString patientId,
                           QString patientLabel, QWidget* parent = nullptr);
  ~SpecialistReferralDialog() override;

  // Starts the doctor catalogue load; runs once, when the dialog is first
  // shown.
  QCoro::Task<> loadReferralDoctors();
  // The dispatch button's action; nothing happens while a dispatch runs.
  QCoro::Task<> dispatchSpecialistReferral(bool arabic);

  const QString& targetSpecialty() const { return specialty_; }
  const std::optional<qint64>& targetDoctor() const { return doctor_; }
  const QString& urgency() const { return urgency_; }
  bool doctorsLoading() const { return doctorsLoading_; }
  bool isSubmitting() const { return submitting_; }

 Q_SIGNALS:
  void doctorsLoaded();
  // Fires when a dispatch that got past the checks has ended.
  void dispatchFinished(bool dispatched);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The name after "Patient: ": the open visit's patient, else the one given.
  QString shownPatientName(const QString& languageCode) const;
  // The patient and record to send; none when the visit names no patient yet.
  std::optional<std::pair<QString, qint64>> referralTarget() const;
  void refreshDoctors();
  void refreshDispatch();
  void setSubmitting(bool submitting);
  void retranslate();
  bool stillShown();

  Dependencies deps_;
  qint64 visitId_;
  QString patientId_;
  QString patientLabel_;
  QString specialty_ = QStringLiteral("cardiology");
  QString urgency_ = QStringLiteral("routine");
  std::optional<qint64> doctor_;
  std::vector<Json> doctors_;
  bool doctorsLoading_ = true;
  bool submitting_ = false;

  QLabel* title_;
  QLabel* patient_;
  QLabel* specialtyLabel_;
  QComboBox* specialtyField_;
  QLabel* doctorLabel_;
  QComboBox* doctorField_;
  QButtonGroup* urgencyGroup_;
  QPushButton* routineChoice_;
  QPushButton* urgentChoice_;
  QLabel* reasonLabel_;
  QPlainTextEdit* reasonField_;
  QPushButton* dispatch_;
  QVariantAnimation spinner_;
};

// The factory of the feature dialog "SpecialistReferralDialog": the area's
// repository and the application's open consultations.
QWidget* buildSpecialistReferralDialog(const DialogArguments& arguments);

}  // namespace hc
