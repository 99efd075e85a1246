// The pharmacy's dialogs as a pharmacist fills them: a stock level or price
// that does not read sends nothing, a new drug goes as typed, a refusal is
// never shown as done, the spreadsheet import keeps its preview between the
// steps, and a write-off books only what the user typed.

#include "features/pharmacy/pharmacy_screen_fixture.h"
#include "features/pharmacy/ui/pharmacy_excel_import_sheet.h"
#include "features/pharmacy/ui/pharmacy_partner_dashboard.h"
#include "features/pharmacy/ui/pharmacy_shelf_dialogs.h"
#include "features/pharmacy/ui/stock_write_off_dialog.h"

#include "core/app_settings.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "support/fake_file_picker.h"
#include "support/fake_url_launcher.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::waitUntil;

// Each dialog is opened on a shown host window, found again by its type, filled and pressed
// through object names, and then judged by the requests received, the messages shown and whether
// the dialog is still there. opened() waits for a dialog to appear, and settle() lets a closed one
// really be deleted, so a lookup that finds nothing means closed. The import and write-off tests
// build on the same helpers and add their own way of opening a sheet. Server replies are scripted
// before the press that needs them.
class PharmacyDialogsTest : public test::PharmacyScreenFixture {
 protected:
  PharmacyDialogsTest() {
    host.resize(900, 900);
    host.show();
  }

  template <typename T>
  T* opened() {
    // Gives null when no such dialog turns up within two seconds, so callers check the result
    // before using it.
    T* content = nullptr;
    waitUntil([&] { return (content = host.findChild<T*>()) != nullptr; }, 2s);
    return content;
  }
  // A missing field records a failure and leaves this helper only; the calling test carries on.
  static void type(QWidget* dialog, const QString& field, const QString& text) {
    auto* edit = dialog->findChild<QLineEdit*>(field);
    ASSERT_NE(edit, nullptr) << field.toStdString();
    edit->setText(text);
  }
  static void press(QWidget* dialog, const QString& button) {
    auto* b = dialog->findChild<QPushButton*>(button);
    ASSERT_NE(b, nullptr) << button.toStdString();
    b->click();
  }
  // Several passes, since handling one event can post another. Deferred deletions are then
  // delivered explicitly: until that happens a closed dialog is still a child of the host and
  // findChild would return it.
  void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Dialogs opened in a test live under this window. As a member of the derived class it is
  // destroyed before the base fixture, and so before the notifier the dialogs use.
  QWidget host;
};

