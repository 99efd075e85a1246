#pragma once
// Rejects a specimen for a pre-analytical non-conformity and, with the
// redraw switch on, has the server spool a replacement tube on the same
// requisition.
//
//   openRejectSpecimenSheet(screen, tube.id, tube.accessionBarcode, isArabicUi());

#include "features/lab/ui/lis_quick_dialog.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace hc {

class RejectSpecimenSheet : public LisQuickDialog {
  Q_OBJECT
 public:
  RejectSpecimenSheet(std::shared_ptr<LisRepository> repository, qint64 specimenId,
                      const QString& label, bool arabic, QWidget* parent = nullptr);

  // The refusal shown when the hub names no specimen.
  static const Bilingual& noSpecimenText();

 private:
  // Validates (a non-blank reason) and rejects; a blank reason does nothing.
  void submitRejectSpecimen();

  qint64 specimenId_;
  QPlainTextEdit* reason_;
  QCheckBox* redraw_;
  QPushButton* reject_;
};

// Opens the sheet for `specimenId` ("Barcode: " + `label` under its title)
// over `context` and returns at once.
void openRejectSpecimenSheet(QWidget* context, qint64 specimenId, const QString& label,
                             bool arabic);

}  // namespace hc
