#pragma once
// The massive-transfusion emergency release: issues an uncrossmatched blood
// unit for a trauma patient; the server chooses the unit and the dialog
// announces it in red.
//
//   openEmergencyBloodReleaseDialog(screen, isArabicUi());
//
// Its texts and error messages follow the language flag.

#include "features/lab/ui/lis_quick_dialog.h"

class QLineEdit;
class QPushButton;

namespace hc {

class EmergencyBloodReleaseDialog : public LisQuickDialog {
  Q_OBJECT
 public:
  EmergencyBloodReleaseDialog(std::shared_ptr<LisRepository> repository, bool arabic,
                              QWidget* parent = nullptr);

 private:
  // Validates (whole-number blood unit and ordering doctor) and releases;
  // invalid input does nothing.
  void submitEmergencyRelease();

  QLineEdit* patient_;
  QLineEdit* bloodUnit_;
  QLineEdit* doctor_;
  QLineEdit* justification_;
  QPushButton* override_;
};

// Opens the dialog in the middle of the window of `context` (a click outside
// closes it) and returns at once.
void openEmergencyBloodReleaseDialog(QWidget* context, bool arabic);

}  // namespace hc
