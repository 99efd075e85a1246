#pragma once
// "Facility Staff & HR" (route "/hospital/staff"): the facility's staff
// accounts in two tabs, "Active Staff" and "Suspended", one StaffCard each
// with a switch that suspends or restores the account (the card moves tab at
// once; a refusal moves it back and says why in red). "Hire Staff" opens the
// HireFacilityStaffSheet. Loads the roster after its first frame; the refresh action
// loads it again. The roster's messages show once, green or red.

#include "core/bilingual.h"
#include "features/inpatient/state/hospital_staff_notifier.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace hc {

// The avatar's icon and colour of a role: the first matching row of
// SURGEON/DOCTOR, NURSE/IPD_MANAGER, CASHIER, RECEPTIONIST, any "...TECH",
// anything else; grey for an inactive member.
struct StaffRoleLook {
  QString icon;
  QColor colour;
};
StaffRoleLook staffRoleLook(const QString& role, bool active);

// One member's card: avatar, name (struck through when suspended),
// "@username • role", "Dept: ...", and the access switch.
class StaffCard : public QWidget {
  Q_OBJECT
 public:
  // `busy`: the member's toggle request runs (the switch rests).
  StaffCard(const StaffMember& member, bool busy, QWidget* parent = nullptr);

  QCheckBox* accessSwitch() const { return switch_; }

 Q_SIGNALS:
  void toggled(qint64 staffId);

 private:
  QCheckBox* switch_;
};

class StaffManagementScreen : public QWidget {
  Q_OBJECT
 public:
  // Without a notifier the screen watches hospitalStaffProvider()'s.
  explicit StaffManagementScreen(HospitalStaffNotifier* notifier = nullptr,
                                 QWidget* parent = nullptr);

  QTabWidget* tabs() const { return tabs_; }
  void openHireSheet();

 private:
  void retranslate();
  void render(const HospitalStaffState& state);
  void fillTab(QVBoxLayout* list, QStackedWidget* page, const std::vector<StaffMember>& members,
               const HospitalStaffState& state);

  QPointer<HospitalStaffNotifier> notifier_;
  QLabel* title_;
  QToolButton* refresh_;
  QStackedWidget* body_;
  QTabWidget* tabs_;
  QStackedWidget* activePage_;
  QStackedWidget* suspendedPage_;
  QVBoxLayout* activeList_;
  QVBoxLayout* suspendedList_;
  QList<QLabel*> emptyTexts_;
  QPushButton* hire_;
};

// The hire form, the content of a bottom sheet: names, username or phone,
// e-mail, role, the doctor's specialization (only for "SURGEON", which
// starts at "orthopedics"), department and password. Its button checks the
// required fields, sends through HospitalStaffNotifier::registerStaff and
// rests while it runs; the sheet closes when the account is kept and stays
// open (the server's message in red) when it is refused.
class HireFacilityStaffSheet : public QWidget {
  Q_OBJECT
 public:
  HireFacilityStaffSheet(HospitalStaffNotifier& notifier, std::vector<Json> departments,
                         QWidget* parent = nullptr);

  static const Bilingual& requiredFieldsText();
  static const Bilingual& specializationRequiredText();

 Q_SIGNALS:
  void submissionFinished(bool kept);

 private:
  void retranslate();
  void roleChanged();
  void submit();
  QCoro::Task<> send(Json payload);

  QPointer<HospitalStaffNotifier> notifier_;
  std::vector<Json> departments_;
  QString role_ = QStringLiteral("NURSE");
  std::optional<QString> specialization_;
  bool submitting_ = false;
  QLabel* title_;
  QLineEdit* firstName_;
  QLineEdit* lastName_;
  QLineEdit* username_;
  QLineEdit* email_;
  QLabel* roleLabel_;
  QComboBox* roleBox_;
  QLabel* specializationLabel_;
  QComboBox* specializationBox_;
  QLabel* departmentLabel_;
  QComboBox* departmentBox_;
  QLineEdit* password_;
  QPushButton* create_;
};

}  // namespace hc
