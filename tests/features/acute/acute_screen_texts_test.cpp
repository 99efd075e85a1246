// The emergency, theatre, intensive-care, labour and specialty-care screens
// and dialogs over the demo data, read as a user reads them in each
// language: on an Arabic screen no English label of the system's own, on an
// English one no Arabic label, and in neither a raw key or an ISO timestamp.
// The operative report is the exception its Part makes: its clinical texts
// are English in both languages. And the screens of an admission name its
// patient from the record at hand, not a placeholder.

#include "core/edition_profile.h"
#include "core/network/api_client.h"
#include "core/offline/sync_engine.h"
#include "core/offline/write_outcome.h"
#include "features/acute/acute_area.h"
#include "features/acute/state/er_triage_notifier.h"
#include "features/finance/data/finance_repository.h"
#include "features/finance/state/hospital_operations_notifier.h"
#include "features/inpatient/data/ipd_repository.h"
#include "features/inpatient/state/ipd_notifier.h"

#include "features/demo_screen_fixture.h"
#include "shell/widgets/ui/bottom_sheet.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <algorithm>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

class AcuteScreenTexts : public test::DemoScreenTest {
 protected:
  void SetUp() override {
    DemoScreenTest::SetUp();
    setLanguage("ar");
    // The finance and ward repositories that the acute screens reach, as
    // their areas register them.
    const auto finance = [](ServiceLocator& locator) {
      locator.registerLazySingleton<FinanceRepository>([] {
        return std::make_shared<ServerFinanceRepository>(
            ServerFinanceRepository::Dependencies{.channel = applicationWriteChannel()});
      });
    };
    const auto wards = [](ServiceLocator& locator) {
      locator.registerLazySingleton<IpdRepository>([&locator] {
        return std::make_shared<IpdRepository>(WriteChannel{
            .client = locator.get<ApiClient>(), .outbox = outboxOf(locator.get<SyncEngine>())});
      });
    };
    start(u"DOCTOR"_s, {finance, wards, registerAcuteRepositories}, {registerAcute});
    releaseAreaState = [] {
      hc::testing::releaseErTriageProvider();
      hc::testing::releaseIpdProvider();
      delete hospitalOperationsProvider().peek();
    };
  }

  void expectTexts(const QWidget& widget, const QString& what) {
    if (isArabicUi()) {
      expectArabicTexts(widget, demoData, what);
    } else {
      expectEnglishTexts(widget, demoData, what);
    }
  }

  // The names, complaints, procedures, rooms and catalogue entries of the
  // acute demo, shown as they come.
  const test::TextScanOptions demoData{
      .data = {
          u"Yousef Ali"_s, u"Crushing chest pain radiating to the left arm"_s, u"سارة محمد"_s,
          u"Omar Saleh"_s, u"Fall from scaffolding, suspected femur fracture"_s, u"Huda Ahmed"_s,
          u"Ankle sprain while playing football"_s, u"Ali Hassan"_s,
          u"Stroke symptoms, right-sided weakness"_s, u"Khaled Nasser"_s, u"Mona Hassan"_s,
          u"أحمد صالح"_s, u"هدى صالح"_s, u"Laparoscopic cholecystectomy"_s,
          u"Inguinal hernia repair"_s, u"OT-1 General"_s, u"OT-2 Orthopaedics"_s,
          u"OT-3 Obstetrics"_s, u"OT-4 Day Surgery"_s, u"OT-5 Cardiac"_s, u"General Ward A"_s,
          u"Surgical Ward B"_s, u"1st Floor"_s, u"2nd Floor"_s, u"3rd Floor"_s, u"Nurse Huda"_s,
          u"SIMV"_s, u"حمى وسعال منذ ثلاثة أيام"_s, u"Community-acquired pneumonia"_s,
          u"Clear chest X-ray and normal inflammatory markers."_s, u"Normal delivery package"_s,
          u"Demo Doctor"_s, u"Demo Surgeon"_s, u"طب عام"_s, u"جراحة عامة"_s,
          // The regimens' own names, as the presets and the demo write them.
          u"mFOLFOX6 (12 Cycles)"_s, u"AC-T Breast Protocol"_s, u"R-CHOP Lymphoma"_s,
          u"GDMT Heart Failure Quadruple"_s, u"COPD GOLD Quadruple Step-up"_s,
          EditionProfile::current().nameEn, EditionProfile::current().nameAr}};
};

