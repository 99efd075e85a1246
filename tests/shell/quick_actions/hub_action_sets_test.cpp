/*
 * Checks which quick action tiles a path, record number, language and role produce, and what
 * tapping them does. Tests build tiles with hubActionsFor, pick one by its label and run it
 * against a plain window. The effects are then read from recorded pushes, from sheets and dialogs
 * under that window, from the arguments given to registered dialogs, or from the message bar.
 * Laboratory calls stay pending until a test advances the fake clock and processes events. The
 * service locator and dialog registry outlive a single test, so the fixture clears them before and
 * after.
 */
#include "shell/quick_actions/ui/hub_action_sets.h"

#include "../widgets/widget_test_fixture.h"
#include "core/network/api_client.h"
#include "core/network/error_kinds.h"
#include "core/service_locator.h"
#include "shell/navigation/ui/prescription_scan_page.h"
#include "shell/navigation/ui/router_pages.h"
#include "shell/quick_actions/lis_quick_operations.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "support/fake_barcode_scanner.h"
#include "support/fake_clock.h"
#include "support/recording_haptics.h"
#include "support/recording_message_bar.h"

#include <QLabel>
#include <QPushButton>

#include <map>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Laboratory operations that answer after 10 ms on a fake clock, with a
// reply or a failure the test chose.
class FakeLisOperations final : public LisQuickOperations {
 public:
  explicit FakeLisOperations(test::FakeClock& clock) : clock_(clock) {}

  QCoro::Task<Json> receiveAllTubes(QString id) override { return answer(u"receive:"_s + id); }
  QCoro::Task<Json> drawAllTubes(QString id) override { return answer(u"draw:"_s + id); }
  QCoro::Task<Json> verifyNormalResults(QString id) override { return answer(u"verify:"_s + id); }
  QCoro::Task<Json> recalculateReferralCommission(QString id) override {
    return answer(u"commission:"_s + id);
  }

  QStringList calls;
  Json reply = Json::object();
  bool fail = false;

 private:
  // The call is recorded before the wait, so tests can count calls as soon as a tile is tapped.
  // The failure flag and the reply are read only after the wait, so the values that count are
  // those set when the clock reaches 10 ms. The text is taken by value because the coroutine still
  // runs after its caller's temporaries are gone.
  QCoro::Task<Json> answer(QString call) {
    calls << call;
    co_await sleepFor(clock_, 10ms);
    if (fail) throw AppError(ErrorType::server, u"Server unavailable"_s);
    co_return reply;
  }
  // Held by reference, so the clock has to outlive this object; the fixture declares its clock
  // first for that reason.
  test::FakeClock& clock_;
};

QStringList labels(const std::vector<HubAction>& tiles) {
  QStringList result;
  for (const HubAction& tile : tiles) result << tile.label;
  return result;
}

// Returns a reference into the given vector. Passing a temporary vector works only when the result
// is used within the same full expression, as the nested run calls do.
const HubAction& tileNamed(const std::vector<HubAction>& tiles, const QString& label) {
  for (const HubAction& tile : tiles) {
    if (tile.label == label) return tile;
  }
  // Static, so the returned reference stays valid. Its empty action then makes run stop at its own
  // check instead of calling nothing.
  static const HubAction none{};
  ADD_FAILURE() << "no tile " << label.toStdString();
  return none;
}

