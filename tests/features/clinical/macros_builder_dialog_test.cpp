// The macros builder driven as a doctor would against the loopback server:
// what a save sends, its outcomes, the saved list drawn from the workspace,
// and deleting.

#include "features/clinical/ui/macros_builder_dialog.h"

#include "clinical_sheet_fixture.h"
#include "core/network/api_client_error.h"
#include "core/network/error_kinds.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "support/await.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Opens the macros builder over one visit, works its widgets and judges the outcome by the
// messages shown, the requests the server received and the number of workspace loads. Saving and
// deleting finish later, so the tests wait for a condition after a click. A success loads the
// workspace again and a failure does not, which makes the load count a sign of the path taken. The
// saved list is drawn from the visit's workspace notifier, filled either by the server or directly
// by a test.
constexpr qint64 kMacroVisit = 52;
// Saves are posted here; a delete adds the macro's id and a slash, as in "3/".
const QString kManage = u"/api/doctor/macros/manage/"_s;

class MacrosBuilderDialogTest : public test::ClinicalSheetTest {
 protected:
  void SetUp() override {
    ClinicalSheetTest::SetUp();
    // Done before any test calls open(), so that the builder is registered by the time the sheet
    // is opened.
    featureDialogRegistry().addDialog(u"MacrosBuilderDialog"_s, &buildMacrosBuilderDialog);
  }

  // Opens the builder over a visit whose workspace holds `macros`, once the
  // workspace has loaded.
  MacrosBuilderDialog* open(const ServerJson& macros, bool arabic = false) {
    // The reply has to be in place first, because opening the sheet starts the load.
    serveWorkspace(kMacroVisit, macros);
    openMacrosSheet(&window, kMacroVisit, arabic);
    auto* dialog = shown<MacrosBuilderDialog>();
    if (!dialog) return nullptr;
    // A counted request does not mean that its answer has been taken over, so the record is
    // awaited as well. Without it a late answer could overwrite data that a test applies itself.
    const bool loaded = test::waitUntil([&] {
      return workspaceLoads(kMacroVisit) == 1 &&
             clinicalWorkspaceProvider().read(kMacroVisit).state().record.has_value();
    });
    return loaded ? dialog : nullptr;
  }

  // Replaces both snippets; an empty QString clears that language.
  static void type(MacrosBuilderDialog* dialog, const QString& arabic, const QString& english) {
    dialog->findChild<QPlainTextEdit*>(u"macroArabicSnippet"_s)->setPlainText(arabic);
    dialog->findChild<QPlainTextEdit*>(u"macroEnglishSnippet"_s)->setPlainText(english);
  }
  // Both texts in one string, Arabic first, so "|" alone means that both are empty.
  static QString snippets(MacrosBuilderDialog* dialog) {
    return dialog->findChild<QPlainTextEdit*>(u"macroArabicSnippet"_s)->toPlainText() + u'|' +
           dialog->findChild<QPlainTextEdit*>(u"macroEnglishSnippet"_s)->toPlainText();
  }
  static QPushButton* saveButton(MacrosBuilderDialog* dialog) {
    return dialog->findChild<QPushButton*>(u"macroSaveButton"_s);
  }
  static QStringList cardTexts(MacrosBuilderDialog* dialog, const QString& name) {
    // Widgets given to deleteLater() remain children until this event runs. Without it the search
    // could still return cards that have already been replaced.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList texts;
    for (auto* label : dialog->findChildren<QLabel*>(name)) texts << label->text();
    return texts;
  }
};

