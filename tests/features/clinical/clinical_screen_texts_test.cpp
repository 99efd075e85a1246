// The doctor's clinical screens and sheets over the demo data, read as a user
// reads them in each language: on an Arabic screen no English label of the
// system's own, on an English one no Arabic label, and in neither a raw key
// or an ISO timestamp.

#include "features/clinical/clinical_area.h"
#include "features/clinical/data/order_set_catalog.h"
#include "features/clinical/state/clinical_workspace_provider.h"
#include "features/clinical/state/result_reviews_notifier.h"
#include "features/practice/data/offline_doctor_emr_repository.h"
#include "features/practice/state/doctor_dashboard_provider.h"

#include "features/clinical/ui/cds_intercept_dialog.h"
#include "features/clinical/ui/icd10_search_dialog.h"
#include "features/clinical/ui/macro_picker_sheet.h"
#include "features/clinical/ui/patient_panel_sheets.h"

#include "features/demo_screen_fixture.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/centred_dialog.h"

#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

class ClinicalScreenTexts : public test::DemoScreenTest {
 protected:
  void SetUp() override {
    DemoScreenTest::SetUp();
    setLanguage("ar");
    // The consultation reads the doctor's day through practice's repository.
    const auto practiceRepositories = [](ServiceLocator& locator) {
      locator.registerLazySingleton<DoctorEmrRepository>([] {
        return std::make_shared<OfflineDoctorEmrRepository>(
            OfflineDoctorEmrRepository::Dependencies{.channel = applicationWriteChannel()});
      });
    };
    // The specialty panel of the notes tab is another area's (scanned there):
    // a blank stand-in keeps its placeholder off these pages.
    const auto specialtyPanel = [](const FeatureRegistries& registries) {
      registries.dialogs.addDialog(u"SpecialtyAssessmentPanel"_s,
                                   [](const DialogArguments&) { return new QWidget; });
    };
    start(u"DOCTOR"_s, {practiceRepositories, registerClinicalRepositories},
          {registerClinical, specialtyPanel});
    // The bundles' medicines are named as the catalogue names them.
    for (const auto& [slug, bundle] : builtInOrderSets().items()) {
      for (const Json& medication : bundle["medications"]) {
        demoData.data << textOr(medication, "name");
      }
    }
    // The composer searches the catalogue through the doctor's dashboard.
    releaseAreaState = [] {
      hc::testing::installClinicalWorkspaceProvider(nullptr);
      hc::testing::installDoctorDashboardProvider(nullptr);
    };
  }

  // Closes a sheet or dialog opened over the page.
  void close(QWidget* shown) {
    if (BottomSheet::of(shown)) {
      BottomSheet::dismissOf(shown);
    } else {
      CentredDialog::dismissOf(shown);
    }
    waitForQuiet();
    flushDeletes();
  }

  void expectTexts(const QWidget& widget, bool arabic, const QString& what) {
    if (arabic) {
      expectArabicTexts(widget, demoData, what);
    } else {
      expectEnglishTexts(widget, demoData, what);
    }
  }

  // The demo visits' patients, records, orders, results and doctors, shown as
  // they come.
  test::TextScanOptions demoData{
      .data = {u"Mona Hassan"_s, u"Ahmed Ali"_s, u"Khaled Yahya"_s, u"Huda Saleh"_s, u"Saeed"_s,
               u"Amal Nasser"_s, u"Demo Doctor"_s, u"Penicillin"_s, u"Sulfa drugs"_s,
               u"Paracetamol 500 mg"_s, u"1 tablet"_s, u"every 8 hours"_s, u"5 days"_s, u"CBC"_s,
               u"Essential hypertension"_s, u"Amlodipine 5 mg daily."_s,
               u"Echocardiography (TTE)"_s, u"Acute pharyngitis"_s,
               u"Throat congested, no lymph nodes."_s,
               u"Paracetamol, fluids, review if fever persists."_s, u"Low back pain"_s,
               // Ahmed's name as his record writes it, and its initial on the avatar.
               u"أحمد صالح"_s, u"أ"_s, u"صداع وحمى منذ يومين."_s, u"mIU/L"_s,
               u"\"No acute findings. Correlate clinically.\""_s, u"طب عام"_s, u"جراحة عامة"_s}};
};

TEST_F(ClinicalScreenTexts, EveryScreenSpeaksTheUsersLanguage) {
  const char* const paths[] = {"/doctor/workspace/502", "/doctor/workspace/501",
                               "/doctor/labs/review", "/doctor/rads/review"};
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const bool arabic = QLatin1String(language) == "ar"_L1;
    for (const char* path : paths) {
      QWidget* page = open(QString::fromLatin1(path));
      ASSERT_NE(page, nullptr) << path;
      // Each tab of the consultation in turn.
      auto* tabs = page->findChild<QTabBar*>(u"workspaceTabs"_s);
      const int tabCount = tabs ? tabs->count() : 1;
      for (int tab = 0; tab < tabCount; ++tab) {
        if (tabs) tabs->setCurrentIndex(tab);
        waitForQuiet();
        expectTexts(*page, arabic, u"%1 tab %2"_s.arg(QLatin1String(path)).arg(tab));
      }
    }
  }
}