class HubActionSetsTest : public test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    serviceLocator().clear();
    featureDialogRegistry().clear();
    lab = std::make_shared<FakeLisOperations>(clock);
    // The factory captures the fixture, so TearDown clears the locator while the fixture still
    // exists.
    serviceLocator().registerLazySingleton<LisQuickOperations>([this] { return lab; });
    window.resize(900, 700);
    window.show();
  }
  void TearDown() override {
    featureDialogRegistry().clear();
    serviceLocator().clear();
    WidgetTest::TearDown();
  }

  // Runs `tile` as the hub would, with the pushes recorded.
  void run(const HubAction& tile, QWidget* screen = nullptr) {
    // A failed assertion here leaves only this helper, not the calling test, which carries on with
    // its next line.
    ASSERT_TRUE(tile.run);
    tile.run(HubTileContext{screen ? screen : &window,
                            [this](const QString& location, const QVariant& extra) {
                              // Location and extra are appended together, so the same index in
                              // both lists belongs to the same push.
                              pushes << location;
                              extras << extra;
                            }});
  }

  template <typename T>
  T* open() {
    // Looks at direct children only, and skips closed ones because a dismissed sheet can remain a
    // child until flushDeletes runs. Gives null when nothing of this type is open.
    const auto found = window.findChildren<T*>(Qt::FindDirectChildrenOnly);
    for (T* w : found) {
      if (w->isOpen()) return w;
    }
    return nullptr;
  }

  test::FakeClock clock;
  std::shared_ptr<FakeLisOperations> lab;
  QWidget window;
  QStringList pushes;
  QVariantList extras;
};

TEST_F(HubActionSetsTest, FinanceTilesFollowThePath) {
  // The whole list is compared, so order counts as well as content.
  EXPECT_EQ(labels(hubActionsFor(0, u"/finance/shifts"_s, false, u"CASHIER"_s)),
            (QStringList{u"Reconcile & Close Shift"_s, u"Till Safe Drop"_s,
                         u"Post Manual Journal Entry"_s, u"Direct Ad-Hoc Charge"_s,
                         u"Advance Deposit Slip"_s, u"Quick Refund & Credit Note"_s,
                         u"Live FX Converter"_s, u"Printer Setup"_s}));
  // A deeper path below the shifts page gets the same tiles as the page itself.
  EXPECT_EQ(labels(hubActionsFor(0, u"/finance/shifts/reconcile"_s, false, u"CASHIER"_s)),
            labels(hubActionsFor(0, u"/finance/shifts"_s, false, u"CASHIER"_s)));
  // Only the first two labels are compared here; tiles further down may change without failing
  // this check.
  EXPECT_EQ(labels(hubActionsFor(0, u"/finance/expenses"_s, false, u"CASHIER"_s)).mid(0, 2),
            (QStringList{u"Petty Expense Out"_s, u"Scrap Inventory Loss"_s}));
  // The waterfall payout needs a record number.
  EXPECT_EQ(labels(hubActionsFor(0, u"/finance/waterfall"_s, false, u"CASHIER"_s)).mid(0, 2),
            (QStringList{u"Settle Waterfall Splits"_s, u"Post Manual Journal Entry"_s}));
  EXPECT_EQ(labels(hubActionsFor(4, u"/finance/waterfall/4"_s, false, u"CASHIER"_s)).mid(0, 2),
            (QStringList{u"Settle Waterfall Splits"_s, u"Quick Commission Payout"_s}));
  // Claims pages show the deposit slip twice, with their two Arabic wordings.
  for (const QString& path : {u"/finance/tpa-claims"_s, u"/hospital/rcm"_s}) {
    const auto en = labels(hubActionsFor(0, path, false, u"CASHIER"_s));
    // The two deposit tiles share one English label, so a count is needed; in Arabic they differ
    // and can be checked by position, at 0 and 4.
    EXPECT_EQ(en.count(u"Advance Deposit Slip"_s), 2) << path.toStdString();
    EXPECT_EQ(en.size(), 8);
    const auto ar = labels(hubActionsFor(0, path, true, u"CASHIER"_s));
    EXPECT_EQ(ar[0], u"سند قبض تأمين مالي مقدم"_s);
    EXPECT_EQ(ar[4], u"سند قبض تأمين مقدم (Deposit)"_s);
  }
}

