// Every screen of the doctor's practice in Arabic over the demo data, read
// as a user reads it: no English label of the system's own, no raw key, no
// ISO timestamp.

#include "features/practice/practice_area.h"
#include "features/practice/state/doctor_dashboard_provider.h"

#include "features/demo_screen_fixture.h"

#include "shell/auth/auth_repository.h"

#include <QLineEdit>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

class PracticeArabicTexts : public test::DemoScreenTest {
 protected:
  // The names and catalogue entries of the demo data, shown as they come.
  const test::TextScanOptions demoData{
      .data = {u"Mona Hassan"_s, u"Khaled Yahya"_s, u"Huda Saleh"_s, u"Amal Nasser"_s,
               u"Omar Nasser"_s, u"Fatima Ali"_s, u"Sami Qasem"_s, u"Demo Doctor"_s,
               u"Penicillin"_s, u"Sulfa drugs"_s, u"Sara Al-Hakimi"_s, u"Fawaz Al-Sharabi"_s,
               u"Nada Qasem"_s, u"General consultation"_s, u"Wound suturing"_s, u"ECG recording"_s,
               u"Nebulizer session"_s, u"Sana'a"_s, u"Al-Amal Insurance"_s, u"Hadda Street"_s,
               // The sick leave's addressee starts as its bilingual default.
               u"To Whom It May Concern"_s}};

  void SetUp() override {
    DemoScreenTest::SetUp();
    setLanguage("ar");
    start(u"DOCTOR"_s, {registerPracticeRepositories}, {registerPractice});
    releaseAreaState = [] { hc::testing::installDoctorDashboardProvider(nullptr); };
  }
};

TEST_F(PracticeArabicTexts, EveryScreenSpeaksArabic) {
  const struct {
    const char* path;
  } screens[] = {
      {"/doctor/dashboard"},     {"/doctor/patients"},   {"/patients/demo-patient-2"},
      {"/doctor/receptionists"}, {"/doctor/procedures"},
  };
  for (const auto& screen : screens) {
    QWidget* page = open(QString::fromLatin1(screen.path));
    ASSERT_NE(page, nullptr) << screen.path;
    expectArabicTexts(*page, demoData, QString::fromLatin1(screen.path));
  }
}

TEST_F(PracticeArabicTexts, EveryDialogSpeaksArabic) {
  const struct {
    const char* dialog;
    QVariantMap arguments;
  } dialogs[] = {
      {"CounterReportDialog", {{u"recordId"_s, 71}}},
      {"QuickAddReceptionistDialog", {{u"arabic"_s, true}}},
      {"QuickPatientSearchDialog", {}},
      {"PatientQuickSummaryDialog",
       {{u"patientId"_s, u"demo-patient-2"_s}, {u"patientName"_s, u"Mona Hassan"_s}}},
      {"BookAppointmentDialog",
       {{u"patientId"_s, u"demo-patient-2"_s}, {u"patientName"_s, u"Mona Hassan"_s}}},
      {"SickLeaveDialog", {{u"visitId"_s, 502}, {u"patientName"_s, u"Mona Hassan"_s}}},
      {"WhatsAppVisitSummaryDialog", {{u"visitId"_s, 502}}},
  };
  for (const auto& shown : dialogs) {
    QWidget* dialog = openDialog(QString::fromLatin1(shown.dialog), shown.arguments);
    ASSERT_NE(dialog, nullptr) << shown.dialog;
    // The generated password of a new receptionist is data too.
    test::TextScanOptions data = demoData;
    if (auto* password = dialog->findChild<QLineEdit*>(u"quickPassword"_s)) {
      data.data << password->text();
    }
    expectArabicTexts(*dialog, data, QString::fromLatin1(shown.dialog));
  }
}

}  // namespace
}  // namespace hc
