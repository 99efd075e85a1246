// Renders the calculators and consent sheets in Arabic and English, light
// theme, into <build>/test-output/acute/ for people to look at.

#include "features/acute/ui/cds_calculators_dialog.h"
#include "features/acute/ui/consent_signature_dialog.h"

#include "specialty_tools_fixture.h"

#include "core/theme/ui/theme_widgets.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "support/test_output.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;

// Opens both dialogs directly for each language, feeds them a canned reply or synthetic pen
// strokes, and saves a picture of the result. The fixture changes the palette, font and style
// sheet of the whole application, so it restores them before the base teardown. Apart from the
// wait for the calculation nothing is asserted, because the pictures are meant to be judged by
// eye.
class SpecialtyToolsScreenshotTest : public test::SpecialtyToolsTest {
 protected:
  void SetUp() override {
    SpecialtyToolsTest::SetUp();
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
  }
  // Initialised while the fixture is constructed, before SetUp applies the theme, so palette and
  // font are those from before the test.
  QPalette savedPalette = QApplication::palette();
  QFont savedFont = QApplication::font();
  void TearDown() override {
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
    hc::testing::resetAppTheme();
    SpecialtyToolsTest::TearDown();
  }
  // Imitates one pen stroke: a press on the first point, a move to each point and a release at the
  // last. The list must not be empty, since its first element is read unchecked.
  static void drag(QWidget* pad, std::initializer_list<QPointF> points) {
    const auto send = [pad](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
      QMouseEvent event(type, at, pad->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
      QCoreApplication::sendEvent(pad, &event);
    };
    send(QEvent::MouseButtonPress, *points.begin(), Qt::LeftButton);
    for (const QPointF& at : points) send(QEvent::MouseMove, at, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, *(points.end() - 1), Qt::NoButton);
  }
};

TEST_F(SpecialtyToolsScreenshotTest, CalculatorsAndConsent) {
  server.on("POST", "/api/specialties/cds/calculate/",
            Reply::success({{"score", 4},
                            {"risk_band", "High"},
                            {"recommendation", "Oral anticoagulation recommended"}}));
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    const QString suffix = QLatin1String(language);
    {
      CdsCalculatorsDialog calculators;
      calculators.resize(560, 900);
      calculators.show();
      bool done = false;
      // Connected before the calculation starts, so that its end cannot be missed.
      QObject::connect(&calculators, &CdsCalculatorsDialog::calculationFinished,
                       [&done] { done = true; });
      calculators.calculateClinicalScore();
      ASSERT_TRUE(test::waitUntil([&done] { return done; }));
      QCoreApplication::processEvents();
      test::saveScreenshot(calculators, u"acute"_s, u"cds_calculators_"_s + suffix);
    }
    {
      ConsentSignatureDialog consent(
          DialogArguments{{{u"patientId"_s, u"p1"_s},
                           {u"patientName"_s, u"Patient Chart"_s},
                           {u"procedure"_s, u"Surgical Intervention / Clinical Care"_s}}});
      consent.resize(560, 900);
      consent.show();
      QCoreApplication::processEvents();
      // Two separate drags give a signature of two strokes, with a gap between x 170 and x 200.
      drag(consent.pad(), {{40, 100}, {70, 60}, {100, 110}, {130, 55}, {170, 100}});
      drag(consent.pad(), {{200, 90}, {260, 70}, {320, 95}});
      test::saveScreenshot(consent, u"acute"_s, u"consent_signature_"_s + suffix);
    }
  }
}

}  // namespace
}  // namespace hc
