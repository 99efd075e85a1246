// The surgery milestones and implant log sheets, opened as the quick-action
// hub opens them, against the loopback server.

#include "features/acute/data/operative_report.h"
#include "features/acute/ui/implant_log_dialog.h"
#include "features/acute/ui/surgery_milestones_dialog.h"

#include "theatre_fixture.h"

#include "core/i18n/locale_notifier.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "shell/quick_actions/ui/hub_action_sets.h"
#include "shell/widgets/ui/bottom_sheet.h"

#include "support/visible_text_scan.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::ServerJson;

// Opens the milestone and implant sheets on the fixture's window, works their controls and checks
// the request body, the message bar and whether the sheet is still open. A test opens a sheet,
// clicks, and calls waitFor for the end of the request; flushDeletes then removes a closed sheet
// before the window is searched again. Success closes the sheet, a refusal keeps it with its
// entries, and a sheet without a case sends nothing. Both paths contain case 31, the id the open
// helpers pass, so the two must change together.
const QString kMilestonePath = u"/api/hospital/surgery/milestone/31/"_s;
const QString kImplantPath = u"/api/hospital/surgeries/31/implant/"_s;

class TheatreSheetsTest : public test::TheatreTest {
 protected:
  // Returns the dialog found in an open sheet, or null if none appeared.
  SurgeryMilestonesDialog* openMilestones() {
    openSurgeryMilestonesSheet(&window, 31, u"Surgical Case #31"_s);
    return shown<SurgeryMilestonesDialog>();
  }
  ImplantLogDialog* openImplants() {
    openImplantLogSheet(&window, 31, u"Surgical Case #31"_s);
    return shown<ImplantLogDialog>();
  }
  template <typename T>
  T* shown() {
    for (BottomSheet* sheet : window.findChildren<BottomSheet*>(Qt::FindDirectChildrenOnly)) {
      // A dismissed sheet can remain a child of the window until its deferred deletion runs, so
      // closed ones are skipped.
      if (!sheet->isOpen()) continue;
      if (auto* dialog = qobject_cast<T*>(sheet->content())) return dialog;
    }
    return nullptr;
  }
  // Unlike shown, this ignores what the sheet contains, so a leftover sheet of another type counts
  // as well.
  bool anySheetOpen() {
    for (BottomSheet* sheet : window.findChildren<BottomSheet*>(Qt::FindDirectChildrenOnly)) {
      if (sheet->isOpen()) return true;
    }
    return false;
  }
  // Tiles are found by object name: the key incision_time gives milestoneTile_incision_time. An
  // unknown key gives null.
  static QPushButton* tile(QWidget* dialog, const char* key) {
    return dialog->findChild<QPushButton*>(u"milestoneTile_"_s + QLatin1String(key));
  }
  // Call this right after starting the request, before events are processed: it connects to the
  // signal only now, so a request that had already finished would go unnoticed and the wait would
  // run out.
  static void waitFor(TheatreQuickSheet* sheet) {
    QPointer<TheatreQuickSheet> guard(sheet);
    bool done = false;
    QObject::connect(sheet, &TheatreQuickSheet::requestFinished, [&done] { done = true; });
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
  }
  // Overwrites all four fields, so nothing from an earlier entry survives; leaving out the notes
  // clears them.
  void fillImplant(ImplantLogDialog* dialog, const QString& name, const QString& serial,
                   const QString& quantity, const QString& notes = {}) {
    dialog->findChild<QLineEdit*>(u"implantNameField"_s)->setText(name);
    dialog->findChild<QLineEdit*>(u"implantSerialField"_s)->setText(serial);
    dialog->findChild<QLineEdit*>(u"implantQuantityField"_s)->setText(quantity);
    dialog->findChild<QLineEdit*>(u"implantNotesField"_s)->setText(notes);
  }
};

