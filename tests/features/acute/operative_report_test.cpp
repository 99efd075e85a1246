// The operative report: the form's payload, the notifier against the
// loopback server, and the screen driven as a surgeon would.

#include "features/acute/data/operative_report.h"
#include "features/acute/state/operative_report_notifier.h"
#include "features/acute/ui/implant_entry_dialog.h"
#include "features/acute/ui/operative_report_screen.h"

#include "theatre_fixture.h"

#include "core/i18n/locale_notifier.h"
#include "features/finance/state/hospital_operations_notifier.h"
#include "shell/widgets/ui/centred_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QWheelEvent>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Checks the operative report at three levels: plain functions that turn forms and implants into
// JSON and back, the notifier that loads and submits, and the screen with its dialog. Data runs
// from the stored report into the notifier's state and the form, then out again as a payload to
// which the notifier adds its implants. Opening a report starts its read, so a test sets the GET
// reply first. The JSON constants serve both as server replies and as the expected bodies.
const ServerJson kUntouchedPayload = ServerJson::parse(R"({
  "pre_op_diagnosis": "", "post_op_diagnosis": "", "procedure_performed": "",
  "asa_status": "ASA_1", "is_emergency": false, "anesthesia_type": "general",
  "wound_class": "class_1", "estimated_blood_loss_ml": 50, "fluids_administered_ml": 1000,
  "specimen_sent_to_pathology": false, "findings": "", "operative_technique_narrative": "",
  "post_op_instructions": ""})");

// Each value differs from the one an untouched form sends, so a field that is not carried over
// shows up in the comparison. The implants come under "implants_used" here but are sent as
// "implants".
const ServerJson kStoredReport = ServerJson::parse(R"({
  "surgery_case": 7,
  "pre_op_diagnosis": "Acute appendicitis", "post_op_diagnosis": "Perforated appendix",
  "procedure_performed": "Laparoscopic appendectomy", "asa_status": "ASA_3",
  "is_emergency": true, "anesthesia_type": "spinal", "wound_class": "class_3",
  "estimated_blood_loss_ml": 120, "fluids_administered_ml": 1800,
  "specimen_sent_to_pathology": true, "findings": "Pus in the pelvis",
  "operative_technique_narrative": "Three ports", "post_op_instructions": "IV antibiotics",
  "implants_used": [{"item_name": "Clip", "serial_number": "L-1", "quantity": 2}]})");

// The report map as a publish sends it back: the payload's keys in order.
ServerJson payloadOf(const ServerJson& report, const ServerJson& implants) {
  ServerJson payload = ServerJson::object();
  // The untouched payload supplies the key list, so "surgery_case" and "implants_used" drop out.
  // at() throws if the given report lacks one of the keys.
  for (const auto& [key, value] : kUntouchedPayload.items()) payload[key] = report.at(key);
  payload["implants"] = implants;
  return payload;
}

TEST(OperativeReportFormTest, PayloadTakesTheFormInTheStoredKeyOrder) {
  // Comparing the dumps checks the order of the keys as well as their values.
  EXPECT_EQ(operativeReportPayload(OperativeReportForm{}).dump(), kUntouchedPayload.dump());

  OperativeReportForm typed;
  typed.preOpDiagnosis = u"  Hernia  "_s;
  typed.bloodLoss = u"abc"_s;
  typed.fluids = u" 750 "_s;
  const Json payload = operativeReportPayload(typed);
  EXPECT_EQ(payload["pre_op_diagnosis"], "Hernia");
  // Text that is no number becomes 0, not the 50 an untouched form starts with; " 750 " is trimmed
  // and read as 750.
  EXPECT_EQ(payload["estimated_blood_loss_ml"], 0);
  EXPECT_EQ(payload["fluids_administered_ml"], 750);

  // A form read back from a stored report publishes the same values.
  const Json stored = Json::parse(kStoredReport.dump());
  Json again = operativeReportPayload(operativeReportFormFrom(stored));
  // The loop runs over the payload's keys, so what the stored report has beyond them, such as its
  // implants, is not compared here.
  for (const auto& [key, value] : again.items()) EXPECT_EQ(value, stored[key]) << key;
}