TEST_F(MacrosBuilderDialogTest, SavingSendsTrimmedSnippetsAndKeepsTheTarget) {
  server.on("POST", kManage, Reply::success(ServerJson::object()));
  MacrosBuilderDialog* dialog = open(ServerJson::object());
  ASSERT_NE(dialog, nullptr);
  // The opener gives the builder 88 % of the window's height, however little it holds.
  EXPECT_EQ(BottomSheet::of(dialog)->targetHeight(), 880);
  auto* target = dialog->findChild<QComboBox*>(u"macroTargetField"_s);
  EXPECT_EQ(target->currentText(), u"Treatment Plan & Prescriptions"_s);
  EXPECT_EQ(snippets(dialog), u"|"_s);

  // Blank snippets send nothing and say what is missing.
  type(dialog, u"  "_s, u"\n "_s);
  // Blank text is turned down during the click itself, so the result is checked without waiting.
  saveButton(dialog)->click();
  EXPECT_FALSE(dialog->isSaving());
  EXPECT_EQ(messages->texts(), QStringList{u"Write the macro's text in Arabic or English."_s});
  EXPECT_EQ(messages->last().background, errorMessageColor());
  // Cleared so that the list compared at the end holds only the messages of the two saves.
  messages->clear();

  // One language only: the other goes as "".
  target->setCurrentIndex(target->findData(u"special_tests"_s));
  type(dialog, QString(), u"  Negative Lachman test.  "_s);
  saveButton(dialog)->click();
  // Checked right after the click, before the event loop can deliver the reply. The disabled
  // button keeps a second click from sending the macro twice.
  EXPECT_TRUE(dialog->isSaving());
  EXPECT_FALSE(saveButton(dialog)->isEnabled());
  ASSERT_TRUE(test::waitUntil([&] { return !dialog->isSaving(); }));
  // The target is not chosen again, so special_tests in the second request shows that the first
  // success kept it.
  type(dialog, u"اختبار لاكمان سلبي."_s, QString());
  saveButton(dialog)->click();
  ASSERT_TRUE(test::waitUntil([&] { return !dialog->isSaving(); }));

  const auto sent = server.received("POST", kManage);
  ASSERT_EQ(sent.size(), 2);
  // Compared as raw text, which also fixes the order of the keys, the trimmed blanks and the empty
  // Arabic text.
  EXPECT_EQ(sent[0].body,
            R"({"field_name":"special_tests","text_en":"Negative Lachman test.","text_ar":""})");
  EXPECT_EQ(sent[1].json(), (ServerJson{{"field_name", "special_tests"},
                                        {"text_en", ""},
                                        {"text_ar", "اختبار لاكمان سلبي."}}));
  // A success empties the snippets, keeps the target and reloads the workspace.
  EXPECT_EQ(snippets(dialog), u"|"_s);
  EXPECT_EQ(dialog->targetField(), u"special_tests"_s);
  EXPECT_EQ(messages->texts(), (QStringList{u"Clinical Macro saved successfully!"_s,
                                            u"Clinical Macro saved successfully!"_s}));
  EXPECT_EQ(messages->last().background, successMessageColor());
  // One load from opening and one after each of the two saves. The last one may still be under way
  // when isSaving() turns false, hence the wait.
  EXPECT_TRUE(test::waitUntil([&] { return workspaceLoads(kMacroVisit) == 3; }));
  EXPECT_TRUE(outbox->writes.empty());
}

TEST_F(MacrosBuilderDialogTest, FailedAndRefusedSavesSayWhyAndKeepTheSnippets) {
  MacrosBuilderDialog* dialog = open(ServerJson::object(), true);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(saveButton(dialog)->text(), u"حفظ وتثبيت القالب الجديد"_s);

  // The reply has HTTP status 200, so the refusal can be recognised only by the status inside the
  // body.
  server.once("POST", kManage,
              Reply::json(200, {{"status", "error"}, {"message", "Duplicate macro."}}));
  type(dialog, u"راحة"_s, u"Rest"_s);
  saveButton(dialog)->click();
  ASSERT_TRUE(test::waitUntil([&] { return !dialog->isSaving(); }));
  EXPECT_EQ(messages->texts(), QStringList{u"خطأ: Duplicate macro."_s});
  EXPECT_EQ(messages->last().background, errorMessageColor());
  EXPECT_EQ(snippets(dialog), u"راحة|Rest"_s);

  // A server error: "خطأ: " and the mapper's text, in the sheet's language.
  messages->clear();
  server.once("POST", kManage, Reply::error(500, u"boom"_s));
  // Nothing is typed again: this request can be sent only because the refusal kept the snippets.
  saveButton(dialog)->click();
  ASSERT_TRUE(test::waitUntil([&] { return !dialog->isSaving(); }));
  // The same failure built by hand, so the expected message comes from the mapper and its wording
  // is not repeated here.
  const ApiClientError failure(ClientFailureKind::badResponse, "POST", u"doctor/macros/manage/"_s,
                               500, Json{{"status", "error"}, {"message", "boom"}});
  EXPECT_EQ(messages->texts(),
            QStringList{u"خطأ: "_s + netErrorMessage(std::make_exception_ptr(failure), true)});
  EXPECT_TRUE(saveButton(dialog)->isEnabled());
  // Only the load from opening: neither failure fetched the workspace again.
  EXPECT_EQ(workspaceLoads(kMacroVisit), 1);
}

