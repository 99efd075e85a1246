#pragma once
// The ICU flowsheet's entry sheet: the preview box ("Calculated MAP: <MAP>
// mmHg", "qSOFA Risk: <n>/3", computed again as SBP or DBP change), the
// arterial pressures and vasopressor, the ventilation (mode, FiO2, PEEP,
// GCS) and the hour's fluids, and "COMMIT HOURLY TELEMETRY". Every field
// reads and writes the screen's texts, which outlive the sheet; the button
// runs the screen's commit and shows a spinner while it runs. Field labels
// are English in both languages.

#include <QPointer>
#include <QWidget>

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

  static QString previewMapText(double map);   // "Calculated MAP: 93.3 mmHg"
  static QString previewQsofaText(int qsofa);  // "qSOFA Risk: 1/3"

 private:
  void updatePreview();

  QPointer<IcuFlowsheetScreen> screen_;
  QLabel* previewMap_;
  QLabel* previewQsofa_;
  QLineEdit* sbp_;
  QLineEdit* dbp_;
  SheetSubmitButton* commit_;
};

}  // namespace hc