TEST_F(TheatreSheetsTest, ATileRecordsItsMilestoneAndCloses) {
  // The reply names the milestone "x", while the message expected below says "Incision Time": the
  // text comes from the tile, not from the answer.
  server.on("POST", kMilestonePath, Reply::success({{"milestone", "x"}}));
  auto* dialog = openMilestones();
  ASSERT_NE(dialog, nullptr);
  // Invisible direction marks are removed so that the mixed Arabic and English label can be
  // compared as plain text.
  EXPECT_EQ(test::withoutBidiMarks(dialog->findChild<QLabel*>(u"theatreSheetCase"_s)->text()),
            u"الحالة: Surgical Case #31"_s);
  EXPECT_EQ(dialog->findChild<QLabel*>(u"theatreSheetNoCase"_s), nullptr);
  tile(dialog, "incision_time")->click();
  waitFor(dialog);
  flushDeletes();
  EXPECT_FALSE(anySheetOpen());
  EXPECT_EQ(messages->texts(),
            QStringList{u"\u23F1\uFE0F Milestone \"Incision Time\" recorded!"_s});
  EXPECT_EQ(messages->last().background, successMessageColor());

  // Any order: the discharge from recovery may come first.
  dialog = openMilestones();
  tile(dialog, "pacu_discharge_time")->click();
  waitFor(dialog);
  const auto bodies = posted(kMilestonePath);
  ASSERT_EQ(bodies.size(), 2u);
  // Comparing the whole dumped body also rules out extra fields.
  EXPECT_EQ(bodies[0].dump(), R"({"milestone":"incision_time"})");
  EXPECT_EQ(bodies[1].dump(), R"({"milestone":"pacu_discharge_time"})") << "no \"offline_id\"";
  EXPECT_EQ(messages->texts().last(), u"\u23F1\uFE0F Milestone \"PACU Discharge\" recorded!"_s);
  EXPECT_TRUE(outbox->writes.empty()) << "online only";
}

TEST_F(TheatreSheetsTest, TilesWaitForTheRunningRequestAndARefusalKeepsTheSheet) {
  // The refusal arrives with HTTP status 200 and is recognised by the body's status. The delay
  // keeps the request running long enough to look at the busy state.
  server.on(
      "POST", kMilestonePath,
      Reply::json(200, {{"status", "error"}, {"message", "Case is not in theatre"}}).after(150ms));
  auto* dialog = openMilestones();
  tile(dialog, "anesthesia_start")->click();
  EXPECT_FALSE(tile(dialog, "closure_time")->isEnabled());
  // Calling the method directly goes round the disabled tile, so this checks the dialog's own busy
  // guard; the single POST counted below shows that it held.
  dialog->submitDialogMilestone(u"closure_time"_s, u"Closure Time"_s);  // ignored while busy
  waitFor(dialog);
  EXPECT_EQ(server.received("POST", kMilestonePath).size(), 1);
  EXPECT_EQ(shown<SurgeryMilestonesDialog>(), dialog) << "the sheet stays open";
  // The list includes the tile that was pressed, so the same milestone can be tried again.
  for (const char* key :
       {"anesthesia_start", "incision_time", "closure_time", "pacu_discharge_time"}) {
    EXPECT_TRUE(tile(dialog, key)->isEnabled()) << key;
  }
  // The server's message is shown unchanged after the Arabic prefix.
  EXPECT_EQ(messages->texts(),
            QStringList{TheatreQuickSheet::failedPrefix().ar + u"Case is not in theatre"_s});
  EXPECT_EQ(messages->last().background, errorMessageColor());
}

TEST_F(TheatreSheetsTest, ImplantQuantitiesAndTheSuccessText) {
  server.on("POST", kImplantPath, Reply::success({{"id", 1}}));
  struct Case {
    QString quantity;
    long long sent;
  };
  // "2 " is trimmed and sent as the number 2, and an empty quantity stands for 1.
  for (const Case& c : {Case{u"2 "_s, 2}, Case{QString(), 1}}) {
    auto* dialog = openImplants();
    ASSERT_NE(dialog, nullptr);
    // The blanks around the name and serial must be gone from the body expected below.
    fillImplant(dialog, u" Titanium Pedicle Screw 6.5mm "_s, u" LOT-77 "_s, c.quantity);
    dialog->findChild<QPushButton*>(u"implantSubmitButton"_s)->click();
    waitFor(dialog);
    flushDeletes();
    // The server keeps requests from both passes, so the second pass sees two bodies and the last
    // one is its own.
    const auto bodies = posted(kImplantPath);
    ASSERT_FALSE(bodies.empty());
    // The quantity goes out as a JSON number, and empty notes are still sent as an empty string.
    EXPECT_EQ(bodies.back().dump(), ServerJson({{"item_name", "Titanium Pedicle Screw 6.5mm"},
                                                {"serial_number", "LOT-77"},
                                                {"quantity", c.sent},
                                                {"notes", ""}})
                                        .dump())
        << c.quantity.toStdString();
  }
  EXPECT_FALSE(anySheetOpen());
  EXPECT_EQ(messages->last().text,
            u"Implant \"Titanium Pedicle Screw 6.5mm\" attached to surgical report!"_s);
  EXPECT_EQ(messages->last().background, successMessageColor());
}

