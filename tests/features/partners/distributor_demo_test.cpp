// The distributor's command board over the development server's demo data,
// as `./run.sh` shows it to the demo distributor: the onboarded clinics and
// suppliers in their tabs.

#include "features/partners/partners_area.h"
#include "features/partners/state/distributor_notifier.h"
#include "features/partners/ui/distributor_board_screen.h"
#include "features/partners/ui/onboarded_tabs.h"

#include "features/demo_screen_fixture.h"

#include <QTabBar>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

class DistributorDemo : public test::DemoScreenTest {
 protected:
  void SetUp() override {
    DemoScreenTest::SetUp();
    setLanguage("en");
    start(u"DISTRIBUTOR"_s, {registerPartnersRepositories}, {registerPartners});
  }
};

TEST_F(DistributorDemo, TheBoardListsTheDemoClinicsAndSuppliers) {
  auto* board = qobject_cast<DistributorBoardScreen*>(open(u"/distributor/dashboard"_s));
  ASSERT_NE(board, nullptr);
  auto* clinics = qobject_cast<OnboardedListTab*>(board->tabView(DistributorBoardScreen::clinics));
  auto* suppliers =
      qobject_cast<OnboardedListTab*>(board->tabView(DistributorBoardScreen::suppliers));
  ASSERT_NE(clinics, nullptr);
  ASSERT_NE(suppliers, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return clinics->cards().size() == 3; }));
  EXPECT_EQ(suppliers->cards().size(), 2);
  EXPECT_EQ(clinics->cards()[1]->accessibleName(), u"Al-Noor Family Clinic"_s);
}

}  // namespace
}  // namespace hc
