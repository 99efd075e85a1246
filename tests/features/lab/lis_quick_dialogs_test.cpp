// The laboratory's quick-action dialogs driven as a user would, against the
// loopback server: validation, what is sent, the messages, failures, and
// the openers' refusals when the hub names no record of their kind.

#include "features/lab/ui/dilution_dialog.h"
#include "features/lab/ui/emergency_blood_release_dialog.h"
#include "features/lab/ui/kirby_bauer_sheet.h"
#include "features/lab/ui/reject_specimen_sheet.h"
#include "features/lab/ui/tube_label_reprint_sheet.h"

#include "lab_test_fixture.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "support/await.h"
#include "support/visible_text_scan.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <functional>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::ServerJson;

// Drives the laboratory's quick dialogs through their opener functions and checks the request each
// one sends, the message and haptic that follow, and whether the dialog closes. Tables of cases
// run the same steps over several dialogs, so requests and messages are cleared, and old dialogs
// deleted, between cases. Dialogs are found by type or object name under the fixture's window. A
// dismissed dialog remains there until its deferred deletion runs, which is why lookups test for
// an open one or flush deletions first.
class LisQuickDialogsTest : public test::LabTest {
 protected:
  // The open dialog of type T in the window, or nullptr.
  template <typename T>
  T* shown() {
    // Sheets and centred dialogs are both tried, so callers need not know which of the two frames
    // T sits in.
    for (T* dialog : window.findChildren<T*>()) {
      if (BottomSheet* sheet = BottomSheet::of(dialog); sheet && sheet->isOpen()) return dialog;
      if (CentredDialog* box = CentredDialog::of(dialog); box && box->isOpen()) return dialog;
    }
    return nullptr;
  }

  // Handles single-line and multi-line fields alike. A null or other kind of widget is passed over
  // silently, so a misspelt field name leaves the dialog's default text in place.
  static void setText(QWidget* field, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) line->setText(text);
    if (auto* area = qobject_cast<QPlainTextEdit*>(field)) area->setPlainText(text);
  }

  // Deletion is forced after dismissing, so the next case's search by object name cannot hit the
  // dialog of the previous one.
  void closeAll() {
    for (auto* sheet : window.findChildren<BottomSheet*>()) sheet->dismiss();
    for (auto* dialog : window.findChildren<CentredDialog*>()) dialog->dismiss();
    flushDeletes();
  }
};

// Ties a dialog's opener to its endpoint, its finder and the object name of its confirm button, so
// the cases below can share one loop.
struct Opened {
  const char* path;  // where its request goes
  std::function<void(QWidget*)> open;
  std::function<QWidget*(QWidget*)> find;  // the open dialog under the window
  const char* button;
};