TEST_F(HubActionSetsTest, RecordBoundTilesNeedANumberAboveZero) {
  // With a record the workspace has 14 tiles and without one the doctor area has 3, so 11 tiles
  // depend on the number.
  EXPECT_EQ(hubActionsFor(57, u"/doctor/workspace/57"_s, false, u"DOCTOR"_s).size(), 14u);
  EXPECT_EQ(
      labels(hubActionsFor(0, u"/doctor/dashboard"_s, false, u"DOCTOR"_s)),
      (QStringList{u"Direct Ad-Hoc Charge"_s, u"Search Patient EMR"_s, u"Add Receptionist"_s}));
  // A negative number counts as no record: -2 gives the same 3 tiles as 0.
  EXPECT_EQ(hubActionsFor(-2, u"/doctor/workspace/-2"_s, false, u"DOCTOR"_s).size(), 3u);
  EXPECT_EQ(hubActionsFor(31, u"/hospital/inpatient/31"_s, false, u"NURSE"_s).size(), 13u);
  // The hospital area drops from 13 tiles to 6 without a case, and the alarm still comes first
  // because it needs no record.
  const auto noCase = labels(hubActionsFor(0, u"/hospital/inpatient/0"_s, false, u"NURSE"_s));
  EXPECT_EQ(noCase.size(), 6);
  EXPECT_EQ(noCase.first(), u"🚨 Code Blue Alarm"_s);
  // Another hospital path without a number gives the same list, so here the area and the missing
  // number decide, not the exact page.
  EXPECT_EQ(labels(hubActionsFor(0, u"/hospital/er-triage"_s, false, u"NURSE"_s)), noCase);
  EXPECT_EQ(hubActionsFor(12, u"/lis/dossier/12"_s, false, u"LAB_TECH"_s).size(), 15u);
  EXPECT_EQ(hubActionsFor(0, u"/lis/accession"_s, false, u"LAB_TECH"_s).size(), 6u);
  EXPECT_EQ(hubActionsFor(0, u"/reception/queue"_s, false, u"RECEPTIONIST"_s).size(), 6u);
  EXPECT_EQ(hubActionsFor(9, u"/reception/x/9"_s, false, u"RECEPTIONIST"_s).front().label,
            u"Follow-Up / Reschedule Call"_s);
}

TEST_F(HubActionSetsTest, RoleFallbackWhenNoAreaMatches) {
  struct Case {
    const char* role;
    int count;
  };
  // The lower-case "doctor" gets 2 tiles against 1 for the empty role, so role matching does not
  // depend on capitals. An empty role still receives the currency tool.
  for (const Case c : {Case{"HOSPITAL_ADMIN", 5}, Case{"CASHIER", 4}, Case{"NURSE", 2},
                       Case{"doctor", 2}, Case{"LAB_TECH", 1}, Case{"", 1}}) {
    const auto tiles = hubActionsFor(0, u"/notifications"_s, false, QString::fromLatin1(c.role));
    EXPECT_EQ(static_cast<int>(tiles.size()), c.count) << c.role;
    EXPECT_EQ(tiles.back().label, u"Live Spot FX Tool"_s);
  }
  // A record number does not help on a path outside the known areas: the pharmacy role alone
  // decides these five tiles.
  EXPECT_EQ(labels(hubActionsFor(12, u"/patients/12"_s, false, u"PHARMACY"_s)),
            (QStringList{u"Bulk Import Excel Formulations"_s, u"Scan Rx Barcode"_s,
                         u"Scrap Expired Meds"_s, u"Purchase Orders"_s, u"Live FX Converter"_s}));
  // The path wins over the role: the hospital area gives 6 tiles, where the pharmacy role alone
  // would give 5.
  EXPECT_EQ(hubActionsFor(0, u"/hospital/labs"_s, false, u"PHARMACY"_s).size(), 6u);
}

