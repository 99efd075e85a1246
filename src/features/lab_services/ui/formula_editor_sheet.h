#pragma once
// The editor of a calculated formula: the target analyte, the expression
// over analyte codes in braces (sent as typed, trimmed; the server's engine
// reads it) and a simulator that works the fixed example CHOL - HDL - TG / 5
// through three sample values.
//
//   openFormulaEditorSheet(screen, repository, analytes, isArabicUi(), reload);
//
// "DEPLOY CALCULATION ENGINE" needs a target and an expression (else an
// amber message and nothing is sent) and is disabled while its post runs,
// so one press posts one formula. Success closes the sheet, runs `saved` and
// reports it in green; a failure keeps the sheet and its input and shows
// netErrorMessage in the sheet's language.

#include "core/json.h"
#include "shell/widgets/ui/sheet_card.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

namespace hc {

class LabServicesRepository;

class FormulaEditorSheet : public SheetCard {
  Q_OBJECT
 public:
  FormulaEditorSheet(std::shared_ptr<LabServicesRepository> repository, std::vector<Json> analytes,
                     bool arabic, std::function<void()> saved, QWidget* parent = nullptr);

  bool isSaving() const { return saving_; }
  // The last simulated output; none before the first simulation.
  std::optional<double> output() const { return output_; }

  // "Simulate Calculation".
  void simulate();
  // "DEPLOY CALCULATION ENGINE".
  void saveCalculatedFormula();

 private:
  std::shared_ptr<LabServicesRepository> repository_;
  std::function<void()> saved_;
  QComboBox* target_;
  QLineEdit* expression_;
  QLineEdit* chol_;
  QLineEdit* hdl_;
  QLineEdit* tg_;
  QLabel* outputLabel_;
  SheetActionButton* deploy_;
  std::optional<double> output_;
  bool saving_ = false;
};

// Opens the editor over `context` with the loaded analytes as its targets
// and returns at once.
void openFormulaEditorSheet(QWidget* context, std::shared_ptr<LabServicesRepository> repository,
                            std::vector<Json> analytes, bool arabic, std::function<void()> saved);

}  // namespace hc
