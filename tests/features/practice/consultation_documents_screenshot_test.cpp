// Renders the sick-leave and visit-summary sheets in Arabic and English,
// light theme, into <build>/test-output/practice/ for people to look at.

#include "features/practice/ui/sick_leave_dialog.h"
#include "features/practice/ui/whatsapp_visit_summary_dialog.h"

#include "consultation_documents_fixture.h"

#include "core/theme/ui/theme_widgets.h"
#include "support/test_output.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;

// Adds the light theme to the shared fixture and renders both sheets in two languages. The dialogs
// are built directly from their arguments instead of through the openers, so the pictures show the
// cards without the sheet around them. The theme changes the whole application, so its effects are
// undone after the test.
class ConsultationDocumentsScreenshotTest : public test::ConsultationDocumentsTest {
 protected:
  void SetUp() override {
    ConsultationDocumentsTest::SetUp();
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
  }
  // Read when the fixture is constructed, which is before SetUp applies the theme, so these hold
  // the values to go back to.
  QPalette savedPalette = QApplication::palette();
  QFont savedFont = QApplication::font();
  void TearDown() override {
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
    hc::testing::resetAppTheme();
    ConsultationDocumentsTest::TearDown();
  }
};

TEST_F(ConsultationDocumentsScreenshotTest, SickLeaveAndVisitSummary) {
  // Registered once for both passes. The path carries the same visit id, 57, as the dialog
  // arguments below.
  server.on("POST", "/api/doctor/workspace/57/whatsapp-summary/",
            Reply::success({{"message",
                             "مرحباً هدى صالح،\nملخص زيارتكم رقم 57:\n🩺 التشخيص: التهاب "
                             "الحلق "
                             "الحاد\n"
                             "💊 الروشتة: أموكسيسيلين 500 مجم كل 8 ساعات لمدة 7 أيام\n"
                             "📅 المراجعة بعد أسبوع."},
                            {"whatsapp_url", "https://wa.me/967777100200?text=x"}}));
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const QString suffix = QLatin1String(language);
    const DialogArguments arguments{{{u"visitId"_s, 57}, {u"patientName"_s, u"Patient Chart"_s}}};
    {
      SickLeaveDialog sickLeave(arguments);
      sickLeave.resize(600, 1000);
      sickLeave.show();
      // Five days and a preset reason are chosen so that the picture shows a filled form.
      sickLeave.findChild<QPushButton*>(u"sickLeaveChip_5"_s)->click();
      sickLeave.findChild<QPushButton*>(u"sickLeavePreset_0"_s)->click();
      QCoreApplication::processEvents();
      test::saveScreenshot(sickLeave, u"practice"_s, u"sick_leave_"_s + suffix);
    }
    {
      WhatsAppVisitSummaryDialog summary(arguments);
      summary.resize(600, 520);
      summary.show();
      // The summary is fetched from the server, so the picture must wait until loading ends or it
      // would show the spinner.
      ASSERT_TRUE(test::waitUntil([&summary] { return !summary.isLoading(); }));
      QCoreApplication::processEvents();
      test::saveScreenshot(summary, u"practice"_s, u"visit_summary_"_s + suffix);
    }
  }
}

}  // namespace
}  // namespace hc
