// The reagent inventory against the loopback server: the reading of the
// counts and the opening date, a failed load that keeps the list under a
// notice, and the opening of a vial.

#include "features/lab_services/ui/reagent_inventory_screen.h"

#include "core/errors.h"
#include "features/lab_services/data/reagent_repository.h"
#include "lab_services_test_fixture.h"
#include "shell/widgets/ui/lazy_list_view.h"

#include <QLabel>
#include <QPushButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Checks how reagent records are read and how the inventory screen shows them, reloads them and
// opens a vial. The reading test works on JSON directly; the screen tests send the same kind of
// JSON through the server's list route. An opening is a POST on the reagent's own path, and on
// success the screen fetches the list again, so the card's new state comes with the second GET.
// Tests change the list route between loads to decide what that next GET brings.
const QString kReagents = u"/api/lis/reagents/"_s;

TEST(ReagentReading, CountsAreNumbersCutToTheirWholePartAndTheOpeningIsLocal) {
  // Nearly empty on purpose: an id in text is accepted, a missing stability falls back to 30 days,
  // and a missing opening date means sealed.
  const ReagentRecord bare = ReagentRecord::fromJson(Json{{"id", "4"}});
  EXPECT_EQ(bare.id, 4);
  EXPECT_EQ(bare.openVialStabilityDays, 30);
  EXPECT_TRUE(bare.isSealed());
  const ReagentRecord cut = ReagentRecord::fromJson(
      Json{{"open_vial_stability_days", 7.9}, {"boxes_in_stock", -2.5}, {"is_expired", "true"}});
  // Fractions are cut towards zero, not rounded down: 7.9 becomes 7 and -2.5 becomes -2, where
  // rounding down would give -3.
  EXPECT_EQ(cut.openVialStabilityDays, 7);
  EXPECT_EQ(cut.boxesInStock, -2);
  EXPECT_FALSE(cut.isExpired);
  // Counts are stricter than ids: digits in text are refused here, although the id "4" was read
  // above. Null is no error and gives 0.
  for (const Json& bad : {Json("5"), Json(true), Json::array()}) {
    EXPECT_THROW(ReagentRecord::fromJson(Json{{"boxes_in_stock", bad}}), FormatError) << bad;
  }
  EXPECT_EQ(
      ReagentRecord::fromJson(Json{{"tests_remaining_onboard", nullptr}}).testsRemainingOnboard, 0);

  // An offset is honoured and the day shown in local time; without one the
  // text is local time already.
  const ReagentRecord offset =
      ReagentRecord::fromJson(Json{{"opened_at", "2026-03-02T01:30:00+03:00"}});
  // 01:30 at +03:00 is 22:30 UTC on the day before. The expected day is converted to local time as
  // well, so the check holds in whatever time zone the test runs.
  EXPECT_EQ(reagentOpenedDate(offset), QDateTime(QDate(2026, 3, 1), QTime(22, 30), Qt::UTC)
                                           .toLocalTime()
                                           .date()
                                           .toString(Qt::ISODate));
  EXPECT_EQ(reagentOpenedDate(ReagentRecord::fromJson(Json{{"opened_at", "2026-03-02T01:30:00"}})),
            u"2026-03-02"_s);
  // An unreadable date leaves the field empty instead of failing the record, so such a vial counts
  // as sealed.
  EXPECT_FALSE(ReagentRecord::fromJson(Json{{"opened_at", "yesterday"}}).openedAt);
  // The path has neither a leading slash nor the "/api/" prefix that the server's routes in these
  // tests carry.
  EXPECT_EQ(reagentOpenVialPath(9), u"lis/reagents/9/open-vial/"_s);
}

