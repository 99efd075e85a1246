// The supplier's Purchase Orders and TurnKey Network tabs as a supplier uses
// them: the cards of the orders the server sends, the purchase-order message,
// a fulfilment that answers once per press, and the ways into deploying.

#include "features/partners/ui/supplier_orders_tabs.h"

#include "features/partners/partners_fixture.h"
#include "features/partners/state/purchase_order_message.h"
#include "shell/navigation/route_table.h"
#include "shell/navigation/router.h"
#include "shell/widgets/ui/app_card.h"
#include "support/await.h"
#include "support/fake_url_launcher.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;
using test::waitUntil;

// The two rows differ on purpose in what they leave out. Order 31 has no status and sends its
// total as the string "9.6"; order 32 names its buyer under clinic_name, has neither phone nor
// items, and sends its total as a number. The tests below rely on each of these gaps.
Json supplierOrderRows() {
  return Json::array({
      Json{{"id", 31},
           {"po_number", "PO-031"},
           {"buyer_name", "Al-Thawra Hospital"},
           {"buyer_phone", "+967 777-123-456"},
           {"total_estimated_cost", "9.6"},
           {"items", Json::array({Json{{"id", 1}}, Json{{"id", 2}}, Json{{"id", 3}}})}},
      Json{{"id", 32},
           {"po_number", "PO-032"},
           {"clinic_name", "Al-Amal Clinic"},
           {"status", "Completed"},
           {"total_estimated_cost", 125000.4}},
  });
}

class SupplierOrdersTabTest : public test::PartnersFixture {
 protected:
  // The host must be shown before a tab is built in it: Qt reports a child as visible only while
  // its ancestors are shown, and the empty-text test checks isVisible().
  SupplierOrdersTabTest() {
    host.resize(900, 900);
    host.show();
    server.on("GET", "/api/partners/drugs/claim-catalog/", Reply::success(Json::array()));
  }
  // Replaces the dashboard's reply and waits for the load to end, so the notifier already holds
  // the rows when a test builds its tab.
  void loadOrders(const Json& rows) {
    server.on("GET", "/api/partners/supplier/dashboard/",
              Reply::success({{"pending_purchase_orders", rows}}));
    test::await(notifier->loadDashboard(u"SUPPLIER"_s));
  }
  // Searches the tab afresh on each call. After a press or a reload, call it again instead of
  // keeping cards from an earlier list.
  static QList<AppCard*> cards(QWidget& tab) {
    return tab.findChildren<AppCard*>(u"purchaseOrderCard"_s);
  }
  static QString shown(QWidget* card, const char* name) {
    auto* label = card->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : u"<none>"_s;
  }
  // Null when the card has no such button, which is how the tests recognise an order that can no
  // longer be fulfilled.
  static QPushButton* fulfilButton(QWidget* card) {
    return card->findChild<QPushButton*>(u"orderFulfillButton"_s);
  }

  // Parent of the tabs. It outlives each test body, so a tab on the stack is destroyed first and
  // detaches itself; the host never tries to delete it.
  QWidget host;
  Router router{appRouterConfig({{true, u"SUPPLIER"_s}, {}, std::nullopt})};
  test::ScopedUrlLauncher launcher;
};

TEST_F(SupplierOrdersTabTest, CardsShowStatusTotalAndLineCountAndFulfilOnlyOpenOrders) {
  loadOrders(supplierOrderRows());
  PurchaseOrdersTab tab(router, *notifier, &host);
  tab.show();
  const QList<AppCard*> shownCards = cards(tab);
  ASSERT_EQ(shownCards.size(), 2);

  // Totals are rounded to whole riyals without group separators: "9.6" shows as 10 and 125000.4 as
  // 125000. A missing status reads PENDING, while "Completed" reads FULFILLED and takes the fulfil
  // button away.
  struct Case {
    const char* number;
    const char* status;
    const char* buyer;
    const char* total;
    bool fulfil;
  };
  const Case cases[] = {
      {"PO-031", "PENDING", "Buyer: Al-Thawra Hospital", "Total: 10 YER • Items: 3", true},
      {"PO-032", "FULFILLED", "Buyer: Al-Amal Clinic", "Total: 125000 YER • Items: 0", false},
  };
  // The size check above has to stop the test on failure, since this loop indexes both cards
  // directly.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].number);
    QWidget* card = shownCards[i];
    EXPECT_EQ(shown(card, "orderNumber"), QString::fromUtf8(cases[i].number));
    EXPECT_EQ(shown(card, "orderStatus"), QString::fromUtf8(cases[i].status));
    EXPECT_EQ(shown(card, "orderBuyer"), QString::fromUtf8(cases[i].buyer));
    EXPECT_EQ(shown(card, "orderTotal"), QString::fromUtf8(cases[i].total));
    EXPECT_EQ(fulfilButton(card) != nullptr, cases[i].fulfil);
    EXPECT_NE(card->findChild<QToolButton*>(u"orderShareButton"_s), nullptr);
  }
}

TEST_F(SupplierOrdersTabTest, WithoutOrdersTheEmptyTextShowsAndDataGridOpensTheGrid) {
  loadOrders(Json::array());
  PurchaseOrdersTab tab(router, *notifier, &host);
  tab.show();
  EXPECT_TRUE(cards(tab).isEmpty());
  auto* empty = tab.findChild<QLabel*>(u"partnerEmptyText"_s);
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->isVisible());
  EXPECT_EQ(empty->text(), u"No purchase orders pending fulfillment."_s);

  // The button is triggered without a mouse event; the router's location then tells where it led.
  tab.findChild<QPushButton*>(u"ordersDataGridButton"_s)->click();
  EXPECT_EQ(router.location(), u"/supplier/procurement"_s);
}

