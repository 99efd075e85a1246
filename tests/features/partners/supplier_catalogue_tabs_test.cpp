// The supplier's contract, claims and product tabs as a supplier uses them:
// rows read with their defaults, sheets and forms that send what reads and
// nothing when a required text is missing, the switch and CLAIM that go to
// the right record, and "Browse Catalog" to the public list.

#include "features/partners/ui/supplier_catalogue_tabs.h"

#include "features/partners/partners_fixture.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/router.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "support/await.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::waitUntil;

// Drives the tabs and sheets against one notifier. The usual order is to script the replies, load
// the notifier, then build the tab, so its rows can be read at once. The host is the parent of
// them all and the place where open sheets are searched for.
class SupplierCatalogueTabsTest : public test::PartnersFixture {
 protected:
  SupplierCatalogueTabsTest() {
    BottomSheet::setAnimationDuration(0);
    host.resize(900, 900);
    host.show();
  }
  // Replaces the field's whole text, so a second call corrects an earlier value. The fatal check
  // leaves only this helper, not the test that called it, and names the missing field.
  static void type(QWidget* form, const QString& field, const QString& text) {
    auto* edit = form->findChild<QLineEdit*>(field);
    ASSERT_NE(edit, nullptr) << field.toStdString();
    edit->setText(text);
  }
  // Both replies are scripted because loading as SUPPLIER reads the dashboard and the claim
  // catalogue; the products and claims under test come from the latter.
  void loadSupplier(const Json& catalog) {
    server.on("GET", "/api/partners/drugs/claim-catalog/", Reply::success(catalog));
    server.on("GET", "/api/partners/supplier/dashboard/", Reply::success(Json::object()));
    test::await(notifier->loadDashboard(u"SUPPLIER"_s));
  }
  // Collects the texts of all labels with one name. Comparing the list therefore checks the number
  // of rows as well as their wording.
  QStringList labels(QWidget& tab, const QString& name) {
    QStringList texts;
    for (auto* label : tab.findChildren<QLabel*>(name)) texts << label->text();
    return texts;
  }

  QWidget host;
  Router router{appRouterConfig({{true, u"SUPPLIER"_s}, {}, std::nullopt})};
};

TEST_F(SupplierCatalogueTabsTest, ContractRowsReadWithTheirDefaultsAndTheSwitchToggles) {
  // Price and minimum quantity are left out on purpose. The row must then read 0.0 YER and MOQ: 1,
  // while the code net30 is shown as Net 30 Days.
  server.on("GET", "/api/b2b/contracts/",
            Reply::success(Json::array({Json{{"id", 81},
                                             {"buyer_partner_name", "Al-Amal"},
                                             {"payment_terms", "net30"},
                                             {"is_active", true}}})));
  test::await(notifier->loadContracts());
  ContractPricingTab tab(*notifier, &host);
  tab.show();
  EXPECT_EQ(labels(tab, u"contractPrice"_s), QStringList{u"0.0 YER"_s});
  EXPECT_EQ(labels(tab, u"contractBuyer"_s), QStringList{u"Buyer: Al-Amal"_s});
  EXPECT_EQ(labels(tab, u"contractTerms"_s), QStringList{u"MOQ: 1 | Net 30 Days"_s});

  // The id 81 of the row is part of the path, so a toggle sent for another record would never
  // satisfy the wait below.
  server.on("POST", "/api/management/contract-pricing/81/toggle-ajax/", Reply::success(nullptr));
  auto* toggle = tab.findChild<QCheckBox*>(u"contractActiveSwitch"_s);
  ASSERT_NE(toggle, nullptr);
  toggle->click();
  ASSERT_TRUE(waitUntil([&] {
    return !server.received("POST", "/api/management/contract-pricing/81/toggle-ajax/").isEmpty();
  }));
}

TEST_F(SupplierCatalogueTabsTest, ContractSheetSendsWhatReads) {
  server.on("GET", "/api/b2b/contracts/", Reply::success(Json::array()));
  server.on("POST", "/api/b2b/contracts/add/", Reply::success(nullptr));
  openAddContractSheet(&host, *notifier);
  AddContractSheet* sheet = nullptr;
  // The assignment inside the condition keeps the pointer as soon as the sheet exists.
  ASSERT_TRUE(waitUntil([&] { return (sheet = host.findChild<AddContractSheet*>()) != nullptr; }));
  EXPECT_EQ(sheet->findChild<QLineEdit*>(u"contractMinimumField"_s)->text(), u"1"_s);
  EXPECT_EQ(sheet->findChild<QLineEdit*>(u"contractDiscountField"_s)->text(), u"0.00"_s);
  EXPECT_EQ(sheet->findChild<QComboBox*>(u"contractTermsField"_s)->currentData().toString(),
            u"cod"_s);

  type(sheet, u"contractMedicationField"_s, u"15"_s);
  // The medication is given but the price is not a number, so sealing must send nothing and leave
  // the sheet open for correction.
  type(sheet, u"contractPriceField"_s, u"abc"_s);
  sheet->seal();
  // Gives a request sent by mistake the chance to go out before its absence is checked.
  QCoreApplication::processEvents();
  EXPECT_TRUE(server.received("POST", "/api/b2b/contracts/add/").isEmpty()) << "price abc";

  type(sheet, u"contractPriceField"_s, u"1200"_s);
  // Unlike the price, these two do not hold the sheet back. 2.5 is not a whole number and falls
  // back to 1, and the discount "abc" falls back to 0.0, as the request below shows.
  type(sheet, u"contractMinimumField"_s, u"2.5"_s);
  type(sheet, u"contractDiscountField"_s, u"abc"_s);
  sheet->seal();
  // The sheet disappears after the accepted request, so its absence also means that the request
  // can be read.
  ASSERT_TRUE(waitUntil([&] { return host.findChild<AddContractSheet*>() == nullptr; }));
  const Json sent = server.received("POST", "/api/b2b/contracts/add/")[0].json();
  EXPECT_EQ(sent["minimum_order_quantity"], 1);
  EXPECT_EQ(sent["discount_percentage"], 0.0);
  EXPECT_EQ(sent["payment_terms"], "cod");
}