TEST_F(LisQuickDialogsTest, ConfirmSendsOnlyValidInput) {
  // Makes a finder for an object name. The lambda keeps only the pointer, which is fine for the
  // string literals passed here.
  const auto find = [](const char* name) {
    return
        [name](QWidget* window) { return window->findChild<QWidget*>(QString::fromLatin1(name)); };
  };
  // The record ids given to the openers, 3, 11 and 9, must come back unchanged in the expected
  // bodies.
  const Opened kirbyBauer{"/api/lis/quick/record-ast-zone/",
                          [](QWidget* w) { openKirbyBauerSheet(w, 3, false); },
                          find("kirbyBauerSheet"), "commitAstButton"};
  const Opened dilution{"/api/lis/quick/apply-dilution/",
                        [](QWidget* w) { openDilutionDialog(w, 11, u"Creatinine"_s, false); },
                        find("dilutionDialog"), "applyDilutionButton"};
  const Opened release{"/api/lis/quick/emergency-release/",
                       [](QWidget* w) { openEmergencyBloodReleaseDialog(w, false); },
                       find("emergencyBloodReleaseDialog"), "overrideReleaseButton"};
  const Opened reject{"/api/lis/quick/reject-specimen/",
                      [](QWidget* w) { openRejectSpecimenSheet(w, 9, u"ABC-1"_s, false); },
                      find("rejectSpecimenSheet"), "confirmRejectButton"};
  // One field is changed per case and the others keep what the dialog fills in, so an expected
  // body also pins down those defaults.
  struct Case {
    const Opened* dialog;
    const char* field;
    const char* text;
    std::optional<ServerJson> sent;  // nullopt: the button does nothing
  };
  // A zone must be a whole number: 22.5 is refused, while " 22 " is trimmed and sent as the number
  // 22. A dilution factor may be fractional, so 2.5 passes, but zero, negatives, NaN and inf do
  // not. The blood unit and doctor fields take numbers only, so O-1 and Dr. Ali are refused, yet
  // an empty patient goes out as an empty string. A reason of blanks is refused, and " Clotted "
  // is sent trimmed.
  const Case cases[] = {
      {&kirbyBauer, "zoneField", "22.5", std::nullopt},
      {&kirbyBauer, "zoneField", "", std::nullopt},
      {&kirbyBauer, "zoneField", "2x", std::nullopt},
      {&kirbyBauer, "antibioticField", "   ", std::nullopt},
      {&kirbyBauer, "zoneField", " 22 ",
       ServerJson{
           {"culture_id", 3}, {"antibiotic_name", "CIPROFLOXACIN"}, {"zone_diameter_mm", 22}}},
      {&dilution, "factorField", "0", std::nullopt},
      {&dilution, "factorField", "-10", std::nullopt},
      {&dilution, "factorField", "ten", std::nullopt},
      {&dilution, "factorField", "NaN", std::nullopt},
      {&dilution, "factorField", "inf", std::nullopt},
      {&dilution, "factorField", "2.5", ServerJson{{"result_id", 11}, {"dilution_factor", 2.5}}},
      {&release, "bloodUnitField", "O-1", std::nullopt},
      {&release, "doctorField", "Dr. Ali", std::nullopt},
      {&release, "patientField", "",
       ServerJson{{"patient_id", ""},
                  {"blood_unit_id", 1},
                  {"doctor_id", 1},
                  {"justification", "Massive Transfusion Protocol Triggered - Level 1 Trauma"}}},
      {&reject, "reasonField", "  ", std::nullopt},
      {&reject, "reasonField", " Clotted ",
       ServerJson{{"specimen_id", 9}, {"reason", "Clotted"}, {"auto_reorder", true}}},
  };
  // Every path answers with success, so input that slips past validation shows up as a received
  // request, not as a network error.
  for (const char* path : {kirbyBauer.path, dilution.path, release.path, reject.path}) {
    server.on("POST", QString::fromLatin1(path), Reply::json(200, ServerJson::object()));
  }
  for (const Case& c : cases) {
    const std::string name =
        std::string(c.dialog->button) + " with " + c.field + " \"" + c.text + "\"";
    // Cleared for each case, because the checks below count requests and messages from zero.
    server.clearReceived();
    messages->clear();
    c.dialog->open(&window);
    QWidget* dialog = c.dialog->find(&window);
    ASSERT_NE(dialog, nullptr) << name;
    setText(dialog->findChild<QWidget*>(QString::fromLatin1(c.field)), QString::fromUtf8(c.text));
    QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(c.dialog->button)),
                      Qt::LeftButton);
    // Refused input has no event to wait for, so the test allows 50 ms and then expects neither a
    // request nor a message. The button does nothing, without an explanation.
    if (!c.sent) {
      QTest::qWait(50);
      EXPECT_TRUE(server.received().isEmpty()) << name;
      EXPECT_TRUE(messages->shown.empty()) << name;
      closeAll();
      continue;
    }
    // The message comes after the reply has been handled, so by then the request is certain to be
    // recorded.
    ASSERT_TRUE(test::waitUntil([&] { return !messages->shown.empty(); })) << name;
    // Has to stop on any other count, since the next lines read the first request.
    ASSERT_EQ(server.received().size(), 1) << name;
    EXPECT_EQ(server.received()[0].path, QString::fromLatin1(c.dialog->path)) << name;
    // Compares the whole body, so an extra key or a number sent as text fails too.
    EXPECT_EQ(server.received()[0].json(), *c.sent) << name;
    closeAll();
  }
}

