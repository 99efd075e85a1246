// The surgical revenue waterfall, driven against the loopback server over a
// waterfall notifier of the test's own.

#include "features/finance/ui/waterfall_screen.h"

#include "finance_screen_fixture.h"

#include "features/finance/state/waterfall_notifier.h"
#include "shell/widgets/ui/message_bar.h"

#include <QPushButton>
#include <QTest>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

const QString kSplitsPath = u"/api/finance/surgery-cases/"_s;

class WaterfallScreenTest : public test::FinanceScreenFixture {
 protected:
  // The checks compare English texts, so the language is set once the base fixture is up.
  void SetUp() override {
    FinanceScreenFixture::SetUp();
    setLanguage("en");
  }
  // The order matters. Screens hold a plain pointer to the notifier, so they go first, and
  // flushDeletes() clears out deletions still waiting. The notifier is then dropped before the
  // base fixture takes down what it was built on.
  void TearDown() override {
    qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    flushDeletes();
    waterfall.reset();
    FinanceScreenFixture::TearDown();
  }

  // Serves the rows, shows a screen and loads through the notifier, then runs the event loop once
  // so the cards exist on return. The window owns the screen and TearDown deletes it, so callers
  // must not.
  WaterfallScreen* showScreen(const ServerJson& splits) {
    server.on("GET", kSplitsPath, Reply::success(splits));
    auto* screen = new WaterfallScreen(router, waterfall.get(), &window);
    screen->resize(720, 1200);
    screen->show();
    test::await(waterfall->loadSplits());
    QCoreApplication::processEvents();
    return screen;
  }

  // Finds a card by the id in its "splitId" property and gives null when none matches. Call it
  // again after a state change instead of keeping the pointer, as the cards may have been rebuilt.
  static QWidget* cardOf(const WaterfallScreen& screen, qint64 id) {
    for (QWidget* card : screen.splitCards()) {
      if (card->property("splitId").toLongLong() == id) return card;
    }
    return nullptr;
  }

  // Held by pointer so that TearDown can destroy it between the screens and the base fixture.
  std::unique_ptr<WaterfallNotifier> waterfall = std::make_unique<WaterfallNotifier>(ledger);
};

TEST_F(WaterfallScreenTest, CardsShowPayeeRoleRateAndState) {
  // The rows differ in their keys on purpose: row 1 uses "recipient_type", "amount" and
  // "is_paid_out" where others use "recipient_role", "allocated_amount" and "is_settled", and row
  // 2 names a partner instead of a doctor.
  WaterfallScreen* screen = showScreen(ServerJson::parse(R"([
    {"id": 1, "recipient_type": "ANESTHESIA", "amount": "1500", "is_paid_out": true,
     "doctor_name": "Dr. Huda"},
    {"id": 2, "recipient_role": "lab", "partner_name": "Central Lab", "percentage_rate": 40,
     "allocated_amount": "800.5"},
    {"id": 3, "recipient_role": "NURSING_POOL", "allocated_amount": "200"},
    {"id": 4, "recipient_role": "Surgeon ", "recipient_role_display": "Lead", "is_settled": "true",
     "allocated_amount": "100"}])"));
  ASSERT_EQ(screen->splitCards().size(), 4u);
  QWidget* anaesthesia = cardOf(*screen, 1);
  EXPECT_EQ(labelText(anaesthesia, u"waterfallPayee"_s), u"Dr. Huda"_s);
  // Row 1 has no rate, which shows as 0.0% and not as a blank.
  EXPECT_EQ(labelText(anaesthesia, u"waterfallRole"_s), u"Anesthesiologist • 0.0%"_s);
  EXPECT_EQ(labelText(anaesthesia, u"waterfallAmount"_s), u"1500.00 YER"_s);
  EXPECT_EQ(labelText(anaesthesia, u"waterfallBadge"_s), u"Settled"_s);
  // A settled split offers no button, so it cannot be settled again from its card.
  EXPECT_FALSE(anaesthesia->findChild<QPushButton*>(u"waterfallSettle"_s));

  // The role arrives as lower-case "lab" and is still recognised.
  EXPECT_EQ(labelText(cardOf(*screen, 2), u"waterfallRole"_s), u"Pathology & Blood Bank • 40.0%"_s);
  EXPECT_EQ(labelText(cardOf(*screen, 3), u"waterfallPayee"_s), u"NURSING_POOL"_s);
  // A text "true" is no settlement; a role with a trailing blank still reads.
  QWidget* surgeon = cardOf(*screen, 4);
  EXPECT_EQ(labelText(surgeon, u"waterfallBadge"_s), u"Pending"_s);
  EXPECT_TRUE(surgeon->findChild<QPushButton*>(u"waterfallSettle"_s));
  EXPECT_TRUE(labelText(surgeon, u"waterfallRole"_s).startsWith(u"Lead Primary Surgeon"_s));

  // Pending adds rows 2, 3 and 4: 800.50 + 200 + 100 = 1100.50. Only row 1 counts as settled,
  // because the text "true" in row 4 does not.
  EXPECT_EQ(screen->pendingTotal()->text(), u"1100.50 YER"_s);
  EXPECT_EQ(screen->settledTotal()->text(), u"1500.00 YER"_s);

  // The chip's argument is the settled state it filters for: false leaves the three pending cards,
  // true leaves only split 1.
  QTest::mouseClick(screen->chip(false), Qt::LeftButton);
  EXPECT_EQ(screen->splitCards().size(), 3u);
  QTest::mouseClick(screen->chip(true), Qt::LeftButton);
  ASSERT_EQ(screen->splitCards().size(), 1u);
  EXPECT_EQ(screen->splitCards()[0]->property("splitId").toLongLong(), 1);
}