TEST_F(SupplierCatalogueTabsTest, ClaimsOfferClaimOnlyToUnclaimedRows) {
  // Zinc has no claim status and gets the button. Iron has one, "approved", so it gets no button
  // and is shown with the PENDING AUDIT label. One button and one label thus account for both
  // rows.
  loadSupplier(Json::array({Json{{"id", 31}, {"name", "Zinc"}},
                            Json{{"id", 32}, {"name", "Iron"}, {"claim_status", "approved"}}}));
  CatalogClaimsTab tab(router, *notifier, &host);
  tab.show();
  EXPECT_EQ(tab.findChildren<QPushButton*>(u"claimButton"_s).size(), 1);
  EXPECT_EQ(labels(tab, u"claimPending"_s), QStringList{u"PENDING AUDIT"_s});

  // The delay holds the claim open long enough to see the button disabled.
  server.on("POST", "/api/partners/drugs/claim-ajax/31/", Reply::success(nullptr).after(150ms));
  tab.findChild<QPushButton*>(u"claimButton"_s)->click();
  EXPECT_FALSE(tab.findChild<QPushButton*>(u"claimButton"_s)->isEnabled()) << "while it runs";
  ASSERT_TRUE(waitUntil([&] {
    // Searched for again on each try, since the rows may be rebuilt after the claim and there may
    // be no button for a moment.
    auto* claim = tab.findChild<QPushButton*>(u"claimButton"_s);
    return claim && claim->isEnabled();
  }));
  EXPECT_EQ(server.received("POST", "/api/partners/drugs/claim-ajax/31/").size(), 1);

  tab.findChild<QPushButton*>(u"browseCatalogButton"_s)->click();
  EXPECT_EQ(router.location(), u"/public/medications"_s);
}

TEST_F(SupplierCatalogueTabsTest, ProductsShowTheirPriceAndFormsSendWhatTheyShould) {
  loadSupplier(Json::array({Json{{"id", 31}, {"name", "Zinc"}}}));
  server.on("POST", "/api/partners/drugs/add/device/", Reply::success(nullptr));
  server.on("POST", "/api/partners/drugs/add/drug/", Reply::success(nullptr));
  CatalogProductsTab tab(*notifier, &host);
  tab.show();
  EXPECT_EQ(labels(tab, u"productPrice"_s), QStringList{u"0.0 YER"_s});

  auto* form = tab.findChild<ProductRegistrationForm*>();
  ASSERT_NE(form, nullptr);
  // Strength and price are filled but the English name is not, and that alone must stop the
  // request. The strength also stays in the field for the next step.
  type(form, u"productStrengthField"_s, u"5 mg"_s);
  type(form, u"productPriceField"_s, u"12"_s);
  form->submit();
  QCoreApplication::processEvents();
  EXPECT_TRUE(server.received("POST", "/api/partners/drugs/add/drug/").isEmpty())
      << "no English name: nothing";

  auto* typeBox = form->findChild<QComboBox*>(u"productTypeField"_s);
  typeBox->setCurrentIndex(typeBox->findData(u"device"_s));
  // isVisibleTo asks about the field's own state within the form, whether or not the form itself
  // is on the screen.
  EXPECT_FALSE(form->findChild<QLineEdit*>(u"productStrengthField"_s)->isVisibleTo(form));
  type(form, u"productEnglishNameField"_s, u"Knee brace"_s);
  form->submit();
  ASSERT_TRUE(waitUntil(
      [&] { return !server.received("POST", "/api/partners/drugs/add/device/").isEmpty(); }));
  const Json device = server.received("POST", "/api/partners/drugs/add/device/")[0].json();
  // The strength typed earlier is still in the hidden field, yet a device must not carry it. The
  // price goes out as the text "12", not as a number.
  EXPECT_FALSE(device.contains("strength"));
  EXPECT_EQ(device["price"], "12");

  openAddProductSheet(&host, *notifier);
  AddProductSheet* sheet = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (sheet = host.findChild<AddProductSheet*>()) != nullptr; }));
  type(sheet, u"productSheetNameField"_s, u"Zinc"_s);
  sheet->save();
  QCoreApplication::processEvents();
  // Nothing has reached the drug path so far: the form was stopped once and then sent a device.
  // The request read at index 0 below can therefore only be the sheet's.
  EXPECT_TRUE(server.received("POST", "/api/partners/drugs/add/drug/").isEmpty()) << "no price";
  type(sheet, u"productSheetPriceField"_s, u"900"_s);
  sheet->save();
  ASSERT_TRUE(waitUntil([&] { return host.findChild<AddProductSheet*>() == nullptr; }));
  EXPECT_EQ(server.received("POST", "/api/partners/drugs/add/drug/")[0].json()["strength"], "");
}

}  // namespace
}  // namespace hc