TEST_F(HubActionSetsTest, PushTilesInsertTheRecordNumber) {
  const auto doctor = hubActionsFor(57, u"/doctor/workspace/57"_s, false, u"DOCTOR"_s);
  run(tileNamed(doctor, u"Care & Chemo Regimens"_s));
  run(tileNamed(doctor, u"Cure Certificates"_s));
  const auto hospital = hubActionsFor(31, u"/hospital/inpatient/31"_s, false, u"NURSE"_s);
  run(tileNamed(hospital, u"WHO Labor Partogram"_s));
  run(tileNamed(hospital, u"ICU Hourly Flowsheet"_s));
  run(tileNamed(hospital, u"OT Command Board"_s));
  // This tile's route has no number in it, so it can run without a record.
  run(tileNamed(hubActionsFor(0, u"/finance/shifts"_s, false, u"CASHIER"_s),
                u"Reconcile & Close Shift"_s));
  // Order matters, since the extras below are read by the same index: 0 is the regimens push and 1
  // the certificates push.
  EXPECT_EQ(pushes,
            (QStringList{u"/specialties/patient/57/protocols"_s,
                         u"/specialties/patient/57/cure-certificates"_s,
                         u"/specialties/ipd/31/partogram"_s, u"/specialties/ipd/31/icu-flowsheet"_s,
                         u"/hospital/ot-board"_s, u"/finance/shifts/reconcile"_s}));
  // The consultation's number is a visit: both screens get it as "visitId"
  // and name the visit's patient themselves (no placeholder name).
  EXPECT_EQ(extras[0].toMap(), (QVariantMap{{u"visitId"_s, qint64{57}}}));
  EXPECT_EQ(extras[1].toMap(), (QVariantMap{{u"visitId"_s, qint64{57}}}));
}

TEST_F(HubActionSetsTest, OpenersHandTheirArgumentsToTheRegisteredDialogs) {
  std::vector<std::pair<QString, DialogArguments>> built;
  for (const char* name :
       {"ErToIpdAdmissionDialog", "QuickAdmissionDialog", "ConsentSignatureDialog",
        "DischargeBillingDialog", "MasterSettlementDialog", "CommissionPayoutDialog",
        "TubeLabelReprintSheet", "CodeBlueDialog", "QuickPatientSearchDialog"}) {
    const QString dialog = QString::fromLatin1(name);
    // Each builder keeps its own copy of the name, so the recorded pair tells which dialog was
    // asked for. The list is captured by reference, so no tile may run once the test body has
    // ended.
    featureDialogRegistry().addDialog(dialog, [&built, dialog](const DialogArguments& a) {
      built.emplace_back(dialog, a);
      auto* content = new QLabel(dialog);
      content->setObjectName(dialog);
      return content;
    });
  }
  const auto hospital = hubActionsFor(31, u"/hospital/inpatient/31"_s, false, u"NURSE"_s);
  run(tileNamed(hospital, u"ER Triage Quick Admit"_s));
  ASSERT_EQ(built.size(), 1u);
  // The emergency case number is read next with -1 as the fallback, so an argument passed as 0 can
  // be told from one that was never passed.
  EXPECT_EQ(built[0].first, u"ErToIpdAdmissionDialog"_s);
  // The admission number is no emergency case: the sheet gets none.
  EXPECT_EQ(built[0].second.integer(u"erCaseId"_s, -1), 0);
  EXPECT_EQ(built[0].second.text(u"patientName"_s), u"Emergency Patient"_s);
  EXPECT_EQ(built[0].second.text(u"chiefComplaint"_s), u"Acute Trauma / ER Intake"_s);
  BottomSheet* sheet = open<BottomSheet>();
  ASSERT_NE(sheet, nullptr);
  // The admission sheet must draw its own background and may grow tall; the tube label sheet
  // further down checks the opposite for height.
  EXPECT_TRUE(sheet->options().transparent);
  EXPECT_TRUE(sheet->options().scrollControlled);
  sheet->dismiss();

  // Without a case number the quick admission opens instead.
  run(tileNamed(hubActionsFor(0, u"/hospital/er-triage"_s, false, u"NURSE"_s),
                u"ER Triage Quick Admit"_s));
  EXPECT_EQ(built.back().first, u"QuickAdmissionDialog"_s);
  open<BottomSheet>()->dismiss();

  // The route's number is an admission, never a patient id.
  run(tileNamed(hospital, u"Discharge & Final Bill"_s));
  // Comparing the whole argument set also fails on an extra key, which reading single values would
  // miss.
  EXPECT_EQ(built.back().second, (DialogArguments{{{u"admissionId"_s, 31},
                                                   {u"patientId"_s, QString()},
                                                   {u"patientName"_s, u"Inpatient #31"_s},
                                                   {u"bedLabel"_s, u"IPD"_s}}}));
  open<BottomSheet>()->dismiss();

  run(tileNamed(hubActionsFor(57, u"/doctor/workspace/57"_s, false, u"DOCTOR"_s),
                u"Digital Informed Consent"_s));
  // The location's number is the visit, never the patient.
  EXPECT_EQ(built.back().second.integer(u"visitId"_s), 57);
  // The key must be absent altogether; an empty value would fail here too.
  EXPECT_FALSE(built.back().second.values.contains(u"patientId"_s));
  // No placeholder name: the dialog names the visit's patient itself.
  EXPECT_FALSE(built.back().second.values.contains(u"patientName"_s));
  open<BottomSheet>()->dismiss();

  // Without a record the master settlement gets the empty patient id.
  run(tileNamed(hubActionsFor(0, u"/hospital/rcm"_s, false, u"CASHIER"_s),
                u"Master Settle Charges"_s));
  // The fallback "unset" separates an empty patient id that was passed from a missing one.
  EXPECT_EQ(built.back().second.text(u"patientId"_s, u"unset"_s), QString());
  EXPECT_EQ(built.back().second.text(u"patientLabel"_s), u"Patient Charges"_s);
  open<BottomSheet>()->dismiss();

  // The tube label sheet keeps its natural height.
  openTubeLabelReprintSheet(&window, u"SPEC-12"_s, 12);
  EXPECT_EQ(built.back().second,
            (DialogArguments{{{u"specimenId"_s, 12}, {u"label"_s, u"SPEC-12"_s}}}));
  EXPECT_FALSE(open<BottomSheet>()->options().scrollControlled);
  open<BottomSheet>()->dismiss();
  // Runs the pending deletes of the dismissed sheets while the window still exists.
  flushDeletes();
}

