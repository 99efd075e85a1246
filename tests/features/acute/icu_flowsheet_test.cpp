// The ICU flowsheet: reading rows (the MAP rule, "--" for what the server
// did not send), writing them, the balance strip, the entry sheet's live
// preview and its commit, against the loopback server.

#include "features/acute/data/icu_flowsheet_entry.h"
#include "features/acute/ui/icu_flowsheet_entry_sheet.h"
#include "features/acute/ui/icu_flowsheet_screen.h"
#include "features/acute/ui/icu_flowsheet_widgets.h"

#include "icu_labour_fixture.h"

#include "core/async.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "support/shell_frame.h"

#include "support/visible_text_scan.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// The admission number in this path matches the 5001 that openScreen() passes, so GET replies
// registered here serve the reads and POST replies serve the commits.
const QString kIcuPath = u"/api/hospital/inpatient/5001/icu-flowsheet/"_s;

// The label is part of the object name: "MAP" looks up "icuChip_MAP". A chip that was never built
// comes back as "<no chip>", so the comparison fails with a readable text instead of a null
// dereference.
QString icuChipText(QWidget* card, const QString& label) {
  auto* chip = card->findChild<QLabel*>(u"icuChip_"_s + label);
  return chip ? test::withoutBidiMarks(chip->text()) : u"<no chip>"_s;
}

// Each case feeds one raw row through the reader and checks the two derived results, the mean
// pressure and the sepsis alert. The mean is (SBP + 2 * DBP) / 3 rounded to one decimal: 120/80
// gives 280 / 3 = 93.3, and 90/60 gives 210 / 3 = 70.0.
TEST(IcuFlowsheetEntryTest, ReadingFillsTheMeanPressureAndLeavesUnsentValuesOut) {
  struct Case {
    const char* name;
    const char* row;
    // An empty optional means that no mean pressure may be derived, which is not the same as a
    // pressure of 0.
    std::optional<double> map;
    bool alert;
  };
  // A null under the first MAP key falls through to the second, whose 88.26 rounds to 88.3 and
  // beats the 93.3 that the pressures would give. A systolic written as 120.0 is a JSON float and
  // is not accepted as a whole number, so the mean stays empty. The qSOFA rows put the alert
  // threshold between 1 and 2: a score of 2 raises it, while a newer key holding 1 hides an older
  // key holding 3.
  const Case cases[] = {
      {"computed from the pressures", R"({"arterial_line_sbp": 120, "arterial_line_dbp": 80})",
       93.3, false},
      {"numeric texts", R"({"arterial_line_sbp": "90", "arterial_line_dbp": "60"})", 70.0, false},
      {"stored MAP wins, rounded", R"({"arterial_line_sbp": 120, "arterial_line_dbp": 80,
         "mean_arterial_pressure": null, "mean_arterial_pressure_map": 88.26})",
       88.3, false},
      {"a fractional SBP is unreadable", R"({"arterial_line_sbp": 120.0, "arterial_line_dbp": 80})",
       std::nullopt, false},
      {"a zero pressure gives none", R"({"arterial_line_sbp": 0, "arterial_line_dbp": 80})",
       std::nullopt, false},
      {"the older qSOFA key", R"({"qsofa_score": 2})", std::nullopt, true},
      {"the newer key wins", R"({"qsofa_sepsis_score": 1, "qsofa_score": 3})", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const IcuFlowsheetEntry entry = icuFlowsheetEntryFromJson(Json::parse(c.row));
    // This is an exact comparison of doubles, so it relies on the reader rounding to one decimal;
    // an unrounded 93.333 would fail.
    EXPECT_EQ(entry.meanArterialPressure, c.map);
    EXPECT_EQ(entry.isSepsisAlert(), c.alert);
  }
  // "soon" is not a date, so the timestamp must end up empty, just as the values that the row does
  // not mention do.
  const IcuFlowsheetEntry bare = icuFlowsheetEntryFromJson(Json::parse(R"({"timestamp": "soon"})"));
  EXPECT_FALSE(bare.timestamp);
  EXPECT_FALSE(bare.fio2Percentage);
  EXPECT_FALSE(bare.gcsScore);
  EXPECT_FALSE(bare.ventilatorMode);
  EXPECT_EQ(bare.patientName, QString()) << "no placeholder name";
  // Unlike the patient name, which stays empty, a missing nurse name is replaced by this default.
  EXPECT_EQ(bare.loggedByName, u"ICU Nurse"_s);
}

