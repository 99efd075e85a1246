#pragma once
// The implant log sheet: attaches one implant or device, with its serial or
// lot number, to a running surgery, online only (nothing queued). The body
// is {"item_name", "serial_number", "quantity", "notes"}: texts trimmed, the
// quantity a whole number (1 when the field is left empty). A blank name or
// serial number shows "Item Name and Serial/Lot number are required.", a
// quantity that is not a whole number of at least 1 says so, and neither
// sends anything; a logged implant closes the sheet with
// Implant "<name>" attached to surgical report! in green. The quick-action
// hub opens it (registered as "ImplantLogDialog" {caseId, caseLabel});
// without a case it says implants cannot be logged against an admission and
// sends nothing.

#include "features/acute/ui/theatre_quick_sheet.h"

class QLineEdit;
class QPushButton;

namespace hc {

class ImplantLogDialog : public TheatreQuickSheet {
  Q_OBJECT
 public:
  ImplantLogDialog(std::shared_ptr<SurgeryRepository> repository, const DialogArguments& arguments,
                   QWidget* parent = nullptr);

  static const Bilingual& titleText();
  static const Bilingual& noCaseText();
  static const Bilingual& requiredText();
  // Implant "<name>" attached to surgical report!
  static QString attachedText(const QString& name);

  // The submit button's action.
  void submitImplantLog();

 private:
  QLineEdit* name_;
  QLineEdit* serial_;
  QLineEdit* quantity_;
  QLineEdit* notes_;
  QPushButton* submit_;
};

}  // namespace hc
