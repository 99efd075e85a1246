// The operating-theatre board and its booking sheet, driven as a user would
// against the loopback server, over a hospital operations notifier of their
// own.

#include "features/acute/ui/ot_board_screen.h"
#include "features/acute/ui/ot_board_widgets.h"
#include "features/acute/ui/schedule_surgery_dialog.h"

#include "theatre_fixture.h"

#include "core/offline/write_report.h"
#include "features/finance/state/hospital_operations_notifier.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/patient_search_field.h"
#include "support/fake_date_time_picker.h"
#include "support/recording_haptics.h"
#include "support/shell_frame.h"

#include "support/visible_text_scan.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Tests count GETs to this path as well as script its reply, so a second request received here is
// how they recognise a reload.
const QString kBoardPath = u"/api/hospital/ot-board/"_s;

// The status goes in exactly as given, because mixed case and underscores are part of what the
// tiles have to cope with.
ServerJson otRoom(int id, const char* name, const char* status) {
  return {{"id", id}, {"name", name}, {"status", status}};
}

// Holds the one notifier that screens and sheets share, built over the client, outbox and session
// of the base fixture. Widgets are created as children of the base fixture's window, which is how
// the lookup helpers and TearDown find them.
class OtBoardTest : public test::TheatreTest {
 protected:
  // The base fixture has to be set up first, since the write channel is built from its client,
  // outbox and session. The language is fixed because the tests compare English text.
  void SetUp() override {
    TheatreTest::SetUp();
    setLanguage("en");
    // The offline callback captures the fixture and reads its flag at the time of the call, so a
    // test can go offline after the notifier has been built. The fixed uuid keeps queued writes
    // predictable.
    WriteChannel channel{.client = client,
                         .outbox = outbox,
                         .session = &session,
                         .offline = [this] { return offline; },
                         .uuids = [] { return u"offline-1"_s; }};
    operations = std::make_unique<HospitalOperationsNotifier>(
        HospitalOperationsNotifier::Dependencies{.channel = channel});
  }

  void TearDown() override {
    // The screens first, then the notifier that holds the client.
    qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    flushDeletes();
    // Must come before the base TearDown, since the notifier still works over objects that belong
    // to the base fixture.
    operations.reset();
    TheatreTest::TearDown();
  }

  // Shows the board over `board` and waits for its first load.
  OtBoardScreen* showBoard(const ServerJson& board) {
    // The reply is scripted before the screen exists, so the first load already has its answer
    // waiting.
    server.on("GET", kBoardPath, Reply::success(board));
    // The window is the parent and so the owner: TearDown deletes its direct children.
    auto* screen = new OtBoardScreen(router, operations.get(), &window);
    screen->resize(720, 760);
    screen->show();
    // Expects exactly one request, so call this at most once per test and before anything else
    // loads the board.
    EXPECT_TRUE(test::waitUntil([&] { return server.received("GET", kBoardPath).size() == 1; }));
    // The request reaching the server says nothing about the reply having been handled, so the
    // notifier's own loading flag is awaited as well.
    EXPECT_TRUE(test::waitUntil([&] { return !operations->state().isLoading; }));
    // The case list binds its cards in a layout pass of its own.
    const std::size_t cases = board.value("active_cases", ServerJson::array()).size();
    EXPECT_TRUE(test::waitUntil([&] { return screen->caseCards().size() == cases; }));
    return screen;
  }

  // Builds the body of a board reply. Both lists are always present, and a test without rooms or
  // cases passes an empty array.
  static ServerJson board(ServerJson rooms, ServerJson cases) {
    return {{"rooms", std::move(rooms)}, {"active_cases", std::move(cases)}};
  }

  // Returns the content of the first open sheet whose content is a T, or null when there is none.
  // Sheets that have closed but not yet been deleted are skipped, so a null result also serves as
  // the sign that a sheet has closed.
  template <typename T>
  T* openSheet() {
    for (BottomSheet* sheet : window.findChildren<BottomSheet*>(Qt::FindDirectChildrenOnly)) {
      if (!sheet->isOpen()) continue;
      if (auto* dialog = qobject_cast<T*>(sheet->content())) return dialog;
    }
    return nullptr;
  }