// The row is read, written, read again and written again. The key list pins down what is sent, and
// the second pass shows that nothing written is lost or changed on the way back.
TEST(IcuFlowsheetEntryTest, WritesTwentyOneKeysAndReadsBackTheSame) {
  // Several input keys differ from those expected in the output: admission_id against admission,
  // patient_id against patient, qsofa_score against qsofa_sepsis_score, and clinical_notes against
  // nursing_observations. Dopamine and plateau pressure are left out to show how each is written
  // when absent.
  const Json stored = Json::parse(R"({"id": 7, "admission_id": 5001, "patient_id": "p-1",
    "patient_name": "Ahmad", "timestamp": "2024-05-01T14:00:00", "logged_by_name": "Huda",
    "arterial_line_sbp": 110, "arterial_line_dbp": 70, "central_venous_pressure_cvp": 8,
    "vasopressor_noradrenaline_mcg_kg_min": 0.05, "ventilator_mode": "PRVC",
    "fio2_percentage": 35, "peep_cmh2o": 6, "tidal_volume_set_ml": 450, "gcs_score": 14,
    "qsofa_score": 1, "hourly_iv_fluids_in_ml": 100, "hourly_urine_output_ml": 40,
    "clinical_notes": "settled"})");
  const IcuFlowsheetEntry entry = icuFlowsheetEntryFromJson(stored);
  const Json written = entry.toJson();
  std::vector<std::string> keys;
  for (const auto& [key, value] : written.items()) keys.push_back(key);
  // The expected list is not alphabetical, so it checks the order of writing as well as the names.
  // That needs a Json type that keeps insertion order.
  EXPECT_EQ(keys, (std::vector<std::string>{"id",
                                            "admission",
                                            "patient",
                                            "timestamp",
                                            "logged_by_name",
                                            "arterial_line_sbp",
                                            "arterial_line_dbp",
                                            "mean_arterial_pressure",
                                            "central_venous_pressure_cvp",
                                            "vasopressor_noradrenaline_mcg_kg_min",
                                            "vasopressor_dopamine_mcg_kg_min",
                                            "ventilator_mode",
                                            "fio2_percentage",
                                            "peep_cmh2o",
                                            "tidal_volume_set_ml",
                                            "plateau_pressure_cmh2o",
                                            "gcs_score",
                                            "qsofa_sepsis_score",
                                            "hourly_iv_fluids_in_ml",
                                            "hourly_urine_output_ml",
                                            "nursing_observations"}));
  // Doses are written as text with three decimals, so 0.05 becomes "0.050". An absent dopamine
  // dose is written as "0.000", whereas an absent plateau pressure further down is written as
  // null.
  EXPECT_EQ(written["vasopressor_noradrenaline_mcg_kg_min"], "0.050");
  EXPECT_EQ(written["vasopressor_dopamine_mcg_kg_min"], "0.000");
  EXPECT_EQ(written["timestamp"], "2024-05-01T14:00:00.000");
  // No MAP was stored, so it comes from the pressures: (110 + 140) / 3 = 83.3.
  EXPECT_EQ(written["mean_arterial_pressure"], 83.3);
  EXPECT_TRUE(written["plateau_pressure_cmh2o"].is_null());

  const IcuFlowsheetEntry again = icuFlowsheetEntryFromJson(written);
  // Comparing the JSON covers the written fields in one go. The patient name is outside it, which
  // is why it has its own check next.
  EXPECT_EQ(again.toJson(), written);
  EXPECT_EQ(again.patientName, QString()) << "the name is not written";
  // The dose went out as the text "0.050" and must come back as a number.
  EXPECT_EQ(again.vasopressorNoradrenalineMcgKgMin, 0.05);
}

