// Every screen of the front desk in Arabic over the demo data, read as a
// user reads it: no English label of the system's own, no raw key, no ISO
// timestamp.

#include "features/reception/data/reception_repository.h"
#include "features/reception/reception_area.h"
#include "features/reception/state/reception_notifier.h"
#include "features/reception/state/reception_provider.h"

#include "features/demo_screen_fixture.h"

#include <QTabBar>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

class ReceptionArabicTexts : public test::DemoScreenTest {
 protected:
  void SetUp() override {
    DemoScreenTest::SetUp();
    setLanguage("ar");
    start(u"RECEPTIONIST"_s, {registerReceptionRepositories}, {registerReception});
    // The desk's notifier as the application builds it, without making this
    // machine the local-network hub.
    receptionProvider().replace(std::make_unique<ReceptionNotifier>(
        ReceptionNotifier::Dependencies{.repository = serviceLocator().get<ReceptionRepository>(),
                                        .patients = serviceLocator().get<PatientLocalRepository>(),
                                        .session = &SessionManager::instance(),
                                        .startHub = []() -> QCoro::Task<> { co_return; },
                                        .stopHub = [] {}}));
    releaseAreaState = [] { receptionProvider().replace(nullptr); };
  }

  // The names of the demo data, shown as they come.
  const test::TextScanOptions demoData{
      .data = {u"Mona Hassan"_s, u"Khaled Yahya"_s, u"Huda Saleh"_s, u"Amal Nasser"_s,
               u"Demo Doctor"_s, u"Demo Surgeon"_s, u"Penicillin"_s, u"Sulfa drugs"_s,
               u"Demo Cashier"_s, u"Demo Receptionist"_s}};
};

TEST_F(ReceptionArabicTexts, EveryScreenAndTabSpeaksArabic) {
  QWidget* desk = open(u"/reception/queue"_s);
  ASSERT_NE(desk, nullptr);
  auto* tabs = desk->findChild<QTabBar*>(u"deskTabs"_s);
  ASSERT_NE(tabs, nullptr);
  for (int tab = 0; tab < tabs->count(); ++tab) {
    tabs->setCurrentIndex(tab);
    waitForQuiet();
    expectArabicTexts(*desk, demoData, u"/reception/queue tab %1"_s.arg(tab));
  }
  QWidget* tv = open(u"/reception/tv"_s);
  ASSERT_NE(tv, nullptr);
  expectArabicTexts(*tv, demoData, u"/reception/tv"_s);
}

}  // namespace
}  // namespace hc
