// The chargemaster against a loopback server: the catalogs of the seven item
// types, the single price edit, the bulk adjustment sheet's action, and the
// typos and tab changes that must never change the wrong price.

#include "core/i18n/locale_notifier.h"
#include "core/service_locator.h"
#include "features/finance/data/chargemaster_repository.h"
#include "features/finance/state/chargemaster_actions.h"
#include "features/finance/state/chargemaster_notifier.h"
#include "finance_fixture.h"
#include "print_through_server.h"

#include <QStringList>

namespace hc {
namespace {

using namespace std::chrono_literals;
using test::Reply;
using test::ServerJson;

// Checks the chargemaster without a screen: the notifier, its repository, the reading of catalog
// rows and the action behind the bulk sheet all run against scripted replies. A load turns rows
// into items of the active tab, an edit or adjustment posts texts, and the state carries items,
// messages and the loading and saving flags. Failures have to keep the prices already held, and a
// late reply must not touch another tab's items. This helper builds the smallest row the tests
// need, with a name made from its id.
ServerJson catalogRow(int id, double cost) {
  return {{"id", id}, {"name", "Item " + std::to_string(id)}, {"cost", cost}};
}

// Holds a notifier that has loaded nothing yet, so each test calls loadCatalog or selectTab
// itself.
class ChargemasterTest : public test::FinanceFixture {
 protected:
  // The expected messages below are English, so the language is set first. Items 1 at 3000 and 2
  // at 8500 are the starting catalog for tests that do not serve their own.
  ChargemasterTest() {
    test::await(LocaleNotifier::instance().setLanguage(QStringLiteral("en")));
    server.on("GET", "/api/catalog/procedures/",
              Reply::success({catalogRow(1, 3000), catalogRow(2, 8500)}));
  }
  // The locale notifier is shared by the whole process, so the language set in the constructor has
  // to be put back for the tests that follow.
  ~ChargemasterTest() override { hc::testing::resetLocaleNotifier(); }

  // Takes the path without its /api/ prefix and returns the body of the newest POST to it. With no
  // request it returns a null value, so a comparison fails instead of reading from an empty list.
  ServerJson lastBody(const QString& path) {
    const auto requests = server.received("POST", QStringLiteral("/api/") + path);
    return requests.isEmpty() ? ServerJson() : requests.last().json();
  }
  // An unknown id is recorded as a failure and reads as zero. A stopping assertion cannot be used
  // here, because the function returns a value.
  Money priceOf(qint64 id) {
    for (const ChargeItem& item : notifier.state().items)
      if (item.id == id) return item.price;
    ADD_FAILURE() << "no item " << id;
    return Money();
  }