class IcuFlowsheetTest : public test::IcuLabourTest {
 protected:
  // Register the GET reply before calling this, because the screen starts its first load on its
  // own. The wait attaches its spy only after show(), so it relies on loadFinished arriving later
  // from the event loop.
  IcuFlowsheetScreen* openScreen() {
    auto* screen = new IcuFlowsheetScreen(router, 5001, u"Ahmad Saleh"_s, nullptr, &window);
    screen->resize(window.size());
    screen->show();
    waitForLoad(screen);
    return screen;
  }
  // The spies go with the wait: a connection left behind would write into a
  // finished wait's frame when the screen loads or commits again.
  static void waitForLoad(IcuFlowsheetScreen* screen) {
    // Start the load first and call this straight afterwards: a loadFinished emitted before this
    // spy exists is not counted, and the wait would time out. A failed ASSERT leaves this helper
    // only, so the calling test carries on.
    QSignalSpy finished(screen, &IcuFlowsheetScreen::loadFinished);
    ASSERT_TRUE(test::waitUntil([&] { return !finished.isEmpty(); }));
  }
  static void waitForCommit(IcuFlowsheetScreen* screen) {
    // Same rule as for loads: the commit must be started before this call but must not have
    // finished yet.
    QSignalSpy finished(screen, &IcuFlowsheetScreen::commitFinished);
    ASSERT_TRUE(test::waitUntil([&] { return !finished.isEmpty(); }));
  }
  static QList<AppCard*> cards(QWidget* screen) {
    return screen->findChildren<AppCard*>(u"icuRowCard"_s);
  }
  static QString labelText(QWidget* parent, const QString& name) {
    auto* label = parent->findChild<QLabel*>(name);
    return label ? test::withoutBidiMarks(label->text()) : u"<none>"_s;
  }
};

