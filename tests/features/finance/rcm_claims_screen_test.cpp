// The revenue-cycle claims list, driven against the loopback server over a
// hospital operations notifier of the test's own.

#include "features/finance/ui/rcm_claims_screen.h"

#include "finance_screen_fixture.h"

#include "features/finance/state/hospital_operations_notifier.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

const QString kClaimsPath = u"/api/hospital/rcm/claims/"_s;

// The screen under test reads its claims from a notifier this fixture owns, so a test can watch
// the load through the notifier's state as well as through the widgets.
class RcmClaimsScreenTest : public test::FinanceScreenFixture {
 protected:
  void SetUp() override {
    FinanceScreenFixture::SetUp();
    setLanguage("en");
  }
  // The screen holds a raw pointer to the notifier, so the order is fixed: widgets go first,
  // flushDeletes runs what they deferred, then the notifier is reset, and only then does the base
  // fixture tear down. Resetting the notifier earlier would leave a live screen pointing at freed
  // memory.
  void TearDown() override {
    qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    flushDeletes();
    operations.reset();
    FinanceScreenFixture::TearDown();
  }

  // Shows the screen and waits for the load it starts after its first frame.
  RcmClaimsScreen* showScreen() {
    // The window is the parent and owns the screen; TearDown finds it there as a direct child.
    auto* screen = new RcmClaimsScreen(router, operations.get(), &window);
    screen->resize(720, 900);
    screen->show();
    // Waiting for the end alone is not enough, because isLoading is also false before the load
    // begins. The counter is not reset, so a second call in one test would find it at 1 already
    // and not wait.
    EXPECT_TRUE(test::waitUntil([&] { return loads == 1; }));
    EXPECT_TRUE(test::waitUntil([&] { return !operations->state().isLoading; }));
    QCoreApplication::processEvents();
    return screen;
  }

  std::unique_ptr<HospitalOperationsNotifier> operations =
      std::make_unique<HospitalOperationsNotifier>(
          HospitalOperationsNotifier::Dependencies{.channel = channel()});
  // Counts the state changes that arrive with isLoading set, which marks the start of a load.
  int loads = 0;
  QMetaObject::Connection counting = QObject::connect(
      operations.get(), &HospitalOperationsNotifier::stateChanged, &window,
      [this](const HospitalOperationsState& state) { loads += state.isLoading ? 1 : 0; });
};

TEST_F(RcmClaimsScreenTest, StatusColoursTagsAndTexts) {
  server.on("GET", kClaimsPath, Reply::success(ServerJson::parse(R"([
    {"id": 1, "patient_name": "Mona Hassan", "status": "submitted", "claimed_amount": "250000.00",
     "icd10_codes": ["K80.2", "R10.1"]},
    {"id": 2, "patient_name": "Ali", "status": "denied", "claimed_amount": 35000},
    {"id": 3, "patient_name": "Huda", "status": "approved", "claimed_amount": 1200.5},
    {"id": 4, "patient_name": "Salwa", "status": "APPROVED"},
    {"id": 5, "patient_name": "Khaled", "status": "partial"},
    {"id": 6, "status": "submitted", "claimed_amount": "10.00", "icd10_codes": "J18.9"}])")));
  RcmClaimsScreen* screen = showScreen();
  const std::vector<QWidget*> cards = screen->claimCards();
  ASSERT_EQ(cards.size(), 6u);
  // The tag is upper-cased but the colour is matched on the raw status: "approved" is green, while
  // "APPROVED" gets the same tag in the grey that "partial" has.
  const struct {
    const char* tag;
    QColor colour;
  } expected[] = {{"SUBMITTED", QColor(0xFF9800)}, {"DENIED", QColor(0xF44336)},
                  {"APPROVED", QColor(0x16C60C)},  {"APPROVED", QColor(0x9E9E9E)},
                  {"PARTIAL", QColor(0x9E9E9E)},   {"SUBMITTED", QColor(0xFF9800)}};
  for (std::size_t i = 0; i < cards.size(); ++i) {
    SCOPED_TRACE(i);
    const auto* tag = cards[i]->findChild<QLabel*>(u"rcmClaimStatus"_s);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->text(), QString::fromLatin1(expected[i].tag));
    EXPECT_EQ(tag->property("tagColour").value<QColor>(), expected[i].colour);
    const auto* icon = cards[i]->findChild<QLabel*>(u"rcmClaimIcon"_s);
    EXPECT_EQ(icon->property("iconColour").value<QColor>(), expected[i].colour);
  }
  // An amount sent as text is shown as sent, and the number 1200.5 below gains no padding zero. A
  // list of codes appears as compact JSON, whereas the plain string of claim 6 appears bare.
  EXPECT_EQ(labelText(cards[0], u"rcmClaimDetails"_s),
            u"Amount: 250000.00 YER\nICD-10: [\"K80.2\",\"R10.1\"]"_s);
  EXPECT_EQ(labelText(cards[2], u"rcmClaimDetails"_s).section(u'\n', 0, 0),
            u"Amount: 1200.5 YER"_s);
  EXPECT_EQ(labelText(cards[5], u"rcmClaimPatient"_s), u"Unknown Patient"_s);

  setLanguage("ar");
  QCoreApplication::processEvents();
  // The cards are asked for again, so the check does not rely on the earlier pointers surviving
  // the language switch.
  EXPECT_EQ(labelText(screen->claimCards()[5], u"rcmClaimDetails"_s),
            u"المبلغ: 10.00 ريال\nICD-10: J18.9"_s);
}

TEST_F(RcmClaimsScreenTest, OfflineShowsTheCachedClaimsOrTheEmptyText) {
  // Set before the screen exists, so that its very first load already runs offline.
  offline = true;
  RcmClaimsScreen* screen = showScreen();
  EXPECT_TRUE(server.received("GET", kClaimsPath).isEmpty());
  const auto* empty = screen->findChild<QLabel*>(u"rcmEmpty"_s);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->isVisible());
  EXPECT_EQ(empty->text(), u"No insurance claims found."_s);

  // Writing to the box changes nothing on screen by itself; the refresh click makes the notifier
  // read it.
  openCacheBox(hospital_operations_cache::box)
      .put(hospital_operations_cache::rcmClaims,
           Json::array({Json{{"id", 9}, {"patient_name", "Cached"}, {"status", "denied"}}}));
  QTest::mouseClick(screen->refreshButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return screen->claimCards().size() == 1; }));
  EXPECT_EQ(labelText(screen->claimCards()[0], u"rcmClaimPatient"_s), u"Cached"_s);
  EXPECT_FALSE(screen->showsProgress());
  EXPECT_TRUE(server.received("GET", kClaimsPath).isEmpty());
}

}  // namespace
}  // namespace hc
