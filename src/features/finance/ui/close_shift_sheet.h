#pragma once
// "Reconcile & Close Shift", the drawer shift ledger's closing sheet: the
// counted cash and the discrepancy notes, empty each time it opens, and
// "CONFIRM & CLOSE SHIFT", which hands both to the screen (confirmed) and
// leaves the closing to it. Dismissed, it sends nothing.

#include "shell/widgets/ui/sheet_card.h"

class QLineEdit;
class QPlainTextEdit;

namespace hc {

class CloseShiftSheet : public SheetCard {
  Q_OBJECT
 public:
  explicit CloseShiftSheet(QWidget* parent = nullptr);

  QLineEdit* countedField() const { return counted_; }
  QPlainTextEdit* notesField() const { return notes_; }
  SheetActionButton* confirmButton() const { return confirm_; }

 Q_SIGNALS:
  // The confirm button was pressed.
  void confirmed();

 private:
  QLineEdit* counted_;
  QPlainTextEdit* notes_;
  SheetActionButton* confirm_;
};

}  // namespace hc