TEST_F(IcuFlowsheetTest, RowsShowDashesForWhatTheServerDidNotSendAndRedForSepsis) {
  setLanguage("en");  // the texts checked are English
  // The first row has no timestamp and lacks most values; the second has a diastolic without a
  // systolic and no fluids. Together they cover the dashes for whole chips and for half of a chip.
  server.on("GET", kIcuPath, Reply::success(ServerJson::parse(R"([
    {"id": 2, "arterial_line_sbp": 120, "arterial_line_dbp": 80, "qsofa_score": 2,
     "hourly_iv_fluids_in_ml": 100, "hourly_urine_output_ml": 160},
    {"id": 1, "timestamp": "2024-05-01T14:00:00", "arterial_line_dbp": 70, "fio2_percentage": 30,
     "ventilator_mode": "SIMV", "gcs_score": 15, "qsofa_sepsis_score": 0,
     "vasopressor_noradrenaline_mcg_kg_min": "0.050", "peep_cmh2o": 5}])")));
  IcuFlowsheetScreen* screen = openScreen();
  const QList<AppCard*> rows = cards(screen);
  ASSERT_EQ(rows.size(), 2);

  AppCard* alert = rows[0];
  EXPECT_TRUE(alert->property("sepsisAlert").toBool());
  // The flag is set on the qSOFA chip as well as on the card, so both have to change together.
  EXPECT_TRUE(alert->findChild<QLabel*>(u"icuChip_qSOFA"_s)->property("sepsisAlert").toBool());
  EXPECT_EQ(icuChipText(alert, u"MAP"_s), u"MAP: 93.3 mmHg"_s);
  EXPECT_EQ(icuChipText(alert, u"Vent"_s), u"Vent: -- (FiO2 --%)"_s);
  EXPECT_EQ(icuChipText(alert, u"PEEP"_s), u"PEEP: --"_s);
  EXPECT_EQ(icuChipText(alert, u"GCS"_s), u"GCS: --"_s);
  // An unsent dose is shown as "--" here and not as 0, because a zero would read as a measured
  // value.
  EXPECT_EQ(icuChipText(alert, u"Norad"_s), u"Norad: --"_s);
  EXPECT_EQ(labelText(alert, u"icuRowTime"_s), u"--"_s);
  // 100 mL in less 160 mL out gives -60.
  EXPECT_EQ(labelText(alert, u"icuRowHourlyNet"_s), u"Hourly Net: -60 mL"_s);

  AppCard* plain = rows[1];
  EXPECT_FALSE(plain->property("sepsisAlert").toBool());
  // Half a pressure is still shown, but no mean can be worked out from it, so the MAP chip next to
  // it falls back to dashes.
  EXPECT_EQ(icuChipText(plain, u"BP"_s), u"BP: --/70"_s);
  EXPECT_EQ(icuChipText(plain, u"MAP"_s), u"MAP: --"_s);
  EXPECT_EQ(icuChipText(plain, u"Vent"_s), u"Vent: SIMV (FiO2 30%)"_s);
  EXPECT_EQ(icuChipText(plain, u"Norad"_s), u"Norad: 0.05 mcg/kg/min"_s);
  // A score of 0 was sent by the server, so it is shown as 0. Dashes are kept for values that are
  // absent.
  EXPECT_EQ(icuChipText(plain, u"qSOFA"_s), u"qSOFA: 0"_s);
  EXPECT_EQ(labelText(plain, u"icuRowTime"_s), u"2024-05-01 14:00"_s);

  auto* net = screen->findChild<QLabel*>(u"netBalanceValue"_s);
  // The strip adds up the rows. The second row has no fluids and adds nothing, so the total equals
  // the first row's -60, and a negative total takes the orange accent.
  EXPECT_EQ(net->text(), u"-60 mL"_s);
  EXPECT_EQ(net->property("accent").value<QColor>(), kIcuBalanceOrange);
  EXPECT_EQ(labelText(screen, u"fluidsInValue"_s), u"100 mL"_s);
}

TEST_F(IcuFlowsheetTest, AnEmptyChartShowsZeroBalanceAndAFailedReloadKeepsTheRows) {
  server.on("GET", kIcuPath, Reply::success(ServerJson::array()));
  IcuFlowsheetScreen* screen = openScreen();
  EXPECT_NE(screen->findChild<QLabel*>(u"icuFlowsheetEmpty"_s), nullptr);
  auto* net = screen->findChild<QLabel*>(u"netBalanceValue"_s);
  // Zero counts as not negative: it carries a plus sign and the blue accent.
  EXPECT_EQ(net->text(), u"+0 mL"_s);
  EXPECT_EQ(net->property("accent").value<QColor>(), kIcuBalanceBlue);

  // The new reply takes the place of the empty list for later reads. The single row it loads is
  // what the failing reloads below must not remove.
  server.on("GET", kIcuPath, Reply::success(ServerJson::parse(R"([{"id": 1}])")));
  fireAndForget(screen->loadIcuFlowsheet());
  waitForLoad(screen);
  ASSERT_EQ(screen->rows().size(), 1);

  // Three ways for a read to fail: an HTTP error, an object where a list belongs, and a 200 whose
  // status is "error". The last one carries an empty list, so a reader that ignored the status
  // would wipe the rows.
  for (const Reply& reply :
       {Reply::error(500, u"down"_s), Reply::success({{"not", "a list"}}),
        Reply::json(200, {{"status", "error"}, {"data", ServerJson::array()}})}) {
    server.on("GET", kIcuPath, reply);
    fireAndForget(screen->loadIcuFlowsheet());
    // Checked before the event loop runs, so the loading flag has to be set within the call
    // itself.
    EXPECT_TRUE(screen->isLoading());
    waitForLoad(screen);
    EXPECT_EQ(screen->rows().size(), 1);
    // Counting the cards as well as the rows shows that repeated reloads neither drop the card nor
    // leave a second copy behind.
    EXPECT_EQ(cards(screen).size(), 1);
  }
  EXPECT_TRUE(messages->texts().isEmpty()) << "a failed read says nothing";
}

TEST_F(IcuFlowsheetTest, ThePreviewFollowsTheTypedPressures) {
  setLanguage("en");  // the texts checked are English
  server.on("GET", kIcuPath, Reply::success(ServerJson::array()));
  IcuFlowsheetScreen* screen = openScreen();
  screen->openEntrySheet();
  IcuFlowsheetEntrySheet* sheet = screen->entrySheet();
  ASSERT_NE(sheet, nullptr);
  // The values are texts because the cases include input that is not a number, and the expected
  // results are compared exactly as shown, decimals included.
  struct Case {
    const char* sbp;
    const char* dbp;
    const char* map;
    const char* qsofa;
  };
  // What is empty or refused is not made up: the preview shows "--" for it.
  const Case cases[] = {{"90", "60", "70.0", "1/3"},  {"120", "80", "93.3", "0/3"},
                        {"100", "60", "73.3", "1/3"}, {"101", "60", "73.7", "0/3"},
                        {"0", "80", "0.0", "0/3"},    {"abc", "80", "--", "--/3"},
                        {"1", "1", "1.0", "1/3"},     {"120", "", "--", "0/3"},
                        {"", "", "--", "--/3"},       {"1200", "80", "--", "--/3"}};
  // The same sheet serves every case, so each one must replace the previous preview, including
  // going back to "--". A systolic of 100 scores a point and 101 does not. 101/60 gives 221 / 3 =
  // 73.7. A systolic of 0 shows 0.0, not the 53.3 of the formula. With 120 and no diastolic the
  // mean is unknown, but the score, which needs only the systolic, is still 0/3.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sbp);
    sheet->findChild<QLineEdit*>(u"icuSbpField"_s)->setText(QString::fromLatin1(c.sbp));
    sheet->findChild<QLineEdit*>(u"icuDbpField"_s)->setText(QString::fromLatin1(c.dbp));
    // Checked after both fields are set; between the two calls the preview mixes the new systolic
    // with the previous case's diastolic.
    EXPECT_EQ(labelText(sheet, u"icuPreviewMap"_s),
              u"Calculated MAP: "_s + QLatin1String(c.map) + u" mmHg"_s);
    EXPECT_EQ(labelText(sheet, u"icuPreviewQsofa"_s), u"qSOFA Risk: "_s + QLatin1String(c.qsofa));
  }
}

