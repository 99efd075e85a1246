// The hub's ICU telemetry sheet, opened as the quick-action hub opens it,
// against the loopback server.

#include "features/acute/ui/icu_telemetry_dialog.h"

#include "icu_labour_fixture.h"

#include "core/i18n/locale_notifier.h"
#include "core/vital_ranges.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "shell/widgets/ui/bottom_sheet.h"

#include "support/visible_text_scan.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Fills in the telemetry sheet by its field names, submits it and compares what reached the
// loopback server, what the message bar said and whether the sheet is still open. The sheet is
// opened through the registered opener, so the dialog registry is exercised as well. A test sets
// the reply for the POST path before it submits; the path's admission 7 has to agree with the one
// open() passes. Readings are checked in the dialog before a request is made, so a refused range
// leaves the server's list empty, while a refused request leaves the sheet open with its entries.
const QString kTelemetryPath = u"/api/hospital/inpatient/7/icu-flowsheet/"_s;

class IcuTelemetryDialogTest : public test::IcuLabourTest {
 protected:
  IcuTelemetryDialog* open() {
    openIcuTelemetrySheet(&window, 7, u"Inpatient #7"_s);
    return shown();
  }
  // Looks among the window's direct children for a sheet that is still open and holds a telemetry
  // dialog. A sheet that is closed but not yet deleted is skipped, and null means that no such
  // sheet is open.
  IcuTelemetryDialog* shown() {
    for (BottomSheet* sheet : window.findChildren<BottomSheet*>(Qt::FindDirectChildrenOnly)) {
      if (!sheet->isOpen()) continue;
      if (auto* dialog = qobject_cast<IcuTelemetryDialog*>(sheet->content())) return dialog;
    }
    return nullptr;
  }
  static void submit(IcuTelemetryDialog* dialog) {
    bool done = false;
    QObject::connect(dialog, &IcuTelemetryDialog::submitFinished, dialog, [&done] { done = true; });
    dialog->findChild<QPushButton*>(u"telemetrySubmitButton"_s)->click();
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
  }
};

TEST_F(IcuTelemetryDialogTest, TypedReadingsAreSentAndEmptyOnesLeftOut) {
  setLanguage("en");  // the texts checked are English
  // An empty list is accepted here because it comes inside a success envelope; the same list as
  // the bare body counts as a failure in a later test.
  server.on("POST", kTelemetryPath, Reply::success(ServerJson::array()));
  IcuTelemetryDialog* dialog = open();
  ASSERT_NE(dialog, nullptr) << "registered in place of the placeholder";
  // Without a ward board that knows the admission, the opener's label.
  EXPECT_EQ(test::withoutBidiMarks(dialog->findChild<QLabel*>(u"icuTelemetryPatient"_s)->text()),
            u"Patient: Inpatient #7"_s);
  // The usual readings are placeholders only: nothing is filled in.
  auto* sbp = dialog->findChild<QLineEdit*>(u"telemetrySbpField"_s);
  EXPECT_TRUE(sbp->text().isEmpty());
  EXPECT_EQ(sbp->placeholderText(), u"120"_s);
  dialog->findChild<QLineEdit*>(u"telemetryDbpField"_s)->setText(u"70"_s);
  dialog->findChild<QLineEdit*>(u"telemetryCvpField"_s)->setText(u"7.5"_s);
  // The blanks are trimmed before the number is read, and 3 is accepted where 2 is refused.
  dialog->findChild<QLineEdit*>(u"telemetryGcsField"_s)->setText(u" 3 "_s);
  auto* mode = dialog->findChild<QComboBox*>(u"telemetryModeChoice"_s);
  // Chosen by its stored value instead of its label, so the lookup does not depend on the wording
  // shown.
  mode->setCurrentIndex(mode->findData(u"BiPAP"_s));
  submit(dialog);
  flushDeletes();
  const auto bodies = posted(kTelemetryPath);
  ASSERT_EQ(bodies.size(), 1u);
  // The dumps are compared as whole texts, so a key sent for a field left empty would fail the
  // test, even with a null value.
  EXPECT_EQ(bodies[0].dump(), ServerJson::parse(R"({"arterial_line_dbp": 70,
    "central_venous_pressure_cvp": 7.5, "gcs_score": 3, "ventilator_mode": "BiPAP"})")
                                  .dump())
      << "no systolic, FiO2, PEEP or fluids were taken";
  EXPECT_EQ(shown(), nullptr);
  EXPECT_EQ(messages->texts(), QStringList{u"✅ Hourly ICU telemetry & qSOFA score recorded!"_s});
  EXPECT_EQ(messages->last().background, successMessageColor());
}

