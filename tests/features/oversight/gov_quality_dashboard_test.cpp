// The quality command centre as its user drives it: publishing logs the
// title, says that nothing was sent (broadcasting is not connected) and
// empties the form but keeps the severity; the satellite button only logs.

#include "features/oversight/oversight_area.h"
#include "features/oversight/ui/gov_quality_dashboard_screen.h"

#include "core/app_logger.h"
#include "shell/feature_registries.h"
#include "shell/home/home_figures.h"
#include "shell/navigation/ui/screen_registry.h"
#include "shell/quick_actions/ui/feature_dialog_registry.h"
#include "shell/widgets/widget_test_fixture.h"
#include "support/log_capture.h"
#include "support/recording_message_bar.h"
#include "support/test_output.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Drives the quality dashboard screen with real mouse clicks and key presses, then reads the
// effects back from the screen and from two recorders. The fixture holds a message bar recorder
// and a log capture, so both are in place before a test builds its screen. One test follows the
// form through an empty and a filled broadcast and then the satellite button. The other registers
// the area and renders the screen in Arabic and English for screenshots.
class GovQualityDashboardTest : public test::WidgetTest {
 protected:
  test::ScopedMessageBar messages;
  test::LogCapture log;
};

TEST_F(GovQualityDashboardTest, PublishingLogsSaysNothingWasSentAndKeepsTheSeverity) {
  setLanguage("en");
  GovQualityDashboardScreen screen;
  screen.resize(900, 1000);
  screen.show();
  EXPECT_EQ(screen.findChildren<QLabel*>(u"qualitySampleCaption"_s).size(), 2);
  EXPECT_EQ(screen.selectedLevel(), u"critical"_s);

  auto* broadcast = screen.findChild<QPushButton*>(u"qualityBroadcastButton"_s);
  // The first press comes with both fields empty: it still logs the bare prefix and shows the
  // message, so an empty title is not refused.
  QTest::mouseClick(broadcast, Qt::LeftButton);
  EXPECT_TRUE(log.contains(LogLevel::warning, u"Broadcasting Zero-Trust alert: "_s));
  EXPECT_EQ(messages->texts(), QStringList{u"Alert not sent: broadcasting is not connected."_s});

  // Moves off the default "critical", so that "warning" after the broadcast proves the choice was
  // kept and not reset.
  screen.levelField()->setCurrentIndex(1);
  QTest::keyClicks(screen.titleField(), u"Cholera"_s);
  screen.messageField()->setPlainText(u"Boil water"_s);
  QTest::mouseClick(broadcast, Qt::LeftButton);
  // The check needs the title in it: the bare prefix is already in the log from the first press.
  EXPECT_TRUE(log.contains(LogLevel::warning, u"Broadcasting Zero-Trust alert: Cholera"_s));
  EXPECT_TRUE(screen.titleField()->text().isEmpty());
  EXPECT_TRUE(screen.messageField()->toPlainText().isEmpty());
  EXPECT_EQ(screen.selectedLevel(), u"warning"_s);
  EXPECT_EQ(screen.levelField()->currentText(), u"WARNING"_s);

  QTest::mouseClick(screen.findChild<QToolButton*>(u"qualitySatelliteButton"_s), Qt::LeftButton);
  EXPECT_TRUE(log.contains(LogLevel::info,
                           u"Establishing secure satellite link to Quality Assurance..."_s));
}

TEST_F(GovQualityDashboardTest, RegisteredAndRenderedInBothLanguages) {
  ScreenRegistry screens;
  HomeFigureRegistry figures;
  registerOversight(FeatureRegistries{screens, featureDialogRegistry(), figures});
  EXPECT_TRUE(screens.contains(u"GovQualityDashboardScreen"_s));
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    GovQualityDashboardScreen screen;
    screen.resize(760, 1200);
    screen.show();
    QCoreApplication::processEvents();
    test::saveScreenshot(screen, u"oversight"_s, u"quality_centre_"_s + QLatin1String(language));
  }
}

}  // namespace
}  // namespace hc
