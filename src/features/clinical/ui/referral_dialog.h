#pragma once
// The referral sheet of a visit: the doctor refers the patient to one of 34
// specialties, optionally to one doctor of the referral network, with a
// clinical justification and an urgency.
//
// Registered as the feature dialog "ReferralDialog"; the "Referrals" list of
// the workspace's orders tab opens it:
//
//   presentFeatureSheet(this, u"ReferralDialog"_s,
//                       {{{u"visitId"_s, appointmentId}, {u"arabic"_s, arabic}}});
//
// After its first frame it loads the doctors of "orthopedics"
// (DoctorDashboardNotifier::loadNetworkDoctors, the list every referral sheet
// shares); each specialty change clears the picked doctor and loads that
// specialty's doctors. The title and the two pickers' labels follow the
// interface language, every other text the "arabic" flag of the opener.
//
// Dispatch (dispatchWorkspaceReferral): a blank reason shows "Reason
// required" under the field and sends nothing; otherwise the referral goes
// to the visit's workspace notifier (ClinicalWorkspaceNotifier::addReferral),
// which lists it at once and posts or queues it. Posted or queued, the sheet
// closes with a green message; refused, the server's message shows in red
// and the form stays. After every wait the sheet acts only while still shown.

#include "core/bilingual.h"
#include "features/practice/data/network_doctor.h"

#include <QFrame>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace hc {

class AvatarImage;
class ProgressSpinner;
struct DialogArguments;

// One doctor of the referral network as the picker shows it: the photo in a
// ring (amber for a promoted doctor), "د. " / "Dr. " and the name (the Arabic name
// when `arabic` and there is one), the department and the years of
// experience.
class NetworkDoctorCard : public QFrame {
  Q_OBJECT
 public:
  NetworkDoctorCard(const NetworkDoctor& doctor, bool arabic, QWidget* parent = nullptr);

  // The title and the name shown (the name isolated).
  QString nameText() const;
  // The second line ("" when hidden).
  QString detailText() const;
  AvatarImage* photo() const { return photo_; }

  // The name's first character in upper case, "D" for an empty name.
  static QString initialOf(const QString& name);

 private:
  QLabel* name_;
  QLabel* detail_;
  AvatarImage* photo_;
};

class ReferralDialog : public QWidget {
  Q_OBJECT
 public:
  // The specialties in their order: key and label ("English / Arabic").
  static const std::vector<std::pair<QString, QString>>& specialtyTable();
  // The part of `label` before " / " (after it when `arabic`), trimmed; a
  // label without " / " whole.
  static QString specialtyEntryText(const QString& label, bool arabic);

  static const Bilingual& titleText();
  static const Bilingual& anyDoctorText();
  static const Bilingual& loadingDoctorsText();
  static const Bilingual& reasonMissingText();
  static const Bilingual& dispatchedText();

  ReferralDialog(qint64 appointmentId, bool arabic, QWidget* parent = nullptr);
  ~ReferralDialog() override;

  // The doctors of `specialty` into the shared list; the picker shows its
  // loading state meanwhile. Nothing once the sheet is closed.
  QCoro::Task<> loadSpecialtyDoctors(QString specialty);
  // The dispatch button's action; nothing while a dispatch runs.
  QCoro::Task<> dispatchWorkspaceReferral();

  // Picks an entry of the doctor picker: a doctor's id, or none for any
  // available specialist.
  void pickDoctor(std::optional<qint64> doctorId);

  const QString& selectedSpecialty() const { return specialty_; }
  const std::optional<qint64>& selectedDoctor() const { return doctor_; }
  bool isUrgent() const { return urgent_; }
  bool doctorsLoading() const { return doctorsLoading_; }
  bool isSubmitting() const { return submitting_; }
  // The doctor picker's popup, built when it is opened (nullptr before).
  QMenu* doctorMenu() const { return menu_; }

 Q_SIGNALS:
  void doctorsLoaded();
  // Fires when a dispatch that got past the reason check has ended.
  void dispatchFinished(bool dispatched);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void changeSpecialty(int index);
  void openDoctorMenu();
  void refreshDoctorPicker();
  void refreshUrgency();
  void setSubmitting(bool submitting);
  bool stillShown() const;
  // The doctors of the shared list.
  const std::vector<NetworkDoctor>& doctors() const;

  qint64 appointmentId_;
  bool arabic_;
  QString specialty_ = QStringLiteral("orthopedics");
  std::optional<qint64> doctor_;
  bool urgent_ = false;
  bool doctorsLoading_ = true;
  bool submitting_ = false;

  QComboBox* specialtyField_;
  QPushButton* doctorPicker_;
  QMenu* menu_ = nullptr;
  QPushButton* routineChoice_;
  QPushButton* urgentChoice_;
  QPlainTextEdit* reasonField_;
  QLabel* reasonError_;
  QPushButton* dispatch_;
  ProgressSpinner* spinner_;
};

// The factory of the feature dialog "ReferralDialog": "visitId" and "arabic".
QWidget* buildReferralDialog(const DialogArguments& arguments);

}  // namespace hc
