#pragma once
// The cashier's currency converter (featureDialogRegistry()'s
// "FxConverterDialog", behind openFxConverterSheet): an amount in one of
// YER, USD and SAR shown in another at the fixed spot rates
// (data/fx_conversion.h). It sends and stores nothing.
//
// It opens on 100 USD shown in YER. Every keystroke redraws the result with
// exactly two decimals and the target code ("53000.00 YER"); an empty or
// unreadable amount shows "0.00 " and the code. "From" sets the source
// only; the swap button exchanges source and target, the one way the
// target changes. The rates line names both rates without decimals.

#include "features/finance/ui/cash_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace hc {

class FxConverterDialog : public CashDialog {
  Q_OBJECT
 public:
  explicit FxConverterDialog(bool arabic, QWidget* parent = nullptr);

  QLineEdit* amountField() const { return amount_; }
  QComboBox* fromList() const { return from_; }
  QToolButton* swapButton() const { return swap_; }
  const QString& source() const { return source_; }
  const QString& target() const { return target_; }
  // "53000.00 YER".
  QString resultText() const;
  // The rates line as shown.
  QString ratesText() const;

 private:
  void swapCurrencies();
  void showSource();
  void refresh();

  QString source_ = QStringLiteral("USD");
  QString target_ = QStringLiteral("YER");
  QLineEdit* amount_;
  QComboBox* from_;
  QToolButton* swap_;
  QLabel* result_;
  QLabel* rates_;
};

}  // namespace hc
