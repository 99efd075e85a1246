// The pharmacy's dashboard and the aggregator's dashboard (its command centre
// and its direct booking) over the demo data, read as a user reads them in
// each language: on an Arabic screen no English label of the system's own, on
// an English one no Arabic label, and in neither a raw key or an ISO
// timestamp.

#include "features/partners/partners_area.h"
#include "features/partners/ui/aggregator_dashboard.h"
#include "features/pharmacy/pharmacy_area.h"
#include "features/pharmacy/ui/pharmacy_partner_dashboard.h"

#include "features/demo_screen_fixture.h"

#include <QTabBar>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

class PartnerDashboardTexts : public test::DemoScreenTest {
 protected:
  void SetUp() override {
    DemoScreenTest::SetUp();
    setLanguage("ar");
  }

  void startAs(const QString& role) {
    start(role, {registerPartnersRepositories, registerPharmacyRepositories},
          {registerPartners, registerPharmacy});
  }

  // Scans `widget` in both languages, Arabic first.
  void expectBothLanguages(const QWidget& widget, const test::TextScanOptions& demoData,
                           const QString& what) {
    setLanguage("ar");
    expectArabicTexts(widget, demoData, what);
    setLanguage("en");
    expectEnglishTexts(widget, demoData, what);
    setLanguage("ar");
  }
};

TEST_F(PartnerDashboardTexts, PharmacyDashboardSpeaksTheUsersLanguage) {
  startAs(u"PHARMACY"_s);
  QWidget* page = open(u"/partner/pharmacy"_s);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(
      test::waitUntil([&] { return page->findChild<PharmacyPartnerDashboard*>() != nullptr; }));
  waitForQuiet();
  // The pharmacy, the medications, patients, doctors and doses of the demo
  // queue, shown as the server sent them.
  const test::TextScanOptions demoData{
      .data = {u"Demo Pharmacy"_s, u"منى حسن"_s, u"سالم عبده"_s, u"Amoxicillin"_s, u"Tramadol"_s,
               u"Paracetamol"_s, u"Ali Nasser"_s, u"Huda Saleh"_s, u"Omar Qasem"_s,
               u"1 capsule • every 8 hours • 7 days"_s, u"1 tablet • every 12 hours • 3 days"_s,
               u"2 tablets • every 6 hours • 5 days"_s}};
  expectBothLanguages(*page, demoData, u"pharmacy dashboard"_s);
}

TEST_F(PartnerDashboardTexts, AggregatorDashboardAndBookingSpeakTheUsersLanguage) {
  startAs(u"AGGREGATOR"_s);
  QWidget* page = open(u"/partner/pharmacy"_s);
  ASSERT_NE(page, nullptr);
  AggregatorDashboard* dashboard = nullptr;
  ASSERT_TRUE(test::waitUntil(
      [&] { return (dashboard = page->findChild<AggregatorDashboard*>()) != nullptr; }));
  waitForQuiet();
  // The aggregator, the patients and the doctors of the demo bookings.
  const test::TextScanOptions demoData{
      .data = {u"Demo Aggregator"_s, u"Khaled Mansour"_s, u"Huda Saleh"_s, u"Omar Qasem"_s}};
  expectBothLanguages(*page, demoData, u"aggregator command centre"_s);
  dashboard->tabs()->setCurrentIndex(AggregatorDashboard::instantBooking);
  waitForQuiet();
  expectBothLanguages(*page, demoData, u"aggregator direct booking"_s);
}

}  // namespace
}  // namespace hc
