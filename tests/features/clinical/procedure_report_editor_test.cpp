// The procedure report editor driven as a doctor would against the loopback
// server: the starting texts of a first report, the "%" and " mm" round
// trips, a load without an answer, and the outcomes of a save and its
// printout.

#include "features/clinical/ui/procedure_report_editor.h"

#include "clinical_sheet_fixture.h"
#include "core/print/a4_print_service.h"
#include "shell/print/print_document_action.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "support/recording_a4_print_service.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Checks first the two conversions between the editor's texts and the server's JSON, then the
// whole sheet against scripted replies. The fixture swaps in a recording print service and
// registers the editor. A test then scripts the report URL, calls open() and, where it saves,
// waits for the editor's saveFinished signal. Replies must be scripted before the step that
// fetches them: the report before open() or a retry, the POST and print data before save().
// Messages, printed jobs and workspace loads are the evidence of what a save led to.
constexpr qint64 kReportProcedure = 55;
constexpr qint64 kReportVisit = 7;
// Both URLs spell out the 55 of kReportProcedure, so a change of that id has to be made in three
// places.
const QString kReportUrl = u"/api/doctor/procedures/55/report/"_s;
const QString kPrintDataUrl = u"/api/doctor/procedures/55/print-data/"_s;

// The normal study's texts of a sheet (Arabic unless said).
ReportTexts startingTexts(bool arabic = true) {
  ReportTexts texts;
  // The index is cast straight to ReportField, so the enum values must run from 0 in the same
  // order as the texts: 0 to 6 the measurements, 7 findings, 8 conclusion, 9 recommendations.
  for (std::size_t i = 0; i < kReportFieldCount; ++i)
    texts[i] = reportFieldStartingText(static_cast<ReportField>(i), arabic);
  return texts;
}

TEST(ReportPayloadTest, UnitsAreAddedOnSaveAndTakenOffOnLoad) {
  ReportTexts texts = startingTexts(false);
  texts[0] = QString();           // LVEF emptied
  texts[5] = QString();           // LA emptied
  texts[7] = u"  Mild LVH.  "_s;  // findings
  const Json payload = reportPayload(texts);
  // An emptied measurement is still sent, as its bare unit: LVEF becomes "%" and LA becomes " mm".
  // The findings lose their outer spaces. Comparing the dumped text covers the whole object, so an
  // extra or missing key fails too.
  EXPECT_EQ(payload.dump(),
            Json({{"title", "Transthoracic Echocardiogram Report (تقرير فحص إيكو القلب)"},
                  {"findings", "Mild LVH."},
                  {"conclusion", "Normal Resting Transthoracic Echocardiogram (LVEF 60%)."},
                  {"recommendations",
                   "Continue standard clinical management. Routine surveillance follow-up as "
                   "indicated."},
                  {"structured_metrics",
                   {{"LVEF", "%"},
                    {"LVEDD", "48 mm"},
                    {"LVESD", "32 mm"},
                    {"IVS", "10 mm"},
                    {"PW", "10 mm"},
                    {"LA", " mm"},
                    {"Aorta", "30 mm"}}}})
                .dump());

  // The stored report is laid over the starting texts, with one value for each way a stored field
  // can look: with its unit, a plain number, a unit without the space, empty, null and absent.
  const ReportTexts loaded = applyStoredReport(startingTexts(), Json{{"findings", ""},
                                                                     {"conclusion", "Dilated LV."},
                                                                     {"structured_metrics",
                                                                      {{"LVEF", "55%"},
                                                                       {"LA", 40},
                                                                       {"LVEDD", "50mm"},
                                                                       {"IVS", ""},
                                                                       {"PW", nullptr},
                                                                       {"LVESD", "41 mm"}}}});
  // LVEF "55%" gives "55" and the number 40 gives "40", but "50mm" stays whole because the unit
  // taken off is " mm" with its space. An empty IVS stays empty, while the null PW and the absent
  // Aorta keep their starting 10 and 30. Empty findings fall back to the starting text, unlike an
  // empty measurement.
  const ReportTexts expected{u"55"_s,          u"50mm"_s,         u"41"_s, QString(),
                             u"10"_s,          u"40"_s,           u"30"_s, startingTexts()[7],
                             u"Dilated LV."_s, startingTexts()[9]};
  EXPECT_EQ(loaded, expected);
  // A measurement stored as the number 40 goes back as text with its unit, so saving a loaded
  // report settles its form.
  EXPECT_EQ(reportPayload(loaded)["structured_metrics"]["LA"], "40 mm");
  EXPECT_EQ(reportPayload(loaded)["structured_metrics"]["LVEF"], "55%");
}

