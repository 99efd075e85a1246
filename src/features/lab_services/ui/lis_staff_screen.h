#pragma once
// The provisioning of the laboratory's own staff (route "/lis/staff"): a
// page that opens StaffProvisioningSheet, where an administrator creates a
// technician's, pathologist's or phlebotomist's account with its sign-in
// name and password.
//
// Online only through LabServicesRepository: one POST per account, never
// queued; a refusal or failure is shown as such, never as done. The
// password goes into the request body only and reaches no log.

#include "features/lab_services/data/staff_provisioning.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;

namespace hc {

class LabServicesRepository;
class SheetActionButton;
struct LabServicesBar;

class LisStaffScreen : public QWidget {
  Q_OBJECT
 public:
  explicit LisStaffScreen(std::shared_ptr<LabServicesRepository> repository,
                          QWidget* parent = nullptr);
  ~LisStaffScreen() override;

  void openProvisioningSheet();

 private:
  std::shared_ptr<LabServicesRepository> repository_;
  std::unique_ptr<LabServicesBar> bar_;
};

// The new account's role, names, username, phone, the role's own field (the
// licence for a pathologist, the vehicle for a phlebotomist; both are sent
// whatever the role) and the password. Missing required fields are named
// in orange and nothing is sent; while the post runs the button is busy.
// Success closes the sheet and says so in green; a failure keeps the sheet
// with its texts and shows staffProvisionFailureText in red.
class StaffProvisioningSheet : public QWidget {
  Q_OBJECT
 public:
  StaffProvisioningSheet(std::shared_ptr<LabServicesRepository> repository, bool arabic,
                         QWidget* parent = nullptr);

  StaffDraft draft() const;
  bool isBusy() const { return busy_; }
  void provisionLabStaff();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void showRoleField();
  bool stillShown() const;

  std::shared_ptr<LabServicesRepository> repository_;
  bool arabic_;
  QComboBox* role_;
  QLineEdit* firstName_;
  QLineEdit* lastName_;
  QLineEdit* username_;
  QLineEdit* phone_;
  QLabel* licenseLabel_;
  QLineEdit* license_;
  QLabel* vehicleLabel_;
  QLineEdit* vehicle_;
  QLineEdit* password_;
  SheetActionButton* submit_;
  bool busy_ = false;
};

void openStaffProvisioningSheet(QWidget* context, std::shared_ptr<LabServicesRepository> repository,
                                bool arabic);

}  // namespace hc
