// The supplier's screens in Arabic over the demo data, read as a user reads
// them: no English label of the system's own, no raw key, no ISO timestamp;
// amounts and dates in the shared forms. And the demo data as a supplier
// meets it: a new contract names its medication.

#include "features/partners/partners_area.h"
#include "features/partners/ui/partner_portal_screen.h"
#include "features/partners/ui/supplier_command_centre.h"
#include "features/partners/ui/supplier_procurement_screen.h"
#include "shell/widgets/lazy_list_model.h"
#include "shell/widgets/ui/lazy_list_view.h"
#include "shell/widgets/ui/pill_label.h"

#include "features/demo_screen_fixture.h"

#include <QAbstractItemModel>
#include <QTableView>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

class PartnersDemoScreens : public test::DemoScreenTest {
 protected:
  void SetUp() override {
    DemoScreenTest::SetUp();
    setLanguage("ar");
    start(u"SUPPLIER"_s, {registerPartnersRepositories}, {registerPartners});
  }
};

TEST_F(PartnersDemoScreens, ProcurementGridSpeaksArabic) {
  QWidget* page = open(u"/supplier/procurement"_s);
  ASSERT_NE(page, nullptr);
  auto* screen = page->findChild<SupplierProcurementScreen*>();
  if (!screen) screen = qobject_cast<SupplierProcurementScreen*>(page);
  ASSERT_NE(screen, nullptr);
  const QAbstractItemModel& grid = *screen->table()->model();
  ASSERT_EQ(grid.rowCount(), 4) << "the demo supplier's orders";
  // The buyers are data, named as the server sent them.
  expectArabicTexts(*page, {.data = {u"Al-Amal Family Clinic"_s, u"Aden Specialist Hospital"_s}},
                    u"/supplier/procurement"_s);

  // Amounts and dates kept whole in the right-to-left rows.
  const auto shown = [&](int row, int column) { return grid.index(row, column).data().toString(); };
  EXPECT_EQ(shown(0, SupplierProcurementScreen::totalCost), u"\u2066384,501 YER\u2069"_s);
  EXPECT_EQ(test::withoutBidiMarks(shown(1, SupplierProcurementScreen::dateIssued)),
            QDate::currentDate().addDays(-2).toString(Qt::ISODate));
  EXPECT_EQ(shown(1, SupplierProcurementScreen::status), u"بانتظار التوريد"_s) << "a draft";
  EXPECT_EQ(shown(2, SupplierProcurementScreen::status), u"مكتمل"_s);
}

// The supplier's portal opens on the command centre with the demo figures.
TEST_F(PartnersDemoScreens, SupplierPortalSpeaksArabicOverTheDemoDashboard) {
  QWidget* page = open(u"/partner/pharmacy"_s);
  ASSERT_NE(page, nullptr);
  auto* centre = page->findChild<SupplierCommandCentre*>();
  ASSERT_NE(centre, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return centre->topDrugs()->rowWidgets().size() == 4; }));
  EXPECT_EQ(centre->ordersBadge()->text(), u"4"_s) << "the demo supplier's orders";
  expectArabicTexts(*page,
                    {.data = {u"Demo Supplier"_s, u"Amoxicillin"_s, u"Paracetamol"_s, u"Losartan"_s,
                              u"Metformin"_s, u"500 mg • Antibiotic"_s, u"500 mg • Analgesic"_s,
                              u"50 mg • Cardiovascular"_s, u"850 mg • Antidiabetic"_s}},
                    u"/partner/pharmacy"_s);
}

TEST_F(PartnersDemoScreens, NewContractNamesItsMedicationFromTheCatalogue) {
  const struct {
    int medicationId;
    const char* shown;
  } cases[] = {{73, "Losartan 50 mg"}, {9999, "Medication #9999"}};
  for (const auto& c : cases) {
    test::await(client->post(u"b2b/contracts/add/"_s,
                             Json{{"medication_id", c.medicationId}, {"price", 12.5}}));
  }
  const ApiReply contracts = test::await(client->get(u"b2b/contracts/"_s));
  const Json& rows = contracts.body["data"];
  ASSERT_GE(rows.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(rows[rows.size() - 2 + i]["medication_name"], cases[i].shown);
  }
}

}  // namespace
}  // namespace hc
