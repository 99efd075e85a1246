// The shift screens' button actions, driven through the hooks a screen
// lends them: what is read, what is shown, and nothing after the screen went.

#include "features/finance/state/shift_actions.h"
#include "features/finance/state/cashier_shifts_notifier.h"
#include "features/finance/state/finance_notifier.h"
#include "finance_fixture.h"

#include <map>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;

// A screen without widgets: field texts to hand out, and a record of calls.
struct FakeShiftScreen {
  // Stands for the screen's lifetime. It is a separate object so that a test can destroy it while
  // the record of calls stays readable.
  std::unique_ptr<QObject> object = std::make_unique<QObject>();
  // A field that was never set reads as an empty string, since operator[] inserts one.
  std::map<ShiftField, QString> fields;
  QStringList calls;  // "busy", "idle", "dialog", "screen", "green: ...", "red: ..."

  // The hooks capture this struct by pointer, so it must outlive every action started with them,
  // including one whose screen object has been reset.
  ShiftScreen hooks() {
    ShiftScreen s;
    s.screen = object.get();
    s.fieldText = [this](ShiftField f) { return fields[f]; };
    s.setBusy = [this](bool busy) { calls << (busy ? u"busy"_s : u"idle"_s); };
    s.showMessage = [this](const ShiftMessage& m) {
      calls << (m.success ? u"green: "_s : u"red: "_s) + m.text;
    };
    s.closeDialog = [this] { calls << u"dialog"_s; };
    s.closeScreen = [this] { calls << u"screen"_s; };
    return s;
  }
};

class ShiftActionsTest : public test::FinanceFixture {
 protected:
  // Both notifiers work over the same finance object of the fixture; opening and closing go
  // through this one, reconciling through the one below.
  FinanceNotifier finances{finance};
  CashierShiftsNotifier shifts{ledger, finance};
  FakeShiftScreen screen;
};

TEST_F(ShiftActionsTest, OpeningReadsTheFloatAndShowsTheOutcomeInTheScreensLanguage) {
  offline = true;
  screen.fields[ShiftField::startingFloat] = u" 5,000.50 "_s;
  // The last argument picks the language, false for English and true for Arabic.
  test::await(submitOpenShift(finances, screen.hooks(), false));
  // Queued: said so, never "opened".
  EXPECT_EQ(screen.calls,
            (QStringList{u"busy"_s, u"green: "_s + write_texts::queued.en, u"idle"_s}));
  // The blanks and the thousands comma are dropped on reading: " 5,000.50 " becomes the number
  // 5000.5, not a text.
  EXPECT_EQ(outbox->writes.at(0).payload["starting_cash"], 5000.5);

  // Posted: the open's own text.
  offline = false;
  screen.calls.clear();
  // Answers a single post, which leaves the path free for the refusal set up further down.
  server.once("POST", "/api/hospital/cashier/shifts/", Reply::success({{"id", 3}}));
  test::await(submitOpenShift(finances, screen.hooks(), false));
  EXPECT_EQ(screen.calls,
            (QStringList{u"busy"_s, u"green: ✅ Shift opened successfully!"_s, u"idle"_s}));

  // A refusal is shown as the failure it is, never in green.
  offline = false;
  screen.calls.clear();
  server.on("POST", "/api/hospital/cashier/shifts/",
            Reply::error(403, QStringLiteral("Cashiers only.")));
  screen.fields[ShiftField::startingFloat] = u"abc"_s;  // unreadable: 0
  test::await(submitOpenShift(finances, screen.hooks(), true));
  EXPECT_EQ(screen.calls, (QStringList{u"busy"_s, u"red: Cashiers only."_s, u"idle"_s}));
  EXPECT_EQ(server.received("POST", "/api/hospital/cashier/shifts/").last().json()["starting_cash"],
            0.0);
}

