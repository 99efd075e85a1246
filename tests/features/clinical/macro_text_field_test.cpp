// The consultation's macro fields: where a macro lands in the text, which
// text of an entry is shown, and the picker driven as a doctor would.

#include "features/clinical/ui/macro_text_field.h"
#include "features/clinical/ui/macro_picker_sheet.h"

#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/widget_test_fixture.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Follows a macro from its entry to the text field, first through the plain functions and then
// through the widgets. insertMacroText() decides where the text lands and where the cursor ends
// up, and macroDisplayText() picks the text of an entry. The widget tests place a field in a shown
// window, open the picker with the field's button, click in it and read the input again. Dismissed
// sheets have to be flushed before the next picker is looked up.
TEST(MacroInsertionTest, SeparatorsAndSelection) {
  struct Case {
    const char* name;
    QString text;
    // start and end bound the selection. Equal values are a bare cursor, and -1 for both means no
    // cursor, which is treated as the end of the text.
    int start;
    int end;
    // The new text and the cursor position, which is just behind the inserted macro and its
    // trailing blank.
    MacroInsertion expected;
  };
  const QString macro = u"Rest and ice."_s;
  // The macro has 13 characters and always brings a trailing blank, 14 in all. After "Pain" a
  // joining blank is added: 4 + 1 + 14 = 19. In "mild pain" the range 5 to 9 is cut out, "mild "
  // already ends in a blank, and 5 + 14 = 19.
  const std::vector<Case> cases = {
      {"empty field", u""_s, 0, 0, {u"Rest and ice. "_s, 14}},
      {"no cursor: the end", u"Pain"_s, -1, -1, {u"Pain Rest and ice. "_s, 19}},
      {"after a letter", u"Pain"_s, 4, 4, {u"Pain Rest and ice. "_s, 19}},
      {"after a blank", u"Pain "_s, 5, 5, {u"Pain Rest and ice. "_s, 19}},
      {"after a line break", u"Pain\n"_s, 5, 5, {u"Pain\nRest and ice. "_s, 19}},
      {"at the start of a text", u"Pain"_s, 0, 0, {u"Rest and ice. Pain"_s, 14}},
      {"a selection replaced", u"mild pain"_s, 5, 9, {u"mild Rest and ice. "_s, 19}},
      {"a second macro joins with one blank",
       u"Rest and ice. "_s,
       14,
       14,
       {u"Rest and ice. Rest and ice. "_s, 28}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(insertMacroText(c.text, c.start, c.end, macro), c.expected) << c.name;
  }
}

TEST(MacroEntryTextsTest, LongKeysFirstThenShortKeys) {
  EXPECT_EQ(macroDisplayText(Json{{"text_en", "Rest"}, {"text_ar", "راحة"}}, true), u"راحة"_s);
  EXPECT_EQ(macroDisplayText(Json{{"text_en", "Rest"}, {"text_ar", "راحة"}}, false), u"Rest"_s);
  EXPECT_EQ(macroDisplayText(Json{{"en", "Rest"}, {"ar", "راحة"}}, true), u"راحة"_s);
  // An empty text counts as missing, so the other language is used instead of a blank row.
  EXPECT_EQ(macroDisplayText(Json{{"text_en", "Rest"}, {"text_ar", ""}}, true), u"Rest"_s);
  // A null under the long key is passed over in favour of the short key.
  EXPECT_EQ(macroDisplayText(Json{{"text_en", nullptr}, {"en", "Ice"}}, false), u"Ice"_s);
  EXPECT_EQ(macroDisplayText(Json{{"text_en", 12}}, false), u"12"_s);
  EXPECT_EQ(macroDisplayText(Json::object(), true), QString());
}

class MacroTextFieldTest : public test::WidgetTest {
 protected:
  // The window's size is fixed because the picker's target height is derived from it.
  void SetUp() override {
    WidgetTest::SetUp();
    window.resize(700, 900);
    showActive(window);
  }
  // Sheets still in the window are dismissed and pending deletions are run while the window
  // exists; it is a member and is destroyed only after this method.
  void TearDown() override {
    for (auto* sheet : window.findChildren<BottomSheet*>()) sheet->dismiss();
    flushDeletes();
    WidgetTest::TearDown();
  }

  // The window is the parent and so owns the field. Without a key the field gets no macros button,
  // so openPicker() must not be called on it.
  MacroTextField* makeField(std::optional<QString> key, Json macros) {
    auto* field = new MacroTextField(u"Treatment Plan"_s, new QPlainTextEdit, std::move(key),
                                     std::move(macros), &window);
    field->setGeometry(10, 10, 600, 200);
    field->show();
    return field;
  }

  // Returns null when no sheet is found or the one found is not open. findChild() may return an
  // old sheet, so a closed one has to be flushed before the picker is opened again.
  MacroPickerSheet* openPicker(MacroTextField* field) {
    field->macrosButton()->click();
    auto* sheet = window.findChild<MacroPickerSheet*>();
    return sheet && BottomSheet::of(sheet)->isOpen() ? sheet : nullptr;
  }

  // The first entry uses the long keys and the second the short ones with an empty Arabic text, so
  // one list covers both shapes and the fallback to English.
  static Json macros() {
    return Json{
        {"treatment_notes",
         Json::array({Json{{"id", 1}, {"text_en", "Rest and ice."}, {"text_ar", "راحة وثلج."}},
                      Json{{"id", 2}, {"en", "Follow up in a week."}, {"ar", ""}}})}};
  }

  QWidget window;
};

TEST_F(MacroTextFieldTest, ButtonOnlyWithAKeyAndLinesByField) {
  setLanguage("en");
  EXPECT_EQ(makeField(std::nullopt, macros())->macrosButton(), nullptr);
  MacroTextField* treatment = makeField(u"treatment_notes"_s, macros());
  ASSERT_NE(treatment->macrosButton(), nullptr);
  EXPECT_EQ(treatment->macrosButton()->text(), u"Auto-Text Macros"_s);
  EXPECT_EQ(treatment->minimumLines(), 4);
  EXPECT_EQ(makeField(u"history_of_present_illness"_s, macros())->minimumLines(), 4);
  EXPECT_EQ(makeField(u"swelling"_s, macros())->minimumLines(), 2);

  // The input grows with its text.
  const int before = treatment->input()->height();
  // Seven lines are more than the field's minimum of four, so the input has to grow.
  treatment->input()->setPlainText(u"1\n2\n3\n4\n5\n6\n7"_s);
  EXPECT_GT(treatment->input()->height(), before);

  // The field already exists, so this checks that its button changes its text along with the
  // language.
  setLanguage("ar");
  EXPECT_EQ(treatment->macrosButton()->text(), u"القوالب النصية المحفوظة"_s);
}

TEST_F(MacroTextFieldTest, PickerRowsInsertAtTheCursorAndClose) {
  setLanguage("ar");
  MacroTextField* field = makeField(u"treatment_notes"_s, macros());
  MacroPickerSheet* picker = openPicker(field);
  ASSERT_NE(picker, nullptr);
  ASSERT_EQ(picker->rows().size(), 2U);
  // Arabic shows the Arabic text, and the English one when there is none.
  auto rowText = [](QPushButton* row) {
    return row->findChild<QLabel*>(u"macroPickerRowText"_s)->text();
  };
  EXPECT_EQ(rowText(picker->rows()[0]), u"راحة وثلج."_s);
  EXPECT_EQ(rowText(picker->rows()[1]), u"Follow up in a week."_s);
  EXPECT_EQ(BottomSheet::of(picker)->targetHeight(), static_cast<int>(window.height() * 0.6));

  // A field filled from the record, never touched: the macro goes to the end.
  field->input()->setPlainText(u"Pain"_s);
  // The text was set after the picker opened, so the insertion has to use the field as it is at
  // the click.
  picker->rows()[1]->click();
  // setPlainText() leaves the cursor at 0, where the macro would go in front of "Pain". A field
  // that never had the focus is treated as having no cursor instead.
  EXPECT_EQ(field->input()->toPlainText(), u"Pain Follow up in a week. "_s);
  EXPECT_FALSE(BottomSheet::of(picker)->isOpen());
  flushDeletes();

  // A word selected by the doctor is replaced.
  field->input()->setFocus();
  field->input()->setPlainText(u"mild pain"_s);
  QTextCursor cursor = field->input()->textCursor();
  cursor.setPosition(5);
  // KeepAnchor leaves the anchor at 5 and moves the cursor to 9, which selects "pain".
  cursor.setPosition(9, QTextCursor::KeepAnchor);
  field->input()->setTextCursor(cursor);
  // The selection has to outlast the click on the button and the open sheet.
  picker = openPicker(field);
  ASSERT_NE(picker, nullptr);
  picker->rows()[0]->click();
  EXPECT_EQ(field->input()->toPlainText(), u"mild راحة وثلج. "_s);
  EXPECT_EQ(field->input()->textCursor().position(), field->input()->toPlainText().size());
  EXPECT_FALSE(field->input()->textCursor().hasSelection());
}

TEST_F(MacroTextFieldTest, ALongRowIsCutToThreeLinesWithAnEllipsis) {
  setLanguage("en");
  // Twelve lines, each with its own line break, are too many for a row of three.
  const QString text = u"Paracetamol 500 mg every six hours after meals.\n"_s.repeated(12);
  MacroTextField* field = makeField(
      u"treatment_notes"_s,
      Json{{"treatment_notes", Json::array({Json{{"id", 1}, {"text_en", text.toStdString()}}})}});
  MacroPickerSheet* picker = openPicker(field);
  ASSERT_NE(picker, nullptr);
  auto* label = picker->rows()[0]->findChild<QLabel*>(u"macroPickerRowText"_s);
  // The cut text holds its line breaks itself, so splitting it gives the lines as shown.
  const QStringList lines = label->text().split(u'\n');
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[2].endsWith(QChar(0x2026))) << lines[2].toStdString();
  for (const QString& line : lines) {
    // Each line must also fit the label's width, or the label would show it clipped.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->contentsRect().width());
  }
  // The cut is only shown: the whole entry goes into the field.
  picker->rows()[0]->click();
  // Compared without the line break at the end, so the check does not depend on how the insertion
  // treats it.
  EXPECT_TRUE(field->input()->toPlainText().contains(text.trimmed()));
}

