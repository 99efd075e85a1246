// The network pharmacy offers of a prescription: their order, the choice the
// list makes by itself, and the panel against the loopback server, tapped as
// a doctor would.

#include "features/clinical/state/pharmacy_offers.h"
#include "features/clinical/ui/pharmacy_offers_panel.h"

#include "clinical_sheet_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::ServerJson;

// The text must hold a JSON array. Its elements are copied into the vector, so they outlive the
// parsed document.
std::vector<Json> offersOf(const char* json) {
  const Json list = parseJson(json);
  return std::vector<Json>(list.begin(), list.end());
}

// An offer without a name yields an empty string, so the result keeps one entry per offer and
// positions still match.
std::vector<std::string> namesOf(const std::vector<Json>& offers) {
  std::vector<std::string> names;
  for (const Json& offer : offers) names.push_back(offer.value("pharmacy_name", std::string()));
  return names;
}

TEST(PharmacyOffersTest, OrderAndTheChoiceTheListMakesByItself) {
  // Each row gives the offers as received, the names after sorting and the id chosen
  // automatically. In the first row the score "2", sent as a string, puts C ahead of B. Yet
  // nothing is chosen, because C has a score but no is_promoted flag. In the third, the string
  // "true" does not count as in stock: D costs only 50 but stays behind B and A, and precedes C at
  // 100.
  const struct {
    const char* name;
    const char* offers;
    std::vector<std::string> order;
    std::optional<qint64> chosen;  // none: nothing chosen
  } cases[] = {
      {"score decides between promoted ones",
       R"([{"pharmacy_id": 1, "pharmacy_name": "A", "is_in_stock": true, "price": 900},
           {"pharmacy_id": 2, "pharmacy_name": "B", "is_promoted": true, "price": 1200},
           {"pharmacy_id": 3, "pharmacy_name": "C", "promotion_score": "2", "price": 700}])",
       {"C", "B", "A"},
       std::nullopt},
      {"a promoted first offer is chosen",
       R"([{"pharmacy_id": 1, "pharmacy_name": "A", "is_in_stock": true, "price": 900},
           {"pharmacy_id": 2, "pharmacy_name": "B", "is_promoted": true, "price": 1200}])",
       {"B", "A"},
       2},
      {"unpromoted: in stock first, then cheapest",
       R"([{"pharmacy_id": 1, "pharmacy_name": "A", "is_in_stock": true, "price": "900.50"},
           {"pharmacy_id": 2, "pharmacy_name": "B", "is_in_stock": true, "price": 900.25},
           {"pharmacy_id": 3, "pharmacy_name": "C", "price": 100},
           {"pharmacy_id": 4, "pharmacy_name": "D", "is_in_stock": "true", "price": 50}])",
       {"B", "A", "D", "C"},
       std::nullopt},
      {"an on-demand first offer is chosen",
       R"([{"pharmacy_id": 5, "pharmacy_name": "E", "on_demand": true, "price": 10},
           {"pharmacy_id": 6, "pharmacy_name": "F", "on_demand": true, "price": 20}])",
       {"E", "F"},
       5},
      {"no price sorts as 0",
       R"([{"pharmacy_id": 1, "pharmacy_name": "A", "price": 1},
           {"pharmacy_id": 2, "pharmacy_name": "B"}])",
       {"B", "A"},
       std::nullopt},
      {"a first offer without an integer id is not chosen",
       R"([{"pharmacy_id": "9", "pharmacy_name": "G", "is_promoted": true}])",
       {"G"},
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Json> offers = offersOf(c.offers);
    sortPharmacyOffers(offers);
    EXPECT_EQ(namesOf(offers), c.order);
    // The automatic choice looks at the first offer, so the list has to be sorted before this
    // call.
    const std::optional<PharmacyChoice> chosen = automaticPharmacyChoice(offers);
    // The id is itself optional, so no choice and a choice without an id both compare as none.
    EXPECT_EQ(chosen ? chosen->id : std::nullopt, c.chosen);
  }
  EXPECT_EQ(offerPriceText(parseJson(R"({"price": 1200})")), u"1200 YER"_s);
  // A price sent as a string keeps its digits as they are, trailing zero included. A missing one
  // shows dashes here, although it sorts as 0.
  EXPECT_EQ(offerPriceText(parseJson(R"({"price": "350.50"})")), u"350.50 YER"_s);
  EXPECT_EQ(offerPriceText(parseJson("{}")), u"-- YER"_s);
}

