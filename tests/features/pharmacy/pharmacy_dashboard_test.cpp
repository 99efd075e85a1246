// The pharmacy's dashboard as a pharmacist uses it: the shelf says which
// rows run low and what they cost, the search finds a row by its form, a
// dispensed prescription offers nothing more, DISPENSE cannot start a second
// dispense of the same prescription, a shelf row opens its medication's page,
// and the label print says what became of it.

#include "features/pharmacy/pharmacy_screen_fixture.h"
#include "features/pharmacy/ui/pharmacy_dispensing.h"
#include "features/pharmacy/ui/pharmacy_partner_dashboard.h"

#include "core/print/thermal_printer_service.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "support/recording_printer_channel.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::waitUntil;

// Each test serves a prescription queue and a shelf through the fixture, shows a real dashboard on
// the shared notifier and router, and then finds widgets by object name to read or click them.
// Lists create their cards lazily, so show() and cards() let pending events run before anything is
// looked up. Results are read where a user or the server would notice them: label texts, the
// router's location, the messages shown and the requests received.
class PharmacyDashboardTest : public test::PharmacyScreenFixture {
 protected:
  std::unique_ptr<PharmacyPartnerDashboard> show() {
    auto dashboard = std::make_unique<PharmacyPartnerDashboard>(&router, notifier.get());
    dashboard->resize(900, 1400);
    dashboard->show();
    QCoreApplication::processEvents();
    return dashboard;
  }
  // The cards of a list, in their order.
  static std::vector<QWidget*> cards(LazyListView* list) {
    // The list fills its rows while events are handled. Without this the row widgets could be
    // missing or out of date.
    QCoreApplication::processEvents();
    std::vector<QWidget*> shown;
    for (QWidget* slot : list->rowWidgets()) {
      // A row widget may have no card in it and is then skipped, so an index into the result
      // counts cards. The cast is not checked: it relies on the list's rows being CardSlot
      // objects.
      if (QWidget* card = static_cast<CardSlot*>(slot)->card()) shown.push_back(card);
    }
    return shown;
  }
  // Gives an empty string when the label is missing, so a comparison fails with a readable message
  // and does not crash on a null pointer.
  static QString labelText(QWidget* card, const QString& name) {
    auto* label = card->findChild<QLabel*>(name);
    return label ? label->text() : QString();
  }
};

// Three rows cover the edges: stock equal to the safety level, stock one above it, and a custom
// price of zero.
TEST_F(PharmacyDashboardTest, ShelfCardsTellLowStockAndTheShownPrice) {
  Json custom = shelfRow(3, "Zinc", "Syrup", 40, 5);
  // Zero is a real price. It must be shown as 0.00 and not be taken for "no custom price", which
  // would bring back the standard 350.00.
  custom["custom_price"] = 0;
  serve(Json::array(), Json::array({shelfRow(1, "Amoxicillin", "Capsule", 10, 10),
                                    shelfRow(2, "Losartan", "Tablet", 11, 10), custom}));
  auto dashboard = show();
  dashboard->tabs()->setCurrentIndex(PharmacyPartnerDashboard::shelf);
  const std::vector<QWidget*> shown = cards(dashboard->shelfList());
  ASSERT_EQ(shown.size(), 3u);

  struct Case {
    const char* name;
    bool low;
  };
  // A stock of 10 with a minimum of 10 already counts as low, while 11 with a minimum of 10 does
  // not.
  const Case cases[] = {{"at the safety level", true}, {"one above it", false}};
  // Only the first two rows take part; the third is there for its price.
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(shown[i]->findChild<QLabel*>(u"shelfLowStock"_s) != nullptr, cases[i].low);
    auto* stock = shown[i]->findChild<QLabel*>(u"shelfStock"_s);
    ASSERT_NE(stock, nullptr);
    // Compares two yes-or-no answers, so the normal row is also checked for not being red.
    EXPECT_EQ(stock->palette().color(QPalette::WindowText) == QColor(0xD6, 0x3B, 0x3B),
              cases[i].low);
    EXPECT_EQ(stock->font().bold(), cases[i].low);
  }
  EXPECT_EQ(labelText(shown[0], u"shelfLowStock"_s), u"LOW STOCK"_s);
  EXPECT_EQ(labelText(shown[0], u"shelfStock"_s), u"Stock: 10 (Min: 10)"_s);
  EXPECT_EQ(labelText(shown[1], u"shelfPrice"_s), u"Price: 350.00 YER"_s);
  EXPECT_EQ(labelText(shown[2], u"shelfPrice"_s), u"Price: 0.00 YER"_s) << "custom 0, not 350";
}