TEST_F(MacroTextFieldTest, ClearEmptyListAndCloseButton) {
  setLanguage("en");
  // macros() has no entry for this key, yet the button works and the picker opens with its clear
  // and close buttons.
  MacroTextField* field = makeField(u"swelling"_s, macros());
  field->input()->setPlainText(u"Mild"_s);
  MacroPickerSheet* picker = openPicker(field);
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(picker->rows().empty());
  EXPECT_EQ(picker->findChild<QLabel*>(u"macroPickerEmpty"_s)->text(),
            u"No macros learned yet. Type and save to teach the engine!"_s);

  picker->findChild<QPushButton*>(u"macroPickerClose"_s)->click();
  EXPECT_EQ(field->input()->toPlainText(), u"Mild"_s);
  // The closed picker must be gone before openPicker() searches again.
  flushDeletes();

  picker = openPicker(field);
  ASSERT_NE(picker, nullptr);
  auto* clear = picker->findChild<QPushButton*>(u"macroPickerClear"_s);
  EXPECT_EQ(clear->text(), u"Clear Field"_s);
  clear->click();
  EXPECT_EQ(field->input()->toPlainText(), QString());
  EXPECT_EQ(field->input()->textCursor().position(), 0);
  EXPECT_FALSE(BottomSheet::of(picker)->isOpen());
}

}  // namespace
}  // namespace hc
