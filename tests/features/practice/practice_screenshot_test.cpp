// Renders the practice's widgets in Arabic and English, light theme, into
// <build>/test-output/practice/ for people to look at.

#include "features/practice/state/doctor_dashboard_notifier.h"
#include "features/practice/ui/counter_report_dialog.h"
#include "features/practice/ui/referrals_card.h"

#include "core/session_manager.h"
#include "core/theme/app_theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "fake_doctor_emr_repository.h"
#include "shell/widgets/widget_test_fixture.h"
#include "support/fake_clock.h"
#include "support/test_output.h"

#include <QApplication>
#include <QVBoxLayout>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

class PracticeScreenshotTest : public test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
  }
  // The theme changes the application's palette and font: later tests get
  // the plain ones back.
  QPalette savedPalette = QApplication::palette();
  QFont savedFont = QApplication::font();
  void TearDown() override {
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
    hc::testing::resetAppTheme();
    WidgetTest::TearDown();
  }

  test::FakeClock clock;
  std::shared_ptr<test::FakeDoctorEmrRepository> repo =
      std::make_shared<test::FakeDoctorEmrRepository>();
};

TEST_F(PracticeScreenshotTest, ReferralsCardAndCounterReportDialog) {
  DoctorDashboardNotifier notifier(
      {.repository = repo, .session = SessionManager::instance(), .clock = clock});
  repo->referrals = parseJson(R"({
    "incoming": [
      {"id": 1, "patient_name": "Huda Saleh", "referring_doctor_name": "Omar Nasser",
       "urgency": "urgent", "status": "pending"},
      {"id": 2, "patient_name": "علي عمر الحضرمي", "referring_doctor_name": "أمل سعيد",
       "status": "pending"},
      {"id": 3, "patient_name": "Mona Fadel", "status": "completed"}],
    "outgoing": [
      {"id": 4, "patient_name": "Saeed Ali", "target_doctor_name": "Khaled Yahya"}]})");
  test::await(notifier.loadReferrals());

  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const QString suffix = QLatin1String(language);
    QWidget page;
    page.setAttribute(Qt::WA_StyledBackground, true);
    page.resize(420, 360);
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(new ReferralsCard(notifier, &page));
    test::saveScreenshot(page, u"practice"_s, u"referrals_card_"_s + suffix);

    CounterReportDialog dialog(1, notifier);
    dialog.resize(dialog.sizeHint().expandedTo(QSize(460, 0)));
    test::saveScreenshot(dialog, u"practice"_s, u"counter_report_dialog_"_s + suffix);
  }
}

}  // namespace
}  // namespace hc
