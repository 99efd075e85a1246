// The consultation notes tab and its ICD-10 search, driven as a doctor would
// over the loopback server: the diagnosis box, picks and their templates,
// the macro fields, the visit the sheets and the specialty panel get, and the
// search's pause, blank text, overtaken answers and silent failures.

#include "features/clinical/ui/clinical_notes_tab.h"
#include "features/clinical/ui/icd10_search_dialog.h"

#include "core/async.h"
#include "core/i18n/locale_notifier.h"
#include "features/clinical/state/diagnosis_templates.h"
#include "features/clinical/ui/clinical_workspace_screen.h"
#include "features/clinical/ui/macro_picker_sheet.h"
#include "features/clinical/ui/macro_text_field.h"
#include "notes_panel_fixture.h"
#include "shell/navigation/ui/router_pages.h"
#include "shell/widgets/ui/debounced_search_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::ServerJson;

// Exercises the path from a typed diagnosis to the filled consultation form. The first test covers
// the pure helpers that read templates and names from a catalogue row. The search tests drive the
// dialog alone, with a fake clock for its pause and a callback that records picks. The tab tests
// open the whole workspace screen on a served record, because the tab's fields and visit id come
// from there. A pick made in the dialog ends in the tab, which writes the diagnosis and offers the
// templates to its fields.
const QString kDiagnosesUrl = u"/api/catalog/diagnoses/"_s;

TEST(DiagnosisTemplatesTest, TheMapAndTheShownName) {
  const Json none;
  // Each row pairs a catalogue entry with the map expected from it; nullopt means that the entry
  // offers no templates. A "templates" value that is not a map counts as none.
  const std::vector<std::pair<Json, std::optional<Json>>> cases{
      // Only "default_hpi": all four keys, the missing ones null.
      {{{"default_hpi", "Cough"}},
       Json{{"default_hpi", "Cough"},
            {"default_general_exam", nullptr},
            {"default_treatment", nullptr},
            {"default_educational", nullptr}}},
      // "default_treatment" wins over "templates".
      {{{"default_treatment", "Rest"}, {"templates", {{"default_hpi", "ignored"}}}},
       Json{{"default_hpi", nullptr},
            {"default_general_exam", nullptr},
            {"default_treatment", "Rest"},
            {"default_educational", nullptr}}},
      // Only "default_general_exam": not enough for the four-key map.
      {{{"default_general_exam", "Clear"}, {"templates", {{"x", "y"}}}}, Json{{"x", "y"}}},
      {{{"templates", "not a map"}}, std::nullopt},
      {{{"name", "Flu"}}, std::nullopt},
  };
  for (const auto& [row, expected] : cases) EXPECT_EQ(diagnosisTemplates(row), expected) << row;

  // An empty Arabic name is treated as missing, so the English one is shown.
  EXPECT_EQ(diagnosisDisplayName({{"name", "Flu"}, {"name_ar", ""}}, true), u"Flu"_s);
  EXPECT_EQ(diagnosisDisplayName({{"name", "Flu"}, {"name_ar", "إنفلونزا"}}, true), u"إنفلونزا"_s);
  // There is no fallback the other way: an entry with only an Arabic name gives an empty text in
  // English.
  EXPECT_EQ(diagnosisDisplayName({{"name_ar", "إنفلونزا"}}, false), QString());
  // One text can hold both languages behind the marks EN: and AR:, and only the part for the
  // language asked for comes back.
  EXPECT_EQ(diagnosisTemplateText({{"k", "EN: Rest AR: راحة"}}, "k", u"ar"), u"راحة"_s);
  EXPECT_EQ(diagnosisTemplateText({{"k", nullptr}}, "k", u"en"), std::nullopt);
}

// --- the search dialog --------------------------------------------------------------

