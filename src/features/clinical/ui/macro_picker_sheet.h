#pragma once
// The list of a note field's saved macros, in a bottom sheet 60 % of the
// window's height; opened by MacroTextField.
//
// A tap on a row inserts the macro's text at the input's cursor (see
// insertMacroText) and closes the sheet; "Clear Field" empties the input and
// closes it; the close button, Escape or a click outside change nothing. The
// entries are read once, when the sheet opens. Texts follow the current
// language; rows show the Arabic text in Arabic when the entry has one.

#include "core/bilingual.h"
#include "core/json.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

#include <vector>

class QPushButton;

namespace hc {

class MacroPickerSheet : public QWidget {
  Q_OBJECT
 public:
  static const Bilingual& titleText();
  static const Bilingual& promptText();
  static const Bilingual& emptyText();
  static const Bilingual& clearText();

  // `cursorPlaced` false: the input's cursor was never placed by the
  // doctor, and a macro goes to the end of its text.
  MacroPickerSheet(QPlainTextEdit* input, std::vector<Json> entries, bool cursorPlaced,
                   QWidget* parent = nullptr);

  // Opens the sheet over `context`'s window.
  static MacroPickerSheet* open(QWidget* context, QPlainTextEdit* input, std::vector<Json> entries,
                                bool cursorPlaced);

  // The row buttons, in list order.
  const std::vector<QPushButton*>& rows() const { return rows_; }

  void insertEntry(int index);
  void clearField();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<QPlainTextEdit> input_;
  std::vector<Json> entries_;
  bool cursorPlaced_;
  std::vector<QPushButton*> rows_;
};

}  // namespace hc
