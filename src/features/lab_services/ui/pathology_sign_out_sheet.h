#pragma once
// The final sign-out of a pathology case: the history and gross description
// to read, the microscopic findings (kept on this sheet only), the final
// diagnosis and the pathologist's certification. "SIGN OUT & COMMIT REPORT"
// is enabled while the box is ticked and the diagnosis is not blank, and
// disabled while its request runs; it posts {"final_diagnosis": trimmed}.
//
// Success closes the sheet, hands the case as the server now has it to
// `signedOut` and reports it in green; a failure keeps the sheet and what
// was typed and shows "Error signing out case: <text>" in red. A reply
// after the sheet was closed is dropped whole.

#include "features/lab_services/data/pathology_case.h"
#include "shell/widgets/ui/sheet_card.h"

#include <functional>
#include <memory>

class QCheckBox;
class QPlainTextEdit;

namespace hc {

class PathologyRepository;

class PathologySignOutSheet : public SheetCard {
  Q_OBJECT
 public:
  PathologySignOutSheet(std::shared_ptr<PathologyRepository> repository,
                        PathologyCase pathologyCase, bool arabic,
                        std::function<void(const PathologyCase&)> signedOut,
                        QWidget* parent = nullptr);

  bool isSigning() const { return signing_; }
  void signOut();

 private:
  void updateAction();

  std::shared_ptr<PathologyRepository> repository_;
  PathologyCase case_;
  std::function<void(const PathologyCase&)> signedOut_;
  QPlainTextEdit* findings_;
  QPlainTextEdit* diagnosis_;
  QCheckBox* certified_;
  SheetActionButton* commit_;
  bool signing_ = false;
};

void openPathologySignOutSheet(QWidget* context, std::shared_ptr<PathologyRepository> repository,
                               const PathologyCase& pathologyCase, bool arabic,
                               std::function<void(const PathologyCase&)> signedOut);

}  // namespace hc