TEST_F(SupplierOrdersTabTest, WhatsAppPoSendsTheOrdersFourValuesAndOpensWithoutAPhone) {
  loadOrders(supplierOrderRows());
  PurchaseOrdersTab tab(router, *notifier, &host);
  tab.show();
  cards(tab)[0]->findChild<QToolButton*>(u"orderShareButton"_s)->click();
  // Waiting for a recorded link also guards the front() call below, which needs a list that is not
  // empty.
  ASSERT_TRUE(waitUntil([&] { return !launcher->opened.isEmpty(); }));
  QUrl link(launcher->opened.front());
  // "+967 777-123-456" loses its spaces and hyphens but keeps the plus sign.
  EXPECT_TRUE(link.path().endsWith(u"/+967777123456"_s)) << link.toString().toStdString();
  EXPECT_EQ(QUrlQuery(link).queryItemValue(u"text"_s, QUrl::FullyDecoded),
            purchaseOrderMessageText(u"Al-Thawra Hospital"_s, 3, u"PO-031"_s));

  // No phone: the link still opens, with an empty number.
  launcher->opened.clear();
  // The list was cleared first so that the wait below ends on this press's link and not on the one
  // left by order 31.
  cards(tab)[1]->findChild<QToolButton*>(u"orderShareButton"_s)->click();
  ASSERT_TRUE(waitUntil([&] { return !launcher->opened.isEmpty(); }));
  link = QUrl(launcher->opened.front());
  EXPECT_EQ(QUrlQuery(link).queryItemValue(u"text"_s, QUrl::FullyDecoded),
            purchaseOrderMessageText(u"Al-Amal Clinic"_s, 0, u"PO-032"_s));
}

TEST_F(SupplierOrdersTabTest, FulfilSendsOncePerPressAndTheReloadDecidesWhatShows) {
  loadOrders(supplierOrderRows());
  PurchaseOrdersTab tab(router, *notifier, &host);
  tab.show();
  // The reply is held back for 300 ms to leave time to look at the button while the request is
  // still running.
  server.once("POST", "/api/partners/supplier/po/31/fulfill/",
              Reply::success(Json::object()).after(300ms));
  // From here on the dashboard answers with order 31 fulfilled. The card can only change through a
  // reload, because the reply to the POST itself is an empty object.
  Json after = supplierOrderRows();
  after[0]["status"] = "fulfilled";
  server.on("GET", "/api/partners/supplier/dashboard/",
            Reply::success({{"pending_purchase_orders", after}}));

  QPushButton* fulfil = fulfilButton(cards(tab)[0]);
  ASSERT_NE(fulfil, nullptr);
  QTest::mouseClick(fulfil, Qt::LeftButton);
  // Looked up again because the press may have rebuilt the cards, which would leave the earlier
  // pointer dangling.
  fulfil = fulfilButton(cards(tab)[0]);
  ASSERT_NE(fulfil, nullptr);
  EXPECT_FALSE(fulfil->isEnabled()) << "while its fulfilment runs";
  fulfil->click();  // a disabled button sends nothing more

  ASSERT_TRUE(waitUntil([&] { return shown(cards(tab)[0], "orderStatus") == u"FULFILLED"_s; }));
  // One request in all: the click on the disabled button added none.
  EXPECT_EQ(server.received("POST", "/api/partners/supplier/po/31/fulfill/").size(), 1);
  EXPECT_EQ(fulfilButton(cards(tab)[0]), nullptr);
  EXPECT_EQ(successTexts(),
            QStringList{u"Purchase order fulfilled and buyer inventory synced successfully."_s});
}

TEST_F(SupplierOrdersTabTest, TurnkeyCardsAndButtonOpenTheDeployScreensAndTheNetwork) {
  // The tab has two possible owners, the pointer and the host. The pointer goes first at the end
  // of the test, and deleting a child removes it from its parent, so it is deleted once.
  std::unique_ptr<QWidget> tab(buildTurnkeyDeploymentTab(router, &host));
  tab->show();
  const std::pair<const char*, QString> taps[] = {
      {"deploySoloClinicCard", u"/b2b/deploy/clinic"_s},
      {"deployHospitalCard", u"/b2b/deploy/hospital"_s},
  };
  for (const auto& [card, path] : taps) {
    SCOPED_TRACE(card);
    // Moves to an unrelated page before each tap, so the location left by the previous card cannot
    // pass for the result of this one.
    router.go(u"/partner/pharmacy"_s);
    auto* target = tab->findChild<QWidget*>(QString::fromLatin1(card));
    ASSERT_NE(target, nullptr);
    // The cards are looked up as plain widgets, which have no click(), so a real mouse press goes
    // to the middle of each.
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    EXPECT_EQ(router.location(), path);
  }
  router.go(u"/partner/pharmacy"_s);
  tab->findChild<QPushButton*>(u"turnkeyNetworkButton"_s)->click();
  EXPECT_EQ(router.location(), u"/b2b/network"_s);
}

}  // namespace
}  // namespace hc
