#pragma once
// The chargemaster's bulk adjustment, in a bottom sheet: the adjustment mode
// (a percentage or a flat shift in YER), the shift value ("10", "-5", "2.5")
// and the rounding rule, applied by the server to every item of the catalog
// shown.
//
// It opens with "percentage", "10" and "nearest_100". The execute button
// hands the three to submitBulkAdjustment: a value that does not read as a
// number keeps the sheet open and sends nothing; otherwise the sheet closes
// and the notifier adjusts and reloads the catalog, its error or success
// reaching the user through the chargemaster screen.

#include "shell/widgets/ui/sheet_card.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;

namespace hc {

class BottomSheet;
class ChargemasterNotifier;

class BulkTariffAdjustSheet : public SheetCard {
  Q_OBJECT
 public:
  explicit BulkTariffAdjustSheet(ChargemasterNotifier& notifier, QWidget* parent = nullptr);

  QComboBox* modeField() const { return mode_; }
  QLineEdit* valueField() const { return value_; }
  QComboBox* roundingField() const { return rounding_; }
  SheetActionButton* executeButton() const { return execute_; }

  // The button's action.
  void execute();

 private:
  QPointer<ChargemasterNotifier> notifier_;
  QComboBox* mode_;
  QLineEdit* value_;
  QComboBox* rounding_;
  SheetActionButton* execute_;
};

// Opens the sheet over the window of `screen`.
BottomSheet* openBulkTariffAdjustSheet(QWidget* screen, ChargemasterNotifier& notifier);

}  // namespace hc