// The stock dialog is tried with an empty level and with a quantity of zero, the price dialog with
// a decimal comma and with a decimal point.
TEST_F(PharmacyDialogsTest, StockAndPriceDialogsSendOnlyWhatReads) {
  serve(Json::array(), Json::array({shelfRow(7, "Zinc", "Syrup", 12, 5)}));
  server.on("POST", "/api/pharmacy/inventory/adjust-stock/7/", Reply::success(nullptr));
  server.on("POST", "/api/pharmacy/inventory/price/7/", Reply::success(nullptr));

  openStockLevelsDialog(&host, *notifier, 7, 5, 10);
  auto* stock = opened<StockLevelsDialog>();
  ASSERT_NE(stock, nullptr);
  // An empty level does not read as a number, so the update is dropped although the dialog closes.
  // The first stock request checked further down is the later one with quantity 0, which shows
  // that this one was never sent.
  type(stock, u"stockLevelField"_s, u""_s);
  press(stock, u"stockUpdateButton"_s);
  settle();
  EXPECT_EQ(host.findChild<StockLevelsDialog*>(), nullptr) << "closed all the same";

  openStockLevelsDialog(&host, *notifier, 7, 5, 10);
  stock = opened<StockLevelsDialog>();
  // Zero is a valid quantity, unlike an empty field, and must be sent.
  type(stock, u"stockQuantityField"_s, u"0"_s);
  press(stock, u"stockUpdateButton"_s);
  // Read straight after the press, without waiting for the server: the stored shelf already has
  // the new state.
  const Json kept = storedValue(partner_cache::box, partner_cache::pharmacyInventory).value()[0];
  EXPECT_EQ(kept["is_in_stock"], false) << "out of stock at once";
  ASSERT_TRUE(waitUntil([&] {
    return !server.received("POST", "/api/pharmacy/inventory/adjust-stock/7/").isEmpty();
  }));
  // The safety level of 10 was not touched in the dialog and still goes along with the changed
  // quantity.
  EXPECT_EQ(
      server.received("POST", "/api/pharmacy/inventory/adjust-stock/7/")[0].json(),
      (Json{{"quantity_in_stock", 0}, {"safety_stock_level", 10}, {"offline_id", "offline-1"}}));

  // "12,5" does not read as a number and must send nothing. Reading it as 12 or 125 would store a
  // wrong price.
  for (const auto& [typed, sent] : {std::pair{u"12,5"_s, false}, std::pair{u"12.5"_s, true}}) {
    SCOPED_TRACE(typed.toStdString());
    server.clearReceived();
    openShelfPriceDialog(&host, *notifier, 7, std::nullopt);
    auto* price = opened<ShelfPriceDialog>();
    ASSERT_NE(price, nullptr);
    // Without a custom price the field starts empty, so the user is not shown a price that was
    // never set.
    EXPECT_EQ(price->findChild<QLineEdit*>(u"shelfPriceField"_s)->text(), QString());
    type(price, u"shelfPriceField"_s, typed);
    press(price, u"priceUpdateButton"_s);
    settle();
    EXPECT_EQ(host.findChild<ShelfPriceDialog*>(), nullptr);
    if (sent) {
      ASSERT_TRUE(waitUntil(
          [&] { return !server.received("POST", "/api/pharmacy/inventory/price/7/").isEmpty(); }));
      EXPECT_EQ(server.received("POST", "/api/pharmacy/inventory/price/7/")[0].json()["price"],
                12.5);
    } else {
      // settle() has already run the pending events, and the dialog closed without a request.
      EXPECT_TRUE(server.received("POST", "/api/pharmacy/inventory/price/7/").isEmpty());
    }
  }
}

// One sheet goes through an empty submit, a refusal and a success, so it also shows that a refused
// sheet can be sent again.
TEST_F(PharmacyDialogsTest, NewDrugGoesAsTypedAndARefusalKeepsTheSheet) {
  openAddDrugSheet(&host, *notifier);
  auto* sheet = opened<AddDrugSheet>();
  ASSERT_NE(sheet, nullptr);
  press(sheet, u"addDrugSubmit"_s);
  settle();
  EXPECT_TRUE(server.received().isEmpty()) << "both names empty: nothing";

  type(sheet, u"addDrugArabicName"_s, u" زنك "_s);
  // The spaces around the Arabic name are kept as typed, and one name is enough. Form, category
  // and the stock switch have defaults, while the other fields go as empty strings and are not
  // left out.
  EXPECT_EQ(sheet->fields(), (Json{{"new_med_name", ""},
                                   {"new_med_name_ar", " زنك "},
                                   {"new_med_strength", ""},
                                   {"new_med_form", "Tablet"},
                                   {"new_med_category", "other"},
                                   {"new_med_price", ""},
                                   {"is_in_stock", true}}));
  // The reply is held back for 200 ms so that the button can be seen disabled while the write
  // runs.
  server.on("POST", "/api/partners/pharmacy/inventory/add-brand-new/",
            Reply::error(422, u"Duplicate registration."_s).after(200ms));
  auto* add = sheet->findChild<SheetActionButton*>(u"addDrugSubmit"_s);
  add->click();
  EXPECT_FALSE(add->isEnabled()) << "one press, one write";
  ASSERT_TRUE(waitUntil([&] { return add->isEnabled(); }));
  EXPECT_EQ(host.findChild<AddDrugSheet*>(), sheet) << "kept open with what was typed";
  EXPECT_EQ(errorTexts(), QStringList{u"Duplicate registration."_s});
  // A refusal is final and must not go to the outbox, where it would be sent again later.
  EXPECT_TRUE(outbox->writes.empty());
  EXPECT_EQ(server.received("POST", "/api/partners/pharmacy/inventory/add-brand-new/").size(), 1);

  // Replaces the refusal for the same path. The second press sends the sheet as it stands, without
  // typing anything again.
  server.on("POST", "/api/partners/pharmacy/inventory/add-brand-new/", Reply::success(nullptr));
  add->click();
  ASSERT_TRUE(waitUntil([&] { return host.findChild<AddDrugSheet*>() == nullptr; }));
  EXPECT_EQ(successTexts().value(0), u"Medication registered and stocked on shelf."_s);
}

