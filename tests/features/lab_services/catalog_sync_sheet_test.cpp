// The catalogue sync sheet against the loopback server, driven as a user
// would: the two actions, the blank CSV and a failure that keeps the sheet.

#include "features/lab_services/ui/catalog_sync_sheet.h"

#include "core/network/error_kinds.h"
#include "lab_services_test_fixture.h"

#include <QPlainTextEdit>

#include <algorithm>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Opens the sheet on the bare window, with no screen behind it. The tests press its two actions,
// which post to one address and differ by action_type, and then check the message and whether the
// sheet stayed open.
class CatalogSyncSheetTest : public test::LabServicesTest {
 protected:
  CatalogSyncSheet* open(bool arabic = false) {
    openCatalogSyncSheet(&window, arabic);
    return child<CatalogSyncSheet>(u"catalogSyncSheet"_s);
  }
  // Asks each sheet for its state instead of looking for the widget, since a closed sheet may
  // remain a child of the window until it is deleted.
  bool sheetOpen() const {
    const auto sheets = window.findChildren<BottomSheet*>();
    return std::any_of(sheets.begin(), sheets.end(), [](BottomSheet* s) { return s->isOpen(); });
  }
};

TEST_F(CatalogSyncSheetTest, BridgingReportsTheCountsAndClosesTheSheet) {
  // The delay leaves time to see both buttons disabled before the reply. The reply has no price
  // count, which is why the message says null for it.
  server.on("POST", u"/api/lis/catalog/sync/"_s,
            Reply::json(200, {{"analytes_synced", 5}}).after(std::chrono::milliseconds(150)));
  ASSERT_NE(open(), nullptr);
  click(u"syncClinicButton"_s);
  // Both actions wait while the request runs.
  EXPECT_FALSE(child<QAbstractButton>(u"syncClinicButton"_s)->isEnabled());
  EXPECT_FALSE(child<QAbstractButton>(u"importCsvButton"_s)->isEnabled());
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  EXPECT_EQ(bodies("POST", u"/api/lis/catalog/sync/"_s),
            (std::vector<ServerJson>{{{"action_type", "sync_clinic"}}}));
  EXPECT_EQ(messages->texts(), QStringList{u"✅ Synced: 5 Analytes & null Prices."_s});
  EXPECT_EQ(messages->last().background, successMessageColor());
  EXPECT_FALSE(sheetOpen());
}

TEST_F(CatalogSyncSheetTest, TheTemplateIsImportedWithItsHeaderRow) {
  server.on("POST", u"/api/lis/catalog/sync/"_s,
            Reply::json(200, {{"created_analytes", 2}, {"updated_analytes", 0}}));
  open(true);
  auto* csv = child<QPlainTextEdit>(u"csvField"_s);
  // The added blank lines and spaces must be trimmed off again: what arrives is compared with the
  // template exactly.
  csv->setPlainText(csv->toPlainText() + u"\n\n  "_s);
  click(u"importCsvButton"_s);
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  const auto sent = bodies("POST", u"/api/lis/catalog/sync/"_s);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["action_type"], "csv_import");
  // Compared as a whole, so the header row has to be sent along with the data rows.
  EXPECT_EQ(QString::fromStdString(sent[0]["csv_data"].get<std::string>()), csvImportTemplate());
  // English in both languages.
  EXPECT_EQ(messages->texts(), QStringList{u"✅ Imported: 2 new, 0 updated."_s});
}

TEST_F(CatalogSyncSheetTest, ABlankCsvSendsAndShowsNothing) {
  open();
  auto* csv = child<QPlainTextEdit>(u"csvField"_s);
  for (const QString& text : {QString(), u" \n\t "_s}) {
    csv->setPlainText(text);
    click(u"importCsvButton"_s);
  }
  // Nothing is expected to happen, so there is no event to wait for; the pause gives a request
  // sent by mistake time to arrive. The check after it covers requests to any address.
  QTest::qWait(50);
  EXPECT_TRUE(server.received().isEmpty());
  EXPECT_TRUE(messages->shown.empty());
  EXPECT_TRUE(sheetOpen());
}

TEST_F(CatalogSyncSheetTest, AFailureKeepsTheSheetItsTextAndBothButtons) {
  server.on("POST", u"/api/lis/catalog/sync/"_s, Reply::error(500, u"boom"_s));
  open(true);
  auto* csv = child<QPlainTextEdit>(u"csvField"_s);
  csv->setPlainText(u"Name,Name_AR,ShortCode\nUrea,يوريا,UREA"_s);
  click(u"importCsvButton"_s);
  // The message marks the end of the request, after which the typed text must be unchanged and
  // both buttons usable, so the user can try again without typing it anew.
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->last().background, errorMessageColor());
  EXPECT_FALSE(messages->last().text.isEmpty());
  EXPECT_TRUE(sheetOpen());
  EXPECT_EQ(csv->toPlainText(), u"Name,Name_AR,ShortCode\nUrea,يوريا,UREA"_s);
  EXPECT_TRUE(child<QAbstractButton>(u"syncClinicButton"_s)->isEnabled());
  EXPECT_TRUE(child<QAbstractButton>(u"importCsvButton"_s)->isEnabled());
}

}  // namespace
}  // namespace hc