TEST_F(HubActionSetsTest, SurgerySheetsGetNoCaseFromAnAdmissionPath) {
  std::vector<DialogArguments> built;
  for (const char* name : {"SurgeryMilestonesDialog", "ImplantLogDialog"}) {
    featureDialogRegistry().addDialog(QString::fromLatin1(name),
                                      [&built, name](const DialogArguments& a) {
                                        built.push_back(a);
                                        return new QLabel(QString::fromLatin1(name));
                                      });
  }
  const auto hospital = hubActionsFor(31, u"/hospital/inpatient/31"_s, false, u"NURSE"_s);
  for (const QString& label : {u"Log Surgery Milestone"_s, u"Log Intra-Op Implant"_s}) {
    run(tileNamed(hospital, label));
    open<BottomSheet>()->dismiss();
  }
  // The number is an admission: the sheets must not log against it.
  const DialogArguments expected{{{u"caseLabel"_s, u"Inpatient #31"_s}}};
  // Equality also proves that no case number was passed: a "caseId" entry in either set would make
  // it differ.
  EXPECT_EQ(built, (std::vector<DialogArguments>{expected, expected}));

  // Called directly with a real surgical case, the same sheet does receive its number, so only the
  // tile's path number is held back.
  openImplantLogSheet(&window, 12, u"Surgical Case #12"_s);
  EXPECT_EQ(built.back().integer(u"caseId"_s, -1), 12);
  open<BottomSheet>()->dismiss();
  flushDeletes();
}