TEST_F(ClinicalScreenTexts, EverySheetSpeaksTheUsersLanguage) {
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const bool arabic = QLatin1String(language) == "ar"_L1;
    const struct {
      const char* dialog;
      QVariantMap arguments;
    } dialogs[] = {
        {"SpecialistReferralDialog",
         {{u"visitId"_s, 502},
          {u"patientId"_s, u"demo-patient-2"_s},
          {u"patientName"_s, u"Mona Hassan"_s}}},
        {"OrderSetsDialog", {{u"visitId"_s, 502}, {u"arabic"_s, arabic}}},
        {"MacrosBuilderDialog", {{u"visitId"_s, 502}, {u"arabic"_s, arabic}}},
        {"ClinicalOrderComposer",
         {{u"visitId"_s, 502}, {u"kind"_s, u"prescription"_s}, {u"arabic"_s, arabic}}},
        {"ClinicalOrderComposer",
         {{u"visitId"_s, 502}, {u"kind"_s, u"lab"_s}, {u"arabic"_s, arabic}}},
        {"ClinicalOrderComposer",
         {{u"visitId"_s, 502}, {u"kind"_s, u"radiology"_s}, {u"arabic"_s, arabic}}},
        {"ClinicalOrderComposer",
         {{u"visitId"_s, 502}, {u"kind"_s, u"procedure"_s}, {u"arabic"_s, arabic}}},
        {"ClinicalOrderComposer",
         {{u"visitId"_s, 502}, {u"kind"_s, u"device"_s}, {u"arabic"_s, arabic}}},
        {"ReferralDialog", {{u"visitId"_s, 502}, {u"arabic"_s, arabic}}},
        {"ProcedureReportEditor",
         {{u"procedureId"_s, 9301},
          {u"visitId"_s, 501},
          {u"procedure"_s, u"Echocardiography (TTE)"_s},
          {u"arabic"_s, arabic}}},
        {"ClinicalWorkspaceScreen", {{u"visitId"_s, 502}}},
    };
    for (const auto& shown : dialogs) {
      QWidget* dialog = openDialog(QString::fromLatin1(shown.dialog), shown.arguments);
      ASSERT_NE(dialog, nullptr) << shown.dialog;
      expectTexts(
          *dialog, arabic,
          QString::fromLatin1(shown.dialog) + u' ' + shown.arguments.value(u"kind"_s).toString());
    }
  }
}

TEST_F(ClinicalScreenTexts, TheConsultationsOwnSheetsSpeakTheUsersLanguage) {
  // The drug-safety audit of amoxicillin for Mona, who is allergic to
  // penicillin.
  const ApiReply reply = test::await(client->post(u"specialties/safety-audit/502/"_s,
                                                  Json{{"medication_name", "Amoxicillin 500 mg"}}));
  const DrugSafetyAudit audit = DrugSafetyAudit::fromJson(reply.body["data"]);
  ASSERT_FALSE(audit.alerts.empty());
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const bool arabic = QLatin1String(language) == "ar"_L1;
    QWidget* page = open(u"/doctor/workspace/502"_s);
    ASSERT_NE(page, nullptr);

    const auto scan = [&](QWidget* shown, const char* what) {
      ASSERT_NE(shown, nullptr) << what;
      waitForQuiet();
      expectTexts(*shown, arabic, QString::fromLatin1(what));
      close(shown);
    };
    scan(Icd10SearchDialog::open(page, arabic, {}), "Icd10SearchDialog");
    scan(SafetyAlertsSheet::open(page, 502, {}, u"Penicillin"_s, u"Sulfa drugs"_s),
         "SafetyAlertsSheet");
    scan(PortalPasswordResetDialog::open(page, u"demo-patient-2"_s, u"Mona Hassan"_s),
         "PortalPasswordResetDialog");
    // The macros of the treatment plan, as its field's button offers them.
    QPushButton* macros = nullptr;
    for (auto* button : page->findChildren<QPushButton*>(u"macroPickerButton"_s)) {
      if (button->isVisibleTo(page)) macros = button;
    }
    ASSERT_NE(macros, nullptr);
    QTest::mouseClick(macros, Qt::LeftButton);
    scan(page->window()->findChild<MacroPickerSheet*>(), "MacroPickerSheet");

    CdsInterceptDialog intercept(audit, u"Amoxicillin 500 mg"_s, arabic);
    intercept.resize(560, 760);
    intercept.show();
    expectTexts(intercept, arabic, u"CdsInterceptDialog"_s);
  }
}

}  // namespace
}  // namespace hc