TEST_F(ShiftActionsTest, ClosingClosesTheDialogFirstAndTrimsTheNotes) {
  // Puts shift 7 in the cache as the active one before it is closed by its id.
  cache().put(finance_cache::activeShift, Json{{"id", 7}});
  server.on("POST", "/api/hospital/cashier/shifts/7/close/", Reply::success({{"id", 7}}));
  screen.fields[ShiftField::countedCash] = u"17500"_s;
  screen.fields[ShiftField::notes] = u"  counted twice \n"_s;
  test::await(submitCloseShift(finances, screen.hooks(), 7, true));
  // Closing reports neither busy nor idle: the dialog goes first and the outcome is shown after
  // it, so the message does not depend on the dialog still being there.
  EXPECT_EQ(screen.calls,
            (QStringList{u"dialog"_s, u"green: تم إغلاق الوردية وترحيل التسوية بنجاح."_s}));
  EXPECT_EQ(
      server.received("POST", "/api/hospital/cashier/shifts/7/close/")[0].json(),
      (test::ServerJson{
          {"counted_cash", 17500.0}, {"notes", "counted twice"}, {"offline_id", "offline-1"}}));

  // Queued: the queued text in the screen's language.
  offline = true;
  screen.calls.clear();
  cache().put(finance_cache::activeShift, Json{{"id", 8}});
  test::await(submitCloseShift(finances, screen.hooks(), 8, true));
  EXPECT_EQ(screen.calls, (QStringList{u"dialog"_s, u"green: "_s + write_texts::queued.ar}));
}

TEST_F(ShiftActionsTest, ReconcilingClosesTheScreenOnlyOnSuccess) {
  // No shift has been loaded yet, so the first try must stop at a message: nothing is sent and the
  // screen stays open.
  screen.fields[ShiftField::countedCash] = u"4999.99"_s;
  screen.fields[ShiftField::notes] = u" as typed "_s;
  test::await(submitShiftReconcile(shifts, screen.hooks(), false));
  EXPECT_EQ(screen.calls, (QStringList{u"red: "_s + shift_action_texts::noShiftToReconcile.en}));
  EXPECT_TRUE(server.received().isEmpty());

  server.on("GET", "/api/hospital/cashier/shifts/",
            Reply::success({{"id", 31}, {"starting_cash", "5000.00"}}));
  test::await(shifts.loadActiveShift());
  // The refusal is used up by the first post, and the same path can then succeed on the retry. The
  // screen is not closed here, which keeps the typed fields for that retry.
  server.once("POST", "/api/finance/shifts/31/reconcile/", Reply::error(500, "Ledger locked"));
  screen.calls.clear();
  test::await(submitShiftReconcile(shifts, screen.hooks(), false));
  EXPECT_EQ(screen.calls, (QStringList{u"red: Ledger locked"_s}));

  server.on("POST", "/api/finance/shifts/31/reconcile/",
            Reply::success({{"journal_entry_number", "JV-RECON-000031"}}));
  screen.calls.clear();
  test::await(submitShiftReconcile(shifts, screen.hooks(), false));
  EXPECT_EQ(screen.calls,
            (QStringList{u"green: Shift reconciled & closed successfully"_s, u"screen"_s}));
  // Unlike the close, the reconcile sends the notes with their outer blanks. The id is the second
  // one because the refused post before it had already used a number.
  EXPECT_EQ(
      server.received("POST", "/api/finance/shifts/31/reconcile/").last().json(),
      (test::ServerJson{
          {"actual_cash_counted", 4999.99}, {"notes", " as typed "}, {"offline_id", "offline-2"}}));

  // Queued: the queued text, and the screen closes as the shift is closed here.
  test::await(shifts.loadActiveShift());
  // The reload just above has to run while still online: the server goes on answering with shift
  // 31, which gives the queued reconcile a shift to work on.
  offline = true;
  screen.calls.clear();
  test::await(submitShiftReconcile(shifts, screen.hooks(), true));
  EXPECT_EQ(screen.calls, (QStringList{u"green: "_s + write_texts::queued.ar, u"screen"_s}));
}

TEST_F(ShiftActionsTest, AScreenThatWentMeanwhileIsLeftAlone) {
  // The delay keeps the reply away long enough for the screen object to be destroyed while the
  // post is under way.
  server.on("POST", "/api/hospital/cashier/shifts/",
            Reply::success({{"id", 2}}).after(std::chrono::milliseconds(30)));
  // Not awaited at once: the action runs up to its first wait, with "busy" already recorded, and
  // control comes back here.
  auto running = submitOpenShift(finances, screen.hooks(), false);
  screen.object.reset();
  test::await(std::move(running));
  // No message and no "idle" follow, because every hook after the reply would touch a screen that
  // is gone.
  EXPECT_EQ(screen.calls, (QStringList{u"busy"_s}));
  // The write itself is not abandoned: the notifier outlives the screen and still takes the opened
  // shift into its state.
  EXPECT_EQ(shiftIdOf(*finances.state().activeShift), 2);
}

}  // namespace
}  // namespace hc