TEST_F(MacrosBuilderDialogTest, TheSavedListFollowsTheWorkspace) {
  MacrosBuilderDialog* dialog = open(ServerJson::object());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(cardTexts(dialog, u"macrosEmpty"_s), QStringList{u"No custom macros created yet."_s});

  // A key with an empty list: neither a card nor the empty line.
  ClinicalWorkspaceNotifier& workspace = clinicalWorkspaceProvider().read(kMacroVisit);
  // Goes straight to the notifier without a request, so the list has to redraw from the state
  // alone.
  workspace.applyWorkspaceData(Json{{"macros", {{"treatment_notes", Json::array()}}}});
  EXPECT_TRUE(cardTexts(dialog, u"macrosEmpty"_s).isEmpty());
  EXPECT_TRUE(cardTexts(dialog, u"macroCardTitle"_s).isEmpty());

  // Covers an entry with an id and text, one without an id, and one with an id but no text, which
  // still gets a card with an empty title.
  workspace.applyWorkspaceData(Json{
      {"macros",
       {{"treatment_notes",
         Json::array({Json{{"id", 3}, {"en", "Rest."}, {"ar", "راحة."}}, Json{{"en", "Ice."}}})},
        {"special_tests", Json::array({Json{{"id", 9}}})}}}});
  // Each macro in the sheet's language, its field by its label.
  EXPECT_EQ(cardTexts(dialog, u"macroCardTitle"_s),
            (QStringList{u"Rest."_s, u"Ice."_s, QString()}));
  EXPECT_EQ(cardTexts(dialog, u"macroCardSubtitle"_s),
            (QStringList{u"Field: Treatment Plan & Prescriptions"_s,
                         u"Field: Treatment Plan & Prescriptions"_s, u"Field: Special Tests"_s}));
  // "Ice." has no id to put in a delete request, so its card has no button and only 3 and 9 are
  // found.
  QList<qint64> deletable;
  for (auto* button : dialog->findChildren<QPushButton*>(u"macroDeleteButton"_s)) {
    deletable << button->property("macroId").toLongLong();
  }
  EXPECT_EQ(deletable, (QList<qint64>{3, 9}));
}

TEST_F(MacrosBuilderDialogTest, DeletingReloadsAndAFailureSaysSo) {
  MacrosBuilderDialog* dialog =
      open({{"treatment_notes", ServerJson::array({{{"id", 3}, {"en", "Rest."}}})}});
  ASSERT_NE(dialog, nullptr);
  // Looks the button up again on each call because a reload rebuilds the cards, and a kept pointer
  // could then refer to a deleted button.
  auto deleteButton = [&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return dialog->findChild<QPushButton*>(u"macroDeleteButton"_s);
  };
  ASSERT_NE(deleteButton(), nullptr);

  server.once("DELETE", kManage + u"3/"_s, Reply::error(404, u"Macro not found."_s));
  deleteButton()->click();
  EXPECT_FALSE(deleteButton()->isEnabled());
  // After the failure the card is still there and its button works again, so the delete can be
  // repeated.
  ASSERT_TRUE(test::waitUntil([&] { return deleteButton()->isEnabled(); }));
  ASSERT_EQ(messages->shown.size(), 1U);
  EXPECT_TRUE(messages->last().text.startsWith(u"Error: "_s));
  EXPECT_EQ(workspaceLoads(kMacroVisit), 1);

  // The server forgets it; the reload drops the card.
  serveWorkspace(kMacroVisit, {{"treatment_notes", ServerJson::array()}});
  server.once("DELETE", kManage + u"3/"_s, Reply::success(ServerJson::object()));
  deleteButton()->click();
  // The load is counted before its answer has changed the list, so the missing card is awaited
  // separately.
  ASSERT_TRUE(test::waitUntil([&] { return workspaceLoads(kMacroVisit) == 2; }));
  ASSERT_TRUE(test::waitUntil([&] { return deleteButton() == nullptr; }));
  // The id travels in the path alone; the request has no body.
  EXPECT_EQ(server.received("DELETE", kManage + u"3/"_s).back().body, QByteArray());
  // Still the one message from the failed attempt: a successful delete shows none.
  EXPECT_EQ(messages->shown.size(), 1U);
  EXPECT_TRUE(outbox->writes.empty());
}

}  // namespace
}  // namespace hc