TEST(OperativeReportFormTest, ImplantEntriesAndWholeNumbers) {
  struct Case {
    const char* quantity;
    long long sent;
  };
  // When an entry is built, a quantity that is not a whole number falls back to 1, so "x", "1.5"
  // and the empty text each give 1, while "2 " is trimmed to 2.
  for (const Case& c : {Case{"3", 3}, Case{"2 ", 2}, Case{"x", 1}, Case{"", 1}, Case{"1.5", 1}}) {
    EXPECT_EQ(implantEntry(u"Plate"_s, u"SN"_s, QString::fromLatin1(c.quantity))["quantity"],
              c.sent)
        << c.quantity;
  }
  // What the dialogs refuse before they build an entry.
  EXPECT_EQ(implantQuantity(u""_s), 1);
  EXPECT_EQ(implantQuantity(u" 2 "_s), 2);
  for (const QString& refused : {u"two"_s, u"0"_s, u"-1"_s, u"1.5"_s}) {
    // Stricter than the entry itself: "two" and "1.5" have no value here instead of falling back
    // to 1, and neither have 0 and -1. An empty quantity still counts as 1.
    EXPECT_FALSE(implantQuantity(refused).has_value()) << refused.toStdString();
  }
  // The entry is built even when its name is blank; the name is just trimmed to nothing. Refusing
  // such a name is left to the dialog.
  const Json blank = implantEntry(u"   "_s, u" SN-9 "_s, u"1"_s);
  EXPECT_EQ(blank.dump(), R"({"item_name":"","serial_number":"SN-9","quantity":1})");
  // Elements that are not objects are dropped, so the 3 and the null go and one implant is left.
  EXPECT_EQ(
      implantsFromReport(Json::parse(R"({"implants_used": [{"item_name": "A"}, 3, null]})")).size(),
      1u);
  EXPECT_TRUE(implantsFromReport(Json::object()).empty());
}

class OperativeReportNotifierTest : public test::TheatreTest {
 protected:
  // Waits for the read to end before it returns, so a test can look at the final state straight
  // away.
  std::unique_ptr<OperativeReportNotifier> loaded(qint64 caseId) {
    auto notifier = std::make_unique<OperativeReportNotifier>(surgeries(), caseId);
    test::await(notifier->loadReport());
    return notifier;
  }
};

TEST_F(OperativeReportNotifierTest, LoadTakesTheReportAndItsImplants) {
  server.on("GET", reportPath(7), Reply::success(kStoredReport));
  server.on("GET", reportPath(8), Reply::success({{"surgery_case", 8}}));
  auto report = loaded(7);
  EXPECT_TRUE(report->state().hasAnswered);
  EXPECT_FALSE(report->state().isLoading);
  EXPECT_EQ(report->state().report->dump(), kStoredReport.dump());
  // The stored implants are copied into a list of their own in the state, which is the one that
  // adding and removing changes.
  EXPECT_EQ(report->state().implants.dump(), kStoredReport["implants_used"].dump());

  auto empty = loaded(8);
  EXPECT_TRUE(empty->state().implants.empty()) << "no \"implants_used\": no implants";
  EXPECT_TRUE(empty->state().hasAnswered);
}

TEST_F(OperativeReportNotifierTest, OnlyAnAnsweredReadAllowsPublishing) {
  struct Case {
    const char* name;
    Reply reply;
    bool answered;
  };
  // What counts is whether the server gave a usable answer, not whether there is a report. A 404
  // says that none has been written, and an error envelope under 200 is an answer too; a 503, a
  // dropped connection or a page of HTML leaves open what is stored.
  const std::vector<Case> cases{
      {"no answer", Reply::drop(), false},
      {"server failure", Reply::error(503, u"Maintenance"_s), false},
      {"not an envelope", Reply::text(200, "<html>"), false},
      {"no report yet", Reply::error(404, u"Not found"_s), true},
      {"refused", Reply::json(200, {{"status", "error"}, {"message", "Locked"}}), true},
  };
  qint64 caseId = 20;
  for (const Case& c : cases) {
    // Each case reads a report id of its own, 21 to 25, so no reply or state from an earlier case
    // can be mistaken for this one's.
    server.on("GET", reportPath(++caseId), c.reply);
    auto report = loaded(caseId);
    EXPECT_EQ(report->state().hasAnswered, c.answered) << c.name;
    // The load error is present exactly when the read was not answered, so the two can be used as
    // opposites.
    EXPECT_EQ(report->state().loadError.has_value(), !c.answered) << c.name;
    EXPECT_FALSE(report->state().report.has_value()) << c.name;
    EXPECT_FALSE(report->state().isLoading) << c.name;
  }
}

