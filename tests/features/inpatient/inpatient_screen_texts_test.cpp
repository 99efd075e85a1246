// The ward map, its bed panel in every bed state and the inpatient dialogs
// over the demo data, read as a user reads them in each language: on an
// Arabic screen no English label of the system's own, on an English one no
// Arabic label, and in neither a raw key or an ISO timestamp. And the beds
// that are reserved or under maintenance shown as such, not as free.

#include "core/edition_profile.h"
#include "core/offline/write_outcome.h"
#include "features/finance/state/hospital_operations_notifier.h"
#include "features/inpatient/inpatient_area.h"
#include "features/inpatient/state/front_desk_registration.h"
#include "features/inpatient/state/inpatient_notifier.h"
#include "features/inpatient/state/ipd_notifier.h"
#include "features/reception/data/reception_repository.h"
#include "features/reception/state/reception_notifier.h"
#include "features/reception/state/reception_provider.h"

#include "features/demo_screen_fixture.h"
#include "shell/widgets/ui/app_card.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

class InpatientScreenTexts : public test::DemoScreenTest {
 protected:
  void SetUp() override {
    DemoScreenTest::SetUp();
    setLanguage("ar");
    // Quick admission registers new patients through the front desk.
    const auto frontDesk = [](ServiceLocator& locator) {
      locator.registerLazySingleton<ReceptionRepository>([] {
        return std::make_shared<ReceptionRepository>(
            ReceptionRepository::Dependencies{.channel = applicationWriteChannel()});
      });
    };
    start(u"NURSE"_s, {frontDesk, registerInpatientRepositories}, {registerInpatient});
    releaseAreaState = [] {
      hc::testing::releaseFrontDeskRegistration();
      receptionProvider().replace(nullptr);
      hc::testing::releaseIpdProvider();
      hc::testing::releaseInpatientProvider();
      delete hospitalOperationsProvider().peek();
    };
  }

  // Scans `widget` in both languages, Arabic first.
  void expectBothLanguages(const QWidget& widget, const QString& what) {
    setLanguage("ar");
    expectArabicTexts(widget, demoData, what);
    setLanguage("en");
    expectEnglishTexts(widget, demoData, what);
    setLanguage("ar");
  }

  // Switches the open map to its matrix of bed cards.
  void showMatrix(QWidget* map) {
    auto* matrix = map->findChild<QToolButton*>(u"wardMapMatrix"_s);
    ASSERT_NE(matrix, nullptr);
    QTest::mouseClick(matrix, Qt::LeftButton);
    waitForQuiet();
  }

  // The card of the bed numbered `number` on the open map.
  AppCard* bedCard(QWidget* map, const QString& number) {
    for (AppCard* card : map->findChildren<AppCard*>(u"bedCard"_s)) {
      auto* title = card->findChild<QLabel*>(u"bedCardTitle"_s);
      if (title && test::withoutBidiMarks(title->text()).endsWith(u' ' + number)) return card;
    }
    return nullptr;
  }

  // The wards, floors, patients, reasons, doctor, medications and charges of
  // the ward demo, shown as they come.
  const test::TextScanOptions demoData{
      .data = {u"General Ward A"_s, u"Surgical Ward B"_s, u"1st Floor"_s, u"2nd Floor"_s,
               u"3rd Floor"_s, u"Mona Hassan"_s, u"Salem Omar"_s, u"Post-operative observation"_s,
               u"Community-acquired pneumonia with sepsis"_s, u"Active labour"_s,
               u"Khaled Nasser"_s, u"Internal Medicine"_s, u"Ceftriaxone"_s, u"Paracetamol"_s,
               u"Every 12 hours"_s, u"Every 6 hours as needed"_s, u"Penicillin"_s, u"Bed day"_s,
               u"Accommodation"_s, u"Complete blood count"_s, u"Laboratory"_s, u"Pharmacy"_s,
               u"أحمد صالح"_s, u"Ali Hassan"_s, u"Stroke symptoms, right-sided weakness"_s,
               // The onboarding readiness issues, as the
               // server words them.
               u"Standard departments and operating theatres "
               u"are not deployed."_s,
               u"No clinical staff roster has been provisioned."_s,
               u"The inpatient pharmacy holds no formulations."_s, EditionProfile::current().nameEn,
               EditionProfile::current().nameAr}};
};

