#pragma once
// Applies an analytical dilution factor to a result: the server multiplies
// the measured value, checks the analyzer's measuring range and flags the
// result again; the dialog shows the final value.
//
//   openDilutionDialog(screen, result.id, result.analyteName, isArabicUi(),
//                      [controller, id] { fireAndForget(controller->loadDossier(id)); });
//
// `onApplied` runs after a successful dilution, once the dialog has closed
// and before the success message shows (the requisition dossier reloads
// there); never after a failure or a dismissal.

#include "features/lab/ui/lis_quick_dialog.h"

#include <functional>

class QLineEdit;
class QPushButton;

namespace hc {

class DilutionDialog : public LisQuickDialog {
  Q_OBJECT
 public:
  DilutionDialog(std::shared_ptr<LisRepository> repository, qint64 resultId, const QString& label,
                 bool arabic, std::function<void()> onApplied = {}, QWidget* parent = nullptr);

  // The refusal shown when the hub names no result.
  static const Bilingual& noResultText();

 private:
  // Validates (a finite factor above 0) and applies it; invalid input does
  // nothing.
  void submitDilution();

  qint64 resultId_;
  std::function<void()> onApplied_;
  QLineEdit* factor_;
  QPushButton* apply_;
};

// Opens the dialog for `resultId` (its title names `label`) in the middle of
// the window of `context` (a click outside closes it) and returns at once.
void openDilutionDialog(QWidget* context, qint64 resultId, const QString& label, bool arabic,
                        std::function<void()> onApplied = {});

}  // namespace hc