class ProcedureReportEditorTest : public test::ClinicalSheetTest {
 protected:
  // The base fixture comes first because the workspace reply needs its server. The print service
  // that was installed is kept so that TearDown can put it back.
  void SetUp() override {
    ClinicalSheetTest::SetUp();
    previousPrinter = setA4PrintService(printer);
    featureDialogRegistry().addDialog(u"ProcedureReportEditor"_s, &buildProcedureReportEditor);
    serveWorkspace(kReportVisit, ServerJson::object());
  }
  void TearDown() override {
    setA4PrintService(previousPrinter);
    ClinicalSheetTest::TearDown();
  }

  // Returns once the load has ended either way, so the caller must check whether the phase is
  // editing or loadFailed.
  ProcedureReportEditor& open() {
    presentFeatureSheet(&window, u"ProcedureReportEditor"_s,
                        {{{u"procedureId"_s, kReportProcedure},
                          {u"visitId"_s, kReportVisit},
                          {u"procedure"_s, u"Echo"_s},
                          {u"arabic"_s, true}}},
                        true, 0.9);
    ProcedureReportEditor* editor = shown<ProcedureReportEditor>();
    EXPECT_NE(editor, nullptr);
    EXPECT_TRUE(
        test::waitUntil([&] { return editor->phase() != ProcedureReportEditor::Phase::loading; }));
    return *editor;
  }

  static QPushButton* saveButton(ProcedureReportEditor& editor) {
    return editor.findChild<QPushButton*>(u"procedureReportSave"_s);
  }

  // Clicks save; true when the report was stored.
  bool save(ProcedureReportEditor& editor) {
    // Empty means that no signal has come yet, which a plain bool could not tell from a failed
    // save.
    std::optional<bool> stored;
    QObject scope;  // the connection ends with this call
    // The lambda writes to a local by reference. Since scope is declared after stored it is
    // destroyed first, so no later signal can reach a dead variable.
    QObject::connect(&editor, &ProcedureReportEditor::saveFinished, &scope,
                     [&stored](bool ok) { stored = ok; });
    saveButton(editor)->click();
    EXPECT_TRUE(test::waitUntil([&] { return stored.has_value(); }));
    // A timeout counts as not stored, in addition to the failed expectation above.
    return stored.value_or(false);
  }

  // Shared with the installed print service, so the tests can read the jobs it recorded.
  std::shared_ptr<test::RecordingA4PrintService> printer =
      std::make_shared<test::RecordingA4PrintService>();
  std::shared_ptr<A4PrintService> previousPrinter;
};