TEST_F(IcuFlowsheetTest, AStoredCommitSendsOnlyWhatWasTypedClosesAndReloads) {
  server.on("GET", kIcuPath, Reply::success(ServerJson::array()));
  // The server stored the row but answers with a list under "data".
  server.on("POST", kIcuPath, Reply::success(ServerJson::array()));
  IcuFlowsheetScreen* screen = openScreen();
  screen->openEntrySheet();
  IcuFlowsheetEntrySheet* sheet = screen->entrySheet();
  auto* sbp = sheet->findChild<QLineEdit*>(u"icuSbpField"_s);
  EXPECT_TRUE(sbp->text().isEmpty()) << "the usual reading is a placeholder, not a value";
  EXPECT_EQ(sbp->placeholderText(), u"120"_s);
  // Typing and then clearing must leave the value unset. The body checked below may hold neither
  // 135 nor 0 for the systolic.
  sbp->setText(u"135"_s);
  sbp->clear();  // the systolic was not taken this hour
  sheet->findChild<QLineEdit*>(u"icuDbpField"_s)->setText(u"75"_s);
  sheet->findChild<QLineEdit*>(u"icuFio2Field"_s)->setText(u"55"_s);
  auto* mode = sheet->findChild<QComboBox*>(u"icuModeChoice"_s);
  // The mode is looked up by its item data, not its visible text, so the choice does not depend on
  // the language.
  mode->setCurrentIndex(mode->findData(u"Spontaneous"_s));
  // The surrounding spaces are there to be trimmed; the body is expected to hold "pupils equal".
  screen->form().notes = u"  pupils equal  "_s;
  server.on("GET", kIcuPath, Reply::success(ServerJson::parse(R"([{"id": 9,
    "arterial_line_dbp": 75, "fio2_percentage": 55, "ventilator_mode": "Spontaneous"}])")));

  // The reply for the reload is already in place, because a stored commit reads the chart again by
  // itself. The two checks that follow run before any event is handled, so the flag and the
  // disabled button must take effect within the click.
  sheet->findChild<QPushButton*>(u"icuCommitButton"_s)->click();
  EXPECT_TRUE(screen->isCommitting());
  EXPECT_FALSE(sheet->findChild<QPushButton*>(u"icuCommitButton"_s)->isEnabled());
  waitForCommit(screen);
  // The commit has closed the sheet, so the local sheet and field pointers must not be used from
  // here on.
  flushDeletes();

  const auto bodies = posted(kIcuPath);
  ASSERT_EQ(bodies.size(), 1u);
  // Comparing the dumped text is stricter than comparing JSON values: it would tell 55 from 55.0,
  // which == treats as equal, and an extra key holding null would fail too.
  EXPECT_EQ(bodies[0].dump(), ServerJson::parse(R"({"arterial_line_dbp": 75,
    "ventilator_mode": "Spontaneous", "fio2_percentage": 55,
    "nursing_observations": "pupils equal"})")
                                  .dump())
      << "no systolic, CVP, PEEP, GCS or fluids were taken";
  EXPECT_EQ(screen->entrySheet(), nullptr);
  ASSERT_EQ(screen->rows().size(), 1) << "reloaded after the commit";
  EXPECT_EQ(icuChipText(cards(screen).at(0), u"BP"_s), u"BP: --/75"_s);
  EXPECT_EQ(icuChipText(cards(screen).at(0), u"GCS"_s), u"GCS: --"_s);
  EXPECT_EQ(messages->texts(),
            QStringList{u"✅ تم تسجيل ساعة العناية المركزة واحتساب توازن السوائل!"_s});
  EXPECT_EQ(messages->last().background, successMessageColor());
  EXPECT_FALSE(screen->isCommitting());
  // The notes belong to the hour just stored and are emptied, while the field texts are kept, as
  // the reopened sheet shows with its FiO2 of 55.
  EXPECT_TRUE(screen->form().notes.isEmpty());
  EXPECT_EQ(haptics->played.size(), 1u);

  // The texts outlive the sheet.
  screen->openEntrySheet();
  EXPECT_EQ(screen->entrySheet()->findChild<QLineEdit*>(u"icuFio2Field"_s)->text(), u"55"_s);
}