  // Searches the window's whole widget tree, not just its direct children as openSheet does. A
  // dialog already closed is passed over, so after a Cancel the next call finds the new
  // confirmation and not the old one.
  CaseClosureConfirmation* openConfirmation() {
    for (CentredDialog* dialog : window.findChildren<CentredDialog*>()) {
      if (!dialog->isOpen()) continue;
      if (auto* content = qobject_cast<CaseClosureConfirmation*>(dialog->content())) return content;
    }
    return nullptr;
  }

  // Read by the write channel's callback on each call; setting it to true makes later writes count
  // as offline without rebuilding the notifier.
  bool offline = false;
  std::unique_ptr<HospitalOperationsNotifier> operations;
};

// Status is matched without regard to case, and its underscore is shown as a space: "in_use" reads
// "IN USE" and shares the red of "OCCUPIED". The last room has only an id, which pins the
// fallbacks for a missing name and a missing status.
TEST_F(OtBoardTest, RoomTilesTakeTheColourOfTheirState) {
  auto* screen = showBoard(board({otRoom(1, "OT-1", "OCCUPIED"),
                                  otRoom(2, "OT-2", "in_use"),
                                  otRoom(3, "OT-3", "Sterile"),
                                  otRoom(4, "OT-4", "cleaning"),
                                  otRoom(5, "OT-5", "available"),
                                  {{"id", 6}}},
                                 ServerJson::array()));
  struct Expected {
    QString name;
    QString status;
    QColor colour;
  };
  const Expected expected[] = {{u"OT-1"_s, u"OCCUPIED"_s, QColor(0xFF5252)},
                               {u"OT-2"_s, u"IN USE"_s, QColor(0xFF5252)},
                               {u"OT-3"_s, u"STERILE"_s, QColor(0x0088FE)},
                               {u"OT-4"_s, u"CLEANING"_s, QColor(0xFFD740)},
                               {u"OT-5"_s, u"AVAILABLE"_s, QColor(0x16C60C)},
                               {u"OT Room"_s, u"AVAILABLE"_s, QColor(0x16C60C)}};
  const std::vector<OtRoomTile*>& tiles = screen->roomTiles();
  // Stops the test on a count mismatch, because the loop below indexes both lists with the same i.
  ASSERT_EQ(tiles.size(), std::size(expected));
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(tiles[i]->room().name, expected[i].name);
    EXPECT_EQ(tiles[i]->statusText(), expected[i].status);
    EXPECT_EQ(tiles[i]->color(), expected[i].colour);
  }
  // Three to a row, 2.2 times as wide as high.
  EXPECT_EQ(tiles[0]->geometry().top(), tiles[2]->geometry().top());
  // With three tiles to a row, index 3 is the first of the second row, so its top must lie below
  // the bottom of tile 0.
  EXPECT_GT(tiles[3]->geometry().top(), tiles[0]->geometry().bottom());
  // Sizes are whole pixels, so the ratio is rarely exact; anything from 2.1 to 2.3 passes, for
  // example 220 by 100.
  EXPECT_NEAR(tiles[0]->width() / double(tiles[0]->height()), 2.2, 0.1);
  EXPECT_TRUE(screen->findChild<QWidget*>(u"otNoCases"_s)->isVisible());
}

