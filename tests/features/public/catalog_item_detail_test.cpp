// The public page of one catalogue entry: where it comes from (the server,
// else the local catalogues), what it says, and the pharmacy's and the
// supplier's buttons.

#include "features/public/data/catalog_item_detail.h"
#include "features/partners/state/partner_portal_notifier.h"
#include "features/public/data/public_catalog_rows.h"
#include "features/public/ui/catalog_item_detail_screen.h"
#include "public_screens_fixture.h"

#include "support/await.h"
#include "support/test_output.h"

#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;
using test::waitUntil;

// Each test sets the role, the connection, the kept rows and the server's replies first and opens
// the page last, because opening starts the load that reads them. The checks then go through the
// screen's own accessors and the object names of its labels and buttons.
class CatalogItemDetailTest : public test::PublicScreensTest {
 protected:
  // Opens the location and runs events until the screen has stopped loading, so a caller can read
  // the result at once. It checks with EXPECT, because googletest's ASSERT macros need a function
  // returning void. A null screen therefore comes back to the caller, which has to assert on it
  // before use.
  CatalogItemDetailScreen* openDetail(const QString& location) {
    QWidget* page = open(location);
    auto* screen = qobject_cast<CatalogItemDetailScreen*>(page);
    // The routed page may be the screen itself or a widget that holds it, and both are accepted.
    if (!screen && page) screen = page->findChild<CatalogItemDetailScreen*>();
    EXPECT_NE(screen, nullptr) << location.toStdString();
    if (screen) {
      EXPECT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    }
    return screen;
  }

  // Writes one row into an encrypted cache box, as if an earlier sync had left it there. The box
  // name and the key must be those the page looks up, such as catalog_labs and 12 for
  // /public/labs/12.
  void keepLocally(const QString& box, const QString& key, const Json& row) {
    encryptedStorage().openCacheBox(box).put(key, row);
  }

  // Collects the texts of all labels sharing one object name. Comparing the whole list checks the
  // rows' order and number as well as their wording.
  QStringList specificLabels(QWidget* screen) {
    QStringList labels;
    for (QLabel* label : screen->findChildren<QLabel*>(u"catalogSpecificLabel"_s))
      labels << label->text();
    return labels;
  }
};

TEST(CatalogRowTexts, TitlesAndSubtitlesFollowEachCataloguesRule) {
  struct Case {
    PublicCatalog catalog;
    Json row;
    bool arabic;
    QString title;
    QString subtitle;
  };
  // Rows are left incomplete on purpose, to pin the fallbacks. A diagnosis with just an Arabic
  // name shows it in English too, and an empty Arabic name gives way to the English one. A
  // medication without form and strength keeps the bare separator " • ". A missing price reads
  // 0.00, while a price of 8500 is shown without decimals.
  const Case cases[] = {
      {PublicCatalog::diagnoses, {{"name_ar", "ربو"}}, false, u"ربو"_s, u"ICD-10 Code: N/A"_s},
      {PublicCatalog::medications,
       {{"name", "Panadol"}, {"name_ar", ""}, {"form", "Tablet"}, {"strength", "500 mg"}},
       true,
       u"Panadol"_s,
       u"تركيبة عامة\nTablet • 500 mg"_s},
      {PublicCatalog::medications,
       {{"name", "Panadol"}},
       false,
       u"Panadol"_s,
       u"Generic Formulation\n • "_s},
      {PublicCatalog::procedures,
       {{"name", "Suture"}},
       false,
       u"Suture"_s,
       u"Baseline Cost: 0.00 YER"_s},
      {PublicCatalog::procedures,
       {{"price", 8500}},
       false,
       u"Unknown"_s,
       u"Baseline Cost: 8500 YER"_s},
      {PublicCatalog::radiology,
       {{"name", "CT"}, {"modality", "CT"}},
       false,
       u"CT"_s,
       u"Modality: CT"_s},
      {PublicCatalog::instruments,
       {{"name", "Plate"}, {"category_display", "Ortho"}},
       false,
       u"Plate"_s,
       u"Supplier: Generic\nOrtho • Standard"_s},
  };
  for (const Case& c : cases) {
    // Names the failing case by its title, as all cases share the same two checks.
    SCOPED_TRACE(c.title.toStdString());
    EXPECT_EQ(publicRowTitle(c.catalog, c.row, c.arabic), c.title);
    EXPECT_EQ(publicRowSubtitle(c.catalog, c.row, c.arabic), c.subtitle);
  }
}