// First come values outside the limits, which must all be marked at once, then values exactly on
// the limits, which must be sent.
TEST_F(IcuFlowsheetTest, AReadingOutsideItsRangeIsRefusedUnderItsFieldAndNothingIsSent) {
  server.on("GET", kIcuPath, Reply::success(ServerJson::array()));
  server.on("POST", kIcuPath, Reply::success(ServerJson::object()));
  IcuFlowsheetScreen* screen = openScreen();
  screen->openEntrySheet();
  IcuFlowsheetEntrySheet* sheet = screen->entrySheet();
  const auto field = [sheet](const QString& name) { return sheet->findChild<QLineEdit*>(name); };
  // A field's message label has the field's name with "Error" added, so "icuGcsField" is paired
  // with "icuGcsFieldError".
  const auto refusal = [sheet](const QString& name) {
    return sheet->findChild<QLabel*>(name + u"Error"_s);
  };
  field(u"icuGcsField"_s)->setText(u"2"_s);
  field(u"icuSbpField"_s)->setText(u"1200"_s);
  // A decimal comma is refused, not read as 8 or 80.
  field(u"icuCvpField"_s)->setText(u"8,0"_s);
  field(u"icuDbpField"_s)->setText(u"80"_s);
  screen->commitIcuFlowsheetEntry();
  // The refusal is decided before anything is awaited, so the result can be checked right after
  // the call without a wait.
  EXPECT_FALSE(screen->isCommitting());
  EXPECT_EQ(refusal(u"icuGcsField"_s)->text(),
            u"مقياس غلاسكو GCS يجب أن يكون رقماً صحيحاً من 3 إلى 15."_s);
  EXPECT_TRUE(refusal(u"icuGcsField"_s)->isVisibleTo(sheet));
  EXPECT_TRUE(refusal(u"icuSbpField"_s)->isVisibleTo(sheet));
  EXPECT_TRUE(refusal(u"icuCvpField"_s)->isVisibleTo(sheet));
  // The one valid field stays unmarked, so the refusal is per field and not for the form as a
  // whole.
  EXPECT_FALSE(refusal(u"icuDbpField"_s)->isVisibleTo(sheet));
  EXPECT_TRUE(server.received("POST", kIcuPath).isEmpty());
  EXPECT_TRUE(haptics->played.empty());

  // 3, 300 and -10 are each the last accepted value or well inside the limits for their field as
  // far as this test goes: a GCS of 2 was refused just before and 3 now passes.
  field(u"icuGcsField"_s)->setText(u"3"_s);
  field(u"icuSbpField"_s)->setText(u"300"_s);
  field(u"icuCvpField"_s)->setText(u"-10"_s);
  screen->commitIcuFlowsheetEntry();
  waitForCommit(screen);
  const ServerJson body = posted(kIcuPath).at(0);
  EXPECT_EQ(body["gcs_score"], 3);
  EXPECT_EQ(body["arterial_line_sbp"], 300);
  EXPECT_EQ(body["central_venous_pressure_cvp"], -10.0);
}