TEST_F(TheatreSheetsTest, ImplantNeedsNameAndSerialAndARefusalKeepsTheEntries) {
  // The first three attempts must stop in the dialog; only the fourth gets this reply.
  server.on("POST", kImplantPath,
            Reply::json(200, {{"status", "error"}, {"message", "Surgery already closed"}}));
  auto* dialog = openImplants();
  auto* submit = dialog->findChild<QPushButton*>(u"implantSubmitButton"_s);
  fillImplant(dialog, u"   "_s, u"LOT-1"_s, u"1"_s);
  submit->click();
  fillImplant(dialog, u"Mesh"_s, u"  "_s, u"1"_s);
  submit->click();
  fillImplant(dialog, u"Mesh"_s, u"M-5"_s, u"two"_s);  // not one implant
  submit->click();
  // Blank name, blank serial and the quantity "two" each give one message, in that order. Unlike
  // an empty quantity, unreadable text does not fall back to 1.
  EXPECT_EQ(messages->texts(),
            (QStringList{ImplantLogDialog::requiredText().ar, ImplantLogDialog::requiredText().ar,
                         implantQuantityInvalid.pick(isArabicUi())}));
  // Lets a request started by mistake go out before the server's list is checked.
  QCoreApplication::processEvents();
  EXPECT_TRUE(server.received("POST", kImplantPath).isEmpty());

  // Now every entry is valid, so the refusal comes from the server.
  fillImplant(dialog, u"Mesh"_s, u"M-5"_s, u"1"_s, u"Left inguinal"_s);
  submit->click();
  waitFor(dialog);
  EXPECT_EQ(shown<ImplantLogDialog>(), dialog);
  EXPECT_TRUE(submit->isEnabled());
  EXPECT_EQ(messages->texts().last(),
            TheatreQuickSheet::failedPrefix().ar + u"Surgery already closed"_s);
  EXPECT_EQ(dialog->findChild<QLineEdit*>(u"implantNotesField"_s)->text(), u"Left inguinal"_s);
}

TEST_F(TheatreSheetsTest, OnAnAdmissionTheHubSheetsSendNothing) {
  const auto tiles = hubActionsFor(7, u"/hospital/inpatient/7"_s, false, u"NURSE"_s);
  // Runs the hub tile with the given label; a missing label is recorded as a failure, so a renamed
  // tile doesn't pass silently.
  const auto run = [&](const QString& label) {
    for (const HubAction& action : tiles) {
      if (action.label == label) return action.run(HubTileContext{&window, {}});
    }
    ADD_FAILURE() << "no tile " << label.toStdString();
  };

  run(u"Log Surgery Milestone"_s);
  auto* milestones = shown<SurgeryMilestonesDialog>();
  ASSERT_NE(milestones, nullptr);
  EXPECT_FALSE(milestones->caseId().has_value());
  EXPECT_NE(milestones->findChild<QLabel*>(u"theatreSheetNoCase"_s), nullptr);
  EXPECT_FALSE(tile(milestones, "incision_time")->isEnabled());
  // The method is called past its disabled tile, since without a case it has to refuse by itself.
  milestones->submitDialogMilestone(u"incision_time"_s, u"Incision Time"_s);
  BottomSheet::of(milestones)->dismiss();
  flushDeletes();

  run(u"Log Intra-Op Implant"_s);
  auto* implants = shown<ImplantLogDialog>();
  ASSERT_NE(implants, nullptr);
  EXPECT_NE(implants->findChild<QLabel*>(u"theatreSheetNoCase"_s), nullptr);
  // With every field filled in, the missing case is what is left to keep the button disabled.
  fillImplant(implants, u"Plate"_s, u"P-1"_s, u"1"_s);
  EXPECT_FALSE(implants->findChild<QPushButton*>(u"implantSubmitButton"_s)->isEnabled());
  implants->submitImplantLog();
  QCoreApplication::processEvents();
  // Without arguments this covers requests of any method and path, so one check at the end serves
  // both sheets.
  EXPECT_TRUE(server.received().isEmpty());
}

}  // namespace
}  // namespace hc