TEST_F(HubActionSetsTest, CodeBlueCannotBeClickedAwayButPatientSearchCan) {
  test::ScopedHaptics haptics;
  featureDialogRegistry().addDialog(u"CodeBlueDialog"_s, [](const DialogArguments&) {
    auto* w = new QLabel(u"CODE BLUE"_s);
    // The content is small beside the 900 by 700 window, so a click at (5, 5) lands outside it.
    w->setFixedSize(200, 120);
    return w;
  });
  openCodeBlueDialog(&window);
  // Opening the alarm plays exactly one strong haptic, before anything is pressed.
  EXPECT_EQ(haptics->played, std::vector<HapticKind>{HapticKind::heavyImpact});
  CentredDialog* dialog = open<CentredDialog>();
  ASSERT_NE(dialog, nullptr);
  QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::keyClick(dialog, Qt::Key_Escape);
  EXPECT_TRUE(dialog->isOpen());
  // Closing from code still works; only the outside click and Escape are ignored.
  dialog->dismiss();
  flushDeletes();

  // The patient search is not registered: its placeholder opens, and a click
  // outside closes it.
  openPatientSearchDialog(&window);
  dialog = open<CentredDialog>();
  ASSERT_NE(dialog, nullptr);
  auto* placeholder = qobject_cast<ScreenPlaceholderPage*>(dialog->content());
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(placeholder->screenName(), u"QuickPatientSearchDialog"_s);
  // The click leads to deletion, so a guarded pointer is used to see it; the plain pointer must
  // not be touched after flushDeletes.
  QPointer<CentredDialog> watched(dialog);
  QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
  flushDeletes();
  EXPECT_TRUE(watched.isNull());
}

TEST_F(HubActionSetsTest, UnregisteredAreaOpenersShowThePlaceholderUnderTheDialogName) {
  struct Case {
    const char* path;
    const char* role;
    const char* tile;
    const char* dialog;
  };
  for (const Case c :
       {Case{"/finance/hub", "CASHIER", "Direct Ad-Hoc Charge", "AdHocChargeDialog"},
        Case{"/doctor/workspace/5", "DOCTOR", "Record Vitals", "VitalsPanelSheet"},
        Case{"/lis/accession", "LAB_TECH", "Kirby-Bauer AST mm Calculator", "KirbyBauerSheet"},
        Case{"/finance/hub", "CASHIER", "Live FX Converter", "FxConverterDialog"},
        Case{"/finance/hub", "CASHIER", "Printer Setup", "LanPrinterSetupDialog"}}) {
    // The comparison is made through a string view so that the characters are compared, not two
    // pointers. The vitals tile needs a record and gets 5; the other tiles appear with 0.
    const qint64 id = c.path == std::string_view("/doctor/workspace/5") ? 5 : 0;
    run(tileNamed(
        hubActionsFor(id, QString::fromLatin1(c.path), false, QString::fromLatin1(c.role)),
        QString::fromLatin1(c.tile)));
    auto placeholders = window.findChildren<ScreenPlaceholderPage*>();
    // Exactly one page is expected, so each round has to close and delete its own before the next
    // begins.
    ASSERT_EQ(placeholders.size(), 1) << c.tile;
    EXPECT_EQ(placeholders[0]->screenName(), QString::fromLatin1(c.dialog));
    // Its Back button closes the sheet or dialog around it.
    auto* back = placeholders[0]->findChild<QPushButton*>(u"placeholderBack"_s);
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(back, Qt::LeftButton);
    flushDeletes();
    EXPECT_TRUE(window.findChildren<ScreenPlaceholderPage*>().isEmpty()) << c.tile;
  }
}