// A failed commit must leave the sheet open and the button usable for another try. No field is
// filled in, which shows that an empty form is still sent and that the server decides.
TEST_F(IcuFlowsheetTest, ARefusedOrFailedCommitShowsWhyAndKeepsTheSheetOpen) {
  server.on("GET", kIcuPath, Reply::success(ServerJson::array()));
  IcuFlowsheetScreen* screen = openScreen();
  screen->openEntrySheet();
  struct Case {
    const char* name;
    Reply reply;
    QString message;
  };
  // The server can refuse in two ways: with a 200 whose status is "error", or with an HTTP error
  // code. Either way its own message must reach the user.
  const Case cases[] = {
      {"refused in the reply",
       Reply::json(200, {{"status", "error"}, {"message", "Admission is discharged."}}),
       u"Admission is discharged."_s},
      {"refused with a 400", Reply::error(400, u"SBP out of range."_s), u"SBP out of range."_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case so that the count of one below covers this commit alone.
    messages->clear();
    server.on("POST", kIcuPath, c.reply);
    screen->commitIcuFlowsheetEntry();
    waitForCommit(screen);
    ASSERT_NE(screen->entrySheet(), nullptr);
    ASSERT_EQ(messages->shown.size(), 1u);
    EXPECT_TRUE(messages->last().text.contains(c.message)) << messages->last().text.toStdString();
    EXPECT_EQ(messages->last().background, errorMessageColor());
    EXPECT_FALSE(screen->isCommitting());
    EXPECT_TRUE(screen->entrySheet()->findChild<QPushButton*>(u"icuCommitButton"_s)->isEnabled());
  }
  messages->clear();
  server.on("POST", kIcuPath, Reply::stall());
  screen->commitIcuFlowsheetEntry();
  screen->commitIcuFlowsheetEntry();  // ignored while the first runs
  // The two cases above sent one POST each, so the third is the stalled one. Wait for it to arrive
  // before moving the clock, so that the request is under way when the time-out is reached.
  ASSERT_TRUE(test::waitUntil([&] { return server.received("POST", kIcuPath).size() == 3; }));
  clock.advance(std::chrono::seconds(31));  // the client's time-out
  // This polls the flag instead of calling waitForCommit(), because the commit may already have
  // ended while the clock was advanced, and a spy attached now would miss the signal.
  ASSERT_TRUE(test::waitUntil([&] { return !screen->isCommitting(); }));
  EXPECT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(messages->last().background, errorMessageColor());
  EXPECT_NE(screen->entrySheet(), nullptr);
  // Still three: the second call was dropped, not queued to run after the first one ended.
  EXPECT_EQ(server.received("POST", kIcuPath).size(), 3);
}

// Goes from the path to a page, from the page to a factory and from there to a widget, then checks
// that the admission number from the path and the name from the extra arguments both arrive.
TEST_F(IcuFlowsheetTest, TheRouteBuildsTheScreenForItsAdmission) {
  server.on("GET", kIcuPath, Reply::success(ServerJson::array()));
  const Page page = router.resolve(u"/specialties/ipd/5001/icu-flowsheet"_s,
                                   QVariantMap{{u"patientName"_s, u"Ahmad"_s}});
  ASSERT_EQ(page.kind, PageKind::screen);
  const ScreenFactory* factory = screens.find(page.route->screen);
  ASSERT_NE(factory, nullptr);
  // The factory hands back a plain pointer; the unique_ptr takes ownership, so the screen pointer
  // below is only borrowed.
  std::unique_ptr<QWidget> built((*factory)(ScreenContext{router, page}));
  // Gives null if the route is bound to some other screen class, which the next check turns into a
  // clear failure.
  auto* screen = qobject_cast<IcuFlowsheetScreen*>(built.get());
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->admissionId(), 5001);
  EXPECT_EQ(test::withoutBidiMarks(screen->findChild<QLabel*>(u"icuFlowsheetTitle"_s)->text()),
            u"شاشة العناية المركزة ICU: Ahmad"_s);
}

TEST_F(IcuFlowsheetTest, TheLogHourButtonBesideTheCollapsedHubOpensTheEntrySheet) {
  server.on("GET", kIcuPath, Reply::success(ServerJson::array()));
  // The shared helper is told which sheet type to expect, the signed-in user, the route and the
  // button's object name. It works on the registered screens, not on one built by openScreen().
  test::expectFloatingButtonOpensSheet<IcuFlowsheetEntrySheet>(
      screens, ShellUser{u"Salma Ali"_s, u"NURSE"_s, u"14"_s, u"hospital"_s},
      u"/specialties/ipd/5001/icu-flowsheet"_s, u"icuLogHourButton"_s, &setLanguage);
}

}  // namespace
}  // namespace hc