class Icd10SearchTest : public test::NotesPanelTest {
 protected:
  Icd10SearchDialog& openDialog(Icd10SearchDialog::Search search = {}) {
    // The window is the parent and owns the dialog, so the fixture keeps a plain pointer. An empty
    // search leaves the dialog to its own, which asks the server.
    dialog = new Icd10SearchDialog(
        false,
        [this](const QString& name, const QString& code, const std::optional<Json>& templates) {
          picks.push_back({name, code, templates});
        },
        std::move(search), clock, &window);
    dialog->setGeometry(20, 20, 600, 700);
    dialog->show();
    return *dialog;
  }
  // Replaces the whole text in one go, which the dialog sees as a single change.
  void type(const QString& text) { dialog->searchField()->lineEdit()->setText(text); }
  // The body is a stack of pages, so the name of the current page tells whether the hint is
  // showing.
  QWidget* shownBody() const { return dialog->findChild<QStackedWidget*>()->currentWidget(); }
  QList<QPushButton*> rows() const { return dialog->findChildren<QPushButton*>(u"diagnosisRow"_s); }

  struct Pick {
    QString name;
    QString code;
    std::optional<Json> templates;
  };
  Icd10SearchDialog* dialog = nullptr;
  std::vector<Pick> picks;
};

// Only blanks are typed, so the trimmed query is empty and no request may follow.
TEST_F(Icd10SearchTest, BlankTextAsksNothingAndShowsTheHint) {
  test::await(LocaleNotifier::instance().setLanguage(u"en"_s));
  openDialog();
  type(u"   "_s);
  // The full pause has to pass; otherwise the missing request could simply be one that is still
  // waiting.
  clock.advance(Icd10SearchDialog::kSearchPause);
  QCoreApplication::processEvents();
  EXPECT_TRUE(server.received("GET", kDiagnosesUrl).isEmpty());
  EXPECT_FALSE(dialog->state().loading);
  // The name is asserted first because the cast on the next line relies on the page being that
  // label.
  ASSERT_EQ(shownBody()->objectName(), u"icd10EmptyHint"_s);
  EXPECT_EQ(qobject_cast<QLabel*>(shownBody())->text(), u"Type to search dictionary..."_s);
  EXPECT_EQ(dialog->searchField()->lineEdit()->placeholderText(), u"Search ICD-10..."_s);
}

// Each change starts the pause again. After "hea" the clock moves 200 ms in the loop and 99 ms
// more, 299 in all, and nothing has been asked. One further millisecond makes 300 and sends one
// request. Counted from the "h", the pause would have run out long before.
TEST_F(Icd10SearchTest, ABurstOfTypingAsksOnceAndARowShowsNameAndCode) {
  server.on("GET", kDiagnosesUrl,
            Reply::success(ServerJson::array(
                {{{"id", 1}, {"name", "Heart failure"}, {"name_ar", ""}, {"icd_10_code", "I50.9"}},
                 {{"id", 2}, {"name", "Heartburn"}}})));
  openDialog();
  for (const QString& text : {u"h"_s, u"he"_s, u"hea"_s}) {
    type(text);
    clock.advance(200ms);
  }
  clock.advance(99ms);
  QCoreApplication::processEvents();
  EXPECT_TRUE(server.received("GET", kDiagnosesUrl).isEmpty());
  clock.advance(1ms);
  ASSERT_TRUE(test::waitUntil([&] { return rows().size() == 2; }));
  const auto asked = server.received("GET", kDiagnosesUrl);
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0].queryItem(u"q"_s), u"hea"_s);
  EXPECT_EQ(rows()[0]->findChild<QLabel*>(u"diagnosisName"_s)->text(), u"Heart failure"_s);
  EXPECT_EQ(rows()[0]->findChild<QLabel*>(u"diagnosisCode"_s)->text(), u"ICD-10: I50.9"_s);
  // A row without a code still shows the prefix, with nothing behind it.
  EXPECT_EQ(rows()[1]->findChild<QLabel*>(u"diagnosisCode"_s)->text(), u"ICD-10: "_s);

  // The second row is clicked because it lacks both code and templates: the pick must then carry
  // an empty code and nullopt, not an empty map.
  rows()[1]->click();
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0].name, u"Heartburn"_s);
  EXPECT_EQ(picks[0].code, QString());
  EXPECT_EQ(picks[0].templates, std::nullopt);
}