TEST_F(HubActionSetsTest, LaboratoryDialogTilesPassThePathNumberAsARequisitionOnly) {
  std::map<QString, DialogArguments> seen;
  for (const char* name : {"openKirbyBauerSheet", "openDilutionDialog", "openRejectSpecimenSheet",
                           "openTubeLabelReprintSheet"}) {
    const QString opener = QString::fromLatin1(name);
    // These are registered under the opener functions' names, not the dialog names, and take over
    // the opening completely. A second call to the same opener overwrites its earlier arguments.
    featureDialogRegistry().addOpener(
        opener, [&seen, opener](QWidget*, const DialogArguments& a) { seen[opener] = a; });
  }
  const auto tiles = hubActionsFor(12, u"/lis/dossier/12"_s, false, u"LAB_TECH"_s);
  for (const char* tile : {"Kirby-Bauer AST mm Calculator", "Apply Analytical Dilution",
                           "Reject Tube & Spool Redraw", "Reprint Tube Label"}) {
    run(tileNamed(tiles, QString::fromLatin1(tile)));
  }
  // The path number travels as the text "12" under "requisition", so it cannot be taken for a
  // specimen or culture id.
  const DialogArguments requisition{{{u"requisition"_s, u"12"_s}, {u"arabic"_s, false}}};
  // Four entries mean that each of the four tiles reached its own opener.
  ASSERT_EQ(seen.size(), 4u);
  for (const auto& [opener, arguments] : seen)
    EXPECT_EQ(arguments, requisition) << opener.toStdString();

  // Without a number the Kirby-Bauer tile names no culture at all.
  run(tileNamed(hubActionsFor(0, u"/lis/accession"_s, true, u"LAB_TECH"_s),
                u"حاسبة هالة المضاد الحيوي (Kirby-Bauer)"_s));
  // The earlier entry is replaced by this call, and only the language flag is left in it.
  EXPECT_EQ(seen[u"openKirbyBauerSheet"_s], (DialogArguments{{{u"arabic"_s, true}}}));
  EXPECT_TRUE(window.findChildren<ScreenPlaceholderPage*>().isEmpty());
}