TEST_F(IcuTelemetryDialogTest, AReadingOutsideItsRangeIsRefusedAtItsFieldAndNothingIsSent) {
  server.on("POST", kTelemetryPath, Reply::success(ServerJson::object()));
  IcuTelemetryDialog* dialog = open();
  const auto field = [dialog](const QString& name) { return dialog->findChild<QLineEdit*>(name); };
  const auto refusal = [dialog](const QString& name) {
    return dialog->findChild<QLabel*>(name + u"Error"_s);
  };
  field(u"telemetrySbpField"_s)->setText(u"1200"_s);
  field(u"telemetryGcsField"_s)->setText(u"2"_s);
  // The second character is the letter O, not a zero: text that is no number gets the same range
  // message as a number out of range.
  field(u"telemetryFio2Field"_s)->setText(u"4O"_s);
  dialog->submitIcuTelemetry();
  // The check runs inside the call itself, so the outcome can be read at once without waiting.
  EXPECT_FALSE(dialog->isSubmitting());
  EXPECT_TRUE(refusal(u"telemetrySbpField"_s)->isVisibleTo(dialog));
  EXPECT_EQ(refusal(u"telemetryGcsField"_s)->text(),
            vitalRangeMessage(VitalSign::gcs).pick(isArabicUi()));
  EXPECT_EQ(refusal(u"telemetryFio2Field"_s)->text(),
            vitalRangeMessage(VitalSign::fio2).pick(isArabicUi()));
  // An empty field is left out of the row and is no error.
  EXPECT_FALSE(refusal(u"telemetryDbpField"_s)->isVisibleTo(dialog));
  EXPECT_TRUE(server.received("POST", kTelemetryPath).isEmpty());

  // Mended, the row goes.
  field(u"telemetrySbpField"_s)->setText(u"300"_s);
  // With 300 for the systolic pressure and 15 for the GCS the row is accepted, where 1200 and 2
  // were refused.
  field(u"telemetryGcsField"_s)->setText(u"15"_s);
  field(u"telemetryFio2Field"_s)->setText(u"40"_s);
  submit(dialog);
  const ServerJson body = posted(kTelemetryPath).at(0);
  EXPECT_EQ(body["arterial_line_sbp"], 300);
  EXPECT_EQ(body["gcs_score"], 15);
  EXPECT_EQ(body["fio2_percentage"], 40);
}

TEST_F(IcuTelemetryDialogTest, AFailureOrRefusalSaysWhyAndKeepsTheSheet) {
  IcuTelemetryDialog* dialog = open();
  dialog->findChild<QLineEdit*>(u"telemetryPeepField"_s)->setText(u"12"_s);
  struct Case {
    const char* name;
    Reply reply;
    QString contains;
  };
  // Three ways to fail: no reply at all, a reply whose envelope reports an error under status 200,
  // and a reply without an envelope. The second one has a text of its own, which has to appear
  // after the prefix.
  const Case cases[] = {
      {"transport failure", Reply::drop(), QString()},
      {"refusal in the reply",
       Reply::json(200, {{"status", "error"}, {"message", "Patient discharged."}}),
       u"Patient discharged."_s},
      {"a list for a body", Reply::json(200, ServerJson::array()), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared in each round so that the count of one below belongs to this case alone.
    messages->clear();
    server.on("POST", kTelemetryPath, c.reply);
    submit(dialog);
    ASSERT_EQ(shown(), dialog);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_TRUE(
        messages->last().text.startsWith(IcuTelemetryDialog::failedPrefix().pick(isArabicUi())))
        << messages->last().text.toStdString();
    EXPECT_TRUE(messages->last().text.contains(c.contains)) << messages->last().text.toStdString();
    EXPECT_EQ(messages->last().background, errorMessageColor());
    EXPECT_EQ(dialog->findChild<QLineEdit*>(u"telemetryPeepField"_s)->text(), u"12"_s);
    EXPECT_TRUE(dialog->findChild<QPushButton*>(u"telemetrySubmitButton"_s)->isEnabled());
  }
}

TEST_F(IcuTelemetryDialogTest, ASecondTapWhileSendingDoesNothing) {
  server.on("POST", kTelemetryPath, Reply::stall());
  IcuTelemetryDialog* dialog = open();
  auto* button = dialog->findChild<QPushButton*>(u"telemetrySubmitButton"_s);
  button->click();
  EXPECT_TRUE(dialog->isSubmitting());
  EXPECT_FALSE(button->isEnabled());
  // The disabled button would swallow a second click, so the method is called directly to reach
  // its own check for a running submit.
  dialog->submitIcuTelemetry();
  ASSERT_TRUE(test::waitUntil([&] { return server.received("POST", kTelemetryPath).size() == 1; }));
  BottomSheet::dismissOf(dialog);  // the stalled request ends with the client's time-out
  flushDeletes();
  // The client reads its time from the fixture's fake clock, so its time-out passes without a real
  // wait.
  clock.advance(std::chrono::seconds(31));
  // Held by the fixture and the locator once the request has ended.
  ASSERT_TRUE(test::waitUntil([&] { return client.use_count() == 2; }));
  // Checked after the request has ended, so a second one started by the direct call would have had
  // time to arrive.
  EXPECT_EQ(server.received("POST", kTelemetryPath).size(), 1);
  EXPECT_TRUE(messages->texts().isEmpty()) << "a closed sheet says nothing";
}

}  // namespace
}  // namespace hc