class ReagentScreenTest : public test::LabServicesTest {
 protected:
  // The reply must be the one for the first load. A test that wants another answer for a reload
  // sets the route again after this returns.
  ReagentInventoryScreen* show(Reply reply) {
    server.on("GET", kReagents, std::move(reply));
    auto* screen = new ReagentInventoryScreen(serviceLocator().get<ReagentRepository>(), &window);
    screen->setGeometry(window.rect());
    screen->show();
    EXPECT_TRUE(test::waitUntil([screen] { return !screen->isLoading(); }));
    return screen;
  }
  std::vector<QWidget*> cards(ReagentInventoryScreen* screen, size_t expected) {
    auto* list = screen->findChild<LazyListView*>(u"reagentList"_s);
    std::vector<QWidget*> found;
    test::waitUntil([&] {
      found = slotCards(*list);
      return found.size() == expected;
    });
    return found;
  }
  // Gives a marker text for a missing label, so a comparison fails with a readable value instead
  // of dereferencing null.
  static QString text(QWidget* card, const QString& name) {
    auto* label = card->findChild<QLabel*>(name);
    return label ? label->text() : u"<none>"_s;
  }
  // Leaves out the opening date, the stability and the expiry flag, so the cards have to show the
  // defaults unless a test adds these keys.
  static ServerJson sealed(long long id) {
    return {{"id", id},
            {"name", "Troponin I Reagent"},
            {"lot_number", "LOT-7"},
            {"catalog_number", "CAT-1"},
            {"boxes_in_stock", 3},
            {"tests_remaining_onboard", 120}};
  }
};

TEST_F(ReagentScreenTest, CardsShowStockStabilityAndTheButtonOnSealedVialsOnly) {
  ServerJson expired = sealed(2);
  expired["is_expired"] = true;
  expired["open_vial_stability_days"] = 7.9;
  // Both values are present but of no use: "soon" is no date, so the vial stays sealed, and the
  // text "true" is not a boolean, so it stays valid.
  ServerJson unreadable = sealed(3);
  unreadable["opened_at"] = "soon";
  unreadable["is_expired"] = "true";
  ServerJson opened = sealed(4);
  opened["opened_at"] = "2026-03-02T10:00:00";
  ReagentInventoryScreen* screen =
      show(Reply::json(200, {{"results", {sealed(1), expired, unreadable, opened}}}));
  const std::vector<QWidget*> shown = cards(screen, 4);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(text(shown[0], u"reagentLot"_s), u"Lot: LOT-7 • Cat: CAT-1"_s);
  EXPECT_EQ(text(shown[0], u"reagentStock"_s), u"Tests Onboard: 120 • Boxes: 3"_s);
  EXPECT_EQ(text(shown[0], u"reagentStability"_s),
            u"Open-Vial Stability: 30 Days (Opened: Sealed / Unopened)"_s);
  EXPECT_EQ(text(shown[1], u"reagentValidity"_s), u"EXPIRED"_s);
  EXPECT_EQ(text(shown[1], u"reagentStability"_s),
            u"Open-Vial Stability: 7 Days (Opened: Sealed / Unopened)"_s);
  EXPECT_EQ(text(shown[2], u"reagentValidity"_s), u"VALID"_s);
  EXPECT_EQ(text(shown[3], u"reagentStability"_s),
            u"Open-Vial Stability: 30 Days (Opened: 2026-03-02)"_s);
  // The expired vial is among these: the button depends on the opening date alone, not on the
  // validity shown.
  for (int i : {0, 1, 2}) {
    EXPECT_NE(shown[i]->findChild<QPushButton*>(u"openVialButton"_s), nullptr) << i;
  }
  EXPECT_EQ(shown[3]->findChild<QPushButton*>(u"openVialButton"_s), nullptr);
}

