// The pre-billing claim scrubber against the loopback server: the reading
// of the verdict and its items, the path of a requisition with a "/", and
// the sheet as the shell's opener presents it.

#include "features/lab_services/ui/claim_scrubber_sheet.h"

#include "core/errors.h"
#include "lab_services_test_fixture.h"
#include "shell/quick_actions/ui/feature_openers.h"

#include <QLabel>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Checks how a claim scrub reply turns into a ClaimScrubResult and then into a visible sheet. The
// first test calls fromJson directly, covering defaults, loosely typed values and refused shapes.
// The fixture's tests go the whole way: a reply is registered on the loopback server, open() calls
// the opener and waits until loading ends, and the labels are then read by object name. The reply
// must be registered before open(), because the sheet loads as soon as it is opened.
TEST(ClaimScrubReading, TheVerdictIsTheServersAndItemsAreCleanByStatus) {
  const ClaimScrubResult bare = ClaimScrubResult::fromJson(Json::object());
  EXPECT_EQ(bare.primaryDx, u"N/A"_s);
  EXPECT_EQ(bare.requisitionNumber, u""_s);
  EXPECT_FALSE(bare.cleanClaim);
  EXPECT_TRUE(bare.items.empty());
  // Only the JSON boolean true makes a claim clean. The text "true", the number 1 and null all
  // read as not clean, so a badly typed flag cannot pass a claim.
  for (const Json& flag : {Json("true"), Json(1), Json(nullptr)}) {
    EXPECT_FALSE(ClaimScrubResult::fromJson(Json{{"clean_claim", flag}}).cleanClaim) << flag;
  }
  EXPECT_TRUE(ClaimScrubResult::fromJson(Json{{"clean_claim", true}}).cleanClaim);

  const ClaimScrubResult items = ClaimScrubResult::fromJson(parseJson(
      R"({"scrub_items": [{"scrub_status": "clean"}, {}, {"scrub_status": "DENIAL_RISK"},
                          {"scrub_status": null, "analyte": 5}]})"));
  ASSERT_EQ(items.items.size(), 4u);
  EXPECT_TRUE(items.items[0].isClean());
  // An item without a status counts as clean, and so does one whose status is null. Of the four
  // items only DENIAL_RISK is at risk.
  EXPECT_TRUE(items.items[1].isClean());
  EXPECT_FALSE(items.items[2].isClean());
  EXPECT_TRUE(items.items[3].isClean());
  EXPECT_EQ(items.items[3].analyte, u"5"_s);

  // Three wrong shapes throw instead of giving an empty result: an object where the list belongs,
  // a list entry that is not an object, and a reply that is itself a list.
  for (const char* broken : {R"({"scrub_items": {}})", R"({"scrub_items": ["CBC"]})", "[]"}) {
    EXPECT_THROW(ClaimScrubResult::fromJson(parseJson(broken)), FormatError) << broken;
  }
}

class ClaimScrubberSheetTest : public test::LabServicesTest {
 protected:
  void SetUp() override {
    LabServicesTest::SetUp();
    BottomSheet::setAnimationDuration(0);
  }
  // The EXPECT macros do not end the test, so this can return null after a failure.
  ClaimScrubberSheet* open(const QString& requisition) {
    openClaimScrubberSheet(&window, requisition);
    auto* sheet = child<ClaimScrubberSheet>(u"claimScrubberSheet"_s);
    EXPECT_NE(sheet, nullptr);
    if (sheet) {
      EXPECT_TRUE(test::waitUntil([sheet] { return !sheet->isLoading(); }));
    }
    return sheet;
  }
  // A missing label and an invisible one both give "<hidden>", which keeps them apart from a
  // visible label with empty text.
  QString text(const QString& name) const {
    auto* label = child<QLabel>(name);
    return label && label->isVisible() ? label->text() : u"<hidden>"_s;
  }
};