TEST_F(OperativeReportNotifierTest, ImplantsAreAddedAndRemovedLocally) {
  server.on("GET", reportPath(7), Reply::success({{"implants_used", ServerJson::array()}}));
  auto report = loaded(7);
  for (const char* name : {"A", "B", "C"}) {
    report->addImplant(implantEntry(QString::fromLatin1(name), u"SN"_s, u"1"_s));
  }
  // Positions count from zero, so this takes out B and leaves A and C.
  report->removeImplantAt(1);
  report->removeImplantAt(5);  // out of range: nothing
  ASSERT_EQ(report->state().implants.size(), 2u);
  EXPECT_EQ(report->state().implants[0]["item_name"], "A");
  EXPECT_EQ(report->state().implants[1]["item_name"], "C");
  EXPECT_EQ(server.received().size(), 1) << "only the read reached the server";
}

TEST_F(OperativeReportNotifierTest, SubmitSendsTheImplantsAndReportsTheOutcome) {
  server.on("GET", reportPath(7), Reply::success(kStoredReport));
  auto report = loaded(7);

  // The three single-use replies are handed out in the order they are added, one for each submit
  // below: a refusal with a message, a refusal without one, and a success.
  server.once("POST", reportPath(7),
              Reply::json(200, {{"status", "error"}, {"message", "Case locked"}}));
  server.once("POST", reportPath(7), Reply::json(200, {{"status", "error"}}));
  server.once("POST", reportPath(7), Reply::success({{"id", 70}, {"findings", "Saved"}}));
  // The payload holds the form fields alone. submitReport adds the implants from the notifier's
  // state, so a caller does not pass them.
  const Json payload = operativeReportPayload(OperativeReportForm{});

  EXPECT_FALSE(test::await(report->submitReport(payload)));
  EXPECT_EQ(report->state().errorMessage, u"Case locked"_s);
  EXPECT_FALSE(report->state().isSubmitting);
  EXPECT_FALSE(test::await(report->submitReport(payload)));
  // Without a message from the server the notifier uses its own text.
  EXPECT_EQ(report->state().errorMessage, operative_report_messages::submitFailed);

  EXPECT_TRUE(test::await(report->submitReport(payload)));
  EXPECT_EQ(report->state().successMessage, operative_report_messages::finalized);
  // A success also clears the error that the attempt before it left.
  EXPECT_FALSE(report->state().errorMessage.has_value());
  // The report in the state is replaced by the one in the reply, not merged with the old one.
  EXPECT_EQ(report->state().report->dump(), R"({"id":70,"findings":"Saved"})");

  const auto bodies = posted(reportPath(7));
  ASSERT_EQ(bodies.size(), 3u);
  // The implants loaded at the start are still sent on the third try, so neither refusal emptied
  // the list.
  EXPECT_EQ(bodies[2].dump(), payloadOf(kUntouchedPayload, kStoredReport["implants_used"]).dump());
}

class OperativeReportScreenTest : public test::TheatreTest {
 protected:
  void SetUp() override {
    TheatreTest::SetUp();
    // Publishing looks at the theatre board through this notifier. It is given to the screen as a
    // plain pointer, so the fixture owns it and has to keep it alive longer than the screens.
    operations =
        std::make_unique<HospitalOperationsNotifier>(HospitalOperationsNotifier::Dependencies{
            .channel = WriteChannel{.client = client,
                                    .outbox = outbox,
                                    .session = &session,
                                    .offline = [] { return false; },
                                    .uuids = [] { return u"offline-1"_s; }}});
    // The theatre board as published reports find it: nothing running.
    server.on(
        "GET", u"/api/hospital/ot-board/"_s,
        Reply::success({{"rooms", ServerJson::array()}, {"active_cases", ServerJson::array()}}));
  }
  void TearDown() override {
    // The order matters: the screens go first because they point to the operations notifier, which
    // in turn uses the client and the session of the base fixture and so has to go before that is
    // torn down.
    qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    flushDeletes();
    operations.reset();
    TheatreTest::TearDown();
  }

