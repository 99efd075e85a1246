// Removing an order from a visit: the row leaves the screen and the stored
// copy at once; the server is told, or the outbox keeps the deletion; a
// refusal brings the row back.

#include "clinical_workspace_fixture.h"

#include "core/offline/write_report.h"
#include "features/clinical/state/workspace_items.h"

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Each test stores visit 7, makes a notifier that starts from that copy, and deletes an item from
// it. The checks compare three places: the notifier's lists, the stored visit, and either the
// server's requests or the outbox. Rows are removed before the server is asked, so a test can look
// at them before awaiting the task; the message texts are read after it. The last test covers the
// id lookup on its own.
const QString kDeleted = u"تم حذف العنصر بنجاح."_s;
const QString kDeleteUrl = u"/api/doctor/workspace/delete-prescription-ajax/42/"_s;

// Prescription 42 appears under three keys: a number in id, and text in rx_id and offline_id.
// Deleting 42 must take A, B and C together and leave D, whose id is 43.
Json storedVisit() {
  return parseJson(R"({"record": {"id": 70},
      "prescriptions": [{"id": 42, "medication_name": "A"}, {"rx_id": "42", "medication_name": "B"},
                        {"offline_id": "42", "medication_name": "C"},
                        {"id": 43, "medication_name": "D"}],
      "referrals": [{"id": 5, "target_doctor_name": "Salem"}, {"id": 6}]})");
}

std::vector<QString> names(const std::vector<Json>& rows) {
  std::vector<QString> out;
  for (const Json& row : rows) out.push_back(textOr(row, "medication_name"));
  return out;
}

class WorkspaceItemDeleteTest : public test::ClinicalWorkspaceFixture {
 protected:
  // The visit has to be stored before a test calls makeNotifier(7), because the notifier takes its
  // first rows from it.
  WorkspaceItemDeleteTest() { storeClinicalWorkspace(7, storedVisit()); }

  std::vector<Json> storedList(const char* key) {
    // The list is copied into a local first, so begin and end belong to the same object. The visit
    // is read anew on each call and must exist.
    const Json list = (*storedClinicalWorkspace(7))[key];
    return std::vector<Json>(list.begin(), list.end());
  }
};

TEST_F(WorkspaceItemDeleteTest, TheRowsLeaveAtOnceAndTheDeletionIsPostedOnce) {
  server.on("POST", kDeleteUrl, Reply::success(ServerJson::object()));
  auto& workspace = makeNotifier(7);
  ASSERT_EQ(workspace.state().prescriptions.size(), 4u);

  // The coroutine runs up to its first suspension within this call, so the checks below see the
  // removal while the answer is still outstanding.
  QCoro::Task<> deletion = workspace.deleteWorkspaceItem(u"prescription"_s, 42);
  // Gone before the server answers; the success text waits for the answer.
  EXPECT_EQ(names(workspace.state().prescriptions), std::vector<QString>{u"D"_s});
  EXPECT_EQ(names(storedList("prescriptions")), std::vector<QString>{u"D"_s});
  EXPECT_EQ(workspace.state().successMessage, std::nullopt);
  test::await(std::move(deletion));

  const auto sent = server.received("POST", kDeleteUrl);
  ASSERT_EQ(sent.size(), 1);
  Json body = sent[0].json();
  // The offline_id is left out of the comparison; apart from it the body must be empty, as the URL
  // already names the item.
  body.erase("offline_id");
  EXPECT_EQ(body, Json::object());
  EXPECT_TRUE(outbox->writes.empty());
  EXPECT_EQ(workspace.state().successMessage, kDeleted);
  EXPECT_EQ(names(workspace.state().prescriptions), std::vector<QString>{u"D"_s});
}

TEST_F(WorkspaceItemDeleteTest, OfflineTheDeletionIsQueuedAtPriorityFifty) {
  offline = true;
  auto& workspace = makeNotifier(7);

  test::await(workspace.deleteWorkspaceItem(u"prescription"_s, 42));

  EXPECT_TRUE(server.received().isEmpty());
  // Offline the rows still leave the stored copy, but the request goes to the outbox, under its
  // path relative to the API root.
  ASSERT_EQ(outbox->writes.size(), 1u);
  EXPECT_EQ(outbox->writes[0].endpoint, u"doctor/workspace/delete-prescription-ajax/42/"_s);
  EXPECT_EQ(outbox->writes[0].method, u"POST"_s);
  EXPECT_EQ(outbox->writes[0].priority, 50);
  EXPECT_EQ(workspace.state().successMessage, write_texts::queued.ar) << "not deleted yet";
  EXPECT_EQ(names(storedList("prescriptions")), std::vector<QString>{u"D"_s});
}

TEST_F(WorkspaceItemDeleteTest, ARefusalPutsTheRowsBackAndShowsTheServersReason) {
  server.on("POST", kDeleteUrl, Reply::error(403, u"Dispensed items cannot be removed"_s));
  auto& workspace = makeNotifier(7);

  test::await(workspace.deleteWorkspaceItem(u"prescription"_s, 42));

  // The rows return in their old order, including B and C, which have no id of their own.
  EXPECT_EQ(names(workspace.state().prescriptions),
            (std::vector<QString>{u"A"_s, u"B"_s, u"C"_s, u"D"_s}));
  EXPECT_EQ(storedList("prescriptions").size(), 4u);
  // A 403 is a final answer, so the deletion is not queued for another try.
  EXPECT_TRUE(outbox->writes.empty());
  EXPECT_EQ(workspace.state().successMessage, std::nullopt);
  ASSERT_TRUE(workspace.state().errorMessage);
  EXPECT_TRUE(workspace.state().errorMessage->contains(u"Dispensed items cannot be removed"_s));
}

TEST_F(WorkspaceItemDeleteTest, AReferralLeavesTheReferralsAndAnUnknownKindDoesNothing) {
  const QString referralUrl = u"/api/doctor/workspace/delete-referral-ajax/5/"_s;
  server.on("POST", referralUrl, Reply::success(ServerJson::object()));
  auto& workspace = makeNotifier(7);

  test::await(workspace.deleteWorkspaceItem(u"referral"_s, 5));
  ASSERT_EQ(workspace.state().referrals.size(), 1u);
  EXPECT_EQ(workspace.state().referrals[0]["id"], 6);
  EXPECT_EQ(storedList("referrals").size(), 1u);
  EXPECT_EQ(server.received("POST", referralUrl).size(), 1);
  EXPECT_EQ(workspace.state().prescriptions.size(), 4u);

  // Cleared so that the empty list below speaks only for the next call.
  server.clearReceived();
  // The kind is part of the request path, as in delete-referral-ajax, so a kind that is not known
  // must not lead to a request.
  test::await(workspace.deleteWorkspaceItem(u"../token"_s, 5));
  EXPECT_TRUE(server.received().isEmpty());
}

// A text "42", the fraction 4.5, a missing id and a row that is not an object all yield no id.
// This is stricter than the removal above, which also matches text in rx_id and offline_id.
TEST(WorkspaceItemsTest, OnlyAnIntegerIdNamesTheServersRow) {
  const struct {
    const char* row;
    std::optional<qint64> id;
  } cases[] = {{R"({"id": 42})", 42},
               {R"({"id": "42"})", std::nullopt},
               {R"({"id": 4.5})", std::nullopt},
               {R"({"offline_id": "u-1"})", std::nullopt},
               {R"([42])", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(workspaceItemId(parseJson(c.row)), c.id);
  }
}

}  // namespace
}  // namespace hc
