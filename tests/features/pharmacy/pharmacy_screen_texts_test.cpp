// The pharmacy's dashboard over the demo data, read as a user reads it in
// each language: on an Arabic screen no English label of the system's own,
// on an English one no Arabic label, and in neither a raw key or an ISO
// timestamp.

#include "core/offline/write_outcome.h"
#include "core/service_locator.h"
#include "features/partners/data/offline_partner_repository.h"
#include "features/partners/state/partner_portal_notifier.h"
#include "features/pharmacy/pharmacy_area.h"
#include "features/pharmacy/ui/pharmacy_partner_dashboard.h"

#include "features/demo_screen_fixture.h"

namespace hc {
namespace {

using namespace Qt::StringLiterals;

using PharmacyScreenTexts = test::DemoScreenTest;

TEST_F(PharmacyScreenTexts, DashboardSpeaksTheUsersLanguage) {
  setLanguage("ar");
  // The portal hosts the dashboard for pharmacy users: here it stands alone
  // over the workspace's repository and the notifier the portal loads.
  const auto partnerRepository = [](ServiceLocator& locator) {
    locator.registerLazySingleton<PartnerRepository>(
        [] { return std::make_shared<OfflinePartnerRepository>(applicationWriteChannel()); });
  };
  start(u"PHARMACY"_s, {partnerRepository, registerPharmacyRepositories}, {registerPharmacy});
  QWidget* page = openDialog(u"PharmacyPartnerDashboard"_s,
                             {{u"router"_s, QVariant::fromValue<QObject*>(router.get())}});
  ASSERT_NE(page, nullptr);
  ASSERT_NE(qobject_cast<PharmacyPartnerDashboard*>(page), nullptr);
  test::await(partnerPortal().peek()->loadDashboard(u"PHARMACY"_s));
  waitForQuiet();
  // The pharmacy, the medications, patients, doctors and doses of the demo
  // queue, shown as the server sent them.
  const test::TextScanOptions demoData{
      .data = {u"Demo Pharmacy"_s, u"منى حسن"_s, u"سالم عبده"_s, u"Amoxicillin"_s, u"Tramadol"_s,
               u"Paracetamol"_s, u"Ali Nasser"_s, u"Huda Saleh"_s, u"Omar Qasem"_s,
               u"1 capsule • every 8 hours • 7 days"_s, u"1 tablet • every 12 hours • 3 days"_s,
               u"2 tablets • every 6 hours • 5 days"_s}};
  expectArabicTexts(*page, demoData, u"pharmacy dashboard"_s);
  setLanguage("en");
  expectEnglishTexts(*page, demoData, u"pharmacy dashboard"_s);
  setLanguage("ar");
}

}  // namespace
}  // namespace hc