TEST(CatalogDetailTexts, TitlesSpecificsAndRelatedRoutes) {
  EXPECT_EQ(catalogItemTitle({{"name", "A"}, {"name_ar", "أ"}}, true), u"أ"_s);
  EXPECT_EQ(catalogItemTitle({{"name", "A"}, {"name_ar", ""}}, true), u"A"_s);
  EXPECT_EQ(catalogItemTitle({{"name", "A"}, {"name_ar", "أ"}}, false), u"A"_s);
  EXPECT_EQ(catalogItemTitle(Json::object(), false), u"Unknown"_s);

  // Three ways of having no value: the text "null", an empty text, and a price that is absent.
  // Each must leave out its whole line, so that the ingredient alone remains.
  const Json medication{{"active_ingredient", "Paracetamol"}, {"strength", "null"}, {"form", ""}};
  const std::vector<CatalogSpecific> lines = catalogSpecifics(u"medication"_s, medication, false);
  ASSERT_EQ(lines.size(), 1u) << "null, empty and missing values (the price too) are hidden";
  EXPECT_EQ(lines[0].label, u"Ingredient"_s);
  // The price comes second here, after the description, and gets its currency: 2500 becomes "2500
  // YER".
  const std::vector<CatalogSpecific> priced =
      catalogSpecifics(u"lab"_s, {{"price", 2500}, {"description", "CBC"}}, false);
  ASSERT_EQ(priced.size(), 2u);
  EXPECT_EQ(priced[1].value, u"2500 YER"_s);

  EXPECT_EQ(relatedElementRoute(u"diagnosis"_s, 7), u"/public/diagnoses/7"_s);
  EXPECT_EQ(relatedElementRoute(u"device"_s, 3), u"/public/devices/3"_s);
  EXPECT_EQ(relatedElementRoute(u"radiology"_s, 21), u"/public/radiology/21"_s);
  // Ids in related links may be text as well as numbers; "11" has to give the same kind of route
  // as 21 does above.
  EXPECT_EQ(relatedElementRoute(u"lab"_s, "11"), u"/public/labs/11"_s);
}

TEST_F(CatalogItemDetailTest, OfflineTheLocalRowWhoseIdIsTextShowsForItsNumber) {
  setOffline(true);
  // The id is stored as the text "12", while the route names the entry by number. A lookup that
  // compared the JSON types as well as the values would miss this row.
  keepLocally(u"catalog_labs"_s, u"12"_s,
              {{"id", "12"}, {"name", "Fasting blood sugar"}, {"price", 1000}});
  CatalogItemDetailScreen* screen = openDetail(u"/public/labs/12"_s);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->shownPage(), u"entry"_s);
  EXPECT_EQ(screen->findChild<QLabel*>(u"catalogDetailTitle"_s)->text(), u"Fasting blood sugar"_s);
  EXPECT_TRUE(server.received().isEmpty()) << "nothing asked offline";
}

TEST_F(CatalogItemDetailTest, TheServersNoIsNotFoundEvenWithALocalEntry) {
  keepLocally(u"catalog_labs"_s, u"12"_s, {{"id", 12}, {"name", "Fasting blood sugar"}});
  // The refusal arrives with HTTP status 200 and is told by the "status" field in the body. It
  // counts as the server's answer, so the row kept above must not be shown in its place; the local
  // catalogue stands in for a server that can't be reached, not for one that says no.
  server.on("GET", u"/api/public/labs/12/"_s,
            Reply::json(200, {{"status", "error"}, {"message", "Not found"}}));
  CatalogItemDetailScreen* screen = openDetail(u"/public/labs/12"_s);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->shownPage(), u"notFound"_s);
  EXPECT_EQ(screen->findChild<QLabel*>(u"catalogDetailNotFound"_s)->text(),
            u"Data not found in local or remote catalog."_s);
}