// Chips 1, 2 and 3 stand for anesthesia_start, incision_time and closure_time. A chip with its own
// time is recorded; otherwise it is active once the step before it is recorded, and inactive until
// then. Chip 1 has no step before it, so it starts out active. A null time counts as not recorded.
TEST_F(OtBoardTest, ChipsFollowTheRecordedMilestones) {
  auto* screen = showBoard(
      board(ServerJson::array(),
            {{{"id", 1}, {"anesthesia_start", nullptr}},
             {{"id", 2}, {"anesthesia_start", "2026-03-04T07:05:00Z"}},
             {{"id", 3}, {"anesthesia_start", "2026-03-04T07:05:00Z"}, {"incision_time", ""}},
             {{"id", 4}, {"closure_time", "2026-03-04T09:40:00Z"}}}));
  // The cases are built as they come into view: make room for all four.
  window.resize(720, 1600);
  screen->resize(720, 1600);
  EXPECT_TRUE(test::waitUntil([&] { return screen->caseCards().size() == 4; }));
  using L = OtChipLook;
  // The arrays count from 0 while chip() counts from 1, hence the chip - 1 in the loop below.
  struct Expected {
    L chips[3];
    bool tappable[3];
  };
  // Only an active chip can be tapped. Row three, for example, has anaesthesia and an empty
  // incision text, so chips 1 and 2 are recorded and chip 3 is the one open step.
  const Expected expected[] = {
      {{L::active, L::inactive, L::inactive}, {true, false, false}},
      {{L::recorded, L::active, L::inactive}, {false, true, false}},
      {{L::recorded, L::recorded, L::active}, {false, false, true}},
      // Closure recorded without an incision: chip 3 green, chip 2 by its own rule.
      {{L::active, L::inactive, L::recorded}, {true, false, false}},
  };
  const std::vector<OtActiveCaseCard*>& cards = screen->caseCards();
  ASSERT_EQ(cards.size(), std::size(expected));
  for (std::size_t c = 0; c < cards.size(); ++c) {
    for (int chip = 1; chip <= 3; ++chip) {
      SCOPED_TRACE(::testing::Message() << "case " << c << " chip " << chip);
      EXPECT_EQ(cards[c]->chip(chip)->look(), expected[c].chips[chip - 1]);
      EXPECT_EQ(cards[c]->chip(chip)->isEnabled(), expected[c].tappable[chip - 1]);
    }
  }
  // An empty text counts as recorded: green, with no time to show.
  EXPECT_EQ(cards[2]->chip(2)->color(), QColor(0x16C60C));
  EXPECT_EQ(cards[2]->chip(2)->timeText(), u"--:--"_s);
  // The active look has no single colour: closure is red with a stop icon, while an active
  // incision chip is light blue.
  EXPECT_EQ(cards[2]->chip(3)->color(), QColor(0xFF5252));
  EXPECT_EQ(cards[2]->chip(3)->iconName(), u"stop"_s);
  EXPECT_EQ(cards[1]->chip(2)->color(), QColor(0x38BDF8));
  EXPECT_TRUE(screen->findChild<QLabel*>(u"otNoRooms"_s)->isVisible());
}

TEST_F(OtBoardTest, MilestoneTimesShowInLocalTime) {
  // A fixed offset of three hours keeps the expected times independent of the zone of the machine
  // running the test.
  const QTimeZone threeAhead = QTimeZone(3 * 3600);
  struct Case {
    Json value;
    QString shown;
  };
  // The first three values are the same minute: 07:05 UTC plus three hours is 10:05, and 09:05 at
  // +02:00 is 07:05 UTC again. Empty or unreadable text, null and a number all give the
  // placeholder instead of an error.
  const Case cases[] = {{"2026-03-04T07:05:00Z", u"10:05"_s},
                        {"2026-03-04T07:05:00.123456+00:00", u"10:05"_s},
                        {"2026-03-04T09:05:00+02:00", u"10:05"_s},
                        {"", u"--:--"_s},
                        {"soon", u"--:--"_s},
                        {nullptr, u"--:--"_s},
                        {42, u"--:--"_s}};
  for (const Case& c : cases) {
    EXPECT_EQ(formatMilestoneTime(c.value, threeAhead), c.shown) << dumpCompact(c.value);
  }
}

