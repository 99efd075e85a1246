#pragma once
// The ICU flowsheet's entry sheet: the preview box ("Calculated MAP: <MAP>
// mmHg", "qSOFA Risk: <n>/3", computed again as SBP or DBP change), the
// arterial pressures and vasopressor, the ventilation (mode, FiO2, PEEP,
// GCS) and the hour's fluids, and "COMMIT HOURLY TELEMETRY". Every field
// reads and writes the screen's texts, which outlive the sheet; an empty
// field shows the usual reading as its placeholder. The button runs the
// screen's commit and shows a spinner while it runs; a reading the commit
// refused says why under its field. Field labels are English in both
// languages; the preview shows "--" for what is not typed.

#include "features/acute/ui/specialty_widgets.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

namespace hc {

class IcuFlowsheetScreen;
class SheetSubmitButton;

class IcuFlowsheetEntrySheet : public QWidget {
  Q_OBJECT
 public:
  explicit IcuFlowsheetEntrySheet(IcuFlowsheetScreen* screen, QWidget* parent = nullptr);

  // "Calculated MAP: 93.3 mmHg", "qSOFA Risk: 1/3" in the language of `arabic`.
  static QString previewMapText(std::optional<double> map, bool arabic);
  static QString previewQsofaText(std::optional<int> qsofa, bool arabic);

  // Shows each refusal under its field and hides the other lines; true when
  // there is none.
  bool showRefusals(const std::vector<ReadingRefusal>& refusals);

 private:
  void updatePreview();

  QPointer<IcuFlowsheetScreen> screen_;
  QLabel* previewMap_;
  QLabel* previewQsofa_;
  QLineEdit* sbp_;
  QLineEdit* dbp_;
  SheetSubmitButton* commit_;
  std::vector<ReadingField> fields_;
  bool arabic_ = false;
};

}  // namespace hc