TEST_F(InpatientScreenTexts, TheWardMapAndEveryBedPanelSpeakTheUsersLanguage) {
  QWidget* map = open(u"/hospital/interactive-map"_s);
  ASSERT_NE(map, nullptr);
  showMatrix(map);
  expectBothLanguages(*map, u"/hospital/interactive-map"_s);
  // A free, an occupied, a cleaning, a reserved and a maintenance bed.
  for (const QString& number : {u"A-1"_s, u"A-2"_s, u"A-3"_s, u"B-2"_s, u"B-3"_s}) {
    AppCard* card = bedCard(map, number);
    ASSERT_NE(card, nullptr) << number.toStdString();
    QTest::mouseClick(card, Qt::LeftButton);
    waitForQuiet();
    auto* panel = map->findChild<QWidget*>(u"bedDetailPanel"_s);
    ASSERT_TRUE(panel && panel->isVisible()) << number.toStdString();
    expectBothLanguages(*map, u"bed panel "_s + number);
    QTest::mouseClick(panel->findChild<QToolButton*>(u"bedPanelClose"_s), Qt::LeftButton);
  }
}

TEST_F(InpatientScreenTexts, ReservedAndMaintenanceBedsAreNotShownAsFree) {
  QWidget* map = open(u"/hospital/interactive-map"_s);
  ASSERT_NE(map, nullptr);
  showMatrix(map);
  const struct {
    const char* bed;
    const char* language;
    QString shown;
  } cases[] = {
      {"B-2", "ar", u"محجوز"_s},       {"B-2", "en", u"Reserved"_s}, {"B-3", "ar", u"صيانة"_s},
      {"B-3", "en", u"Maintenance"_s}, {"A-1", "ar", u"شاغر"_s},     {"A-1", "en", u"Available"_s},
  };
  for (const auto& shown : cases) {
    setLanguage(shown.language);
    SCOPED_TRACE(std::string(shown.bed) + " " + shown.language);
    AppCard* card = bedCard(map, QString::fromLatin1(shown.bed));
    ASSERT_NE(card, nullptr);
    auto* badge = card->findChild<QLabel*>(u"bedCardBadge"_s);
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(test::withoutBidiMarks(badge->text()).contains(shown.shown, Qt::CaseInsensitive))
        << badge->text().toStdString();
    // Only a free bed offers itself as vacant.
    const bool free = QLatin1String(shown.bed) == "A-1"_L1;
    EXPECT_EQ(card->findChild<QLabel*>(u"bedCardVacant"_s) != nullptr, free);

    QTest::mouseClick(card, Qt::LeftButton);
    waitForQuiet();
    auto* panel = map->findChild<QWidget*>(u"bedDetailPanel"_s);
    ASSERT_NE(panel, nullptr);
    auto* status = panel->findChild<QLabel*>(u"bedStatusText"_s);
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(test::withoutBidiMarks(status->text()).contains(shown.shown, Qt::CaseInsensitive))
        << status->text().toStdString();
    // Nobody is admitted to a bed that is not free.
    EXPECT_EQ(panel->findChild<QWidget*>(u"bedPanelAdmit"_s) != nullptr, free);
    QTest::mouseClick(panel->findChild<QToolButton*>(u"bedPanelClose"_s), Qt::LeftButton);
  }
}

TEST_F(InpatientScreenTexts,
       CommandCentreHousekeepingOnboardingStaffAndSetUpSpeakTheUsersLanguage) {
  for (const QString& route : {u"/hospital/master-dashboard"_s, u"/hospital/housekeeping"_s,
                               u"/hospital/onboarding/wizard"_s}) {
    QWidget* screen = open(route);
    ASSERT_NE(screen, nullptr) << route.toStdString();
    expectBothLanguages(*screen, route);
  }
}

TEST_F(InpatientScreenTexts, EveryDialogSpeaksTheUsersLanguage) {
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const bool arabic = QLatin1String(language) == "ar"_L1;
    const struct {
      const char* dialog;
      QVariantMap arguments;
    } dialogs[] = {
        {"QuickAdmissionDialog", {}},
        {"DischargeDialog", {{u"admissionId"_s, 5002}}},
        {"DischargeBillingDialog",
         {{u"admissionId"_s, 5002},
          {u"patientId"_s, u"demo-patient-2"_s},
          {u"patientName"_s, u"Mona Hassan"_s},
          {u"bedLabel"_s, u"A-2"_s}}},
    };
    for (const auto& shown : dialogs) {
      QWidget* dialog = openDialog(QString::fromLatin1(shown.dialog), shown.arguments);
      ASSERT_NE(dialog, nullptr) << shown.dialog;
      const QString what = QString::fromLatin1(shown.dialog);
      if (arabic) {
        expectArabicTexts(*dialog, demoData, what);
      } else {
        expectEnglishTexts(*dialog, demoData, what);
      }
    }
  }
}

}  // namespace
}  // namespace hc