  // Declared before the notifier, which is built from it; members are initialised in this order.
  std::shared_ptr<ChargemasterRepository> repository =
      std::make_shared<ChargemasterRepository>(channel().client);
  ChargemasterNotifier notifier{repository};
};

TEST_F(ChargemasterTest, EachItemTypeReadsItsCatalogAndAnyOtherTextReadsProcedures) {
  // The type is matched with its case, so Package reads procedures while package reads the surgery
  // packages.
  const std::pair<const char*, const char*> cases[] = {
      {"procedure", "catalog/procedures/"},     {"lab", "catalog/labs/"},
      {"radiology", "catalog/radiology/"},      {"medication", "catalog/medications/"},
      {"package", "finance/surgery-packages/"}, {"device", "catalog/devices/"},
      {"instrument", "catalog/instruments/"},   {"Package", "catalog/procedures/"},
      {"supplies", "catalog/procedures/"},
  };
  for (const auto& [type, path] : cases) {
    SCOPED_TRACE(type);
    // Several types share the procedures path, so the count of 1 holds only if earlier requests
    // are forgotten.
    server.clearReceived();
    server.on("GET", QStringLiteral("/api/") + QString::fromLatin1(path),
              Reply::success(ServerJson::array({catalogRow(7, 100)})));
    test::await(notifier.selectTab(QString::fromLatin1(type)));
    EXPECT_EQ(requestsTo("GET", QString::fromLatin1(path)), 1);
    // The tab and its items keep the text they were given, even one that fell back to procedures.
    EXPECT_EQ(notifier.state().activeTab, type);
    ASSERT_EQ(notifier.state().items.size(), 1u);
    EXPECT_EQ(notifier.state().items[0].itemType, type);
    EXPECT_FALSE(notifier.state().isLoading);
  }
}

TEST_F(ChargemasterTest, CatalogRowsReadTheirKeysLeniently) {
  // One row of JSON and what has to be read from it; the name marks the case in a failure report.
  struct Case {
    const char* name;
    Json row;
    qint64 id;
    const char* category;
    Money price;
    bool active;
  };
  // The keys have an order: cost goes before price, and category before modality. A cost that
  // cannot be read gives zero and does not fall through to the price of 10 beside it. Money counts
  // ten thousand units to the rial, so 1500.50 is 15,005,000 units.
  const Case cases[] = {
      {"cost wins, even 0", {{"id", 1}, {"cost", 0}, {"price", 1500}}, 1, "General", Money(), true},
      {"price as text",
       {{"id", "17"}, {"price", "1500.50"}},
       17,
       "General",
       Money::fromUnits(15'005'000),
       true},
      {"package total",
       {{"id", 3}, {"total_default_price", 120000}},
       3,
       "General",
       Money::whole(120000),
       true},
      {"unreadable price",
       {{"id", 4}, {"cost", "n/a"}, {"price", 10}},
       4,
       "General",
       Money(),
       true},
      {"id 12.0 reads 0", {{"id", 12.0}, {"modality", "CT"}}, 0, "CT", Money(), true},
      {"category first",
       {{"id", 5}, {"category", "Lab"}, {"modality", "CT"}},
       5,
       "Lab",
       Money(),
       true},
      {"procedure type",
       {{"id", 6}, {"category", nullptr}, {"procedure_type", "Minor"}},
       6,
       "Minor",
       Money(),
       true},
      {"inactive", {{"id", 7}, {"is_active", false}}, 7, "General", Money(), false},
      {"only false is inactive", {{"id", 8}, {"is_active", "false"}}, 8, "General", Money(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The item type comes from the caller and not from the row, so every case ends up as lab.
    const ChargeItem item = chargeItemFromJson(c.row, QStringLiteral("lab"));
    EXPECT_EQ(item.id, c.id);
    EXPECT_EQ(item.category, c.category);
    EXPECT_EQ(item.price, c.price);
    EXPECT_EQ(item.isActive, c.active);
    EXPECT_EQ(item.itemType, "lab");
    EXPECT_EQ(item.currency, "YER");
  }
  // A row that is not a map cannot be read leniently and throws.
  EXPECT_THROW(chargeItemFromJson(Json::array(), QStringLiteral("lab")), FormatError);
}

TEST_F(ChargemasterTest, AFailedReadKeepsTheGridAndAReplyWithoutSuccessEmptiesItQuietly) {
  test::await(notifier.loadCatalog());
  ASSERT_EQ(notifier.state().items.size(), 2u);

  // A failed request keeps the two items and leaves a text to show.
  server.on("GET", "/api/catalog/procedures/", Reply::error(500, QStringLiteral("Down")));
  test::await(notifier.loadCatalog());
  EXPECT_EQ(notifier.state().items.size(), 2u);
  ASSERT_TRUE(notifier.state().error);
  EXPECT_FALSE(notifier.state().error->isEmpty());
  EXPECT_FALSE(notifier.state().isLoading);

  // This reply arrives properly but says it is no success: the items are emptied and the error of
  // the load before is cleared.
  server.on("GET", "/api/catalog/procedures/",
            Reply::json(200, {{"status", "error"}, {"message", "No catalog"}}));
  test::await(notifier.loadCatalog());
  EXPECT_TRUE(notifier.state().items.empty());
  EXPECT_FALSE(notifier.state().error);
  EXPECT_FALSE(notifier.state().isLoading);

  // A "data" that is no list is a failure, not an empty catalog.
  server.on("GET", "/api/catalog/procedures/", Reply::success({{"id", 1}}));
  test::await(notifier.loadCatalog());
  EXPECT_TRUE(notifier.state().error);
}

TEST_F(ChargemasterTest, TheSearchIsKeptUntilAnotherTabAndShownTextsAreCleared) {
  test::await(notifier.loadCatalog());
  // The search is stored as typed, blanks included. It neither filters the items held here nor
  // asks the server again, so there are still two items and one request.
  notifier.setSearch(QStringLiteral(" Xray "));
  EXPECT_EQ(notifier.state().searchQuery, QStringLiteral(" Xray "));
  EXPECT_EQ(notifier.state().items.size(), 2u);
  EXPECT_EQ(server.received("GET", "/api/catalog/procedures/").size(), 1);

  server.on("GET", "/api/catalog/procedures/", Reply::error(500, QStringLiteral("Down")));
  test::await(notifier.loadCatalog());
  ASSERT_TRUE(notifier.state().error);
  // Loading the same tab again, even with a failure, leaves the search alone.
  EXPECT_EQ(notifier.state().searchQuery, QStringLiteral(" Xray "));
  notifier.clearMessages();
  EXPECT_FALSE(notifier.state().error);
  EXPECT_FALSE(notifier.state().success);

  server.on("GET", "/api/catalog/radiology/", Reply::success(ServerJson::array()));
  // The change of tab is what empties the search.
  test::await(notifier.selectTab(QStringLiteral("radiology")));
  EXPECT_TRUE(notifier.state().searchQuery.isEmpty());
}

TEST_F(ChargemasterTest, ASingleEditSendsTwoDecimalsAndChangesOnlyThatItem) {
  test::await(notifier.loadCatalog());
  // The reply spells the price with a comma, unlike the request, which shows where the new price
  // and the message each come from.
  server.on("POST", "/api/chargemaster/update/procedure/2/",
            Reply::success({{"id", 2}, {"new_price", "1,500"}}));

  EXPECT_TRUE(test::await(notifier.updatePrice(2, Money::whole(1500))));
  EXPECT_EQ(lastBody(QStringLiteral("chargemaster/update/procedure/2/")),
            (ServerJson{{"new_price", "1500.00"}}));
  EXPECT_EQ(priceOf(2), Money::whole(1500));  // the typed price, not the reply's text
  EXPECT_EQ(priceOf(1), Money::whole(3000));
  // The message quotes the reply's text, comma included, while the item took the typed amount.
  EXPECT_EQ(notifier.state().success, "Price updated to 1,500 YER");
  EXPECT_FALSE(notifier.state().isSaving);
  EXPECT_FALSE(notifier.state().error);
}

TEST_F(ChargemasterTest, ARefusedUpdateKeepsThePricesAndShowsWhy) {
  test::await(notifier.loadCatalog());
  // A copy and not a reference, so it still holds the old prices when the state changes.
  const auto items = notifier.state().items;
  // Three ways to be refused: a reasoned refusal inside a 200 reply, one without a reason, which
  // gets the standard text, and an HTTP error whose own message is shown.
  const std::pair<Reply, const char*> refusals[] = {
      {Reply::json(200, {{"status", "error"}, {"message", "Tariff locked by audit."}}),
       "Tariff locked by audit."},
      {Reply::json(200, {{"status", "error"}}), "Price update failed."},
      {Reply::error(403, QStringLiteral("Not allowed to change prices.")),
       "Not allowed to change prices."},
  };
  for (const auto& [reply, message] : refusals) {
    SCOPED_TRACE(message);
    server.on("POST", "/api/chargemaster/update/procedure/1/", reply);
    EXPECT_FALSE(test::await(notifier.updatePrice(1, Money::whole(99))));
    EXPECT_EQ(notifier.state().error, message);
    EXPECT_FALSE(notifier.state().success);
    // Whole items are compared, so a change to any price would show, not just to item 1.
    EXPECT_EQ(notifier.state().items, items);
    EXPECT_FALSE(notifier.state().isSaving);
  }
}

TEST_F(ChargemasterTest, ATypoNeverBecomesAPrice) {
  // The grid's reading of a typed cell: no number, no price.
  const std::pair<const char*, std::optional<Money>> texts[] = {
      {"1500", Money::whole(1500)}, {" 1,500.50 ", Money::fromUnits(15'005'000)},
      {"-5", Money::whole(-5)},     {"15OO", std::nullopt},
      {"", std::nullopt},           {"abc", std::nullopt},
  };
  for (const auto& [text, price] : texts) {
    // The reader accepts -5 as a number; turning a negative price away is left to updatePrice,
    // checked below. 15OO has two letters in it and gives no value.
    EXPECT_EQ(readPriceText(QString::fromLatin1(text)), price) << text;
  }

  test::await(notifier.loadCatalog());
  server.clearReceived();
  // The price is refused before a request is built, so the server sees nothing and the item stays
  // at 3000.
  EXPECT_FALSE(test::await(notifier.updatePrice(1, Money::whole(-1))));
  EXPECT_EQ(notifier.state().error, chargemaster_texts::negativePrice.ar);
  EXPECT_EQ(priceOf(1), Money::whole(3000));
  EXPECT_TRUE(server.received().isEmpty());
}

TEST_F(ChargemasterTest, TheBulkSheetSendsItsFieldsAsTextsAndReloads) {
  server.on("POST", "/api/chargemaster/bulk-adjust/", Reply::success({{"affected_count", 2}}));
  test::await(notifier.loadCatalog());
  // The success text is gone again by the time the task ends, so it is collected from each state
  // change on the way.
  QStringList successes;
  QObject::connect(&notifier, &ChargemasterNotifier::stateChanged,
                   [&](const ChargemasterState& state) {
                     if (state.success) successes.append(*state.success);
                   });
  int closed = 0;

  // Empty fields mean the defaults, the same ones the sheet opens with. The callback stands for
  // closing the sheet and runs once.
  EXPECT_TRUE(test::await(submitBulkAdjustment(notifier, {}, [&] { ++closed; })));
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(lastBody(QStringLiteral("chargemaster/bulk-adjust/")),
            (ServerJson{{"item_type", "procedure"},
                        {"adjustment_mode", "percentage"},
                        {"adjustment_value", "10.0"},
                        {"rounding_rule", "nearest_100"}}));
  // One request from the first load and one from the reload after the adjustment.
  EXPECT_EQ(requestsTo("GET", QStringLiteral("catalog/procedures/")), 2);
  EXPECT_EQ(successes, QStringList{QStringLiteral("Bulk adjustment applied to 2 items!")});
  EXPECT_FALSE(notifier.state().success);  // the reload clears it once shown

  // The text is read as a number and written out again: blanks and grouping go, and a whole number
  // gets one decimal, so 1,000 is sent as 1000.0.
  const std::pair<const char*, const char*> values[] = {
      {"-5", "-5.0"}, {" 2.5 ", "2.5"}, {"1,000", "1000.0"}};
  for (const auto& [typed, sent] : values) {
    // Here no closing callback is given, and the adjustment still goes through.
    EXPECT_TRUE(test::await(submitBulkAdjustment(
        notifier, {.mode = bulk_adjustment::flat, .valueText = QString::fromLatin1(typed)}, {})));
    EXPECT_EQ(lastBody(QStringLiteral("chargemaster/bulk-adjust/"))["adjustment_value"], sent);
    EXPECT_EQ(lastBody(QStringLiteral("chargemaster/bulk-adjust/"))["adjustment_mode"], "flat");
  }

  server.clearReceived();
  // None of these texts is a number, the empty one included; it does not fall back to the default
  // of 10.0.
  for (const char* typed : {"abc", "", "ten"}) {
    EXPECT_FALSE(test::await(submitBulkAdjustment(
        notifier, {.valueText = QString::fromLatin1(typed)}, [&] { ++closed; })));
  }
  // Still 1 from the first adjustment, since the refused texts did not run the callback.
  EXPECT_EQ(closed, 1);  // the sheet stays open
  EXPECT_TRUE(server.received().isEmpty());
}

TEST_F(ChargemasterTest, ARefusedBulkAdjustmentShowsWhyAndDoesNotReload) {
  test::await(notifier.loadCatalog());
  // Forgets the first load, so the count of 0 below speaks for a reload alone.
  server.clearReceived();
  server.on("POST", "/api/chargemaster/bulk-adjust/", Reply::json(200, {{"status", "error"}}));
  EXPECT_FALSE(test::await(notifier.bulkAdjust(bulk_adjustment::flat, bulk_adjustment::exact, 5)));
  // The reply gives no reason, so the standard text stands in.
  EXPECT_EQ(notifier.state().error, "Bulk adjustment failed.");
  EXPECT_EQ(requestsTo("GET", QStringLiteral("catalog/procedures/")), 0);
  EXPECT_EQ(notifier.state().items.size(), 2u);
  EXPECT_FALSE(notifier.state().isSaving);
}

TEST_F(ChargemasterTest, ATabChangeWhileARequestRunsNeverMixesTheCatalogs) {
  // Both catalogs have an item with id 1 but at different prices, 700 and 3000, so a mix-up would
  // show in the price.
  server.on("GET", "/api/catalog/labs/", Reply::success(ServerJson::array({catalogRow(1, 700)})));
  server.on("GET", "/api/catalog/procedures/",
            Reply::success(ServerJson::array({catalogRow(1, 3000)})).after(300ms));

  // A slow catalog that lands after the user moved on is dropped.
  QCoro::Task<> slow = notifier.loadCatalog();
  // The labs answer at once while the procedures are still 300 ms away, so the older request ends
  // last.
  test::await(notifier.selectTab(QStringLiteral("lab")));
  // Awaited so that the late reply has landed before the state is checked; without this the checks
  // would run too early to notice it.
  test::await(std::move(slow));
  EXPECT_EQ(notifier.state().activeTab, "lab");
  ASSERT_EQ(notifier.state().items.size(), 1u);
  EXPECT_EQ(notifier.state().items[0].itemType, "lab");
  EXPECT_EQ(notifier.state().items[0].price, Money::whole(700));

  // An update is sent for the tab it started on and changes only that tab's items.
  server.on("GET", "/api/catalog/procedures/",
            Reply::success(ServerJson::array({catalogRow(1, 3000)})));
  test::await(notifier.selectTab(QStringLiteral("procedure")));
  // Slow on purpose: the tab has to change between sending the price and hearing back.
  server.on("POST", "/api/chargemaster/update/procedure/1/",
            Reply::success({{"new_price", "50.00"}}).after(300ms));
  QCoro::Task<bool> update = notifier.updatePrice(1, Money::whole(50));
  test::await(notifier.selectTab(QStringLiteral("lab")));
  // The update still counts as done, although its tab is no longer the one shown.
  EXPECT_TRUE(test::await(std::move(update)));
  EXPECT_EQ(requestsTo("POST", QStringLiteral("chargemaster/update/procedure/1/")), 1);
  // The lab item has the same id as the updated procedure and has to stay at 700, not become 50.
  EXPECT_EQ(notifier.state().items[0].price, Money::whole(700));
}

TEST_F(ChargemasterTest, TheExportOpensTheActiveCatalogsSpreadsheetInTheBrowser) {
  // Set up before the export, so that the address is recorded here and fetched through the
  // fixture's client.
  test::ScopedPrintThroughServer print(server.baseUrl(), channel().client);
  server.on("GET", "/api/chargemaster/export-csv/",
            Reply::text(200, "id,name\r\n1,Item 1\r\n", "text/csv"));
  server.on("GET", "/api/catalog/devices/", Reply::success(ServerJson::array()));
  // A tab other than the first, so the address proves that it follows the active tab.
  test::await(notifier.selectTab(QStringLiteral("device")));

  notifier.exportCsv();
  EXPECT_TRUE(print.opened().isEmpty());  // handed over, not awaited
  ASSERT_TRUE(test::waitUntil([&] { return !print.opened().isEmpty(); }));
  const QString address = print.opened().at(0);
  EXPECT_EQ(address,
            serverWebBase() + QStringLiteral("/api/chargemaster/export-csv/?catalog=device"));
  EXPECT_TRUE(address.startsWith(server.baseUrl()));
  // The spreadsheet is fetched once, and the query has to reach the server as well as stand in the
  // address.
  const auto fetched = server.received("GET", "/api/chargemaster/export-csv/");
  ASSERT_EQ(fetched.size(), 1);
  EXPECT_EQ(fetched[0].queryItem(QStringLiteral("catalog")), QStringLiteral("device"));
}

TEST_F(ChargemasterTest, TheHolderLoadsProceduresAtOnceAndGoesWithItsLastWatcher) {
  // The provider builds its notifier from the service locator and not from this fixture's member,
  // so the client has to be registered before the first watch.
  serviceLocator().registerLazySingleton<ApiClient>([this] { return channel().client; });
  // The provider ties its notifier to the lifetime of this object, which is on the heap so that
  // the test can end it early.
  auto watcher = std::make_unique<QObject>();
  ChargemasterNotifier& prices = chargemasterProvider().watch(watcher.get());
  EXPECT_EQ(prices.state().activeTab, "procedure");
  // Nobody called loadCatalog: being watched for the first time starts the load.
  EXPECT_TRUE(prices.state().isLoading);
  ASSERT_TRUE(test::waitUntil([&] { return !prices.state().isLoading; }));
  EXPECT_EQ(prices.state().items.size(), 2u);

  // From here on the reference above must not be used, because its notifier goes with the last
  // watcher.
  watcher.reset();
  EXPECT_TRUE(test::waitUntil([] { return chargemasterProvider().peek() == nullptr; }));
  // The registered function captures this fixture, so it must not stay behind in the shared
  // locator when the test ends.
  serviceLocator().clear();
}

}  // namespace
}  // namespace hc