// Three smaller actions in a row: a clinical query, the stock switch on a shelf card, and adding a
// catalogue drug to the shelf.
TEST_F(PharmacyDialogsTest, QueryAndToggleAndShelfAdditionReportTheirOutcome) {
  server.on("POST", "/api/pharmacy/prescriptions/41/query/", Reply::success(nullptr));
  openClinicalQueryDialog(&host, *notifier, 41);
  auto* query = opened<ClinicalQueryDialog>();
  ASSERT_NE(query, nullptr);
  press(query, u"clinicalQuerySend"_s);
  ASSERT_TRUE(waitUntil(
      [&] { return !server.received("POST", "/api/pharmacy/prescriptions/41/query/").isEmpty(); }));
  // An empty query is sent as it is; the dialog does not hold it back.
  EXPECT_EQ(server.received("POST", "/api/pharmacy/prescriptions/41/query/")[0].json(),
            (Json{{"query_text", ""}}));

  // The switch stays as stored when the toggle cannot go.
  serve(Json::array(), Json::array({shelfRow(7, "Zinc", "Syrup", 12, 5)}));
  PharmacyPartnerDashboard dashboard(&router, notifier.get(), &host);
  dashboard.resize(800, 600);
  dashboard.show();
  QCoreApplication::processEvents();
  QCheckBox* toggle = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    return (toggle = dashboard.findChild<QCheckBox*>(u"shelfInStockSwitch"_s)) != nullptr;
  }));
  // Offline is set after the dashboard has loaded its row, so that only the toggle is affected.
  setOffline(true);
  states.clear();
  toggle->click();
  // A click normally flips a check box by itself. Still checked right after the click means the
  // card shows the stored value and not the press.
  EXPECT_TRUE(toggle->isChecked());
  ASSERT_TRUE(waitUntil([&] { return !errorTexts().isEmpty(); }));
  EXPECT_TRUE(server.received("POST", "/api/pharmacy/inventory/7/toggle-stock/").isEmpty());
  // Back online, since the shelf addition below needs the server.
  setOffline(false);

  server.on("POST", "/api/pharmacy/inventory/add/31/", Reply::success(nullptr));
  bool done = false;
  // The callback marks the end of the action, and the message is read only after it has run.
  addCatalogDrugToShelfAction(
      &host, Json(31), [&] { done = true; }, notifier.get());
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_EQ(messages->last().text, u"Added to Shelf successfully!"_s);
}

class PharmacyImportTest : public PharmacyDialogsTest {
 protected:
  PharmacyImportTest() {
    QFile file(dir.filePath(u"stock list.xlsx"_s));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The content is no real spreadsheet. It does not need to be, because the server's scripted
    // replies supply the rows.
    file.write("PK sheet");
  }
  PharmacyExcelImportSheet* openSheet() {
    // The sheet gets the fixture's notifier, which lives longer than any one sheet. That is what
    // lets a preview survive closing and opening again.
    BottomSheet::open(&host, new PharmacyExcelImportSheet(false, notifier.get()),
                      test::pharmacySheetOptions(0.85));
    return opened<PharmacyExcelImportSheet>();
  }
  QTemporaryDir dir;
  test::ScopedFilePicker picker;
  test::ScopedUrlLauncher launcher;
};