TEST_F(HubActionSetsTest, LaboratoryOperationsShowTheirReplyOrTheFailure) {
  test::ScopedMessageBar messages;
  test::ScopedHaptics haptics;
  const auto tiles = hubActionsFor(12, u"/lis/dossier/12"_s, false, u"LAB_TECH"_s);
  struct Case {
    const char* tile;
    const char* call;
    const char* key;
    Json value;
    const char* text;
  };
  // Counts may arrive as a number or as text: 7 and "3" are both shown plainly. The commission
  // keeps its decimal, so 1500.0 reads "1500.0 YER".
  const Case cases[] = {
      {"Auto-Verify All Normal Results", "verify:12", "verified_normal_count", 7,
       "✅ Verified 7 normal results."},
      {"1-Click Draw All Tubes", "draw:12", "collected_count", "3", "✅ Collected 3 tubes."},
      {"1-Click Receive All in Lab", "receive:12", "received_count", 4, "✅ Accessioned 4 tubes."},
      {"Recalculate Referral Commission", "commission:12", "commission_earned_yer", 1500.0,
       "✅ Commission Recalculated: 1500.0 YER"},
  };
  for (const Case& c : cases) {
    // The reply is set before the tap, the clock then ends the 10 ms wait, and processing events
    // lets the tile's follow-up work run before the message is read.
    lab->reply = Json{{c.key, c.value}};
    run(tileNamed(tiles, QString::fromUtf8(c.tile)));
    clock.advance(10ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(lab->calls.last(), QString::fromLatin1(c.call));
    // Decoded as UTF-8 because the text holds an emoji; Latin-1 is enough for the plain call
    // names.
    EXPECT_EQ(messages->last().text, QString::fromUtf8(c.text));
    EXPECT_EQ(messages->last().background, successMessageColor());
    EXPECT_TRUE(messages->last().bold);
    EXPECT_EQ(messages->last().duration, 4000ms);
  }
  // One kind of haptic for verifying, another for drawing and receiving, none
  // for the commission.
  EXPECT_EQ(haptics->played,
            (std::vector<HapticKind>{HapticKind::heavyImpact, HapticKind::selectionClick,
                                     HapticKind::selectionClick}));

  lab->fail = true;
  run(tileNamed(tiles, u"1-Click Draw All Tubes"_s));
  clock.advance(10ms);
  QCoreApplication::processEvents();
  // The user sees the error's own message, without a prefix.
  EXPECT_EQ(messages->last().text, u"Server unavailable"_s);
  EXPECT_EQ(messages->last().background, errorMessageColor());

  // A hub that left the screen shows nothing.
  const auto shown = messages->shown.size();
  auto* screen = new QWidget(&window);
  run(tileNamed(tiles, u"1-Click Receive All in Lab"_s), screen);
  // Deleted while the call is waiting; the tile's code must notice this when it resumes and not
  // use the screen.
  delete screen;
  clock.advance(10ms);
  QCoreApplication::processEvents();
  EXPECT_EQ(messages->shown.size(), shown);
}

TEST_F(HubActionSetsTest, ARequisitionTileIgnoresTapsWhileItsCallRuns) {
  test::ScopedMessageBar messages;
  // Returns a copy of the tile, since the vector it came from is gone when the lambda ends. Every
  // call builds a new set, so the busy state cannot live in the tile object itself.
  const auto draw = [] {
    return tileNamed(hubActionsFor(12, u"/lis/dossier/12"_s, false, u"LAB_TECH"_s),
                     u"1-Click Draw All Tubes"_s);
  };
  lab->reply = Json{{"collected_count", 3}};
  run(draw());
  run(draw());  // the hub was rebuilt in between: still the same call
  run(tileNamed(hubActionsFor(12, u"/lis/dossier/12"_s, false, u"LAB_TECH"_s),
                u"1-Click Receive All in Lab"_s));  // another call runs at once
  // Three taps give two calls: the second draw is dropped, while receiving for the same
  // requisition is a separate operation.
  EXPECT_EQ(lab->calls, (QStringList{u"draw:12"_s, u"receive:12"_s}));
  clock.advance(10ms);
  QCoreApplication::processEvents();
  // One message for each call that ran; the ignored tap adds none.
  EXPECT_EQ(messages->shown.size(), 2u);

  // Once it answered, or failed, the tile works again.
  lab->fail = true;
  run(draw());
  clock.advance(10ms);
  QCoreApplication::processEvents();
  run(draw());
  // The three are the first draw, the one after its success and the one after a failure, so both
  // outcomes release the tile. The third is still waiting here, as calls are recorded at the tap.
  EXPECT_EQ(lab->calls.count(u"draw:12"_s), 3);
  // Lets the last call finish before the message bar and the fixture go away.
  clock.advance(10ms);
  QCoreApplication::processEvents();
}

TEST_F(HubActionSetsTest, MissingLaboratoryServiceIsReportedOnTap) {
  test::ScopedMessageBar messages;
  // Removes the operations that SetUp registered. The tiles can still be built, as the service is
  // looked up only on the tap.
  serviceLocator().clear();
  const auto tiles = hubActionsFor(12, u"/lis/dossier/12"_s, true, u"LAB_TECH"_s);
  run(tiles.front());
  QCoreApplication::processEvents();
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(messages->last().background, errorMessageColor());
  // Only the presence of a text is checked, so its wording may change freely.
  EXPECT_FALSE(messages->last().text.isEmpty());
}

TEST_F(HubActionSetsTest, ScanRxOpensTheScanPage) {
  test::ScopedBarcodeScanner scanners(true);
  run(tileNamed(hubActionsFor(0, u"/partner/pharmacy"_s, false, u"PHARMACY"_s),
                u"Scan Rx Barcode"_s));
  auto* page = window.findChild<PrescriptionScanPage*>();
  ASSERT_NE(page, nullptr);
  ASSERT_NE(scanners.last(), nullptr);
  // The scanner must already run when the page opens, without a further tap.
  EXPECT_TRUE(scanners.last()->running);
  scanners.last()->detect({u"RX-77"_s});
  // Checked before flushDeletes, because the closing page may be deleted there and the pointer
  // would then dangle.
  EXPECT_TRUE(page->isClosing());
  flushDeletes();
}

// --- the server operations -------------------------------------------------------------

}  // namespace
}  // namespace hc
