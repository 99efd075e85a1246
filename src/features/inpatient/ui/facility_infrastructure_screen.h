#pragma once
// "Facility Infrastructure" (route "/hospital/infrastructure"): three tabs
// that build the hospital's structure on the server through
// FacilitySetupNotifier: a medical department (DepartmentFormTab), a ward
// with its generated beds (WardMatrixTab) and the doctors' specialty and
// department (DoctorMatrixTab, one DoctorAssignmentCard per doctor of the
// roster). While a call runs the tabs give way to a progress indicator; its
// outcome shows once (green, or the server's message in red), and a success
// reloads the roster. The nine form fields keep their texts for the screen's
// life; the ward type and gender restriction chosen stay through every
// rebuild and go back to "general_medical" and "unisex" after a ward is
// created.

#include "core/bilingual.h"
#include "core/json.h"
#include "features/inpatient/data/staff_member.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;

namespace hc {

class FacilitySetupNotifier;
class HospitalStaffNotifier;
struct FacilitySetupState;
struct HospitalStaffState;

// One doctor of the matrix: "Dr. <name>", the username, the status chip,
// the specialty and department choices and "Update Roster Matrix". The
// department starts at the first one named exactly as the doctor's.
class DoctorAssignmentCard : public QWidget {
  Q_OBJECT
 public:
  DoctorAssignmentCard(StaffMember doctor, const std::vector<Json>& departments, bool arabic,
                       FacilitySetupNotifier* setup, QWidget* parent = nullptr);

  static const Bilingual& chooseBothText();
  std::optional<qint64> selectedDepartment() const;
  std::optional<QString> selectedSpecialty() const;

 private:
  void submit();

  StaffMember doctor_;
  QPointer<FacilitySetupNotifier> setup_;
  QComboBox* specialty_;
  QComboBox* department_;
};

class FacilityInfrastructureScreen : public QWidget {
  Q_OBJECT
 public:
  // Without notifiers the screen watches facilitySetupProvider()'s and
  // hospitalStaffProvider()'s.
  explicit FacilityInfrastructureScreen(FacilitySetupNotifier* setup = nullptr,
                                        HospitalStaffNotifier* staff = nullptr,
                                        QWidget* parent = nullptr);

  QTabWidget* tabs() const { return tabs_; }

 private:
  QWidget* buildDepartmentTab();
  QWidget* buildWardTab();
  void retranslate();
  void renderSetup(const FacilitySetupState& state);
  void renderDoctors(const HospitalStaffState& state);
  void createDepartment();
  void createWard();

  QPointer<FacilitySetupNotifier> setup_;
  QPointer<HospitalStaffNotifier> staff_;
  QLabel* title_;
  QStackedWidget* body_;
  QTabWidget* tabs_;
  // Departments.
  QLabel* departmentHeading_;
  QLineEdit* departmentName_;
  QLineEdit* departmentCode_;
  QPushButton* saveDepartment_;
  // Wards and beds.
  QLabel* wardHeading_;
  QLineEdit* wardName_;
  QLineEdit* floor_;
  QLineEdit* dailyRate_;
  QLabel* wardTypeLabel_;
  QComboBox* wardType_;
  QLabel* genderLabel_;
  QComboBox* gender_;
  QLineEdit* nurseExtension_;
  QLineEdit* capacity_;
  QLabel* bedsHeading_;
  QLineEdit* bedCount_;
  QLineEdit* bedPrefix_;
  QPushButton* provisionWard_;
  // Doctors.
  QStackedWidget* doctorsPage_;
  QLabel* noDoctors_;
  QLabel* doctorsBanner_;
  QVBoxLayout* doctorsList_;
  // What the doctor cards were built from: a state that changes none of it
  // (a load starting, a message) keeps the cards and the choices made on them.
  std::optional<std::vector<StaffMember>> shownDoctors_;
  std::vector<Json> shownDepartments_;
  QString doctorsLanguage_;
};

}  // namespace hc