TEST_F(CatalogItemDetailTest, ADeviceIsReadLocallyWithItsTwoRowsAndNothingAsked) {
  // The test stays online, so the empty list of requests at the end shows that devices are read
  // locally by rule and not for want of a connection.
  keepLocally(
      u"catalog_devices"_s, u"52"_s,
      {{"id", 52}, {"name", "Knee brace"}, {"supplier_name", "Taiz"}, {"category", "Orthopedics"}});
  CatalogItemDetailScreen* screen = openDetail(u"/public/devices/52"_s);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->shownPage(), u"entry"_s);
  // The row has no other specifics, and the two labels must come in this order.
  EXPECT_EQ(specificLabels(screen), (QStringList{u"Supplier"_s, u"Category"_s}));
  EXPECT_TRUE(server.received().isEmpty());
}

TEST_F(CatalogItemDetailTest, TheRoleButtonIsThePharmacysOrTheSuppliersOnAMedicationOnly) {
  // These replies stand for the whole test, since the medication is opened again for several
  // roles.
  server.on("GET", u"/api/public/medications/31/"_s,
            Reply::success({{"id", 31}, {"name", "Paracetamol"}}));
  server.on("GET", u"/api/public/diagnoses/5/"_s, Reply::success({{"id", 5}, {"name", "Asthma"}}));
  struct Case {
    QString role;
    QString location;
    QString button;  // empty: none
  };
  // The button depends on both the role and the kind of entry. Role names match by exact case, so
  // "pharmacy" gets no button, and a pharmacy gets none on a diagnosis.
  const Case cases[] = {
      {u"PHARMACY"_s, u"/public/medications/31"_s, u"addToMyShelfButton"_s},
      {u"SUPPLIER"_s, u"/public/medications/31"_s, u"claimProductButton"_s},
      {u"pharmacy"_s, u"/public/medications/31"_s, {}},
      {u"PHARMACY"_s, u"/public/diagnoses/5"_s, {}},
      {u"DOCTOR"_s, u"/public/medications/31"_s, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.role + u' ' + c.location).toStdString());
    setRole(c.role);
    // Drops the page built for the previous role, so that each case builds its buttons afresh.
    host.reset();
    CatalogItemDetailScreen* screen = openDetail(c.location);
    ASSERT_NE(screen, nullptr);
    QPushButton* button = screen->roleButton();
    // A missing button is turned into an empty name, which lets the cases without one share this
    // comparison.
    EXPECT_EQ(button ? button->objectName() : QString(), c.button);
  }
  setRole(QString());
}