TEST(PharmacyOffersTest, ATapChoosesTheRowOrClearsTheChosenOne) {
  const Json first = parseJson(R"({"pharmacy_id": 1, "pharmacy_name": "A"})");
  const Json second = parseJson(R"({"pharmacy_id": 2})");
  PharmacyChoice choice = toggledPharmacyChoice({}, first);
  EXPECT_EQ(choice, (PharmacyChoice{1, u"A"_s}));
  EXPECT_TRUE(offerChosen(choice, first));
  // Tapping another row replaces the choice in one step, with no clearing in between. This offer
  // has no name, so the choice holds an id and an empty optional.
  choice = toggledPharmacyChoice(choice, second);
  EXPECT_EQ(choice, (PharmacyChoice{2, std::nullopt}));
  EXPECT_FALSE(offerChosen(choice, first));
  EXPECT_EQ(toggledPharmacyChoice(choice, second), PharmacyChoice{});
}

// The panel sits in a slot widget inside the fixture's window and talks to the loopback server
// through the fixture's client. Tests start a lookup, await it, call settle, and only then look at
// the rows.
class PharmacyOffersPanelTest : public test::ClinicalSheetTest {
 protected:
  void SetUp() override {
    ClinicalSheetTest::SetUp();
    // The composer's slot: shown only while the panel has something to show.
    slot = new QWidget(&window);
    slot->setGeometry(0, 0, 600, 400);
    panel = new PharmacyOffersPanel(client, false, slot);
    (new QVBoxLayout(slot))->addWidget(panel);
  }
  void TearDown() override {
    // Deleting the slot also destroys the panel, its child, and detaches the slot from the window.
    // It comes first so that the panel is gone before the base fixture takes its own parts down.
    delete slot;
    ClinicalSheetTest::TearDown();
  }

  // The offers of medication 31 (answered after `delay`) and 32.
  void serveOffers(std::chrono::milliseconds delay = 0ms) {
    // The handler runs after this function has returned, so the delay is captured by value.
    server.on("GET", kPricingUrl, [delay](const test::ReceivedRequest& request) {
      if (request.queryItem(u"medication_id"_s) == u"31"_s) {
        return Reply::success({{{"pharmacy_id", 1}, {"pharmacy_name", "Slow"}, {"price", 10}},
                               {{"pharmacy_id", 2},
                                {"pharmacy_name", "Promoted"},
                                {"is_promoted", true},
                                {"price", 20}}})
            .after(delay);
      }
      return Reply::success({{{"pharmacy_id", 3}, {"pharmacy_name", "Fast"}, {"price", 5}},
                             {{"pharmacy_id", 4}, {"pharmacy_name", "Other"}}});
    });
  }

  // The rows are looked up afresh on every call, because a change of offers or choice may replace
  // the widgets. Pointers should not be kept across settle.
  std::vector<PharmacyOfferRow*> rows() const {
    std::vector<PharmacyOfferRow*> shown;
    for (PharmacyOfferRow* row : panel->findChildren<PharmacyOfferRow*>()) shown.push_back(row);
    return shown;
  }
  // Pending events run first, as they may schedule deletions. The explicit flush then removes the
  // widgets waiting for deletion, which findChildren would still return.
  void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  static inline const QString kPricingUrl = u"/api/pharmacy/discover-pricing/"_s;
  QWidget* slot = nullptr;
  PharmacyOffersPanel* panel = nullptr;
};