// The report is addressed by surgery_case_id, not by the id of the board entry. The second case
// has only id 502, so it opens report 0 under the default name "Surgery Case".
TEST_F(OtBoardTest, ReportButtonOpensTheCaseReportOnTop) {
  server.on("GET", reportPath(3), Reply::success(ServerJson::object()));
  server.on("GET", reportPath(0), Reply::success(ServerJson::object()));
  auto* screen = showBoard(
      board(ServerJson::array(),
            {{{"id", 501}, {"surgery_case_id", 3}, {"surgery_name", "Hernia"}}, {{"id", 502}}}));
  // Puts the router on the board's own route first, so the report opens above it and pop() has a
  // page to return to.
  router.go(u"/hospital/ot-board"_s);
  ASSERT_EQ(screen->caseCards().size(), 2u);
  screen->caseCards()[0]->reportButton()->click();
  EXPECT_EQ(router.location(), u"/doctor/surgeries/3/operative-report"_s);
  EXPECT_EQ(router.currentPage().arguments.text(u"caseName"_s), u"Hernia"_s);
  router.pop();
  // The cards are awaited again after the return, since the next line indexes the second one.
  ASSERT_TRUE(test::waitUntil([&] { return screen->caseCards().size() == 2u; }));
  screen->caseCards()[1]->reportButton()->click();
  EXPECT_EQ(router.location(), u"/doctor/surgeries/0/operative-report"_s);
  EXPECT_EQ(router.currentPage().arguments.text(u"caseName"_s), u"Surgery Case"_s);
}

// Runs the screen inside the shell instead of through showBoard, because the floating button's
// place beside the hub is part of what is tested. The board reply must therefore be scripted here.
TEST_F(OtBoardTest, TheScheduleButtonBesideTheCollapsedHubOpensTheBookingSheet) {
  server.on("GET", kBoardPath, Reply::success(board(ServerJson::array(), ServerJson::array())));
  ScreenRegistry shown;
  // The router comes from the shell's context, while the notifier stays the fixture's, so the
  // screen still talks to the loopback server.
  shown.add(u"OtBoardScreen"_s, [this](const ScreenContext& context) {
    return new OtBoardScreen(context.router, operations.get());
  });
  test::expectFloatingButtonOpensSheet<ScheduleSurgeryDialog>(
      shown, ShellUser{u"Dr. Huda Saleh"_s, u"SURGEON"_s, u"14"_s, u"hospital"_s},
      u"/hospital/ot-board"_s, u"otScheduleSurgery"_s, &setLanguage);
}

TEST_F(OtBoardTest, ChipTapsRecordTheMilestoneAndClosureAsksFirst) {
  test::ScopedHaptics haptics;
  const QString path = u"/api/hospital/surgery/milestone/501/"_s;
  // The delay keeps the write under way long enough for the disabled chip to be observed below.
  server.on("POST", path, Reply::success({{"id", 501}}).after(std::chrono::milliseconds(100)));
  // Anaesthesia and incision are both recorded, which is what makes chip 3 active and so tappable.
  auto* screen =
      showBoard(board(ServerJson::array(), {{{"id", 501},
                                             {"anesthesia_start", "2026-03-04T07:05:00Z"},
                                             {"incision_time", "2026-03-04T07:20:00Z"}}}));
  // Closure: a haptic pulse and the confirmation; Cancel sends nothing.
  screen->caseCards()[0]->chip(3)->click();
  // The pulse belongs to the tap itself: it has played before the confirmation is answered.
  EXPECT_EQ(haptics->played.size(), 1u);
  CaseClosureConfirmation* confirmation = openConfirmation();
  ASSERT_NE(confirmation, nullptr);
  confirmation->cancelButton()->click();
  flushDeletes();
  EXPECT_TRUE(server.received("POST", path).isEmpty());

  screen->caseCards()[0]->chip(3)->click();
  confirmation = openConfirmation();
  ASSERT_NE(confirmation, nullptr);
  confirmation->confirmButton()->click();
  // While it is written the chip cannot be tapped again.
  ASSERT_TRUE(test::waitUntil([&] { return !screen->caseCards()[0]->chip(3)->isEnabled(); }));
  // The first GET was showBoard's; the second is the reload that follows a successful write.
  ASSERT_TRUE(test::waitUntil([&] { return server.received("GET", kBoardPath).size() == 2; }));
  const auto posts = server.received("POST", path);
  // One post in total, although the chip was tapped twice: only the confirmed tap sends.
  ASSERT_EQ(posts.size(), 1);
  EXPECT_EQ(posts[0].json()["milestone"], "closure_time");
  EXPECT_TRUE(messages->texts().contains(u"Intra-op milestone recorded."_s));
}