TEST_F(WaterfallScreenTest, SettledFilterWithNoneSettledShowsTheEmptyTextOverTheTotals) {
  WaterfallScreen* screen = showScreen(ServerJson::parse(R"([
    {"id": 1, "recipient_role": "HOSPITAL", "allocated_amount": "250"},
    {"id": 2, "recipient_role": "NURSING_POOL", "allocated_amount": "50"}])"));
  QTest::mouseClick(screen->chip(true), Qt::LeftButton);
  const auto* empty = screen->findChild<QLabel*>(u"waterfallEmpty"_s);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->isVisible());
  EXPECT_EQ(empty->text(), u"No waterfall splits found."_s);
  // The filter hides cards but not money: the total still counts both pending splits, 250 + 50 =
  // 300.
  EXPECT_EQ(screen->pendingTotal()->text(), u"300.00 YER"_s);
}

TEST_F(WaterfallScreenTest, SettlingRestsTheButtonAndTellsARefusal) {
  WaterfallScreen* screen = showScreen(ServerJson::parse(R"([
    {"id": 7, "recipient_role": "PRIMARY_SURGEON", "doctor_name": "Dr. Salem", "allocated_amount": "900"},
    {"id": 8, "recipient_role": "HOSPITAL", "allocated_amount": "100"}])"));
  const QString settlePath = u"/api/finance/waterfall/7/settle/"_s;
  // The 150 ms delay keeps the request open long enough to see the button at rest and to press a
  // second time.
  server.on("POST", settlePath,
            Reply::success({{"id", 7},
                            {"recipient_role", "PRIMARY_SURGEON"},
                            {"doctor_name", "Dr. Salem"},
                            {"allocated_amount", "900"},
                            {"is_settled", true}})
                .after(std::chrono::milliseconds(150)));
  QTest::mouseClick(cardOf(*screen, 7)->findChild<QPushButton*>(u"waterfallSettle"_s),
                    Qt::LeftButton);
  QCoreApplication::processEvents();
  // Looked up anew, so the check does not rely on the card that was clicked still existing.
  auto* button = cardOf(*screen, 7)->findChild<QPushButton*>(u"waterfallSettle"_s);
  ASSERT_TRUE(button);
  EXPECT_FALSE(button->isEnabled());
  // Called directly because a click on a disabled button does nothing; this way the guard behind
  // the button is tested. The single POST counted below shows that it held.
  screen->settle(7);  // a second press while it runs
  ASSERT_TRUE(test::waitUntil(
      [&] { return labelText(cardOf(*screen, 7), u"waterfallBadge"_s) == u"Settled"_s; }));
  EXPECT_EQ(server.received("POST", settlePath).size(), 1);
  EXPECT_EQ(screen->settledTotal()->text(), u"900.00 YER"_s);
  // A success is told by the card alone; the message bar is kept for the refusal below.
  EXPECT_TRUE(messages->texts().isEmpty());

  server.on("POST", u"/api/finance/waterfall/8/settle/"_s,
            Reply::error(400, u"This allocation has already been settled."_s));
  QTest::mouseClick(cardOf(*screen, 8)->findChild<QPushButton*>(u"waterfallSettle"_s),
                    Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return !messages->texts().isEmpty(); }));
  EXPECT_EQ(messages->last().text, u"This allocation has already been settled."_s);
  EXPECT_EQ(messages->last().background, errorMessageColor());
  // The refused split keeps its Pending badge, so it can be tried again.
  EXPECT_EQ(labelText(cardOf(*screen, 8), u"waterfallBadge"_s), u"Pending"_s);
}

}  // namespace
}  // namespace hc