TEST_F(AcuteScreenTexts, EveryScreenAndItsCreateSheetSpeakTheUsersLanguage) {
  const struct {
    const char* path;
    const char* createButton;  // the floating button that opens its sheet
  } screens[] = {
      {"/hospital/er-triage", "erIntakeButton"},
      {"/hospital/ot-board", "otScheduleSurgery"},
      {"/doctor/surgeries", nullptr},
      {"/specialties/ipd/5001/icu-flowsheet", "icuLogHourButton"},
      {"/specialties/ipd/5002/partogram", "partogramLogButton"},
      {"/specialties/patient/demo-patient-2/protocols", "specialtyFloatingButton"},
      {"/specialties/patient/demo-patient-2/cure-certificates", "specialtyFloatingButton"},
  };
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    for (const auto& screen : screens) {
      const QString what = QString::fromLatin1(screen.path) + u' ' + QLatin1String(language);
      QWidget* page = open(QString::fromLatin1(screen.path));
      ASSERT_NE(page, nullptr) << what.toStdString();
      expectTexts(*host, what);
      if (!screen.createButton) continue;
      auto* create = page->findChild<QAbstractButton*>(QString::fromLatin1(screen.createButton));
      ASSERT_NE(create, nullptr) << what.toStdString();
      QTest::mouseClick(create, Qt::LeftButton);
      waitForQuiet();
      expectTexts(*host, what + u" (sheet)"_s);
      // The sheet goes before the next screen is read.
      QList<QPointer<BottomSheet>> sheets;
      for (BottomSheet* sheet : host->findChildren<BottomSheet*>()) {
        sheets << sheet;
        if (sheet->isOpen()) sheet->dismiss();
      }
      EXPECT_TRUE(test::waitUntil([&sheets] {
        return std::all_of(sheets.begin(), sheets.end(), [](const QPointer<BottomSheet>& sheet) {
          return !sheet || !sheet->isVisible();
        });
      }));
      flushDeletes();
    }
  }
}

TEST_F(AcuteScreenTexts, EveryDialogSpeaksTheUsersLanguage) {
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const bool arabic = isArabicUi();
    const struct {
      const char* dialog;
      QVariantMap arguments;
    } dialogs[] = {
        {"ErToIpdAdmissionDialog",
         {{u"erCaseId"_s, 71},
          {u"patientName"_s, u"Yousef Ali"_s},
          {u"chiefComplaint"_s, u"Crushing chest pain radiating to the left arm"_s}}},
        {"CodeBlueDialog", {}},
        {"IcuTelemetryDialog", {{u"admissionId"_s, 5001}}},
        {"CdsCalculatorsDialog", {}},
        {"ConsentSignatureDialog",
         {{u"patientId"_s, u"demo-patient-2"_s}, {u"patientName"_s, u"Mona Hassan"_s}}},
        {"SpecialtyAssessmentPanel", {{u"visitId"_s, 502}}},
        {"SurgeryMilestonesDialog", {{u"caseId"_s, 1}, {u"caseLabel"_s, u"هدى صالح"_s}}},
        {"ImplantLogDialog", {{u"caseId"_s, 2}}},
    };
    for (const auto& shown : dialogs) {
      QWidget* dialog = openDialog(QString::fromLatin1(shown.dialog), shown.arguments);
      ASSERT_NE(dialog, nullptr) << shown.dialog;
      expectTexts(*dialog, QString::fromLatin1(shown.dialog) + (arabic ? u" ar"_s : u" en"_s));
    }
  }
}

TEST_F(AcuteScreenTexts, AnAdmissionsScreensNameItsPatient) {
  const struct {
    const char* path;
    QString patient;
  } screens[] = {
      {"/specialties/ipd/5001/icu-flowsheet", u"أحمد صالح"_s},
      {"/specialties/ipd/5002/partogram", u"Mona Hassan"_s},
  };
  for (const auto& screen : screens) {
    QWidget* page = open(QString::fromLatin1(screen.path));
    ASSERT_NE(page, nullptr) << screen.path;
    QStringList shown;
    for (const test::VisibleText& text : test::visibleTexts(*page)) {
      shown << test::withoutBidiMarks(text.text);
    }
    EXPECT_TRUE(shown.join(u'\n').contains(screen.patient)) << screen.path;
    for (const QString& placeholder : {u"ICU Patient"_s, u"In-Labor Patient"_s}) {
      EXPECT_FALSE(shown.join(u'\n').contains(placeholder)) << screen.path;
    }
  }
}

}  // namespace
}  // namespace hc