TEST_F(ReagentScreenTest, AFailedLoadIsNeverAnEmptyStock) {
  // The first load fails: the failure and "Retry", not the empty text.
  ReagentInventoryScreen* screen = show(Reply::error(500, u"down"_s));
  EXPECT_TRUE(child(u"reagentError"_s)->isVisible());
  EXPECT_FALSE(child(u"reagentEmpty"_s)->isVisible());
  EXPECT_FALSE(child<QLabel>(u"reagentErrorText"_s)->text().isEmpty());

  server.on("GET", kReagents, Reply::json(200, ServerJson::array({sealed(1)})));
  click(u"reagentErrorRetry"_s);
  ASSERT_TRUE(test::waitUntil([this] { return child(u"reagentListPage"_s)->isVisible(); }));

  // A count written as text fails the whole load: the list stays under the notice.
  ServerJson textCount = sealed(2);
  textCount["boxes_in_stock"] = "5";
  server.on("GET", kReagents, Reply::json(200, ServerJson::array({sealed(1), textCount})));
  click(u"refreshAction"_s);
  // Waits for the recorded failure first. isLoading() may still be false just after the click, so
  // waiting for that alone could pass before the reload has begun.
  ASSERT_TRUE(test::waitUntil([screen] { return screen->loadFailure().has_value(); }));
  ASSERT_TRUE(test::waitUntil([screen] { return !screen->isLoading(); }));
  // The reply also held a well-formed reagent, but nothing of it is taken over; the one from the
  // previous load remains.
  EXPECT_EQ(screen->reagents().size(), 1u);
  EXPECT_TRUE(child(u"reagentListPage"_s)->isVisible());
  auto* notice = child<QLabel>(u"reagentLoadNotice"_s);
  EXPECT_TRUE(notice->isVisible());
  EXPECT_TRUE(notice->text().startsWith(u"The stock could not be refreshed"_s));
}

TEST_F(ReagentScreenTest, OpeningAVialSendsOneRequestPerPressAndReloads) {
  ReagentInventoryScreen* screen = show(Reply::json(200, ServerJson::array({sealed(1)})));
  ServerJson opened = sealed(1);
  opened["opened_at"] = "2026-03-02T10:00:00";
  // The 150 ms delay leaves time to see the disabled button and to try a second opening while the
  // first is still running.
  server.on("POST", u"/api/lis/reagents/1/open-vial/"_s,
            Reply::json(200, opened).after(std::chrono::milliseconds(150)));
  // Set after the first load, so the sealed card is shown first and the reload then brings the
  // opened vial.
  server.on("GET", kReagents, Reply::json(200, ServerJson::array({opened})));
  auto* button = cards(screen, 1)[0]->findChild<QPushButton*>(u"openVialButton"_s);
  button->click();
  // The card is rebuilt with its button disabled while the request runs.
  ASSERT_TRUE(test::waitUntil([&] {
    auto shown = cards(screen, 1);
    auto* b = shown.empty() ? nullptr : shown[0]->findChild<QPushButton*>(u"openVialButton"_s);
    return b && !b->isEnabled();
  }));
  // Calls the method directly, past the disabled button, to show that openVial itself turns down a
  // second request for a vial that is already being opened. The single POST counted below depends
  // on it.
  fireAndForget(screen->openVial(1));
  ASSERT_TRUE(test::waitUntil([&] {
    auto shown = cards(screen, 1);
    return !shown.empty() &&
           text(shown[0], u"reagentStability"_s).endsWith(u"(Opened: 2026-03-02)"_s);
  }));
  EXPECT_EQ(server.received("POST", u"/api/lis/reagents/1/open-vial/"_s).size(), 1);
  EXPECT_EQ(cards(screen, 1)[0]->findChild<QPushButton*>(u"openVialButton"_s), nullptr);
  EXPECT_TRUE(messages->shown.empty());
}

TEST_F(ReagentScreenTest, AFailedOpeningShowsTheMappersTextInRed) {
  ReagentInventoryScreen* screen = show(Reply::json(200, ServerJson::array({sealed(1)})));
  server.on("POST", u"/api/lis/reagents/1/open-vial/"_s,
            Reply::json(409, {{"message", "Vial already opened on the analyzer."}}));
  cards(screen, 1)[0]->findChild<QPushButton*>(u"openVialButton"_s)->click();
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->texts(), QStringList{u"Vial already opened on the analyzer."_s});
  EXPECT_EQ(messages->last().background, errorMessageColor());
  // The mark for the running request has to be cleared on failure as well, or the vial could not
  // be tried again.
  EXPECT_FALSE(screen->isOpening(1));
  // A failed opening does not reload: the one GET is the first load.
  EXPECT_EQ(server.received("GET", kReagents).size(), 1);
}

}  // namespace
}  // namespace hc