TEST_F(PharmacyOffersPanelTest, APickFillsTheSortedListAndTheFirstPromotedOfferIsChosen) {
  serveOffers();
  // The task starts running at the call, up to its first suspension, so the loading state can be
  // checked before anything is awaited.
  QCoro::Task<> lookup = panel->discoverPharmacyPricing(31);
  EXPECT_TRUE(panel->isLoading());
  settle();
  EXPECT_NE(panel->findChild<QLabel*>(u"offersSearching"_s), nullptr);
  EXPECT_TRUE(slot->isVisible());
  test::await(std::move(lookup));
  settle();

  EXPECT_FALSE(panel->isLoading());
  // The promoted offer comes first although it costs 20 against 10: promotion outranks price.
  EXPECT_EQ(namesOf(panel->offers()), (std::vector<std::string>{"Promoted", "Slow"}));
  EXPECT_EQ(panel->choice(), (PharmacyChoice{2, u"Promoted"_s}));
  const auto sent = server.received("GET", kPricingUrl);
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].queryItem(u"medication_id"_s), u"31"_s);
  ASSERT_EQ(rows().size(), 2u);
  EXPECT_TRUE(rows()[0]->chosen());
  EXPECT_EQ(rows()[1]->findChild<QLabel*>(u"offerPrice"_s)->text(), u"10 YER"_s);

  // Tapping the chosen row clears the choice and its button; another moves it.
  ASSERT_NE(panel->findChild<QPushButton*>(u"offersClearSelection"_s), nullptr);
  // Row 0 was chosen automatically, so this first tap clears it. The automatic choice must not
  // come back afterwards.
  QTest::mouseClick(rows()[0], Qt::LeftButton);
  settle();
  EXPECT_EQ(panel->choice(), PharmacyChoice{});
  EXPECT_EQ(panel->findChild<QPushButton*>(u"offersClearSelection"_s), nullptr);
  QTest::mouseClick(rows()[1], Qt::LeftButton);
  settle();
  EXPECT_EQ(panel->choice(), (PharmacyChoice{1, u"Slow"_s}));
  QTest::mouseClick(panel->findChild<QPushButton*>(u"offersClearSelection"_s), Qt::LeftButton);
  settle();
  EXPECT_EQ(panel->choice(), PharmacyChoice{});
}

// The reply for 31 is held back 300 ms while the one for 32 comes at once, so the older answer
// arrives last and must not overwrite the newer list.
TEST_F(PharmacyOffersPanelTest, OnlyTheLatestPicksReplyFillsTheList) {
  serveOffers(300ms);
  QCoro::Task<> first = panel->discoverPharmacyPricing(31);
  QCoro::Task<> second = panel->discoverPharmacyPricing(32);
  test::await(std::move(second));
  // The older lookup is awaited too, so that its late reply has been handled before the list is
  // checked.
  test::await(std::move(first));
  // "Other" has no price: it sorts as 0, before "Fast" at 5.
  EXPECT_EQ(namesOf(panel->offers()), (std::vector<std::string>{"Other", "Fast"}));
  EXPECT_EQ(panel->choice(), PharmacyChoice{});
  EXPECT_FALSE(panel->isLoading());

  // A pick without an id keeps what the last one found.
  test::await(panel->discoverPharmacyPricing(0));
  EXPECT_EQ(panel->offers().size(), 2u);
  // Only the two real picks reached the server; the pick with id 0 returned without a request.
  EXPECT_EQ(server.received("GET", kPricingUrl).size(), 2);
}

TEST_F(PharmacyOffersPanelTest, AFailedLookupEndsWithAnEmptyPanelAndClearsTheEarlierChoice) {
  serveOffers();
  test::await(panel->discoverPharmacyPricing(31));
  // There must be a choice to lose, otherwise the checks for an empty choice below would prove
  // nothing.
  ASSERT_TRUE(panel->choice().id);
  // Four ways to fail: an error envelope under status 200, data that is an object instead of a
  // list, a list whose entries are not objects, and a server error status. All must end in the
  // same empty state.
  const Reply failures[] = {Reply::json(200, {{"status", "error"}}),
                            Reply::success({{"not", "a list"}}), Reply::success({1, 2}),
                            Reply::error(500, u"Down"_s)};
  for (const Reply& failure : failures) {
    server.on("GET", kPricingUrl, failure);
    test::await(panel->discoverPharmacyPricing(31));
    settle();
    EXPECT_TRUE(panel->offers().empty());
    EXPECT_EQ(panel->choice(), PharmacyChoice{});
    EXPECT_FALSE(panel->isLoading());
    EXPECT_TRUE(rows().empty());
    // With no offers and no search running, the panel hides the slot around it as well, so no
    // blank area remains in the composer.
    EXPECT_FALSE(slot->isVisible());
  }
}

}  // namespace
}  // namespace hc