// Runs each dialog from the click to its message and checks the busy state in between.
TEST_F(LisQuickDialogsTest, SuccessClosesTheDialogAndShowsTheServersVerdict) {
  server.on(
      "POST", u"/api/lis/quick/record-ast-zone/"_s,
      Reply::json(
          200, {{"antibiotic", "CIPROFLOXACIN"}, {"sir_display", "S"}, {"zone_diameter_mm", 22}}));
  server.on("POST", u"/api/lis/quick/emergency-release/"_s,
            Reply::json(200, {{"din", "W1234"}, {"blood_group", "O-"}}));
  // Carries no replacement barcode, which is why the expected message ends in None.
  server.on("POST", u"/api/lis/quick/reject-specimen/"_s, Reply::json(200, {{"status", "ok"}}));
  // One value is a decimal and the other a whole number, and the message keeps the difference:
  // 1500.0 against 150.
  server.on("POST", u"/api/lis/quick/apply-dilution/"_s,
            Reply::json(200, {{"final_reported_value", 1500.0}, {"raw_measured", 150}}));
  // `text`, `colour` and `bold` describe the message, while `haptic` is the pulse played for the
  // button.
  struct Case {
    std::function<void()> open;
    const char* button;
    const char* text;
    QColor colour;
    bool bold;
    HapticKind haptic;
  };
  int applied = 0;
  // Starts at a value the check cannot mistake for success: if the callback never ran, 99 would
  // remain instead of 0.
  std::size_t messagesWhenApplied = 99;
  // Colour and outcome are separate matters: the emergency release and the rejection succeed here,
  // yet use the error colour and a heavy pulse.
  const Case cases[] = {
      {[&] { openKirbyBauerSheet(&window, 3, true); }, "commitAstButton",
       "✅ CIPROFLOXACIN: S (22 mm)", successMessageColor(), false, HapticKind::selectionClick},
      {[&] { openEmergencyBloodReleaseDialog(&window, true); }, "overrideReleaseButton",
       "🚨 Emergency Unit W1234 (O-) Issued!", errorMessageColor(), false, HapticKind::heavyImpact},
      {[&] { openRejectSpecimenSheet(&window, 9, u"ABC-1"_s, true); }, "confirmRejectButton",
       "🚨 Specimen Rejected! Replacement Barcode: None", errorMessageColor(), true,
       HapticKind::heavyImpact},
      {[&] {
         // Notes how many messages were up when the callback ran, which settles the order of the
         // two.
         openDilutionDialog(&window, 11, u"Creatinine"_s, true, [&] {
           ++applied;
           messagesWhenApplied = messages->shown.size();
         });
       },
       "applyDilutionButton", "✅ Diluted Result: 1500.0 (Raw: 150)", successMessageColor(), true,
       HapticKind::mediumImpact},
  };
  // The pulse comes before the request.
  std::vector<std::size_t> pulsesAtRequest;
  // Records the number of pulses so far each time a request arrives. The pulses are not cleared
  // between cases, so the counts should run 1, 2, 3, 4; a pulse played only after the request
  // would start the row at 0.
  QObject::connect(&server, &test::LoopbackServer::requestReceived, &window,
                   [&] { pulsesAtRequest.push_back(haptics->played.size()); });
  for (const Case& c : cases) {
    messages->clear();
    c.open();
    auto* button = window.findChild<QPushButton*>(QString::fromLatin1(c.button));
    ASSERT_NE(button, nullptr) << c.button;
    QTest::mouseClick(button, Qt::LeftButton);
    // Checked straight after the click, before waiting for the reply, as success removes the
    // button altogether.
    EXPECT_FALSE(button->isEnabled()) << c.button;
    // Busy: a spinner in place of the label, but for the emergency release.
    const bool keepsLabel = std::string_view(c.button) == "overrideReleaseButton";
    // The spinner is named after its button and exists in all four dialogs; in the emergency
    // release it merely stays hidden.
    EXPECT_EQ(
        button->findChild<QWidget*>(QString::fromLatin1(c.button) + u"Spinner"_s)->isVisible(),
        !keepsLabel)
        << c.button;
    ASSERT_TRUE(test::waitUntil([&] { return !messages->shown.empty(); })) << c.button;
    EXPECT_EQ(messages->last().text, QString::fromUtf8(c.text));
    EXPECT_EQ(messages->last().background, c.colour) << c.button;
    EXPECT_EQ(messages->last().bold, c.bold) << c.button;
    EXPECT_EQ(messages->last().duration, 4000ms);
    EXPECT_EQ(haptics->played.back(), c.haptic) << c.button;
    // The message belongs to the window and not to the dialog, which is closing at that moment.
    EXPECT_EQ(messages->shown.back().context, &window);
    flushDeletes();
    // With deletions flushed, a button that can still be found would mean the dialog had stayed
    // open.
    EXPECT_EQ(window.findChild<QPushButton*>(QString::fromLatin1(c.button)), nullptr) << c.button;
  }
  EXPECT_EQ(pulsesAtRequest, (std::vector<std::size_t>{1, 2, 3, 4}));
  // Only the dilution case passes a callback, and it must run exactly once.
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(messagesWhenApplied, 0u);  // the dossier reloads before the message shows
}