// Walks through the whole import: a cancelled pick, a real pick, an empty preview, a preview with
// rows, dismissing, reopening and confirming.
TEST_F(PharmacyImportTest, PreviewOutlivesTheSheetAndConfirmClosesIt) {
  PharmacyExcelImportSheet* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  auto* analyse = sheet->findChild<SheetActionButton*>(u"importAnalyseButton"_s);
  EXPECT_FALSE(analyse->isEnabled()) << "no file yet";

  // An empty answer stands for a cancelled dialog. The sheet must not take it for a file.
  picker->answers.push_back({});
  test::await(sheet->pickPharmacyExcelFile());
  EXPECT_FALSE(sheet->selectedFile()) << "a cancelled pick changes nothing";
  picker->answers.push_back({dir.filePath(u"stock list.xlsx"_s)});
  test::await(sheet->pickPharmacyExcelFile());
  EXPECT_EQ(picker->requests.back().nameFilters.join(u' ').contains(u"*.xlsx"), true);
  EXPECT_EQ(sheet->findChild<QLabel*>(u"importPickText"_s)->text(), u"stock list.xlsx"_s);
  EXPECT_TRUE(analyse->isEnabled());

  // Rows without a preview id stay on the upload view only when empty.
  server.on("POST", "/api/pharmacy/excel/preview/",
            Reply::success({{"preview_id", "p0"}, {"rows", Json::array()}}).after(150ms));
  // The reply has a preview id but no rows, so there is nothing to show and the sheet stays on its
  // upload view. The 150 ms delay leaves time to see the button disabled.
  analyse->click();
  EXPECT_FALSE(analyse->isEnabled()) << "while the step runs";
  ASSERT_TRUE(waitUntil([&] { return !notifier->state().isImporting; }));
  EXPECT_FALSE(sheet->showsPreview());

  // The other way round: two rows and no preview id. Rows alone decide that the preview is shown,
  // even when one of them lacks a name.
  server.on("POST", "/api/pharmacy/excel/preview/",
            Reply::success({{"rows", Json::array({Json{{"name", "Zinc"}, {"status", "READY"}},
                                                  Json{{"status", "BANNED"}, {"price", 9}}})}}));
  analyse->click();
  ASSERT_TRUE(waitUntil([&] { return sheet->showsPreview(); }));
  EXPECT_EQ(sheet->findChild<QLabel*>(u"importPreviewHeading"_s)->text(),
            u"Data Analysis Preview (2 rows)"_s);

  // Dismissed otherwise than by its close button, the preview stays.
  BottomSheet::of(sheet)->dismiss();
  // The dismissed sheet has to be gone before the next one opens, or opened() could return the old
  // one.
  settle();
  sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  // The preview is held by the notifier and so is still there. The chosen file belonged to the old
  // sheet and is not.
  EXPECT_TRUE(sheet->showsPreview());
  EXPECT_FALSE(sheet->selectedFile());

  server.on("POST", "/api/pharmacy/excel/confirm/", Reply::success({{"created_medications", 3}}));
  sheet->findChild<SheetActionButton*>(u"importConfirmButton"_s)->click();
  ASSERT_TRUE(waitUntil([&] { return host.findChild<PharmacyExcelImportSheet*>() == nullptr; }));
  // The last preview came without an id, so an empty one is sent. The "p0" of the earlier, empty
  // preview must not be left over.
  EXPECT_EQ(server.received("POST", "/api/pharmacy/excel/confirm/")[0].json(),
            (Json{{"preview_id", ""}}));
  // The reply names only the created count; the two counts it lacks are shown as 0.
  EXPECT_EQ(successTexts().value(0), u"Import Complete!\nCreated: 3 | Updated: 0 | Skipped: 0"_s);
}

// The template's address is built from the configured web address and handed to the launcher.
TEST_F(PharmacyImportTest, TemplateOpensInTheBrowser) {
  AppSettings settings = appSettings();
  const QString before = settings.publicWebUrl;
  // Ends with a slash on purpose: the joined address must have a single slash before the path, not
  // two.
  settings.publicWebUrl = u"https://health.example/"_s;
  setAppSettings(settings);
  PharmacyExcelImportSheet* sheet = openSheet();
  ASSERT_NE(sheet, nullptr);
  press(sheet, u"importTemplateButton"_s);
  ASSERT_TRUE(waitUntil([&] { return !launcher->opened.isEmpty(); }));
  EXPECT_EQ(launcher->opened,
            QStringList{u"https://health.example/api/pharmacy/excel/template/"_s});
  // The settings are shared by the whole process, so the former address is put back for later
  // tests.
  settings.publicWebUrl = before;
  setAppSettings(settings);
}