  // The report of `caseId` opened from the surgeon's case list.
  OperativeReportScreen* open(qint64 caseId) {
    // go() starts the stack again with the case list and push() puts the report on top. That makes
    // two pages, and a publish that closes the screen leaves one.
    router.go(u"/doctor/surgeries"_s);
    router.push(u"/doctor/surgeries/%1/operative-report"_s.arg(caseId),
                QVariantMap{{u"caseName"_s, u"Hernia repair"_s}});
    auto* screen = new OperativeReportScreen(router, caseId, u"Hernia repair"_s, nullptr,
                                             operations.get(), &window);
    screen->resize(800, 700);
    screen->show();
    // The read has ended when open() returns, so a caller sees either the form or the error page,
    // not the loading state.
    EXPECT_TRUE(test::waitUntil([screen] { return !screen->notifier()->state().isLoading; }));
    return screen;
  }

  static QString shownPage(OperativeReportScreen* screen) {
    // The page is known by its object name: "operativeReportForm" once the read was answered,
    // "operativeReportError" when it was not.
    return screen->findChild<QStackedWidget*>()->currentWidget()->objectName();
  }
  static QPushButton* publishButton(OperativeReportScreen* screen) {
    return screen->findChild<QPushButton*>(u"publishReportButton"_s);
  }
  template <typename T>
  static T* field(OperativeReportScreen* screen, const QString& name) {
    return screen->findChild<T*>(name);
  }

  // Adds an implant through the dialog, as typed.
  void addImplant(OperativeReportScreen* screen, const QString& name, const QString& serial,
                  const QString& quantity) {
    field<QToolButton>(screen, u"addImplantButton"_s)->click();
    auto* dialog = window.findChild<ImplantEntryDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>(u"implantEntryName"_s)->setText(name);
    dialog->findChild<QLineEdit*>(u"implantEntrySerial"_s)->setText(serial);
    dialog->findChild<QLineEdit*>(u"implantEntryQuantity"_s)->setText(quantity);
    dialog->findChild<QPushButton*>(u"implantEntryAdd"_s)->click();
    // Removes a dialog that has closed, so that the next search does not find it again. A refused
    // entry leaves its dialog open, and the caller has to cancel it before adding another.
    flushDeletes();
  }

  // Types every field marked "*" (the ASA status has its first choice).
  static void fillRequired(OperativeReportScreen* screen) {
    // Setting the text in code triggers the same change handling as typing, so marks left by a
    // refused publish go away here.
    field<QLineEdit>(screen, u"preOpDiagnosisField"_s)->setText(u"Inguinal hernia"_s);
    field<QLineEdit>(screen, u"postOpDiagnosisField"_s)->setText(u"Direct hernia"_s);
    field<QLineEdit>(screen, u"procedurePerformedField"_s)->setText(u"Hernia repair"_s);
    field<QPlainTextEdit>(screen, u"findingsField"_s)->setPlainText(u"Direct defect"_s);
    field<QPlainTextEdit>(screen, u"techniqueField"_s)->setPlainText(u"Open mesh repair"_s);
    field<QPlainTextEdit>(screen, u"recoveryPlanField"_s)->setPlainText(u"Home tomorrow"_s);
  }

  bool publishAndWait(OperativeReportScreen* screen) {
    QPointer<OperativeReportScreen> guard(screen);
    bool outcome = false;
    bool finished = false;
    QObject::connect(screen, &OperativeReportScreen::publishFinished, &window, [&](bool published) {
      outcome = published;
      finished = true;
    });
    publishButton(screen)->click();
    // ASSERT cannot be used in a function that returns a value, so a time-out is recorded as a
    // failure and the outcome stays false.
    EXPECT_TRUE(test::waitUntil([&] { return finished; }));
    return outcome;
  }

  std::unique_ptr<HospitalOperationsNotifier> operations;
};

