// The bed board as a user drives it over the loopback board: the occupancy
// header and the ward sections, a bed's sheet and where each of its buttons
// leads, the transfer sheet, and the direct admission (a missing id, a bed
// chosen from a sheet, a refusal that keeps the form, an admission that
// clears it), each outcome shown in the message bar.

#include "ward_map_fixture.h"

#include "features/inpatient/state/inpatient_notifier.h"
#include "features/inpatient/ui/bed_board_screen.h"
#include "features/inpatient/ui/bed_board_sheets.h"
#include "features/inpatient/ui/bed_grid_tab.h"
#include "features/inpatient/ui/direct_admission_tab.h"
#include "features/inpatient/ui/discharge_dialog.h"
#include "features/inpatient/ui/er_triage_tab.h"
#include "features/inpatient/ui/ipd_busy_button.h"

#include "shell/widgets/ui/message_bar.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::FakeDeviceAuthenticator;
using test::Reply;

class BedBoardScreenTest : public test::WardMapFixture {
 protected:
  void TearDown() override {
    // The screen works on `board` and `inpatients`, so it must go before the base class takes its
    // part down. Deleting is harmless when the screen is already gone, as the pointer is then
    // null.
    delete bedBoard.data();
    WardMapFixture::TearDown();
  }

  void openBoard() {
    bedBoard = new BedBoardScreen(board, inpatients);
    bedBoard->resize(900, 800);
    bedBoard->show();
    // Two waits in this order: first the load has to finish, then the tiles have to be built from
    // it. A failed ASSERT leaves only this helper, so the calling test still runs on.
    ASSERT_TRUE(test::waitUntil([this] { return statsLoads() > 0 && !board.state().isLoading; }));
    ASSERT_TRUE(test::waitUntil([this] { return !bedBoard->gridTab()->tiles().empty(); }));
  }
  BedTile* tile(const char* number) const {
    // Looks among the tiles now shown, so a bed whose ward is not listed gives nullptr. Tiles are
    // looked up again for each click instead of being kept, since a reload may replace them.
    for (BedTile* shown : bedBoard->gridTab()->tiles())
      if (shown->bed().bedNumber == QLatin1String(number)) return shown;
    return nullptr;
  }
  // The open sheet of type Sheet, once there is one.
  template <typename Sheet>
  Sheet* openedSheet() {
    Sheet* found = nullptr;
    // Sheets are looked for under every top-level window, and one that is closing or closed is
    // passed over. If none opens in time the expectation fails and the result is nullptr, which
    // callers check before going on.
    EXPECT_TRUE(test::waitUntil([&found] {
      for (QWidget* widget : QApplication::topLevelWidgets())
        for (Sheet* sheet : widget->findChildren<Sheet*>())
          if (const BottomSheet* holder = BottomSheet::of(sheet); holder && holder->isOpen())
            found = sheet;
      return found != nullptr;
    }));
    return found;
  }
  QString figure(const char* name) const {
    // `name` must be a label that is on the board, as its text is read directly.
    return bedBoard->findChild<QLabel*>(QString::fromLatin1(name))->text();
  }

  // Declared before `inpatients`, which is built from it; members are initialised in the order of
  // their declaration.
  std::shared_ptr<InpatientDirectoryRepository> directoryRepository =
      std::make_shared<InpatientDirectoryRepository>(channel());
  InpatientNotifier inpatients{directoryRepository, [] { return false; }};
  // Turns null by itself when the screen is deleted, which is what TearDown relies on.
  QPointer<BedBoardScreen> bedBoard;
};

