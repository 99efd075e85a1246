// The aggregator's dashboard (its command centre and its direct booking)
// over the demo data, read as a user reads it in each language: on an
// Arabic screen no English label of the system's own, on an English one no
// Arabic label, and in neither a raw key or an ISO timestamp.

#include "features/partners/partners_area.h"
#include "features/partners/ui/aggregator_dashboard.h"

#include "features/demo_screen_fixture.h"

#include <QTabBar>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

using AggregatorDashboardTexts = test::DemoScreenTest;

TEST_F(AggregatorDashboardTexts, CommandCentreAndBookingSpeakTheUsersLanguage) {
  setLanguage("ar");
  start(u"AGGREGATOR"_s, {registerPartnersRepositories}, {registerPartners});
  QWidget* page = open(u"/partner/pharmacy"_s);
  ASSERT_NE(page, nullptr);
  AggregatorDashboard* dashboard = nullptr;
  ASSERT_TRUE(test::waitUntil(
      [&] { return (dashboard = page->findChild<AggregatorDashboard*>()) != nullptr; }));
  waitForQuiet();
  // The aggregator, the patients and the doctors of the demo bookings.
  const test::TextScanOptions demoData{
      .data = {u"Demo Aggregator"_s, u"Khaled Mansour"_s, u"Huda Saleh"_s, u"Omar Qasem"_s}};
  const auto expectBothLanguages = [&](const QString& what) {
    expectArabicTexts(*page, demoData, what);
    setLanguage("en");
    expectEnglishTexts(*page, demoData, what);
    setLanguage("ar");
  };
  expectBothLanguages(u"aggregator command centre"_s);
  dashboard->tabs()->setCurrentIndex(AggregatorDashboard::instantBooking);
  waitForQuiet();
  expectBothLanguages(u"aggregator direct booking"_s);
}

}  // namespace
}  // namespace hc