TEST_F(OperativeReportScreenTest, EmptyRequiredFieldsStopThePublishUntilTyped) {
  // The second implant has no name. It has to come back in the published body just as it was
  // stored, without an empty "item_name" added.
  const ServerJson implants = ServerJson::parse(
      R"([{"item_name": "Mesh 15x15", "serial_number": "M-1", "quantity": 1},
          {"serial_number": "S-2", "quantity": 3}])");
  server.on("GET", reportPath(5), Reply::success({{"implants_used", implants}}));
  server.on("POST", reportPath(5), Reply::success({{"id", 1}}));
  auto* screen = open(5);
  EXPECT_EQ(shownPage(screen), u"operativeReportForm"_s);
  EXPECT_EQ(field<QLabel>(screen, u"operativeReportTitle"_s)->text(),
            u"Op Report: Hernia repair"_s);
  EXPECT_EQ(field<QLineEdit>(screen, u"preOpDiagnosisField"_s)->text(), QString())
      << "a case name is no diagnosis";
  EXPECT_FALSE(field<QCheckBox>(screen, u"specimenSwitch"_s)->isChecked());
  // An implant without a name shows an empty one.
  const auto names = screen->findChildren<QLabel*>(u"implantName"_s);
  ASSERT_EQ(names.size(), 2);
  EXPECT_EQ(names[1]->text(), QString());

  // Untouched: nothing is sent, the six empty "*" fields are marked, the
  // first one takes the focus, and the screen stays.
  publishButton(screen)->click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(server.received("POST", reportPath(5)).isEmpty());
  EXPECT_EQ(messages->texts(), QStringList{OperativeReportScreen::requiredFieldsText().ar});
  EXPECT_TRUE(field<QLabel>(screen, u"requiredFieldsNote"_s)->isVisible());
  QStringList marked;
  // A widget without the property gives an invalid value, which reads as false, so the search can
  // run over the whole screen.
  for (QWidget* w : screen->findChildren<QWidget*>()) {
    if (w->property("missing").toBool()) marked << w->objectName();
  }
  EXPECT_EQ(marked.size(), 6) << marked.join(u", "_s).toStdString();
  EXPECT_FALSE(marked.contains(u"asaStatusChoice"_s)) << "the ASA status has a value";
  EXPECT_TRUE(field<QLineEdit>(screen, u"preOpDiagnosisField"_s)->hasFocus());
  EXPECT_EQ(router.pages().size(), 2u);

  // Blanks count as empty; typing clears the marks as it goes.
  fillRequired(screen);
  field<QPlainTextEdit>(screen, u"recoveryPlanField"_s)->setPlainText(u"   "_s);
  // The mark returns as soon as the text is blank, without another press of the publish button.
  EXPECT_TRUE(field<QPlainTextEdit>(screen, u"recoveryPlanField"_s)->property("missing").toBool());
  EXPECT_FALSE(field<QLineEdit>(screen, u"preOpDiagnosisField"_s)->property("missing").toBool());
  field<QPlainTextEdit>(screen, u"recoveryPlanField"_s)->setPlainText(u"Home tomorrow"_s);
  // The note stays until the last mark is gone.
  EXPECT_FALSE(field<QLabel>(screen, u"requiredFieldsNote"_s)->isVisible());

  messages->clear();
  ASSERT_EQ(router.pages().size(), 2u);
  EXPECT_TRUE(publishAndWait(screen));
  const auto bodies = posted(reportPath(5));
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0]["pre_op_diagnosis"], "Inguinal hernia");
  EXPECT_EQ(bodies[0]["asa_status"], "ASA_1");
  EXPECT_EQ(bodies[0]["post_op_instructions"], "Home tomorrow");
  EXPECT_EQ(bodies[0]["implants"], implants);
  EXPECT_EQ(messages->last().background, successMessageColor());
  EXPECT_EQ(router.pages().size(), 1u) << "the screen closes";
}

