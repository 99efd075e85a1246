// Renders the pharmacy's dashboard (both tabs), its shelf dialogs, the
// clinical query, both views of the spreadsheet import and the stock
// write-off in Arabic and English into <build>/test-output/pharmacy/ for
// people to look at.

#include "features/pharmacy/pharmacy_screen_fixture.h"
#include "features/pharmacy/ui/pharmacy_excel_import_sheet.h"
#include "features/pharmacy/ui/pharmacy_partner_dashboard.h"
#include "features/pharmacy/ui/pharmacy_shelf_dialogs.h"
#include "features/pharmacy/ui/stock_write_off_dialog.h"

#include "shell/widgets/ui/centred_dialog.h"
#include "support/test_output.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::waitUntil;

// Lays out two prescriptions and three shelf rows once, then walks the same surfaces in Arabic and
// English: build a host window, open a dialog or sheet, save its picture, close it and go on. Both
// passes share one notifier, so state left in it by the first pass would show in the second. The
// one check on a picture is that its file is not empty; whether it looks right is for a person to
// judge.
class PharmacyScreenshotTest : public test::PharmacyScreenFixture {
 protected:
  // Several event rounds run first, because handling one event can post another, such as a layout
  // request that ends in a repaint. The language closes the file name, as in dashboard_shelf_ar.
  void save(QWidget& widget, const QString& name, const char* language) {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    const QString file =
        test::saveScreenshot(widget, u"pharmacy"_s, name + u"_"_s + QLatin1String(language));
    EXPECT_TRUE(QFileInfo(file).size() > 0) << file.toStdString();
  }
  // Dismissing may leave the deletion posted, and processEvents does not deliver DeferredDelete
  // events at this level. They are sent by hand so that an old sheet does not linger in the host
  // for the next picture.
  void closeAll(QWidget& host) {
    for (auto* sheet : host.findChildren<BottomSheet*>()) sheet->dismiss();
    for (auto* dialog : host.findChildren<CentredDialog*>()) dialog->dismiss();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

TEST_F(PharmacyScreenshotTest, DashboardDialogsAndSheetsInBothLanguages) {
  const Json patient{{"appointment",
                      {{"patient", {{"patient_id", "P-1"}, {"full_name", "منى حسن"}}},
                       {"doctor", {{"full_name", "Huda Saleh"}}}}}};
  // This prescription has no status and carries an approval flag, a DAW flag and a query, while
  // the next one is plain and dispensed, so the list shows two different cards.
  Json controlled{{"id", 41},
                  {"medication", {{"name", "Tramadol"}, {"requires_sbdma_approval", true}}},
                  {"dose", "1 tablet"},
                  {"frequency", "every 12 hours"},
                  {"duration", "3 days"},
                  {"is_daw", true},
                  {"pharmacist_query", "Confirm the dose for renal impairment."},
                  {"clinical_record", patient}};
  Json done{{"id", 42},
            {"medication", {{"name", "Amoxicillin"}}},
            {"dose", "1 capsule"},
            {"frequency", "every 8 hours"},
            {"duration", "7 days"},
            {"status", "dispensed"},
            {"clinical_record", patient}};
  // The shelf covers three stock states: 120 against a safety level of 30, 6 against 20, and 0,
  // which makes is_in_stock false. This row also has a custom price of 120 beside the listed 350.
  Json priced = shelfRow(3, "Paracetamol", "Tablet", 6, 20);
  priced["custom_price"] = 120;
  serve(Json::array({controlled, done}),
        Json::array({shelfRow(1, "Amoxicillin", "Capsule", 120, 30), priced,
                     shelfRow(4, "Tramadol", "Tablet", 0, 10)}));

  for (const char* language : {"ar", "en"}) {
    SCOPED_TRACE(language);
    // The language must be set before the widgets are built, since the host's direction and the
    // sheets' isArabicUi() argument are read from it.
    test::await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(language)));
    QWidget host;
    host.setLayoutDirection(isArabicUi() ? Qt::RightToLeft : Qt::LeftToRight);
    host.resize(1000, 760);
    auto* dashboard = new PharmacyPartnerDashboard(&router, notifier.get(), &host);
    dashboard->resize(host.size());
    host.show();
    save(host, u"dashboard_prescriptions"_s, language);
    dashboard->tabs()->setCurrentIndex(PharmacyPartnerDashboard::shelf);
    save(host, u"dashboard_shelf"_s, language);

    // Id 3, quantity 6 and level 20 repeat the Paracetamol row, so the dialog agrees with the
    // shelf behind it.
    openStockLevelsDialog(&host, *notifier, 3, 6, 20);
    save(host, u"stock_levels_dialog"_s, language);
    closeAll(host);
    openShelfPriceDialog(&host, *notifier, 3, 120.0);
    save(host, u"shelf_price_dialog"_s, language);
    closeAll(host);
    openAddDrugSheet(&host, *notifier);
    save(host, u"add_drug_sheet"_s, language);
    closeAll(host);
    openClinicalQueryDialog(&host, *notifier, 41);
    save(host, u"clinical_query_dialog"_s, language);
    closeAll(host);

    // No preview is loaded yet, so the sheet opens on its upload view.
    BottomSheet::open(&host, new PharmacyExcelImportSheet(isArabicUi(), notifier.get()),
                      test::pharmacySheetOptions(0.85));
    save(host, u"excel_import_upload"_s, language);
    closeAll(host);
    // One row for each of three statuses; the last two leave out fields such as the price.
    server.on(
        "POST", "/api/pharmacy/excel/preview/",
        Reply::success(
            {{"preview_id", "p1"},
             {"rows",
              Json::array({Json{{"name", "Zinc"},
                                {"quantity", 40},
                                {"price", 900},
                                {"form", "Syrup"},
                                {"strength", "20 mg/5 ml"},
                                {"status", "READY"}},
                           Json{{"name", "Amoxicillin"}, {"quantity", 10}, {"status", "DUPLICATE"}},
                           Json{{"name", "Codeine"}, {"status", "BANNED"}}})}}));
    // The reply is fixed whatever is uploaded, so a two-byte file will do. It is closed before the
    // notifier is given its name, so the bytes are on disk.
    QTemporaryDir dir;
    QFile sheetFile(dir.filePath(u"stock.xlsx"_s));
    ASSERT_TRUE(sheetFile.open(QIODevice::WriteOnly));
    sheetFile.write("PK");
    sheetFile.close();
    ASSERT_TRUE(test::await(notifier->previewPharmacyImport(sheetFile.fileName())));
    BottomSheet::open(&host, new PharmacyExcelImportSheet(isArabicUi(), notifier.get()),
                      test::pharmacySheetOptions(0.85));
    save(host, u"excel_import_preview"_s, language);
    closeAll(host);
    // Without this the English pass would start with a preview and its upload picture would show
    // the wrong view.
    notifier->clearImportPreview();

    BottomSheet::open(&host, new StockWriteOffDialog(isArabicUi()), test::pharmacySheetOptions());
    save(host, u"stock_write_off"_s, language);
    closeAll(host);
  }
}

}  // namespace
}  // namespace hc