TEST_F(Icd10SearchTest, AnOvertakenAnswerNeverReplacesTheNewerOne) {
  // The answer depends on the query: "slow" is held back 300 ms and "fast" is not, so the older
  // search is answered last.
  server.on("GET", kDiagnosesUrl, [](const test::ReceivedRequest& r) {
    if (r.queryItem(u"q"_s) == u"slow"_s)
      return Reply::success(ServerJson::array({{{"id", 1}, {"name", "Old"}}})).after(300ms);
    return Reply::success(ServerJson::array({{{"id", 2}, {"name", "New"}}}));
  });
  openDialog();
  // Calling the search directly skips the typing pause, so both requests are under way together.
  fireAndForget(dialog->runIcd10Search(u"slow"_s));
  fireAndForget(dialog->runIcd10Search(u"fast"_s));
  ASSERT_TRUE(test::waitUntil([&] { return server.received("GET", kDiagnosesUrl).size() == 2; }));
  ASSERT_TRUE(test::waitUntil([&] { return rows().size() == 1; }));
  // This is real time, not the fake clock. 450 ms is longer than the 300 ms delay, so the late
  // answer has arrived when the rows are checked.
  QTest::qWait(450);
  EXPECT_EQ(dialog->state().rows, (std::vector<Json>{{{"id", 2}, {"name", "New"}}}));
  EXPECT_FALSE(dialog->state().loading);
}

TEST_F(Icd10SearchTest, WithNoAnswerAtAllLoadingEndsOnTheHint) {
  // The co_return is never reached, but it makes the lambda a coroutine. The exception is
  // therefore kept in the task and thrown where it is awaited, not at the call itself.
  openDialog([](QString) -> QCoro::Task<std::vector<Json>> {
    throw std::runtime_error("box locked");
    co_return std::vector<Json>{};
  });
  // Nothing may be thrown here: the dialog has to swallow the failure and leave its loading state.
  test::await(dialog->runIcd10Search(u"heart"_s));
  EXPECT_FALSE(dialog->state().loading);
  EXPECT_TRUE(dialog->state().rows.empty());
  EXPECT_EQ(shownBody()->objectName(), u"icd10EmptyHint"_s);
}

// --- the notes tab ------------------------------------------------------------------

class NotesTabTest : public test::NotesPanelTest {
 protected:
  // Serves the record for visit 7 and opens the screen on it. Tests choose the record's own ids,
  // which is how they tell the screen's id from the record's.
  ClinicalWorkspaceScreen& open(const ServerJson& record) {
    server.on("GET", workspaceUrl(7),
              Reply::success({{"record", record},
                              {"patient", {{"patient_id", "p-9"}, {"full_name", "Mona Hassan"}}},
                              {"macros", {{"treatment_notes", {{{"id", 1}, {"en", "Rest"}}}}}}}));
    screen = new ClinicalWorkspaceScreen(7, router.get(), &window);
    screen->setGeometry(0, 0, 820, 1000);
    screen->show();
    // The form is filled from the reply, so touching a field earlier could be overwritten by it.
    EXPECT_TRUE(test::waitUntil([this] { return screen->isFormFilled(); }));
    return *screen;
  }
  ClinicalNotesTab& tab() const { return screen->notesTab(); }
  QPlainTextEdit* field(const char* key) const { return screen->field(key); }
  // Puts an empty widget in place of a feature dialog and notes the visitId it was built with, so
  // a test can check the argument without the real dialog.
  void registerVisitProbe(const QString& dialog) {
    featureDialogRegistry().addDialog(dialog, [this, dialog](const DialogArguments& arguments) {
      visits[dialog].push_back(arguments.integer(u"visitId"_s));
      return new QWidget;
    });
  }

  ClinicalWorkspaceScreen* screen = nullptr;
  std::map<QString, std::vector<qint64>> visits;
};

