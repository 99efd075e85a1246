#pragma once
// A note field of the consultation with its saved text macros.
//
// MacroTextField shows a bold label above a multi-line input. When the field
// is bound to a note field key, an "Auto-Text Macros" button beside the label
// opens the MacroPickerSheet with the macros saved for that key (the "macros"
// map of the workspace state: field key -> list of macro maps); a tap on a
// macro inserts its text at the cursor.
//
//   auto* hpi = new QPlainTextEdit;   // kept by the screen that reads it
//   auto* field = new MacroTextField(u"History of Present Illness"_s, hpi,
//                                    u"history_of_present_illness"_s, state.macros, this);
//   ...
//   field->setMacros(next.macros);   // when the workspace state changes
//
// The input is at least four lines high for "history_of_present_illness" and
// "treatment_notes", two for every other field, and grows with its text.
// The button's text follows the current language.

#include "core/json.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;

class QPushButton;

namespace hc {

// The two texts of a macro entry: "text_en" else "en", "text_ar" else "ar"
// (absent or null: the next key; neither: empty; not text: its text form).
struct MacroEntryTexts {
  QString english;
  QString arabic;
};
MacroEntryTexts macroEntryTexts(const Json& entry);

// What the picker shows and inserts: the Arabic text when `arabic` and it is
// not empty, else the English text.
QString macroDisplayText(const Json& entry, bool arabic);

// The result of inserting a macro into a field's text.
struct MacroInsertion {
  QString text;
  int cursor = 0;  // collapsed, right after the inserted text
  bool operator==(const MacroInsertion&) const = default;
};

// Replaces text[start, end) by the macro: one blank before it unless it
// starts the text or follows a blank or a line break, and one blank after.
// A negative start or end stands for the end of the text.
MacroInsertion insertMacroText(const QString& text, int start, int end, const QString& macro);

// The macro entries saved for `fieldKey` in a macros map (none: empty).
std::vector<Json> macroEntriesFor(const Json& macros, const QString& fieldKey);

class MacroTextField : public QWidget {
  Q_OBJECT
 public:
  MacroTextField(const QString& label, QPlainTextEdit* input, std::optional<QString> fieldKey,
                 Json macros, QWidget* parent = nullptr);

  void setMacros(Json macros);
  // The label, when the language changes.
  void setLabel(const QString& label);

  QPlainTextEdit* input() const { return input_; }
  // The "Auto-Text Macros" button; null when the field has no key.
  QPushButton* macrosButton() const { return macrosButton_; }
  // The least number of text lines of the input.
  int minimumLines() const { return minimumLines_; }

  // The button's action: opens the picker over the window.
  void openMacroPicker();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fitInputHeight();

  QPointer<QPlainTextEdit> input_;
  std::optional<QString> fieldKey_;
  Json macros_;
  int minimumLines_ = 2;
  // Until the input has had the focus its cursor was never placed by the
  // doctor: a macro then goes to the end of the text.
  bool cursorPlaced_ = false;
  QLabel* label_ = nullptr;
  QPushButton* macrosButton_ = nullptr;
};

}  // namespace hc