TEST_F(BedBoardScreenTest, GridShowsTheWardSummariesFiguresAndTheirBedsOnly) {
  Json stats = WardMapFixture::stats();
  // The added bed appears in the list of beds only; the ward summaries are left as they were.
  Json maintenance = bedRow(6, "maintenance", "General Ward A", "A-6");
  stats["beds"].push_back(maintenance);
  server.on("GET", u"/api/hospital-stats/"_s, Reply::success(stats));
  openBoard();
  // The figures come from the summaries and not from counting tiles. The chips below read 1/1 and
  // 1/3, so the total is 4 and the occupied count 2, although five tiles are shown.
  EXPECT_EQ(figure("bedBoardTotal"), u"4"_s);
  EXPECT_EQ(figure("bedBoardOccupied"), u"2"_s);
  EXPECT_EQ(figure("bedBoardAvailable"), u"2"_s);
  EXPECT_EQ(figure("bedBoardOccupancyRate"), u"50.0%"_s);
  QStringList numbers;
  for (const BedTile* shown : bedBoard->gridTab()->tiles()) numbers << shown->bed().bedNumber;
  // ICU-1 first, then ward A: the tiles follow their wards, and a bed of a ward without a summary
  // has no place.
  EXPECT_EQ(numbers, (QStringList{u"ICU-1"_s, u"A-2"_s, u"A-3"_s, u"A-5"_s, u"A-6"_s}))
      << "B-4's ward has no summary";
  EXPECT_EQ(labelTexts(bedBoard, "bedBoardWardChip"),
            (QStringList{u"1/1 Occupied"_s, u"1/3 Occupied"_s}));

  click(tile("ICU-1"));
  auto* occupied = openedSheet<BedActionSheet>();
  ASSERT_NE(occupied, nullptr);
  EXPECT_EQ(child<QLabel>(occupied, "bedActionPatientName")->text(), u"Mona Hassan"_s);
  // An occupied bed can be transferred from but not admitted to.
  EXPECT_NE(occupied->findChild<QPushButton*>(u"bedActionTransfer"_s), nullptr);
  EXPECT_EQ(occupied->findChild<QPushButton*>(u"bedActionAdmit"_s), nullptr);
  // Closed before the next tile is clicked, so that openedSheet cannot return this one again.
  BottomSheet::dismissOf(occupied);

  EXPECT_EQ(BedTile::coloursOf(BedOccupancyStatus::maintenance).background, QColor(0xF5F5F5));
  click(tile("A-6"));
  auto* grey = openedSheet<BedActionSheet>();
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(grey->bed().id, 6);
  EXPECT_EQ(child<QLabel>(grey, "bedActionStatus")->text(), u"Status: MAINTENANCE"_s);
  // A bed in maintenance offers neither way: it has no patient to move and cannot take one.
  EXPECT_EQ(grey->findChild<QPushButton*>(u"bedActionAdmit"_s), nullptr);
  EXPECT_EQ(grey->findChild<QPushButton*>(u"bedActionTransfer"_s), nullptr);
}