TEST_F(OperativeReportScreenTest, CaseClosedOnlyWhenTheBoardHasTheSurgerysClosure) {
  // Builds a board with one active surgery. Its "surgery_case" 5 is the report opened below, while
  // 501 is the surgery's own id, the one in the milestone path checked at the end. A null pointer
  // gives a null closure time.
  const auto running = [](const char* closure) {
    ServerJson surgery{{"id", 501}, {"surgery_case", 5}, {"surgery_name", "Hernia repair"}};
    surgery["closure_time"] = closure ? ServerJson(closure) : ServerJson();
    return ServerJson{{"rooms", ServerJson::array()}, {"active_cases", {surgery}}};
  };
  // The message follows the board, not the publish alone: a null closure time says the case is
  // still open, a recorded one that it is closed, and a case missing from the board gets the plain
  // text that claims neither.
  const struct {
    const char* name;
    ServerJson board;
    Bilingual said;
  } cases[] = {
      {"still running", running(nullptr), OperativeReportScreen::publishedStillOpenText()},
      {"closure recorded", running("2026-03-01T10:00:00Z"),
       OperativeReportScreen::publishedAndClosedText()},
      {"not on the board",
       ServerJson{{"rooms", ServerJson::array()}, {"active_cases", ServerJson::array()}},
       OperativeReportScreen::publishedText()},
  };
  server.on("GET", reportPath(5), Reply::success(ServerJson::object()));
  server.on("POST", reportPath(5), Reply::success({{"id", 1}}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The new board replaces the one from the round before and has to be in place before the
    // publish reads it.
    server.on("GET", u"/api/hospital/ot-board/"_s, Reply::success(c.board));
    messages->clear();
    auto* screen = open(5);
    fillRequired(screen);
    EXPECT_TRUE(publishAndWait(screen));
    EXPECT_EQ(messages->texts(), QStringList{c.said.ar});  // the fixture's language
    EXPECT_EQ(router.pages().size(), 1u);
  }
  // Nothing else claims the closure: the report alone was posted each time.
  EXPECT_TRUE(server.received("POST", u"/api/hospital/surgery/milestone/501/"_s).isEmpty());
}

TEST_F(OperativeReportScreenTest, TheWheelOverAnUnfocusedChoiceScrollsTheFormInstead) {
  server.on("GET", reportPath(5), Reply::success(ServerJson::object()));
  auto* screen = open(5);
  screen->resize(800, 400);  // the form scrolls
  // A widget takes the keyboard focus only in an active window, which the second half of the test
  // needs.
  showActive(window);
  QCoreApplication::processEvents();
  auto* asa = field<QComboBox>(screen, u"asaStatusChoice"_s);
  auto* bar = field<QScrollArea>(screen, u"operativeReportForm"_s)->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  // Qt::StrongFocus covers tabbing and clicking but not the wheel, unlike Qt::WheelFocus.
  EXPECT_EQ(asa->focusPolicy(), Qt::StrongFocus) << "the wheel gives it no focus";
  const auto wheelDown = [](QWidget* over) {
    const QPointF at(over->width() / 2.0, over->height() / 2.0);
    // An angle delta of -120 is one notch towards the user. sendEvent delivers it before it
    // returns, so the results can be read right after.
    QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(over, &wheel);
  };
  const int before = bar->value();
  wheelDown(asa);
  EXPECT_EQ(asa->currentData().toString(), u"ASA_1"_s);
  EXPECT_GT(bar->value(), before) << "the form scrolled";

  // Focused, the choice takes the wheel.
  asa->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(asa->hasFocus());
  wheelDown(asa);
  // One notch moves the choice by one entry, from ASA_1 to ASA_2.
  EXPECT_EQ(asa->currentData().toString(), u"ASA_2"_s);
}

TEST_F(OperativeReportScreenTest, StoredReportFillsTheFormAndPublishesItAgain) {
  server.on("GET", reportPath(7), Reply::success(kStoredReport));
  server.on("POST", reportPath(7), Reply::success({{"id", 1}}));
  auto* screen = open(7);
  EXPECT_EQ(field<QLineEdit>(screen, u"postOpDiagnosisField"_s)->text(), u"Perforated appendix"_s);
  EXPECT_EQ(field<QComboBox>(screen, u"asaStatusChoice"_s)->currentText(),
            u"ASA III - Severe Systemic Disease"_s);
  EXPECT_EQ(field<QLineEdit>(screen, u"bloodLossField"_s)->text(), u"120"_s);
  EXPECT_EQ(field<QPlainTextEdit>(screen, u"techniqueField"_s)->toPlainText(), u"Three ports"_s);

  // Adding an implant no longer wipes what was stored.
  addImplant(screen, u" Screw 6.5mm "_s, u"SC-1"_s, QString());
  EXPECT_TRUE(publishAndWait(screen));
  // A copy of the stored list, to which the new implant is added at the end, the place where the
  // notifier puts it.
  ServerJson implants = kStoredReport["implants_used"];
  implants.push_back({{"item_name", "Screw 6.5mm"}, {"serial_number", "SC-1"}, {"quantity", 1}});
  const auto bodies = posted(reportPath(7));
  ASSERT_EQ(bodies.size(), 1u);
  // Apart from the added implant the form was not touched, so the body has to repeat the stored
  // values, now in the payload's key order.
  EXPECT_EQ(bodies[0].dump(), payloadOf(kStoredReport, implants).dump());
}

TEST_F(OperativeReportScreenTest, ImplantDialogNeedsNameAndSerialAndCardsDelete) {
  server.on("GET", reportPath(5), Reply::success(ServerJson::object()));
  auto* screen = open(5);
  EXPECT_EQ(field<QLabel>(screen, u"noImplantsText"_s)->text(),
            u"No implants logged for this case."_s);

  addImplant(screen, u"Plate"_s, QString(), u"1"_s);
  // The dialog is looked for in the window because that is where addImplant finds it, and it has
  // to be cancelled before the next attempt opens another.
  EXPECT_NE(window.findChild<ImplantEntryDialog*>(), nullptr) << "an empty serial keeps it open";
  window.findChild<QPushButton*>(u"implantEntryCancel"_s)->click();
  flushDeletes();
  addImplant(screen, u"   "_s, u"SN-1"_s, u"1"_s);
  EXPECT_NE(window.findChild<ImplantEntryDialog*>(), nullptr) << "a blank name keeps it open";
  window.findChild<QPushButton*>(u"implantEntryCancel"_s)->click();
  flushDeletes();
  addImplant(screen, u"Plate"_s, u"SN-1"_s, u"two"_s);
  auto* entry = window.findChild<ImplantEntryDialog*>();
  ASSERT_NE(entry, nullptr) << "a quantity that is not a number keeps it open";
  EXPECT_EQ(entry->findChild<QLabel*>(u"implantEntryError"_s)->text(),
            implantQuantityInvalid.pick(isArabicUi()));
  window.findChild<QPushButton*>(u"implantEntryCancel"_s)->click();
  flushDeletes();
  // None of the three refused entries reached the notifier.
  EXPECT_TRUE(screen->notifier()->state().implants.empty());

  for (const char* name : {"A", "B", "C"})
    addImplant(screen, QString::fromLatin1(name), u"SN"_s, u"2"_s);
  // The button's name ends in the implant's position, so "_1" belongs to B.
  field<QToolButton>(screen, u"removeImplantButton_1"_s)->click();
  // The old cards have to be gone before the labels are collected, or their names would be counted
  // too.
  flushDeletes();
  QStringList shown;
  for (QLabel* label : screen->findChildren<QLabel*>(u"implantName"_s)) shown << label->text();
  EXPECT_EQ(shown, (QStringList{u"A"_s, u"C"_s}));
  EXPECT_EQ(server.received("POST", reportPath(5)).size(), 0);
}

TEST_F(OperativeReportScreenTest, UnansweredReadShowsRetryAndNeverPublishes) {
  server.on("GET", reportPath(9), Reply::drop());
  auto* screen = open(9);
  EXPECT_EQ(shownPage(screen), u"operativeReportError"_s);
  EXPECT_FALSE(field<QLabel>(screen, u"operativeReportErrorText"_s)->text().isEmpty());
  screen->publishOperativeReport();  // not reachable, and refused all the same
  // Gives a request that was started by mistake a turn of the event loop before the server's list
  // is checked.
  QCoreApplication::processEvents();
  EXPECT_TRUE(server.received("POST", reportPath(9)).isEmpty());

  server.on("GET", reportPath(9), Reply::success(kStoredReport));
  field<QPushButton>(screen, u"operativeReportRetry"_s)->click();
  // Retrying reads the same report again within the same screen, and the form replaces the error
  // page once the answer is in.
  ASSERT_TRUE(test::waitUntil([&] { return shownPage(screen) == u"operativeReportForm"_s; }));
  EXPECT_EQ(field<QLineEdit>(screen, u"preOpDiagnosisField"_s)->text(), u"Acute appendicitis"_s);
}

TEST_F(OperativeReportScreenTest, FailedPublishKeepsEveryEntry) {
  server.on("GET", reportPath(5), Reply::success(ServerJson::object()));
  // The refusal comes with status 200, so it is the envelope's "status" that makes the publish
  // fail.
  server.on("POST", reportPath(5),
            Reply::json(200, {{"status", "error"}, {"message", "Case closed"}}));
  auto* screen = open(5);
  fillRequired(screen);
  field<QLineEdit>(screen, u"procedurePerformedField"_s)->setText(u"Hernia repair"_s);
  // Replaces the text from fillRequired, so the check after the failure looks for a value this
  // test typed itself.
  field<QPlainTextEdit>(screen, u"findingsField"_s)->setPlainText(u"Direct hernia"_s);
  addImplant(screen, u"Mesh"_s, u"M-2"_s, u"1"_s);

  EXPECT_FALSE(publishAndWait(screen));
  EXPECT_EQ(messages->texts(), QStringList{u"Case closed"_s});
  EXPECT_EQ(router.pages().size(), 2u) << "the screen stays";
  EXPECT_EQ(field<QLineEdit>(screen, u"procedurePerformedField"_s)->text(), u"Hernia repair"_s);
  EXPECT_EQ(field<QPlainTextEdit>(screen, u"findingsField"_s)->toPlainText(), u"Direct hernia"_s);
  EXPECT_EQ(screen->notifier()->state().implants.size(), 1u);
  // The button has to come back after a failure, or the surgeon could not try again with the
  // entries still there.
  EXPECT_TRUE(publishButton(screen)->isEnabled());
}

TEST_F(OperativeReportScreenTest, EachOpeningReadsTheReportAgain) {
  server.on("GET", reportPath(5), Reply::success(ServerJson::object()));
  auto* first = open(5);
  addImplant(first, u"Unsent"_s, u"U-1"_s, u"1"_s);
  delete first;
  // The released notifier goes on a later turn of the event loop, so it would still be found
  // without this step.
  QCoreApplication::processEvents();
  // peek() does not create a notifier, so null shows that none is left for this case.
  EXPECT_EQ(operativeReports().peek(5), nullptr) << "released with its screen";

  auto* second = open(5);
  // The unsent implant was held in the first notifier alone and went with it; the second one
  // starts from the server's empty report.
  EXPECT_TRUE(second->notifier()->state().implants.empty());
  EXPECT_EQ(server.received("GET", reportPath(5)).size(), 2);
}

TEST_F(OperativeReportScreenTest, RouteBuildsTheScreenWithItsArguments) {
  server.on("GET", reportPath(12), Reply::success(ServerJson::object()));
  // resolve() works out the page without opening it, so the factory can be found by the route's
  // screen name and called here as a host would do it.
  const Page page = router.resolve(u"/doctor/surgeries/12/operative-report"_s,
                                   QVariantMap{{u"caseName"_s, u"Knee arthroscopy"_s}});
  ASSERT_EQ(page.kind, PageKind::screen);
  const ScreenFactory* factory = screens.find(page.route->screen);
  ASSERT_NE(factory, nullptr);
  std::unique_ptr<QWidget> built((*factory)(ScreenContext{router, page}));
  auto* screen = qobject_cast<OperativeReportScreen*>(built.get());
  ASSERT_NE(screen, nullptr);
  // The id comes from the path segment "12", and the case name from the extra arguments.
  EXPECT_EQ(screen->notifier()->caseId(), 12);
  EXPECT_EQ(screen->findChild<QLabel*>(u"operativeReportTitle"_s)->text(),
            u"Op Report: Knee arthroscopy"_s);
  EXPECT_TRUE(screens.contains(u"SurgicalCasesScreen"_s));
  // Lets the read that the screen started end before the screen is destroyed at the end of the
  // test.
  EXPECT_TRUE(test::waitUntil([&] { return !screen->notifier()->state().isLoading; }));
}

}  // namespace
}  // namespace hc
