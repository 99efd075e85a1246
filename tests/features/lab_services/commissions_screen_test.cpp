// The referral commission ledger and its batch settlement against the
// loopback server: the reply shapes, the row texts, the error view, and the
// settlement's refusals and result; with the two reply text printers.

#include "features/lab_services/ui/commissions_screen.h"

#include "features/lab_services/data/commissions_repository.h"
#include "features/lab_services/data/lab_reply_text.h"
#include "features/lab_services/ui/commission_settle_dialog.h"
#include "lab_services_test_fixture.h"
#include "shell/widgets/ui/lazy_list_view.h"

#include <QLabel>
#include <QPushButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Follows commission ledger lines from the server's reply to the cards on screen, and a batch
// settlement from the dialog's fields to the request and its outcome. The fixture takes the
// repository from the service locator; show() registers a ledger reply and builds the screen on
// it, while openDialog() opens the settlement dialog without a screen. Results are read from the
// widgets by object name, from the recorded messages and from the bodies the server received.
// Loading and settling are asynchronous, so each test waits for a visible effect before it checks.
const QString kLedgers = u"/api/lis/commissions/ledgers/"_s;
const QString kSettle = u"/api/lis/commissions/ledgers/settle-batch/"_s;

// The plain form drops the quotes and writes everything on one line, while the indented form is
// real JSON with two spaces a level. Both keep the keys in the order of the reply: "b" stays
// before "a". The number 1.0 keeps its decimal and does not become 1.
TEST(LabReplyText, PlainAndIndentedFormsKeepOrderAndNesting) {
  const Json reply = parseJson(R"({"status": "success", "settled": 3, "rate": 12.5,
      "lines": [1, "a", {"paid": true, "note": null}], "empty": {}})");
  EXPECT_EQ(plainReplyText(reply),
            u"{status: success, settled: 3, rate: 12.5, lines: [1, a, {paid: true, note: null}],"
            u" empty: {}}"_s);
  EXPECT_EQ(plainReplyText(Json::array()), u"[]"_s);
  EXPECT_EQ(indentedJsonText(parseJson(R"({"b": {"x": [1.0]}, "a": 1})")),
            u"{\n  \"b\": {\n    \"x\": [\n      1.0\n    ]\n  },\n  \"a\": 1\n}"_s);
}

class CommissionsTest : public test::LabServicesTest {
 protected:
  std::shared_ptr<CommissionsRepository> commissions() {
    return serviceLocator().get<CommissionsRepository>();
  }
  // The reply is registered before the screen exists, so that its first load already finds it. The
  // screen is a child of the window, which owns it.
  CommissionsScreen* show(Reply reply) {
    server.on("GET", kLedgers, std::move(reply));
    auto* screen = new CommissionsScreen(commissions(), &window);
    screen->setGeometry(window.rect());
    screen->show();
    EXPECT_TRUE(test::waitUntil([screen] { return !screen->isLoading(); }));
    return screen;
  }
  // The lazy list builds its cards after the load, so the wait is for the expected number of
  // cards. If that number is never reached, the last cards found are returned, and the caller has
  // to check the size before indexing.
  std::vector<QWidget*> cards(CommissionsScreen* screen, size_t expected) {
    auto* list = screen->findChild<LazyListView*>(u"commissionList"_s);
    std::vector<QWidget*> found;
    test::waitUntil([&] {
      found = slotCards(*list);
      return found.size() == expected;
    });
    return found;
  }
  static QString text(QWidget* card, const QString& name) {
    auto* label = card->findChild<QLabel*>(name);
    return label ? label->text() : u"<none>"_s;
  }
  CommissionSettleDialog* openDialog() {
    openCommissionSettleDialog(&window, commissions(), false);
    return child<CommissionSettleDialog>(u"commissionSettleDialog"_s);
  }
};

