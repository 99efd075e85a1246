// The tariff directory's quick price update against a loopback server: what
// is sent, which catalogue rows take the new price, and the texts of a
// refusal or a failure.

#include "features/practice/state/doctor_dashboard_notifier.h"

#include "core/i18n/locale_notifier.h"
#include "core/network/client_fixture.h"
#include "core/network/error_kinds.h"
#include "core/offline/clinical_catalog_repository.h"
#include "fake_doctor_emr_repository.h"
#include "support/cache_box_fixture.h"

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// The 17 is the number the tests pass to the update, and the id of the Suture row in the fixture's
// catalogue.
const char kUpdatePath[] = "/api/chargemaster/update/procedure/17/";

class TariffUpdateTest : public test::ClientFixture, protected test::CacheBoxFixture {
 protected:
  TariffUpdateTest() {
    hc::testing::resetLocaleNotifier();  // Arabic, the interface's default
    // One id is text and the other a number, so an update for the number 17 has to find a row
    // whose id is "17".
    server.on("GET", u"/api/catalog/essential-formulary/"_s,
              Reply::success({{"procedures",
                               {{{"id", "17"}, {"name", "Suture"}, {"cost", 100}},
                                {{"id", 18}, {"name", "Dressing"}, {"cost", 50}}}}}));
    // The catalogue has to be loaded before a test runs, because the update changes rows already
    // in the state.
    test::await(notifier.loadMasterCatalogs());
  }
  // The locale notifier is shared by the whole process, so the English set in a test must not leak
  // into the next one.
  ~TariffUpdateTest() override { hc::testing::resetLocaleNotifier(); }

  // Points into the notifier's own list, so look the row up again after an update instead of
  // keeping the pointer. Null when no row has the name.
  const Json* procedure(const char* name) {
    for (const Json& row : notifier.state().procedures)
      if (row.value("name", "") == name) return &row;
    return nullptr;
  }
  ServerJson lastBody() { return server.received("POST", kUpdatePath).last().json(); }

  // The fixture keeps ownership of the client, hence the deleter that does nothing. Declared
  // before the notifier, whose callbacks hand it out.
  std::shared_ptr<ApiClient> shared{client.get(), [](ApiClient*) {}};
  std::shared_ptr<test::FakeDoctorEmrRepository> repo =
      std::make_shared<test::FakeDoctorEmrRepository>();
  DoctorDashboardNotifier notifier{
      {.repository = repo,
       .session = session,
       .clock = clock,
       .catalogs =
           [this] {
             return std::make_shared<ClinicalCatalogRepository>(
                 shared, [this](const QString& name) { return openCacheBox(name); });
           },
       .client = [this] { return shared; }}};
};

TEST_F(TariffUpdateTest, ASavedPriceReachesTheRowsOfThatProcedureOnly) {
  ASSERT_TRUE(procedure("Suture") && procedure("Dressing"));
  server.on("POST", kUpdatePath, Reply::success(nullptr));

  // The amount goes out as text with two decimals, "2500.00", while the row takes the number
  // 2500.0. An empty reason is left out of the body.
  EXPECT_TRUE(test::await(notifier.updateProcedureTariff(17, {}, Money::whole(2500))));
  EXPECT_EQ(lastBody(), (ServerJson{{"new_price", "2500.00"}}));
  EXPECT_EQ((*procedure("Suture"))["cost"], 2500.0);
  EXPECT_EQ((*procedure("Suture"))["price"], 2500.0);
  EXPECT_EQ((*procedure("Dressing"))["cost"], 50);
  EXPECT_EQ(notifier.state().successMessage, u"تم تحديث السعر بنجاح"_s);

  server.on("POST", kUpdatePath, Reply::success(nullptr, u"Tariff saved."_s));
  // Money counts 10,000 units to one, so 12,345,000 units are 1234.5 and go out as "1234.50".
  EXPECT_TRUE(test::await(
      notifier.updateProcedureTariff(17, u"Annual review"_s, Money::fromUnits(12'345'000))));
  EXPECT_EQ(lastBody(), (ServerJson{{"new_price", "1234.50"}, {"reason", "Annual review"}}));
  // A message from the server takes the place of the Arabic default seen after the first update.
  EXPECT_EQ(notifier.state().successMessage, u"Tariff saved."_s);
}

TEST_F(TariffUpdateTest, ARefusalOrAFailureLeavesThePricesAndSaysWhyInArabic) {
  // The directory's own texts stay Arabic in an English interface.
  test::await(LocaleNotifier::instance().setLanguage(u"en"_s));
  // A copy, so that the comparison after each case is with the row as it was loaded.
  const Json before = *procedure("Suture");
  const QString prefix = u"فشل تحديث السعر: "_s;
  struct Case {
    const char* name;
    Reply reply;
    QString error;
  };
  // A refusal inside a 200 shows the server's message alone, or the bare Arabic text without one.
  // A failed request puts the Arabic prefix before the message.
  const Case cases[] = {
      {"a refusal with its message", Reply::json(200, {{"status", "error"}, {"message", "Locked"}}),
       u"Locked"_s},
      {"a refusal without one", Reply::json(200, {{"status", "error"}}), u"فشل تحديث السعر"_s},
      {"a failed request", Reply::error(403, u"Finance staff only."_s),
       prefix + u"Finance staff only."_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.on("POST", kUpdatePath, c.reply);
    EXPECT_FALSE(test::await(notifier.updateProcedureTariff(17, {}, Money::whole(9))));
    EXPECT_EQ(notifier.state().errorMessage, c.error);
    EXPECT_EQ(*procedure("Suture"), before);
  }

  // A dropped connection brings no text from the server, so the test only asks that something
  // follows the prefix.
  server.on("POST", kUpdatePath, Reply::drop());
  EXPECT_FALSE(test::await(notifier.updateProcedureTariff(17, {}, Money::whole(9))));
  ASSERT_TRUE(notifier.state().errorMessage);
  EXPECT_TRUE(notifier.state().errorMessage->startsWith(prefix));
  EXPECT_GT(notifier.state().errorMessage->size(), prefix.size());
}

}  // namespace
}  // namespace hc