// A failed request must leave the user able to correct or repeat the entry, so the dialog stays as
// it was before the click.
TEST_F(LisQuickDialogsTest, AFailureKeepsTheFieldsAndReenablesTheButton) {
  server.on("POST", u"/api/lis/quick/apply-dilution/"_s, Reply::error(500, u"Analyzer busy"_s));
  int applied = 0;
  openDilutionDialog(&window, 11, u"Creatinine"_s, true, [&] { ++applied; });
  auto* dialog = shown<DilutionDialog>();
  ASSERT_NE(dialog, nullptr);
  auto* factor = dialog->findChild<QLineEdit*>(u"factorField"_s);
  // Typed in by the test, so finding 50 again afterwards shows that the user's entry survived the
  // failure.
  factor->setText(u"50"_s);
  auto* apply = dialog->findChild<QPushButton*>(u"applyDilutionButton"_s);
  QTest::mouseClick(apply, Qt::LeftButton);
  QTest::mouseClick(apply, Qt::LeftButton);  // busy: ignored
  ASSERT_TRUE(test::waitUntil([&] { return !messages->shown.empty(); }));
  // Two clicks, one request: the second met a disabled button.
  EXPECT_EQ(server.received().size(), 1);
  EXPECT_EQ(messages->last().background, errorMessageColor());
  EXPECT_FALSE(messages->last().text.isEmpty());
  // The same dialog object, not merely one of the same type, so it was not closed and opened anew.
  EXPECT_EQ(shown<DilutionDialog>(), dialog);
  EXPECT_EQ(factor->text(), u"50"_s);
  EXPECT_TRUE(apply->isEnabled());
  // The visible text is a separate label inside the button, named after it. It is Arabic here
  // because the dialog was opened with its Arabic argument set to true.
  auto* label = apply->findChild<QLabel*>(u"applyDilutionButtonLabel"_s);
  EXPECT_TRUE(label->isVisible());
  EXPECT_EQ(label->text(), u"تطبيق وإعادة الحساب"_s);
  EXPECT_FALSE(apply->findChild<QWidget*>(u"applyDilutionButtonSpinner"_s)->isVisible());
  // The callback stands for an applied dilution, so a failure must not trigger it.
  EXPECT_EQ(applied, 0);
  closeAll();
}

// Dismissing does not stop the server from answering; what counts is that the late answer has no
// effect, neither a message nor the callback.
TEST_F(LisQuickDialogsTest, AReplyAfterTheDialogWasDismissedIsDropped) {
  server.on("POST", u"/api/lis/quick/apply-dilution/"_s,
            Reply::json(200, {{"final_reported_value", 20.0}}).after(200ms));
  int applied = 0;
  openDilutionDialog(&window, 11, u"Creatinine"_s, false, [&] { ++applied; });
  QTest::mouseClick(window.findChild<QPushButton*>(u"applyDilutionButton"_s), Qt::LeftButton);
  // Waits until the request has arrived, so the dismissal surely falls between sending and the
  // reply, which is held back 200 ms.
  ASSERT_TRUE(server.waitForRequests(1));
  CentredDialog::of(shown<DilutionDialog>())->dismiss();
  // Twice the reply's delay, so the answer has had time to come in before the checks that nothing
  // happened.
  QTest::qWait(400);
  EXPECT_TRUE(messages->shown.empty());
  EXPECT_EQ(applied, 0);
}

