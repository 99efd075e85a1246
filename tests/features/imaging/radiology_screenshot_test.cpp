// Renders the radiology partner's dashboard and its report sheet in Arabic
// and English into <build>/test-output/imaging/.

#include "radiology_dashboard_fixture.h"

#include "support/test_output.h"

#include <QFileInfo>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Writes pictures for a person to look at. The checks cover only that the sheet opens and that the
// files are not empty, so a changed look does not fail here.
class RadiologyScreenshotTest : public test::RadiologyDashboardFixture {
 protected:
  void save(QWidget& widget, const QString& name, const char* language) {
    // Lets posted layout and style events run, as the picture would otherwise show a half-arranged
    // window.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    const QString file =
        test::saveScreenshot(widget, u"imaging"_s, name + u"_"_s + QLatin1String(language));
    EXPECT_TRUE(QFileInfo(file).size() > 0) << file.toStdString();
  }
};

TEST_F(RadiologyScreenshotTest, DashboardAndReportSheetInBothLanguages) {
  serve(Json::array({{{"id", 61},
                      {"patient_name", "Fatima Yahya"},
                      {"modality", "CT"},
                      {"test_name", "CT Brain without contrast"}},
                     {{"id", 62},
                      {"patient_name", "عبدالله محمد"},
                      {"modality", "XR"},
                      {"test_name", "Chest X-ray PA"}},
                     {{"id", 63}}}));
  for (const char* language : {"ar", "en"}) {
    SCOPED_TRACE(language);
    // Set before the window is built, since the direction of the host is chosen when it opens.
    test::await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(language)));
    open(QSize(900, 680));
    save(*host, u"radiology_dashboard"_s, language);
    // The file is picked for its name on the button and never sent.
    picker->answers = {{u"/home/rad/reports/ct-brain-61.pdf"_s}};
    openRadiologyReportDialog(host.get(), *notifier, 61);
    RadiologyReportSheet* open = sheet();
    ASSERT_NE(open, nullptr);
    // Awaits the pick itself, so the name is in place before the picture is taken.
    test::await(open->pickReport());
    save(*host, u"radiology_report_sheet"_s, language);
  }
  // The last dashboard goes before the language and the orders change under it.
  host.reset();
  test::await(LocaleNotifier::instance().setLanguage(u"en"_s));
  serve(Json::array());
  open(QSize(900, 500));
  save(*host, u"radiology_dashboard_empty"_s, "en");
}

}  // namespace
}  // namespace hc