TEST_F(OtBoardTest, RefusedMilestoneShowsTheServersMessageInRed) {
  const QString path = u"/api/hospital/surgery/milestone/501/"_s;
  // The refusal arrives with HTTP status 200, so it is the "error" in the body that marks it as
  // failed.
  server.on("POST", path,
            Reply::json(200, {{"status", "error"}, {"message", "Milestone already recorded."}}));
  // With no milestones recorded, chip 1 is the active one, and unlike closure it sends without
  // asking.
  auto* screen = showBoard(board(ServerJson::array(), {{{"id", 501}}}));
  screen->caseCards()[0]->chip(1)->click();
  ASSERT_TRUE(test::waitUntil([&] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->last().text, u"Milestone already recorded."_s);
  EXPECT_EQ(messages->last().background, errorMessageColor());
  // A write the server has refused must not be queued for later, in contrast to one made offline.
  EXPECT_TRUE(outbox->writes.empty());
}

TEST_F(OtBoardTest, EachNewMessageShowsOnceInGreen) {
  auto* screen = showBoard(board(ServerJson::array(), ServerJson::array()));
  // Set only after the first load; the channel picks it up at the next write.
  offline = true;
  test::await(operations->recordMilestone(501, u"anesthesia_start"_s));
  EXPECT_EQ(messages->texts(), QStringList{write_texts::queued.en});
  EXPECT_EQ(messages->last().background, QColor(0x16C60C));
  // The message is dropped from the state once shown. If it stayed, the next state change could
  // show it a second time.
  EXPECT_FALSE(operations->state().message.has_value());
  // A change that keeps no new message shows nothing; the same text set
  // again after it was dropped shows again.
  test::await(operations->loadOtBoard());
  // The reload changes the state twice, into loading and out of it, yet the count stays at one.
  EXPECT_EQ(messages->shown.size(), 1u);
  test::await(operations->recordMilestone(501, u"incision_time"_s));
  // Both queued messages have the same text, so only the count can tell that the second was shown.
  EXPECT_EQ(messages->shown.size(), 2u);
  EXPECT_NE(screen, nullptr);
}

TEST_F(OtBoardTest, ALoadWithRoomsOnTheBoardKeepsThemVisible) {
  auto* screen = showBoard(board({otRoom(1, "OT-1", "sterile")}, ServerJson::array()));
  // Replaces the immediate reply with a slow one, leaving time to look at the screen while the
  // load is still running.
  server.on("GET", kBoardPath,
            Reply::success(board({otRoom(1, "OT-1", "sterile")}, ServerJson::array()))
                .after(std::chrono::milliseconds(200)));
  auto load = operations->loadOtBoard();
  EXPECT_TRUE(operations->state().isLoading);
  // Loading alone does not bring up the ring: the room already on the board keeps its place.
  EXPECT_FALSE(screen->showsProgress());
  test::await(std::move(load));

  // A first load with nothing on the board shows the progress ring alone.
  HospitalOperationsNotifier fresh(
      {.channel = {.client = client, .outbox = outbox, .session = &session}});
  // Declared after the notifier it uses, so it is destroyed before it at the end of the test.
  OtBoardScreen empty(router, &fresh);
  auto second = fresh.loadOtBoard();
  EXPECT_TRUE(empty.showsProgress());
  test::await(std::move(second));
  EXPECT_FALSE(empty.showsProgress());
}

// --- the booking sheet ---------------------------------------------------------

class ScheduleSurgeryTest : public OtBoardTest {
 protected:
  // Scripts the three lists the sheet loads: doctors, packages and, from the board, the rooms.
  // These tests do not call showBoard, so the first board GET is the sheet's own.
  void SetUp() override {
    OtBoardTest::SetUp();
    server.on(
        "GET", u"/api/catalog/doctors/"_s,
        Reply::success(
            {{{"id", 7}, {"full_name", "Omar Nasser"}, {"specialization", "General Surgery"}}}));
    server.on(
        "GET", u"/api/finance/surgery-packages/"_s,
        Reply::success(
            {{{"id", 41}, {"name", "Cholecystectomy package"}, {"total_default_price", 450000}}}));
    server.on("GET", kBoardPath,
              Reply::success(board({otRoom(2, "OT-2", "sterile")}, ServerJson::array())));
  }

  // Opens the sheet the way the app does and returns once its lists have finished loading, whether
  // or not they succeeded. The result may be null, so callers assert on it before use.
  ScheduleSurgeryDialog* open() {
    openScheduleSurgerySheet(&window, surgeries(), operations.get());
    auto* dialog = openSheet<ScheduleSurgeryDialog>();
    EXPECT_NE(dialog, nullptr);
    if (dialog) {
      EXPECT_TRUE(test::waitUntil([&] { return !dialog->isLoadingLookups(); }));
    }
    return dialog;
  }

  // Qt emits activated only when the user picks an entry, not on setCurrentIndex, so the signal is
  // sent by hand to reach the dialog's handling of a choice.
  static void choose(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
  }

  // What picking a suggestion does: the name in the field and the
  // patient's map reported.
  static void pickPatient(ScheduleSurgeryDialog* dialog) {
    dialog->patientField()->lineEdit()->setText(u"Huda Saleh"_s);
    // The patient_id in this map is what the booking sends; the text in the field only names the
    // patient.
    Q_EMIT dialog->patientField()->patientSelected(
        Json{{"patient_id", "P-100"}, {"full_name", "Huda Saleh"}});
  }

  // Reads the request bodies afresh on each call, so it can be polled while a booking is on its
  // way.
  std::vector<ServerJson> bookings() const { return posted(u"/api/finance/surgery-cases/"_s); }
};

// The procedure and the notes are typed with spaces around them, and the expected body has them
// trimmed.
TEST_F(ScheduleSurgeryTest, BookingSendsTheFormInOrderAndReloadsTheBoard) {
  server.on("POST", u"/api/finance/surgery-cases/"_s, Reply::success({{"id", 101}}));
  ScheduleSurgeryDialog* dialog = open();
  ASSERT_NE(dialog, nullptr);
  // The labels may carry invisible direction marks, which are removed before comparing.
  EXPECT_EQ(test::withoutBidiMarks(dialog->surgeonField()->itemText(0)),
            u"Dr. Omar Nasser (General Surgery)"_s);
  EXPECT_EQ(test::withoutBidiMarks(dialog->packageField()->itemText(0)),
            u"Cholecystectomy package (450,000 YER)"_s);
  EXPECT_EQ(test::withoutBidiMarks(dialog->roomField()->itemText(0)), u"OT-2 [STERILE]"_s);
  pickPatient(dialog);
  dialog->procedureField()->setText(u"  Appendectomy "_s);
  choose(dialog->surgeonField(), 0);
  dialog->notesField()->setPlainText(u" Fasting from midnight "_s);
  dialog->submitButton()->click();
  // Submitting is set within the click itself, before any reply can arrive.
  EXPECT_TRUE(dialog->isSubmitting());
  ASSERT_TRUE(test::waitUntil([&] { return bookings().size() == 1; }));
  // A successful booking closes the sheet, so the dialog pointer must not be used from here on.
  ASSERT_TRUE(test::waitUntil([&] { return !openSheet<ScheduleSurgeryDialog>(); }));

  // The date was left alone, so it is the default, tomorrow. Package and room were not chosen and
  // are sent as null, not left out.
  const ServerJson expected{
      {"patient_id", "P-100"},
      {"surgeon_id", 7},
      {"name", "Appendectomy"},
      {"date_of_surgery", toStd(todayOnThisMachine().addDays(1).toString(Qt::ISODate))},
      {"status", "planned"},
      {"package_id", nullptr},
      {"ot_room_id", nullptr},
      {"preop_notes", "Fasting from midnight"}};
  EXPECT_EQ(bookings()[0], expected);
  EXPECT_EQ(bookings()[0].dump(), expected.dump());  // key order too
  EXPECT_EQ(messages->last().text, ScheduleSurgeryDialog::bookedText().en);
  EXPECT_EQ(messages->last().background, successMessageColor());
  // The sheet's own lookup was the first GET; the second is the reload after the booking.
  ASSERT_TRUE(test::waitUntil([&] { return server.received("GET", kBoardPath).size() == 2; }));
}

TEST_F(ScheduleSurgeryTest, PackageReplacesTheTypedNameAndChoicesAreSent) {
  test::ScopedDateTimePicker picker;
  server.on("POST", u"/api/finance/surgery-cases/"_s, Reply::success({{"id", 101}}));
  ScheduleSurgeryDialog* dialog = open();
  ASSERT_NE(dialog, nullptr);
  dialog->procedureField()->setText(u"Typed name"_s);
  // Picking a package overwrites the name typed just before it, and the package's name is what
  // gets booked.
  choose(dialog->packageField(), 0);
  EXPECT_EQ(dialog->procedureField()->text(), u"Cholecystectomy package"_s);
  choose(dialog->roomField(), 0);
  choose(dialog->surgeonField(), 0);
  pickPatient(dialog);

  const QDate today = todayOnThisMachine();
  picker->dates.push_back(today.addDays(5));
  dialog->dateButton()->click();
  ASSERT_EQ(picker->dateRequests.size(), 1u);
  // The picker starts at the current choice and allows today up to 90 days ahead. If today were
  // 2026-03-04, it would open on 03-05 and end at 06-02.
  EXPECT_EQ(picker->dateRequests[0], (DatePickRequest{today.addDays(1), today, today.addDays(90)}));
  EXPECT_EQ(test::withoutBidiMarks(dialog->dateButton()->text()),
            today.addDays(5).toString(Qt::ISODate));
  dialog->dateButton()->click();  // cancelled: the choice stays
  EXPECT_EQ(dialog->scheduledDate(), today.addDays(5));

  dialog->submitButton()->click();
  ASSERT_TRUE(test::waitUntil([&] { return bookings().size() == 1; }));
  EXPECT_EQ(bookings()[0]["name"], "Cholecystectomy package");
  EXPECT_EQ(bookings()[0]["package_id"], 41);
  EXPECT_EQ(bookings()[0]["ot_room_id"], 2);
  EXPECT_EQ(bookings()[0]["date_of_surgery"], toStd(today.addDays(5).toString(Qt::ISODate)));
}

TEST_F(ScheduleSurgeryTest, MissingEntriesAreReportedAndNothingIsSent) {
  ScheduleSurgeryDialog* dialog = open();
  ASSERT_NE(dialog, nullptr);
  dialog->submitButton()->click();  // nothing filled: the form reports its fields
  // isVisibleTo asks whether the label would show if the dialog did, so the result does not depend
  // on the sheet being on screen at that moment.
  EXPECT_TRUE(dialog->findChild<QLabel*>(u"scheduleSurgeryProcedureError"_s)->isVisibleTo(dialog));
  EXPECT_TRUE(dialog->findChild<QLabel*>(u"scheduleSurgerySurgeonError"_s)->isVisibleTo(dialog));

  // A typed patient text passes the field, but no patient was picked.
  dialog->patientField()->lineEdit()->setText(u"Huda"_s);
  dialog->procedureField()->setText(u"Appendectomy"_s);
  choose(dialog->surgeonField(), 0);
  dialog->submitButton()->click();
  // Exactly one message: the first submit marked its fields in the form and showed no message, and
  // only the second, with a name but no picked patient, led to this one.
  EXPECT_EQ(messages->texts(), QStringList{ScheduleSurgeryDialog::bothRequiredText().en});
  EXPECT_TRUE(bookings().empty());
}

TEST_F(ScheduleSurgeryTest, FailuresAndRefusalsKeepTheSheetOpen) {
  struct Case {
    const char* name;
    Reply reply;
    QString shown;
  };
  // A refusal can come inside a 200 reply or as an error status; either way the user sees the same
  // prefix followed by the server's text.
  const Case cases[] = {
      {"refused in the reply",
       Reply::json(200, {{"status", "error"}, {"message", "Room is booked that day."}}),
       u"Booking Error: Room is booked that day."_s},
      {"refused by status", Reply::error(400, u"Patient not found."_s),
       u"Booking Error: Patient not found."_s},
  };
  ScheduleSurgeryDialog* dialog = open();
  ASSERT_NE(dialog, nullptr);
  pickPatient(dialog);
  dialog->procedureField()->setText(u"Appendectomy"_s);
  choose(dialog->surgeonField(), 0);
  // The form is filled once, before the loop, so each further round also shows that a failure
  // keeps the entries and allows another submit.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the wait below would be satisfied by the previous round's message.
    messages->clear();
    server.on("POST", u"/api/finance/surgery-cases/"_s, c.reply);
    dialog->submitButton()->click();
    EXPECT_TRUE(dialog->isSubmitting());
    ASSERT_TRUE(test::waitUntil([&] { return !messages->shown.empty(); }));
    EXPECT_EQ(messages->last().text, c.shown);
    EXPECT_EQ(messages->last().background, errorMessageColor());
    EXPECT_FALSE(dialog->isSubmitting());
    // Comparing pointers shows that it is the same sheet, not a new one opened in its place.
    EXPECT_EQ(openSheet<ScheduleSurgeryDialog>(), dialog);
  }
  // No answer: the prefix and the failure's text.
  messages->clear();
  server.on("POST", u"/api/finance/surgery-cases/"_s, Reply::drop());
  dialog->submitButton()->click();
  // The client's retries wait on the fixture's clock.
  ASSERT_TRUE(test::waitUntil([&] {
    // Each poll moves the clock on five seconds, so the retry delays run out without the test
    // really waiting for them.
    clock.advance(std::chrono::seconds(5));
    return !messages->shown.empty();
  }));
  EXPECT_TRUE(messages->last().text.startsWith(ScheduleSurgeryDialog::errorPrefix().en));
  // The message must be longer than the prefix, so some description of the failure follows it. Its
  // wording is left open.
  EXPECT_GT(messages->last().text.size(), ScheduleSurgeryDialog::errorPrefix().en.size());
  EXPECT_EQ(openSheet<ScheduleSurgeryDialog>(), dialog);
}

TEST_F(ScheduleSurgeryTest, AFailedListLeavesAllThreeEmpty) {
  // Overrides the reply from SetUp. Only the packages fail; doctors and rooms are still answered
  // normally.
  server.on("GET", u"/api/finance/surgery-packages/"_s, Reply::error(500, u"Down"_s));
  ScheduleSurgeryDialog* dialog = open();
  ASSERT_NE(dialog, nullptr);
  // The three lists are taken together or not at all, so the doctor and the room that did arrive
  // are not offered either.
  EXPECT_TRUE(dialog->surgeons().empty());
  EXPECT_TRUE(dialog->packages().empty());
  EXPECT_TRUE(dialog->rooms().empty());
  // The combo boxes must agree with the lists and offer no entry to choose.
  EXPECT_EQ(dialog->surgeonField()->count(), 0);
  EXPECT_EQ(dialog->roomField()->count(), 0);
}

}  // namespace
}  // namespace hc