TEST_F(BedBoardScreenTest, BedSheetLeadsToAdmissionThatKeepsTheFormUntilItGoesThrough) {
  openBoard();
  DirectAdmissionTab* form = bedBoard->admissionTab();
  bedBoard->tabs()->setCurrentWidget(form);
  // Spaces alone count as no patient id. The bed is chosen, so the missing id is the only reason
  // for the message.
  form->patientField()->setText(u"   "_s);
  form->chooseBed(2);
  click(form->admitButton());
  EXPECT_EQ(messages->texts(), QStringList{u"Please provide Patient ID and select a Bed."_s});
  // The form is checked before anything is sent.
  EXPECT_EQ(requests("POST", u"/api/hospital/admit/"_s), 0);

  bedBoard->tabs()->setCurrentWidget(bedBoard->gridTab());
  click(tile("A-2"));
  auto* sheet = openedSheet<BedActionSheet>();
  ASSERT_NE(sheet, nullptr);
  click(child<QPushButton>(sheet, "bedActionAdmit"));
  // The sheet leads to the form with the bed already selected, both as an id and in the list.
  EXPECT_EQ(bedBoard->tabs()->currentWidget(), form);
  EXPECT_EQ(form->chosenBed(), 2);
  EXPECT_EQ(form->bedChoices()->currentText(), u"General Ward A - Bed A-2"_s);

  // Emptied so that the next wait ends on a new message and not on the old one.
  messages->clear();
  // The refusal comes with HTTP status 200 and is told by the body alone. It answers a single
  // request, which leaves the way free for the reply registered later.
  server.once(
      "POST", u"/api/hospital/admit/"_s,
      Reply::json(200, Json{{"status", "error"}, {"message", "Patient already admitted."}}));
  form->patientField()->setText(u" P-77 "_s);
  form->reasonField()->setPlainText(u"Observation"_s);
  click(form->admitButton());
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->texts(), QStringList{u"Patient already admitted."_s});
  EXPECT_EQ(messages->last().background, errorMessageColor());
  // The text is kept exactly as typed, spaces included, so the user can correct it and try again.
  EXPECT_EQ(form->patientField()->text(), u" P-77 "_s) << "a refusal keeps the form";
  EXPECT_EQ(form->chosenBed(), 2);
  EXPECT_EQ(bedBoard->tabs()->currentWidget(), form);
  EXPECT_FALSE(board.state().errorMessage) << "dropped once shown";

  messages->clear();
  server.on("POST", u"/api/hospital/admit/"_s, Reply::success(Json{{"id", 900}}));
  // Pressed again without filling in anything, which works only because the refusal kept the form.
  click(form->admitButton());
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  const auto posts = server.received("POST", u"/api/hospital/admit/"_s);
  // The refused attempt is posts[0] and the accepted one posts[1].
  ASSERT_EQ(posts.size(), 2);
  // The id is trimmed on sending, whereas the field itself kept its spaces.
  EXPECT_EQ(posts[1].json()["patient_id"], "P-77");
  EXPECT_EQ(posts[1].json()["bed_id"], 2);
  EXPECT_EQ(posts[1].json()["admission_reason"], "Observation");
  EXPECT_EQ(messages->last().background, successMessageColor());
  // Success clears the form and returns to the grid.
  EXPECT_TRUE(form->patientField()->text().isEmpty());
  EXPECT_FALSE(form->chosenBed());
  EXPECT_EQ(bedBoard->tabs()->currentWidget(), bedBoard->gridTab());
}

TEST_F(BedBoardScreenTest, TransferSheetSendsNothingUntilABedIsChosen) {
  // Registered although nothing should be sent at first: a request sent too early would then show
  // up in the count as a plain mistake.
  server.on("POST", u"/api/hospital/beds/transfer-patient/"_s, Reply::success(Json::object()));
  openBoard();
  click(tile("ICU-1"));
  auto* actions = openedSheet<BedActionSheet>();
  ASSERT_NE(actions, nullptr);
  click(child<QPushButton>(actions, "bedActionTransfer"));
  auto* transfer = openedSheet<BedTransferSheet>();
  ASSERT_NE(transfer, nullptr);
  // The patient's own bed and the beds that are not free are no targets, which leaves A-2.
  ASSERT_EQ(transfer->choices()->count(), 1);
  EXPECT_EQ(transfer->choices()->itemText(0), u"General Ward A - Bed A-2"_s);
  // Even a single choice is not selected beforehand, so confirming now has nothing to send and the
  // sheet stays open.
  click(child<QPushButton>(transfer, "bedTransferConfirm"));
  EXPECT_TRUE(BottomSheet::of(transfer)->isOpen());
  EXPECT_EQ(requests("POST", u"/api/hospital/beds/transfer-patient/"_s), 0);

  transfer->choices()->setCurrentIndex(0);
  click(child<QPushButton>(transfer, "bedTransferConfirm"));
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  const auto posts = server.received("POST", u"/api/hospital/beds/transfer-patient/"_s);
  ASSERT_EQ(posts.size(), 1);
  // The transfer names the patient by the admission and not by the bed being left; the target is a
  // bed id.
  EXPECT_EQ(posts[0].json()["admission_id"], 501);
  EXPECT_EQ(posts[0].json()["target_bed_id"], 2);
  EXPECT_EQ(messages->texts(), QStringList{u"Patient transfer requested."_s});

  // Guarded, because the sheet may close and be deleted when its button leads on to the dialog.
  QPointer<BedActionSheet> again;
  click(tile("ICU-1"));
  again = openedSheet<BedActionSheet>();
  ASSERT_NE(again, nullptr);
  click(child<QPushButton>(again, "bedActionDischarge"));
  EXPECT_NE(openedSheet<DischargeDialog>(), nullptr);
}