TEST_F(CommissionsTest, EveryListShapeGivesTheSameEntriesAndOtherShapesNone) {
  // The second line carries its id and its amount as text, so every list shape also proves that
  // "17" is read as 17 and "12.5" as 12.5.
  const ServerJson lines = ServerJson::array(
      {{{"id", 1}, {"doctor_name", "Dr. A"}}, {{"id", "17"}, {"commission_earned", "12.5"}}});
  struct Case {
    const char* name;
    ServerJson body;
    size_t count;
  };
  // An object under "data" does not hide a list under "results". Text, a number or an object
  // without a list gives no entries and does not throw.
  const std::vector<Case> cases{
      {"bare list", lines, 2},
      {"data list", {{"data", lines}}, 2},
      {"results list", {{"results", lines}}, 2},
      {"data object beside results", {{"data", ServerJson::object()}, {"results", lines}}, 2},
      {"text", "ledger", 0},
      {"number", 7, 0},
      {"object without lists", {{"data", nullptr}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Registering the same path again replaces the previous reply, so each case gets its own body.
    server.on("GET", kLedgers, Reply::json(200, c.body));
    const auto entries = test::await(commissions()->fetchLedgers());
    ASSERT_EQ(entries.size(), c.count);
    if (c.count == 2) {
      EXPECT_EQ(entries[0].doctorName, u"Dr. A"_s);
      EXPECT_EQ(entries[1].id, 17);
      EXPECT_EQ(entries[1].commissionEarned, 12.5);
    }
  }
}

TEST_F(CommissionsTest, RowsShowDefaultsCutRequisitionsAndShortestAmounts) {
  CommissionsScreen* screen = show(Reply::json(
      200,
      ServerJson::array({{{"id", "x"},
                          {"requisition_number", "REQ-2026"},
                          {"total_requisition_revenue", 1500},
                          {"commission_earned", "12.5"},
                          {"currency", nullptr}},
                         {{"id", 2},
                          {"doctor_name", "Dr. Huda"},
                          {"requisition_number", "REQ-20261"},
                          {"total_requisition_revenue", "200.25"},
                          {"commission_earned", 12.5},
                          {"currency", "USD"},
                          {"is_paid_out", true}},
                         {{"id", 3}, {"commission_earned", "lots"}, {"is_paid_out", "true"}}})));
  ASSERT_EQ(screen->entries().size(), 3u);
  // The id "x" cannot be read as a number and becomes 0; the row is still shown.
  EXPECT_EQ(screen->entries()[0].id, 0);
  const std::vector<QWidget*> shown = cards(screen, 3);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(text(shown[0], u"commissionDoctor"_s), u"Doctor"_s);
  // Requisition numbers are cut to eight characters. "REQ-2026" has exactly eight and stays whole,
  // while "REQ-20261" in the second row loses its last digit and reads the same.
  EXPECT_EQ(text(shown[0], u"commissionRequisition"_s), u"Req: REQ-2026"_s);
  // A whole amount is shown with one decimal, 1500 as 1500.0, and 200.25 keeps both of its own. A
  // null currency falls back to YER.
  EXPECT_EQ(text(shown[0], u"commissionBill"_s), u"Bill: 1500.0 YER"_s);
  EXPECT_EQ(text(shown[0], u"commissionEarned"_s), u"+12.5 YER"_s);
  EXPECT_EQ(text(shown[0], u"commissionChip"_s), u"PENDING"_s);
  EXPECT_EQ(text(shown[1], u"commissionRequisition"_s), u"Req: REQ-2026"_s);
  EXPECT_EQ(text(shown[1], u"commissionBill"_s), u"Bill: 200.25 USD"_s);
  EXPECT_EQ(text(shown[1], u"commissionEarned"_s), u"+12.5 USD"_s);
  EXPECT_EQ(text(shown[1], u"commissionChip"_s), u"SETTLED"_s);
  // An unreadable amount is 0 and a flag in text is not paid out.
  EXPECT_EQ(text(shown[2], u"commissionEarned"_s), u"+0.0 YER"_s);
  EXPECT_EQ(text(shown[2], u"commissionChip"_s), u"PENDING"_s);
}

TEST_F(CommissionsTest, AFailedLoadShowsTheErrorWithRetryAndAReplyOfAnotherShapeTheEmptyPage) {
  CommissionsScreen* screen = show(Reply::error(500, u"down"_s));
  ASSERT_TRUE(screen->error().has_value());
  auto* error = child(u"commissionsError"_s);
  EXPECT_TRUE(error->isVisible());
  EXPECT_EQ(child<QLabel>(u"commissionsErrorText"_s)->text(), *screen->error());
  EXPECT_FALSE(screen->error()->isEmpty());

  server.on("GET", kLedgers, Reply::json(200, "not a ledger"));
  click(u"commissionsErrorRetry"_s);
  // Waiting for the second request first proves that the retry button really asked the server
  // again. Only then does the end of loading belong to the retry.
  ASSERT_TRUE(test::waitUntil([&] { return server.received("GET", kLedgers).size() == 2u; }));
  ASSERT_TRUE(test::waitUntil([screen] { return !screen->isLoading(); }));
  // A reply of status 200 that is no ledger counts as an empty ledger, not as a failure, and it
  // clears the error of the first load.
  EXPECT_FALSE(screen->error().has_value());
  EXPECT_TRUE(child(u"commissionsEmpty"_s)->isVisible());
  EXPECT_EQ(child<QLabel>(u"commissionsEmptyText"_s)->text(), u"No commission records found."_s);
}

TEST_F(CommissionsTest, ASettlementSendsTheTrimmedDoctorAndShowsTheResult) {
  server.on("POST", kSettle, Reply::json(200, {{"status", "success"}, {"settled", 3}}));
  CommissionSettleDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  type(u"settleDoctorId"_s, u" 12 "_s);
  type(u"settleEndDate"_s, u" 2026-06-30 "_s);
  click(u"postDisbursementButton"_s);
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  // The doctor's id is typed as " 12 " and sent as the number 12. The start date was not touched,
  // so the dialog's own initial value is sent.
  const std::vector<ServerJson> expected{
      {{"doctor_id", 12}, {"start_date", "2026-01-01"}, {"end_date", "2026-06-30"}}};
  EXPECT_EQ(bodies("POST", kSettle), expected);
  EXPECT_EQ(messages->texts(), QStringList{u"Settlement Result: {status: success, settled: 3}"_s});
  // The message belongs to the window and not to the dialog, because the dialog goes away after a
  // successful settlement.
  EXPECT_EQ(messages->shown.back().context, &window);
  EXPECT_TRUE(test::waitUntil(
      [this] { return child<CommissionSettleDialog>(u"commissionSettleDialog"_s) == nullptr; }));
}

TEST_F(CommissionsTest, ABadDoctorIdOrARefusalKeepsTheDialogAndSaysWhy) {
  CommissionSettleDialog* dialog = openDialog();
  type(u"settleDoctorId"_s, u"12a"_s);
  click(u"postDisbursementButton"_s);
  // "12a" is refused as a whole rather than read as 12. The message is there right after the
  // click, so no wait is needed.
  EXPECT_EQ(messages->texts(), QStringList{u"The doctor ID must be a whole number."_s});
  EXPECT_EQ(messages->last().background, QColor(0xF4, 0x92, 0x0A));
  // Running the event loop once gives a wrongly started request the chance to show up before the
  // list of received requests is checked.
  QCoreApplication::processEvents();
  EXPECT_TRUE(server.received("POST", kSettle).isEmpty());

  // Without clearing, the wait below would end at once on the message of the first refusal.
  messages->clear();
  server.on("POST", kSettle,
            Reply::json(400, {{"status", "error"}, {"message", "Period locked."}}));
  type(u"settleDoctorId"_s, u"12"_s);
  click(u"postDisbursementButton"_s);
  // The button is checked straight after the click, before the event loop can deliver the reply.
  // While the request runs it is disabled, so a settlement cannot be posted twice.
  EXPECT_FALSE(child<QPushButton>(u"postDisbursementButton"_s)->isEnabled());
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->last().background, errorMessageColor());
  EXPECT_EQ(messages->texts(), QStringList{u"Period locked."_s});
  // The dialog must be the very same object with its input still in place, not a new one opened
  // after the refusal.
  EXPECT_EQ(child<CommissionSettleDialog>(u"commissionSettleDialog"_s), dialog);
  EXPECT_TRUE(child<QPushButton>(u"postDisbursementButton"_s)->isEnabled());
  EXPECT_EQ(child<QLineEdit>(u"settleDoctorId"_s)->text(), u"12"_s);
}

}  // namespace
}  // namespace hc