TEST_F(ProcedureReportEditorTest, AServerAnswerWithoutAReportGivesTheStartingTexts) {
  // A null payload, a 404 and a 200 whose status is "error" are three ways of saying that no
  // report exists yet. They must lead to an editable sheet and not to loadFailed.
  const Reply answers[] = {
      Reply::success(nullptr),
      Reply::error(404, u"No report yet."_s),
      Reply::json(200, {{"status", "error"}, {"message", "none"}}),
  };
  for (const Reply& answer : answers) {
    server.on("GET", kReportUrl, answer);
    ProcedureReportEditor& editor = open();
    EXPECT_EQ(editor.phase(), ProcedureReportEditor::Phase::editing);
    EXPECT_EQ(editor.texts(), startingTexts());
    EXPECT_TRUE(saveButton(editor)->isEnabled());
    // LVESD has its own input after LVEDD.
    EXPECT_EQ(static_cast<QLineEdit*>(editor.input(ReportField::lvesd))->text(), u"32"_s);
    BottomSheet::dismissOf(&editor);
    // Deferred deletions are run here so that the next round's open() finds its own new sheet and
    // not the dismissed one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(ProcedureReportEditorTest, ALoadWithoutAnAnswerCannotBeSavedUntilRetried) {
  // A 503 says nothing about whether a report exists. Offering the starting texts here could let a
  // save overwrite a stored report, so saving stays disabled.
  server.on("GET", kReportUrl, Reply::error(503, u"down"_s));
  ProcedureReportEditor& editor = open();
  EXPECT_EQ(editor.phase(), ProcedureReportEditor::Phase::loadFailed);
  EXPECT_FALSE(saveButton(editor)->isEnabled());
  EXPECT_TRUE(editor.findChild<QWidget*>(u"procedureReportLoadFailed"_s)->isVisible());

  // The new reply must be in place before the retry click, which sends the second GET.
  server.on("GET", kReportUrl,
            Reply::success({{"findings", "Severe AS."},
                            {"structured_metrics", {{"LVEF", "35%"}, {"LA", "50 mm"}}}}));
  editor.findChild<QPushButton*>(u"procedureReportRetry"_s)->click();
  ASSERT_TRUE(
      test::waitUntil([&] { return editor.phase() == ProcedureReportEditor::Phase::editing; }));
  EXPECT_TRUE(saveButton(editor)->isEnabled());
  EXPECT_EQ(editor.texts()[0], u"35"_s);
  EXPECT_EQ(editor.texts()[5], u"50"_s);
  EXPECT_EQ(editor.texts()[7], u"Severe AS."_s);
}

TEST_F(ProcedureReportEditorTest, AStoredReportIsSavedBackPrintedAndTheVisitReloaded) {
  server.on("GET", kReportUrl,
            Reply::success({{"structured_metrics", {{"LVEF", "55%"}, {"LA", 40}}}}));
  server.on("POST", kReportUrl, Reply::success({{"id", 1}}));
  server.on("GET", kPrintDataUrl,
            Reply::success({{"metrics", {{"LVEF", "55%"}}}, {"patient", {{"name", "Mona"}}}}));
  ProcedureReportEditor& editor = open();
  // Counted after opening and before saving, so that a higher count later can come from the save's
  // reload.
  const int loads = workspaceLoads(kReportVisit);
  editor.setText(ReportField::aorta, QString());
  editor.setText(ReportField::findings, u"  Mild LVH.  "_s);

  ASSERT_TRUE(save(editor));
  const ServerJson sent = server.received("POST", kReportUrl).at(0).json();
  EXPECT_EQ(sent["structured_metrics"]["LVEF"], "55%");
  EXPECT_EQ(sent["structured_metrics"]["LA"], "40 mm");
  EXPECT_EQ(sent["structured_metrics"]["Aorta"], " mm");
  EXPECT_EQ(sent["findings"], "Mild LVH.");
  // An assertion and not an expectation, since the next line reads the first job.
  ASSERT_EQ(printer->jobs.size(), 1u);
  EXPECT_NO_THROW(loadPrintablePdf(printer->jobs[0].document));
  EXPECT_EQ(shown<ProcedureReportEditor>(), nullptr);
  // The reload runs on its own after the sheet has closed, so it is waited for.
  EXPECT_TRUE(test::waitUntil([&] { return workspaceLoads(kReportVisit) > loads; }));
  EXPECT_TRUE(messages->texts().isEmpty());
}

TEST_F(ProcedureReportEditorTest, ASaveThatWasNotStoredKeepsTheSheetAndItsTexts) {
  server.on("GET", kReportUrl, Reply::success(nullptr));
  ProcedureReportEditor& editor = open();
  editor.setText(ReportField::conclusion, u"Dilated cardiomyopathy."_s);

  server.on("POST", kReportUrl, Reply::drop());
  EXPECT_FALSE(save(editor));
  // Only the prefix is compared, as the rest of the message depends on the kind of failure.
  EXPECT_TRUE(
      messages->last().text.startsWith(ProcedureReportEditor::saveFailedPrefix().pick(true)));
  EXPECT_EQ(messages->last().background, errorMessageColor());

  // A success reply that names another status is a refusal with its message.
  server.on("POST", kReportUrl,
            Reply::json(200, {{"status", "error"}, {"message", "Report is locked."}}));
  EXPECT_FALSE(save(editor));
  EXPECT_TRUE(messages->last().text.endsWith(u"Report is locked."_s))
      << messages->last().text.toStdString();

  // Comparing addresses shows that the same sheet stayed open, not that a new one took its place.
  EXPECT_EQ(shown<ProcedureReportEditor>(), &editor);
  EXPECT_EQ(editor.texts()[8], u"Dilated cardiomyopathy."_s);
  EXPECT_TRUE(saveButton(editor)->isEnabled());
  // The print data is asked for after a successful save, so two failed ones must leave no request
  // and no job.
  EXPECT_TRUE(server.received("GET", kPrintDataUrl).isEmpty());
  EXPECT_TRUE(printer->jobs.empty());
}

TEST_F(ProcedureReportEditorTest, AStoredReportClosesEvenWhenItsPrintoutFails) {
  struct Case {
    Reply saved;
    Reply printData;
    bool printFailed;
  };
  // Both saves count as stored, even the plain 200 body without a status. Print data that fails
  // with a 503 is reported to the doctor, while a 200 with status "error" just yields no printout
  // and no message.
  const Case cases[] = {
      {Reply::json(200, {{"id", 1}}), Reply::error(503, u"down"_s), true},
      {Reply::success(nullptr), Reply::json(200, {{"status", "error"}}), false},
  };
  for (const Case& c : cases) {
    // Messages pile up across rounds, and the checks below compare the full list.
    messages->clear();
    server.on("GET", kReportUrl, Reply::success(nullptr));
    server.on("POST", kReportUrl, c.saved);
    server.on("GET", kPrintDataUrl, c.printData);
    ProcedureReportEditor& editor = open();
    const int loads = workspaceLoads(kReportVisit);
    EXPECT_TRUE(save(editor));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shown<ProcedureReportEditor>(), nullptr);
    EXPECT_TRUE(test::waitUntil([&] { return workspaceLoads(kReportVisit) > loads; }));
    EXPECT_TRUE(printer->jobs.empty());
    if (c.printFailed) {
      EXPECT_EQ(messages->texts(), QStringList{printFailedText().pick(true)});
    } else {
      EXPECT_TRUE(messages->texts().isEmpty());
    }
  }
}

}  // namespace
}  // namespace hc