TEST_F(BedBoardScreenTest, EmergencyCasesShowTheirLevelAndAdmitOnlyWhenTheServerTakesIt) {
  // Builds a case as the server lists it, with the name nested under the patient.
  auto erCase = [](int id, const char* name, const char* level, const char* status) {
    return Json{{"id", id},
                {"patient", {{"full_name", name}}},
                {"triage_level", level},
                {"chief_complaint", "Chest pain"},
                {"status", status}};
  };
  // One waiting and one already admitted case, the second with a leading space in its level.
  server.on("GET", u"/api/hospital/er/triage/"_s,
            Reply::success(Json::array({erCase(31, "Omar Saeed", "RED", "waiting"),
                                        erCase(32, "Huda Ali", " red", "admitted")})));
  openBoard();
  bedBoard->tabs()->setCurrentWidget(bedBoard->triageTab());
  ASSERT_TRUE(test::waitUntil([this] { return bedBoard->triageTab()->cards().size() == 2; }));
  // The badge is a P followed by the level, so " red" shows P3 and not P1.
  EXPECT_EQ(labelTexts(bedBoard->triageTab(), "erCaseBadge"), (QStringList{u"P1"_s, u"P3"_s}));
  EXPECT_EQ(labelTexts(bedBoard->triageTab(), "erCaseLevel"),
            (QStringList{u"RESUSCITATION"_s, u"URGENT"_s}))
      << "an admitted case is listed; a leading space is no known level";

  ErCaseCard* card = bedBoard->triageTab()->cards()[0];
  EXPECT_FALSE(card->findChild<QPushButton*>(u"erCaseAdmit"_s)->isVisible()) << "starts collapsed";
  // The header opens the card, which brings the admit button into view for the next click.
  click(child<QPushButton>(card, "erCaseHeader"));
  click(child<QPushButton>(card, "erCaseAdmit"));
  auto* sheet = openedSheet<ErCaseAdmissionSheet>();
  ASSERT_NE(sheet, nullptr);
  // The complaint is offered as the diagnosis to start from, and the user may change or remove it.
  EXPECT_EQ(sheet->diagnosisField()->toPlainText(), u"Chest pain"_s);
  EXPECT_FALSE(sheet->confirmButton()->isEnabled()) << "no bed chosen yet";
  // The first selection is made here by hand; it is what enables the confirm button.
  ASSERT_EQ(sheet->bedChoices()->count(), 1);
  sheet->bedChoices()->setCurrentIndex(0);
  ASSERT_TRUE(sheet->confirmButton()->isEnabled());

  const QString admitPath = u"/api/hospital/er/triage/31/admit/"_s;
  // A refusal for one request, delayed by 200 ms so that the button can be seen disabled while the
  // request runs.
  server.once("POST", admitPath,
              Reply::json(200, Json{{"status", "error"}, {"message", "Bed is not available."}})
                  .after(std::chrono::milliseconds(200)));
  click(sheet->confirmButton());
  EXPECT_FALSE(sheet->confirmButton()->isEnabled()) << "while its own request runs";
  // The label turning visible marks the end of the refused request, since the sheet does not
  // close.
  ASSERT_TRUE(test::waitUntil([sheet] { return sheet->failureLabel()->isVisible(); }));
  EXPECT_EQ(sheet->failureLabel()->text(), u"Bed is not available."_s);
  EXPECT_TRUE(BottomSheet::of(sheet)->isOpen());
  // The sheet itself shows the refusal, so the message bar stays free.
  EXPECT_TRUE(messages->shown.empty()) << "no notice for a refusal";

  // Counted before the admission, as the board's reload can only be told by the number growing.
  const qsizetype loadsBefore = statsLoads();
  server.on("POST", admitPath, Reply::success(Json{{"admission_id", 900}}));
  sheet->diagnosisField()->clear();
  click(sheet->confirmButton());
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->texts(), QStringList{u"Patient admitted from ER to Bed."_s});
  EXPECT_EQ(messages->last().background, successMessageColor());
  EXPECT_FALSE(inpatients.state().message) << "dropped once shown";
  const auto posts = server.received("POST", admitPath);
  ASSERT_EQ(posts.size(), 2);
  EXPECT_EQ(posts[1].json()["bed_id"], 2);
  EXPECT_EQ(posts[1].json()["admitting_diagnosis"], "") << "an emptied diagnosis is sent empty";
  // The reload follows the admission in its own time, so it is waited for.
  EXPECT_TRUE(test::waitUntil([this, loadsBefore] { return statsLoads() > loadsBefore; }));

  // Refused device authentication: nothing sent, the sheet says why.
  device->answer = FakeDeviceAuthenticator::Answer::no;
  // Opens the sheet for the second case directly instead of going through the card's button.
  bedBoard->triageTab()->openAdmission(bedBoard->triageTab()->cards()[1]->erCase());
  auto* refused = openedSheet<ErCaseAdmissionSheet>();
  ASSERT_NE(refused, nullptr);
  refused->bedChoices()->setCurrentIndex(0);
  click(refused->confirmButton());
  // The label's own text tells this refusal apart from one by the server, and the count of 0 below
  // confirms that no request was made.
  ASSERT_TRUE(test::waitUntil([refused] { return refused->failureLabel()->isVisible(); }));
  EXPECT_EQ(refused->failureLabel()->text(),
            u"Biometric authentication required to authorize admission."_s);
  EXPECT_EQ(server.received("POST", u"/api/hospital/er/triage/32/admit/"_s).size(), 0);
}