// Tests the matching rule by itself first, then through the search field of a shown dashboard.
TEST_F(PharmacyDashboardTest, SearchFindsARowByItsFormWhateverTheCase) {
  const PharmacyShelfItem tablet =
      PharmacyShelfItem::fromJson(shelfRow(1, "Losartan", "Tablet", 20, 5));
  // The surrounding spaces are dropped and case is ignored, so "  TAB " is found in the form
  // Tablet although the name Losartan does not contain it.
  EXPECT_TRUE(shelfItemMatchesSearch(tablet, u"  TAB "_s));
  // A search of nothing but spaces counts as no search and keeps the row.
  EXPECT_TRUE(shelfItemMatchesSearch(tablet, u"   "_s));
  EXPECT_FALSE(shelfItemMatchesSearch(tablet, u"syrup"_s));

  serve(Json::array(), Json::array({shelfRow(1, "Losartan", "Tablet", 20, 5),
                                    shelfRow(2, "Zinc", "Syrup", 20, 5)}));
  auto dashboard = show();
  dashboard->tabs()->setCurrentIndex(PharmacyPartnerDashboard::shelf);
  // Types key by key as a user does, so the filter runs through the field's own signals.
  QTest::keyClicks(dashboard->searchField(), u"  TAB "_s);
  ASSERT_EQ(dashboard->shownShelf().size(), 1u);
  EXPECT_EQ(dashboard->shownShelf()[0].name, u"Losartan"_s);

  dashboard->searchField()->setText(u"nothing like it"_s);
  auto* empty = dashboard->findChild<QLabel*>(u"pharmacyShelfEmptyText"_s);
  ASSERT_NE(empty, nullptr);
  // The label may exist while hidden, so finding it is not enough; it must be visible.
  EXPECT_TRUE(empty->isVisible());
  EXPECT_EQ(empty->text(), u"Shelf is empty or no matches found."_s);
}

// The page opened is the medication's, whose id differs from that of the shelf row. The row's own
// id is the fallback.
TEST_F(PharmacyDashboardTest, ShelfRowOpensItsMedicationPage) {
  Json bare = shelfRow(7, "Zinc", "Syrup", 20, 5);
  // An id of 0 stands for no medication, so the first card has to open page 7, the id of the row
  // itself.
  bare["medication_details"]["id"] = 0;
  serve(Json::array(), Json::array({bare, shelfRow(8, "Losartan", "Tablet", 20, 5)}));
  auto dashboard = show();
  dashboard->tabs()->setCurrentIndex(PharmacyPartnerDashboard::shelf);
  const std::vector<QWidget*> shown = cards(dashboard->shelfList());
  ASSERT_EQ(shown.size(), 2u);
  QTest::mouseClick(shown[0], Qt::LeftButton, {}, QPoint(40, 20));
  EXPECT_EQ(router.location(), u"/public/medications/7"_s) << "its own id without a medication";
  QTest::mouseClick(shown[1], Qt::LeftButton, {}, QPoint(40, 20));
  // The row's id is 8, but its medication has id 108, and that one goes into the path.
  EXPECT_EQ(router.location(), u"/public/medications/108"_s);
}

// Compares an open prescription that carries every marking with a dispensed one that has the bare
// minimum of fields.
TEST_F(PharmacyDashboardTest, PrescriptionCardsOfferWhatTheirStateAllows) {
  const Json patient{{"appointment",
                      {{"patient", {{"patient_id", "P-1"}, {"full_name", "Mona"}}},
                       {"doctor", {{"full_name", "Huda"}}}}}};
  // Prescription 41 has no status and is treated as open. Prescription 42 has no clinical record,
  // so its card must also cope with a missing patient and doctor.
  serve(
      Json::array({Json{{"id", 41},
                        {"medication", {{"name", "Tramadol"}, {"requires_sbdma_approval", true}}},
                        {"is_daw", true},
                        {"clinical_record", patient}},
                   Json{{"id", 42}, {"medication", {{"name", "Zinc"}}}, {"status", "dispensed"}}}),
      Json::array());
  auto dashboard = show();
  const std::vector<QWidget*> shown = cards(dashboard->queueList());
  ASSERT_EQ(shown.size(), 2u);

  QWidget* open = shown[0];
  EXPECT_NE(open->findChild<QWidget*>(u"prescriptionControlled"_s), nullptr);
  EXPECT_NE(open->findChild<QWidget*>(u"prescriptionNoSubstitution"_s), nullptr);
  EXPECT_EQ(labelText(open, u"prescriptionPatient"_s), u"Patient: Mona • Dr. Huda"_s);
  // An open prescription offers the three actions. The same three names are checked for absence on
  // the dispensed card below, so the lists should be changed together.
  for (const char* control :
       {"prescriptionQueryButton", "prescriptionPrintButton", "prescriptionDispenseButton"})
    EXPECT_NE(open->findChild<QWidget*>(QString::fromLatin1(control)), nullptr) << control;
  EXPECT_EQ(open->findChild<QWidget*>(u"prescriptionDispensedIcon"_s), nullptr);

  QWidget* done = shown[1];
  EXPECT_NE(done->findChild<QWidget*>(u"prescriptionDispensedIcon"_s), nullptr);
  for (const char* control :
       {"prescriptionQueryButton", "prescriptionPrintButton", "prescriptionDispenseButton"})
    EXPECT_EQ(done->findChild<QWidget*>(QString::fromLatin1(control)), nullptr) << control;
}