TEST_F(NotesTabTest, TheDiagnosisBoxShowsTheHintUntilThereIsADiagnosis) {
  // The record has a code but no diagnosis text, and the box still shows the hint: the text
  // decides, not the code.
  open({{"id", 70}, {"appointment_id", 7}, {"icd_10_code", "I10"}});
  EXPECT_EQ(tab().diagnosisBoxText(), u"ابحث عن التشخيص أو الرمز (ICD-10)..."_s);
  field("icd_10_code")->setPlainText(QString());
  field("primary_diagnosis")->setPlainText(u"Influenza"_s);
  // The brackets stay even when the code is empty.
  EXPECT_EQ(tab().diagnosisBoxText(), u"[] Influenza"_s);
  field("icd_10_code")->setPlainText(u"J10"_s);
  EXPECT_EQ(tab().diagnosisBoxText(), u"[J10] Influenza"_s);
  test::await(LocaleNotifier::instance().setLanguage(u"en"_s));
  // The code J10 is still in its field, yet clearing the diagnosis brings the hint back, now in
  // English.
  field("primary_diagnosis")->setPlainText(QString());
  EXPECT_EQ(tab().diagnosisBoxText(), u"Search ICD-10 Diagnosis..."_s);
}

// Follows one pick through the dialog and a second one given straight to the tab. Both times the
// name and code are overwritten, while a template goes only into a field that is still empty.
TEST_F(NotesTabTest, APickFillsTheDiagnosisAndTemplatesReachOnlyEmptyFields) {
  test::await(LocaleNotifier::instance().setLanguage(u"en"_s));
  server.on("GET", u"/api/catalog/diagnoses/"_s,
            Reply::success(
                ServerJson::array({{{"id", 5},
                                    {"name", "Heart failure"},
                                    {"icd_10_code", "I50.9"},
                                    {"default_hpi", "EN: Breathless on exertion AR: ضيق نفس"},
                                    {"default_treatment", "Diuretic"},
                                    {"default_educational", "EN: Weigh daily AR: الوزن يومياً"}}})));
  // treatment_notes starts filled, so the entry's "Diuretic" has nowhere to go.
  open({{"id", 70}, {"appointment_id", 7}, {"treatment_notes", "Already planned"}});
  QTest::mouseClick(tab().findChild<QPushButton*>(u"diagnosisBox"_s), Qt::LeftButton);
  auto* search = dialogShown<Icd10SearchDialog>();
  ASSERT_NE(search, nullptr);
  EXPECT_TRUE(search->searchField()->lineEdit()->hasFocus());
  search->searchField()->lineEdit()->setText(u"heart"_s);
  clock.advance(Icd10SearchDialog::kSearchPause);
  ASSERT_TRUE(test::waitUntil([&] { return search->state().rows.size() == 1; }));
  search->findChild<QPushButton*>(u"diagnosisRow"_s)->click();

  EXPECT_EQ(field("primary_diagnosis")->toPlainText(), u"Heart failure"_s);
  EXPECT_EQ(field("icd_10_code")->toPlainText(), u"I50.9"_s);
  EXPECT_EQ(tab().diagnosisBoxText(), u"[I50.9] Heart failure"_s);
  EXPECT_EQ(field("history_of_present_illness")->toPlainText(), u"Breathless on exertion"_s);
  EXPECT_EQ(field("treatment_notes")->toPlainText(), u"Already planned"_s);
  EXPECT_EQ(field("educational_notes")->toPlainText(), u"Weigh daily"_s);
  // The entry has no default_general_exam, so its template is null and the field stays blank,
  // ready for the second diagnosis.
  EXPECT_EQ(field("general_examination")->toPlainText(), QString());
  // Lets the dialog finish closing, since a pick has to end it without a further click.
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogShown<Icd10SearchDialog>(), nullptr);

  // A second diagnosis replaces both texts; the filled fields keep theirs.
  test::await(LocaleNotifier::instance().setLanguage(u"ar"_s));
  // applyDiagnosis is called directly, with the language now Arabic. "Wheeze" must not replace the
  // history written by the first pick, while the empty examination field takes the Arabic half of
  // its text.
  tab().applyDiagnosis(
      u"ربو"_s, u"J45"_s,
      Json{{"default_hpi", "Wheeze"}, {"default_general_exam", "EN: Clear AR: سليم"}});
  EXPECT_EQ(field("primary_diagnosis")->toPlainText(), u"ربو"_s);
  EXPECT_EQ(field("icd_10_code")->toPlainText(), u"J45"_s);
  EXPECT_EQ(field("history_of_present_illness")->toPlainText(), u"Breathless on exertion"_s);
  EXPECT_EQ(field("general_examination")->toPlainText(), u"سليم"_s);
}