TEST_F(BedBoardScreenTest, WithoutFreeBedsTheAdmissionSheetWarnsAndCannotConfirm) {
  Json stats = WardMapFixture::stats();
  // Index 1 is bed A-2, the only free one in the fixture's figures. Changed before the board
  // opens, it leaves no bed to offer.
  stats["beds"][1] = bedRow(2, "occupied", "General Ward A", "A-2");
  server.on("GET", u"/api/hospital-stats/"_s, Reply::success(stats));
  openBoard();
  // An id is enough to open the sheet; the other values keep their defaults.
  ErCaseSummary erCase;
  erCase.id = 31;
  bedBoard->triageTab()->openAdmission(erCase);
  auto* sheet = openedSheet<ErCaseAdmissionSheet>();
  ASSERT_NE(sheet, nullptr);
  // Without free beds the list is not built at all, so bedChoices() is null here and must be
  // checked before use.
  EXPECT_EQ(sheet->bedChoices(), nullptr);
  EXPECT_EQ(child<QLabel>(sheet, "erAdmissionNoBedsText")->text(),
            u"No available beds in the facility. Cannot admit."_s);
  EXPECT_FALSE(sheet->confirmButton()->isEnabled());
  // Clicks all the same, to show that the disabled button sends nothing.
  click(sheet->confirmButton());
  EXPECT_TRUE(server.received("POST", u"/api/hospital/er/triage/31/admit/"_s).isEmpty());
}

}  // namespace
}  // namespace hc