// Presses DISPENSE twice while the first request is still running and counts what reached the
// server.
TEST_F(PharmacyDashboardTest, DispenseIsDisabledWhileItsDispenseRuns) {
  serve(Json::array({Json{{"id", 41}, {"medication", {{"name", "Zinc"}}}}}), Json::array());
  // The delay of 300 ms keeps the first dispense running long enough for the disabled button to be
  // seen and pressed again.
  server.on("POST", "/api/pharmacy/dispense/41/", Reply::success(nullptr).after(300ms));
  auto dashboard = show();
  // Looks the button up anew on each call, because the list may rebuild its cards when the state
  // changes and an older pointer could then dangle. Gives null while there is no card.
  auto dispenseButton = [&] {
    const std::vector<QWidget*> shown = cards(dashboard->queueList());
    return shown.empty() ? nullptr
                         : shown[0]->findChild<QPushButton*>(u"prescriptionDispenseButton"_s);
  };
  ASSERT_NE(dispenseButton(), nullptr);
  dispenseButton()->click();
  ASSERT_TRUE(waitUntil([&] { return dispenseButton() && !dispenseButton()->isEnabled(); }));
  // Qt ignores click() on a disabled button, so this second press must have no effect.
  dispenseButton()->click();
  // Waits until the dispense and the loading are both over. Counting sooner could miss a second
  // request that was still on its way.
  ASSERT_TRUE(
      waitUntil([&] { return !notifier->isDispensing(41) && !notifier->state().isLoading; }));
  EXPECT_EQ(server.received("POST", "/api/pharmacy/dispense/41/").size(), 1);
}

// Goes through three endings of a label print: the server refuses, no printer is connected, and
// the request fails.
TEST_F(PharmacyDashboardTest, LabelPrintSaysWhatBecameOfIt) {
  auto channel = std::make_shared<test::RecordingPrinterChannel>();
  // The print service is one instance for the whole process. It is replaced here and taken out
  // again at the end, so later tests do not print through this channel.
  ThermalPrinterService::setInstance(std::make_unique<ThermalPrinterService>(channel));
  // Shares the fixture's client without owning it: the empty deleter leaves the deletion to the
  // fixture.
  std::shared_ptr<ApiClient> shared(client.get(), [](ApiClient*) {});
  QWidget screen;
  screen.show();

  server.on("GET", "/api/mobile/print/thermal/rx_label/41/",
            Reply::json(200, {{"status", "error"}, {"message", "No label."}}));
  test::await(printPrescriptionLabel(&screen, 41, shared));
  // The refusal came inside a 200 reply, so the text about the label being generated must not be
  // followed by one that claims a print.
  EXPECT_EQ(messages->texts(), QStringList{u"Generating Label..."_s});

  messages->clear();
  // The label itself now arrives, and the print stops at the missing printer instead. The user is
  // told what to do about it.
  channel->connected = false;
  server.on("GET", "/api/mobile/print/thermal/rx_label/41/",
            Reply::success({{"lines", Json::array({Json{{"text", "Rx"}}})}}));
  test::await(printPrescriptionLabel(&screen, 41, shared));
  EXPECT_EQ(messages->texts(),
            (QStringList{u"Generating Label..."_s,
                         u"Please connect to a Bluetooth printer first from the side menu."_s}));

  messages->clear();
  server.on("GET", "/api/mobile/print/thermal/rx_label/41/", Reply::error(500, u"down"_s));
  test::await(printPrescriptionLabel(&screen, 41, shared));
  // value(1) gives an empty string when there is no second message, so the test fails cleanly
  // where an index would be out of range.
  EXPECT_EQ(messages->texts().value(1), u"Print failed"_s);
  ThermalPrinterService::setInstance(nullptr);
}

}  // namespace
}  // namespace hc