TEST_F(NotesTabTest, FieldsOfferTheirMacrosAndTheHiddenFieldIsShownWithItsValue) {
  open({{"id", 70}, {"appointment_id", 7}, {"loss_of_function", "Cannot climb stairs"}});
  // The diagnosis and code fields are not in this count, as the loop further down shows: they have
  // no macro field.
  EXPECT_EQ(tab().findChildren<MacroTextField*>().size(), 25);
  EXPECT_EQ(tab().macroField("manual_diagnosis_note")->macrosButton(), nullptr);
  MacroTextField* loss = tab().macroField("loss_of_function");
  ASSERT_NE(loss, nullptr);
  // No macros button is offered here, but the saved value must still be visible.
  EXPECT_EQ(loss->macrosButton(), nullptr);
  EXPECT_EQ(loss->input()->toPlainText(), u"Cannot climb stairs"_s);
  EXPECT_EQ(tab().macroField("history_of_present_illness")->minimumLines(), 4);
  for (const char* key : {"primary_diagnosis", "icd_10_code"}) {
    EXPECT_EQ(tab().macroField(key), nullptr);
    // Both editors exist but are hidden. They hold the values that the diagnosis box displays and
    // that a pick writes.
    EXPECT_TRUE(field(key)->isHidden());
  }
  MacroTextField* treatment = tab().macroField("treatment_notes");
  ASSERT_NE(treatment->macrosButton(), nullptr);
  // open() served one macro for treatment_notes, and the button must lead to the picker sheet.
  treatment->macrosButton()->click();
  ASSERT_NE(shown<MacroPickerSheet>(), nullptr);
}

TEST_F(NotesTabTest, TheSheetsAndTheSpecialtyPanelTakeTheRecordsVisit) {
  // The probes are registered before open(), because the screen asks for the specialty panel
  // itself, without a click.
  for (const QString& dialog :
       {u"OrderSetsDialog"_s, u"MacrosBuilderDialog"_s, u"SpecialtyAssessmentPanel"_s})
    registerVisitProbe(dialog);
  // Three ids are in play: the screen's 7, the record's 70 and an appointment_id given as the text
  // "31". The last one must win, read as a number.
  open({{"id", 70}, {"appointment_id", "31"}});
  ASSERT_TRUE(test::waitUntil([this] { return tab().visitId() == 31; }));
  QTest::mouseClick(tab().findChild<QPushButton*>(u"orderSetsButton"_s), Qt::LeftButton);
  QTest::mouseClick(tab().findChild<QPushButton*>(u"macrosBuilderButton"_s), Qt::LeftButton);
  EXPECT_EQ(visits[u"OrderSetsDialog"_s], std::vector<qint64>{31});
  EXPECT_EQ(visits[u"MacrosBuilderDialog"_s], std::vector<qint64>{31});
  // Asserted because back() on an empty vector is undefined.
  ASSERT_FALSE(visits[u"SpecialtyAssessmentPanel"_s].empty());
  // The panel may have been built more than once while the record was loading, so only the latest
  // visit counts.
  EXPECT_EQ(visits[u"SpecialtyAssessmentPanel"_s].back(), 31);
}

// This test registers no probe, so the tab has to show a placeholder that names the panel.
TEST_F(NotesTabTest, WithoutARegisteredPanelThePlaceholderStandsIn) {
  open({{"id", 70}});
  auto* placeholder = qobject_cast<ScreenPlaceholderPage*>(tab().specialtyPanel());
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(placeholder->screenName(), u"SpecialtyAssessmentPanel"_s);
  // Without an appointment_id the record's own id is used, not the 7 the screen was opened with.
  EXPECT_EQ(tab().visitId(), 70);
}

}  // namespace
}  // namespace hc