class StockWriteOffTest : public PharmacyDialogsTest {
 protected:
  StockWriteOffDialog* openDialog() {
    // No inventory row is given, which is why the request checked below carries a null
    // inventory_id. The client is shared without ownership, as the fixture deletes it.
    auto* dialog = new StockWriteOffDialog(
        false, std::nullopt, std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {}));
    BottomSheet::open(&host, dialog, test::pharmacySheetOptions());
    return opened<StockWriteOffDialog>();
  }
};

// One dialog takes four inputs that do not read, then a refusal by the server, then a press
// offline, and closes only on the final success.
TEST_F(StockWriteOffTest, BooksOnlyWhatWasTyped) {
  StockWriteOffDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  struct Case {
    QString quantity;
    QString cost;
    QString message;
  };
  // Quantities that are a fraction, empty or zero are refused first. The last case has a valid
  // quantity of 1, so that the check reaches the cost.
  const Case refused[] = {
      {u"2.5"_s, u"1500"_s, u"Enter a whole quantity of at least 1."_s},
      {u""_s, u"1500"_s, u"Enter a whole quantity of at least 1."_s},
      {u"0"_s, u"1500"_s, u"Enter a whole quantity of at least 1."_s},
      {u"1"_s, u"abc"_s, u"Enter a unit cost of 0 or more."_s},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.quantity.toStdString() + " / " + c.cost.toStdString());
    // Both fields are set in each round, because the dialog stays open and still holds the values
    // of the round before.
    type(dialog, u"writeOffQuantity"_s, c.quantity);
    type(dialog, u"writeOffCost"_s, c.cost);
    press(dialog, u"writeOffConfirm"_s);
    EXPECT_EQ(messages->last().text, c.message);
  }
  // After four presses nothing has reached the server: the checks come before the request.
  EXPECT_TRUE(server.received().isEmpty());

  type(dialog, u"writeOffQuantity"_s, u"1"_s);
  type(dialog, u"writeOffCost"_s, u" 1500 "_s);
  // A refusal inside a 200 reply. The dialog must show the server's words and not report a booked
  // loss.
  server.on("POST", "/api/pharmacy/inventory/quick-scrap/",
            Reply::json(200, {{"status", "error"}, {"message", "Batch already closed."}}));
  press(dialog, u"writeOffConfirm"_s);
  ASSERT_TRUE(waitUntil([&] { return !dialog->isSubmitting(); }));
  EXPECT_EQ(messages->last().text, u"Batch already closed."_s);
  // The quantity goes as a number, while the cost goes as text with its spaces removed: " 1500 "
  // becomes "1500".
  EXPECT_EQ(server.received("POST", "/api/pharmacy/inventory/quick-scrap/")[0].json(),
            (Json{{"inventory_id", nullptr},
                  {"quantity_scrapped", 1},
                  {"unit_cost", "1500"},
                  {"reason", "Expired batch / Broken container"}}));

  setOffline(true);
  press(dialog, u"writeOffConfirm"_s);
  ASSERT_TRUE(waitUntil([&] { return !dialog->isSubmitting(); }));
  // Without a connection the write-off is reported as failed, so the user does not take the loss
  // for booked.
  EXPECT_TRUE(messages->last().text.startsWith(u"Failed: "_s))
      << messages->last().text.toStdString();
  setOffline(false);

  server.on("POST", "/api/pharmacy/inventory/quick-scrap/", Reply::success(nullptr));
  // Nothing was typed again since the refusal, so this press also shows that the dialog kept its
  // values through both failures.
  press(dialog, u"writeOffConfirm"_s);
  // The dialog is gone only after the server accepted, and the text about the posted loss appears
  // only now.
  ASSERT_TRUE(waitUntil([&] { return host.findChild<StockWriteOffDialog*>() == nullptr; }));
  EXPECT_EQ(messages->last().text, u"✅ Inventory written off & loss posted to GL Account 5010!"_s);
}

}  // namespace
}  // namespace hc