TEST_F(CatalogItemDetailTest, APharmacyOfflineQueuesTheShelfAdditionAndIsTold) {
  setLanguage("en");
  setOffline(true);
  // The medications' box is called catalog_meds, although the route says medications. Offline, the
  // entry has to come from here, or the page would have no button to press.
  keepLocally(u"catalog_meds"_s, u"31"_s, {{"id", 31}, {"name", "Paracetamol"}});
  setRole(u"PHARMACY"_s);
  CatalogItemDetailScreen* screen = openDetail(u"/public/medications/31"_s);
  ASSERT_NE(screen, nullptr);
  ASSERT_NE(screen->roleButton(), nullptr);
  screen->roleButton()->click();
  // The addition runs asynchronously after the click, so the message is waited for before the
  // outbox is read.
  ASSERT_TRUE(waitUntil([&] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->last().text, u"Added to your digital shelf!"_s);
  ASSERT_EQ(outbox->writes.size(), 1u);
  // The held endpoint has no leading slash and no api prefix. The online test below serves the
  // same call as /api/pharmacy/inventory/add/31/.
  EXPECT_EQ(outbox->writes[0].endpoint, u"pharmacy/inventory/add/31/"_s);
  EXPECT_EQ(outbox->writes[0].method, u"POST"_s);
  EXPECT_EQ(outbox->writes[0].priority, 50);
  // The button has to come back after a queued addition too, not just after a reply from the
  // server.
  EXPECT_TRUE(waitUntil([&] { return screen->roleButton()->isEnabled(); }));
  setRole(QString());
}

TEST_F(CatalogItemDetailTest, ARefusedShelfAdditionQueuesNothingAndSaysNothingHere) {
  setLanguage("en");
  server.on("GET", u"/api/public/medications/31/"_s,
            Reply::success({{"id", 31}, {"name", "Paracetamol"}}));
  // The delay of 200 ms keeps the request in flight long enough for the disabled button to be
  // seen.
  server.on("POST", u"/api/pharmacy/inventory/add/31/"_s,
            Reply::error(400, u"Already on your shelf."_s).after(std::chrono::milliseconds(200)));
  setRole(u"PHARMACY"_s);
  CatalogItemDetailScreen* screen = openDetail(u"/public/medications/31"_s);
  ASSERT_NE(screen, nullptr);
  screen->roleButton()->click();
  // Checked straight after the click, before any events run, so the button must be disabled within
  // the click handler itself. Disabling it later would leave room for a second press.
  EXPECT_FALSE(screen->roleButton()->isEnabled()) << "one press, one addition";
  ASSERT_TRUE(waitUntil([&] { return screen->roleButton()->isEnabled(); }));
  EXPECT_TRUE(messages->shown.empty());
  EXPECT_TRUE(outbox->writes.empty()) << "nothing left queued";
  // An empty list of writes would also be found if the addition had never been held. The dropped
  // entry shows that it was held and then let go because the server refused it, so it won't be
  // sent again later.
  ASSERT_EQ(outbox->dropped.size(), 1u);
  EXPECT_EQ(outbox->dropped[0].end, HeldWriteEnd::refused);
  // The server's reason ends up in the partner portal's error message and not in a message from
  // this page. The pointer is asserted first because peek can give null.
  ASSERT_NE(partnerPortal().peek(), nullptr);
  EXPECT_EQ(partnerPortal().peek()->state().errorMessage, u"Already on your shelf."_s);
  setRole(QString());
}

TEST_F(CatalogItemDetailTest, AClaimClosesThePageASecondLater) {
  // The page closes by the app clock, so the test moves time by hand instead of waiting a real
  // second. The clock is declared before the scope that installs it; locals are destroyed in
  // reverse order, so the installed clock is still alive when the scope ends.
  test::FakeClock clock;
  test::ScopedAppClock useClock(clock);
  setLanguage("en");
  server.on("GET", u"/api/public/medications/31/"_s,
            Reply::success({{"id", 31}, {"name", "Paracetamol"}}));
  server.on("POST", u"/api/partners/drugs/claim-ajax/31/"_s, Reply::success(ServerJson::object()));
  setRole(u"SUPPLIER"_s);
  // The list is opened first, so that the detail page has something beneath it to return to.
  open(u"/public/medications"_s);
  server.on("GET", u"/api/catalog/medications/"_s,
            Reply::success({{"results", ServerJson::array()}, {"has_more", false}}));
  // Pushed on top of the list, which openDetail doesn't do explicitly; closing the page must then
  // bring back /public/medications.
  router->push(u"/public/medications/31"_s);
  // Lets the host react to the push before its current page is read.
  QCoreApplication::processEvents();
  auto* screen = qobject_cast<CatalogItemDetailScreen*>(host->currentPageWidget());
  if (!screen) screen = host->currentPageWidget()->findChild<CatalogItemDetailScreen*>();
  ASSERT_NE(screen, nullptr);
  // The role button appears once the entry has loaded, so waiting for it takes the place of
  // openDetail's wait for the loading to end.
  ASSERT_TRUE(waitUntil([&] { return screen->roleButton() != nullptr; }));
  screen->roleButton()->click();
  // Read without waiting, so the message must appear during the click and can't depend on the
  // server's reply.
  EXPECT_EQ(messages->last().text, u"Claim request submitted for audit. Check your dashboard."_s);
  // At 900 ms the page must still be there, and 100 ms more makes the full 1000 ms, at which it
  // must be gone. The two checks together fix the delay from both sides.
  clock.advance(std::chrono::milliseconds(900));
  EXPECT_EQ(router->currentPage().state.path, u"/public/medications/31"_s);
  clock.advance(std::chrono::milliseconds(100));
  EXPECT_EQ(router->currentPage().state.path, u"/public/medications"_s);
  // The request may reach the server after the page has closed, so it is waited for here. If the
  // claim's work were tied to the screen's lifetime, closing the page could cut it off.
  EXPECT_TRUE(waitUntil([&] {
    return server.received("POST", u"/api/partners/drugs/claim-ajax/31/"_s).size() == 1;
  })) << "the claim goes on after the page closed";
  setRole(QString());
}

TEST_F(CatalogItemDetailTest, ScreenshotsOfAMedicationADeviceAndTheNotFoundPage) {
  // One "Content" text carries both languages, marked EN: and AR:, with a Markdown heading, bold
  // words and a quotation in each. Of the related links, the device has no Arabic name, so its
  // chip needs the English one in both rounds.
  server.on("GET", u"/api/public/medications/31/"_s,
            Reply::success(
                {{"id", 31},
                 {"name", "Paracetamol 500 mg"},
                 {"name_ar", "باراسيتامول 500 ملغ"},
                 {"category", "Analgesic"},
                 {"active_ingredient", "Paracetamol"},
                 {"strength", "500 mg"},
                 {"form", "Tablet"},
                 {"price", 300},
                 {"Content",
                  "EN: ## Uses\nRelief of **pain** and fever.\n\n> Not with other "
                  "paracetamol products. AR: ## الاستعمال\nتخفيف **الألم** والحمى.\n\n> "
                  "لا يُجمع مع مستحضرات أخرى."},
                 {"related_links",
                  ServerJson::array({{{"type", "diagnosis"},
                                      {"id", 1003},
                                      {"name", "URTI"},
                                      {"name_ar", "عدوى تنفسية"}},
                                     {{"type", "device"}, {"id", 52}, {"name", "Knee brace"}}})}}));
  // A plain HTTP 404 with no local row for lab 99. The not-found test above covers the other form,
  // a refusal sent with status 200 while a local row exists.
  server.on("GET", u"/api/public/labs/99/"_s, Reply::error(404, u"Not found"_s));
  keepLocally(u"catalog_devices"_s, u"52"_s,
              {{"id", 52},
               {"name", "Knee brace"},
               {"name_ar", "دعامة ركبة"},
               {"supplier_name", "Taiz"},
               {"category", "Orthopedics"}});
  setRole(u"PHARMACY"_s);
  for (const char* code : {"ar", "en"}) {
    setLanguage(code);
    // The language goes into the file names, so that the second round doesn't overwrite the first
    // round's pictures.
    const QString suffix = u"_"_s + QLatin1String(code);
    CatalogItemDetailScreen* screen = openDetail(u"/public/medications/31"_s);
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->guide(), nullptr);
    EXPECT_EQ(screen->findChildren<QPushButton*>(u"relatedChip"_s).size(), 2);
    test::saveScreenshot(*host, u"public"_s, u"detail_medication"_s + suffix);
    ASSERT_NE(openDetail(u"/public/devices/52"_s), nullptr);
    test::saveScreenshot(*host, u"public"_s, u"detail_device"_s + suffix);
    ASSERT_NE(openDetail(u"/public/labs/99"_s), nullptr);
    test::saveScreenshot(*host, u"public"_s, u"detail_not_found"_s + suffix);
  }
  setRole(QString());
}

}  // namespace
}  // namespace hc