// The hub may hand over only a requisition number. These openers need a culture, result or
// specimen, and must say so instead of using the wrong id.
TEST_F(LisQuickDialogsTest, HubOpenersRefuseARequisitionAndOpenWithTheirOwnIdentifier) {
  struct Case {
    const char* opener;
    const char* dialog;
    const Bilingual* refusal;
  };
  // Each refusal is taken from the dialog's own class, so the test follows changes in wording.
  const Case cases[] = {
      {"openKirbyBauerSheet", "KirbyBauerSheet", &KirbyBauerSheet::noCultureText()},
      {"openDilutionDialog", "DilutionDialog", &DilutionDialog::noResultText()},
      {"openRejectSpecimenSheet", "RejectSpecimenSheet", &RejectSpecimenSheet::noSpecimenText()},
      {"openTubeLabelReprintSheet", "TubeLabelReprintSheet",
       &TubeLabelReprintSheet::noSpecimenText()},
  };
  for (bool arabic : {true, false}) {
    for (const Case& c : cases) {
      messages->clear();
      // The arguments hold requisition 12 and the language, but no id of the kind the opener
      // needs.
      runAreaOpener(&window, QString::fromLatin1(c.opener), QString::fromLatin1(c.dialog),
                    {{{u"requisition"_s, u"12"_s}, {u"arabic"_s, arabic}}});
      // The refusal must be the only message and follow the language passed in the arguments,
      // hence the loop over both.
      EXPECT_EQ(messages->texts(), QStringList{c.refusal->pick(arabic)}) << c.opener;
      EXPECT_EQ(messages->last().background, errorMessageColor());
      EXPECT_TRUE(window.findChildren<BottomSheet*>().isEmpty()) << c.opener;
      EXPECT_TRUE(window.findChildren<CentredDialog*>().isEmpty()) << c.opener;
    }
  }
  // Checked once for all eight refusals, as nothing before it is allowed to send.
  EXPECT_TRUE(server.received().isEmpty());

  // With identifiers of their own kind they open.
  messages->clear();
  runAreaOpener(&window, u"openRejectSpecimenSheet"_s, u"RejectSpecimenSheet"_s,
                {{{u"specimenId"_s, 9}, {u"label"_s, u"ABC-1"_s}, {u"arabic"_s, false}}});
  ASSERT_NE(shown<RejectSpecimenSheet>(), nullptr);
  // The label argument ends up in the barcode line, so this shows that the arguments reach the
  // sheet and not just that it opens.
  EXPECT_EQ(test::withoutBidiMarks(
                shown<RejectSpecimenSheet>()->findChild<QLabel*>(u"rejectBarcode"_s)->text()),
            u"Barcode: ABC-1"_s);
  // The rejection sheet is still open at this point. That does no harm, because shown() looks for
  // a given type.
  runAreaOpener(&window, u"openKirbyBauerSheet"_s, u"KirbyBauerSheet"_s,
                {{{u"cultureId"_s, 4}, {u"arabic"_s, false}}});
  EXPECT_NE(shown<KirbyBauerSheet>(), nullptr);
  // Needs no record id, only the language, and for that reason has no row in the table of
  // refusals.
  runAreaOpener(&window, u"openEmergencyBloodReleaseDialog"_s, u"EmergencyBloodReleaseDialog"_s,
                {{{u"arabic"_s, true}}});
  EXPECT_NE(shown<EmergencyBloodReleaseDialog>(), nullptr);
  EXPECT_TRUE(messages->shown.empty());
  closeAll();
}

}  // namespace
}  // namespace hc