TEST_F(ClaimScrubberSheetTest, AVerdictShowsItsHeaderLineAndEachItem) {
  server.on(
      "GET", u"/api/lis/rcm/scrub/A/1/"_s,
      Reply::json(200, {{"requisition_number", "REQ-7"},
                        {"clean_claim", "true"},
                        {"scrub_items",
                         {{{"analyte", "Lipid Panel"},
                           {"cpt", "80061"},
                           {"scrub_status", "DENIAL_RISK"},
                           {"reason", "Not supported."}},
                          {{"analyte", "CBC"}, {"cpt", "85025"}, {"scrub_status", "clean"}}}}}));
  ClaimScrubberSheet* sheet = open(u"A/1"_s);
  ASSERT_NE(sheet, nullptr);
  const auto received = server.received("GET", u"/api/lis/rcm/scrub/A/1/"_s);
  ASSERT_EQ(received.size(), 1);
  // The route matches the decoded path, so only the raw path shows that the slash was sent as %2F
  // and "A/1" stayed one path segment.
  EXPECT_EQ(received[0].rawPath, QByteArray("/api/lis/rcm/scrub/A%2F1/"));
  // The reply carries clean_claim as the text "true", which is not the boolean, so the sheet shows
  // the risk verdict.
  EXPECT_EQ(text(u"scrubVerdict"_s), u"DENIAL RISK DETECTED"_s);
  EXPECT_EQ(text(u"scrubRequisitionLine"_s), u"Requisition: REQ-7 • Primary DX: N/A"_s);
  const QList<QWidget*> tiles = sheet->findChildren<QWidget*>(u"scrubItem"_s);
  ASSERT_EQ(tiles.size(), 2);
  EXPECT_EQ(tiles[0]->findChild<QLabel*>(u"scrubItemTitle"_s)->text(),
            u"Lipid Panel (CPT: 80061)"_s);
  EXPECT_NE(tiles[0]->findChild<QLabel*>(u"scrubItemRisk"_s), nullptr);
  EXPECT_NE(tiles[1]->findChild<QLabel*>(u"scrubItemClean"_s), nullptr);
  // The sheet is 80 % of the window's height.
  auto* holder = BottomSheet::of(sheet);
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->options().heightFactor, std::optional<double>(0.8));
}

TEST_F(ClaimScrubberSheetTest, NoItemsShowTheHeaderAndEveryFailureTheOfflineText) {
  server.on("GET", u"/api/lis/rcm/scrub/9/"_s, Reply::json(200, {{"clean_claim", true}}));
  ClaimScrubberSheet* sheet = open(u"9"_s);
  EXPECT_EQ(text(u"scrubVerdict"_s), u"CLEAN CLAIM (100%)"_s);
  EXPECT_EQ(text(u"scrubRequisitionLine"_s), u"Requisition:  • Primary DX: N/A"_s);
  EXPECT_TRUE(sheet->findChildren<QWidget*>(u"scrubItem"_s).isEmpty());
  EXPECT_EQ(text(u"scrubOfflineText"_s), u"<hidden>"_s);
  // The old sheet has to be deleted before the next open(), since both carry the same object name
  // and the lookup could find the old one.
  BottomSheet::of(sheet)->dismiss();
  flushDeletes();

  // Two replies of status 200 with a malformed item list, one of bare text and one server error
  // must all end in the same offline text.
  const std::vector<Reply> failures{Reply::json(200, {{"scrub_items", ServerJson::object()}}),
                                    Reply::json(200, {{"scrub_items", {"CBC"}}}),
                                    Reply::json(200, "clean"), Reply::error(500, u"down"_s)};
  for (const Reply& failure : failures) {
    server.on("GET", u"/api/lis/rcm/scrub/9/"_s, failure);
    sheet = open(u"9"_s);
    EXPECT_EQ(text(u"scrubOfflineText"_s), u"Scrubber engine offline."_s) << failure.body.data();
    // The failure is told inside the sheet alone, with no message beside it.
    EXPECT_TRUE(messages->shown.empty());
    BottomSheet::of(sheet)->dismiss();
    flushDeletes();
  }
}

}  // namespace
}  // namespace hc
