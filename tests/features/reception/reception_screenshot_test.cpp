// Renders the front desk (the queue with data, the till closed and open, the
// fast-actions sheet) in Arabic and English and the waiting-room board idle
// and serving (Arabic only) into <build>/test-output/reception/ for people to
// look at.

#include "front_desk_widgets_fixture.h"

#include "core/theme/app_theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/reception/ui/front_desk_screen.h"
#include "features/reception/ui/queue_tv_screen.h"
#include "support/test_output.h"

#include <QApplication>
#include <QFileInfo>
#include <QVariantAnimation>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

class ReceptionScreenshotTest : public test::FrontDeskWidgetsFixture {
 protected:
  void SetUp() override {
    FrontDeskWidgetsFixture::SetUp();
    AppTheme::instance().setBrightness(Brightness::light);
    applyThemeToApplication(currentTheme());
    host.resize(1100, 820);
  }
  void TearDown() override {
    qApp->setStyleSheet(QString());
    QApplication::setPalette(savedPalette);
    QApplication::setFont(savedFont);
    hc::testing::resetAppTheme();
    FrontDeskWidgetsFixture::TearDown();
  }

  void save(QWidget& widget, const QString& name, const char* language) {
    settle();
    const QString file =
        test::saveScreenshot(widget, u"reception"_s, name + u"_"_s + QLatin1String(language));
    EXPECT_TRUE(QFileInfo(file).size() > 0) << file.toStdString();
  }

  void serveDemoDay(bool ar) {
    serveQueue(
        Json::array({row(11, 3, "with_doctor", ar ? "عمر صالح" : "Omar Saleh", "777111222")}),
        Json::array({row(12, 4, "waiting", ar ? "هدى علي" : "Huda Ali", "771234567",
                         ar ? "البنسلين" : "Penicillin"),
                     row(13, 5, "scheduled", ar ? "سامي نور" : "Sami Noor", "MASKED"),
                     row(14, 6, "waiting", ar ? "ليلى عمر" : "Layla Omar", "N/A")}),
        9);
    server.on("GET", "/api/queue/tasks/",
              Reply::success({{{"id", 1},
                               {"patient_name", ar ? "هدى علي" : "Huda Ali"},
                               {"task_type", "lab_fee"},
                               {"doctor_name", "Amal Nasser"},
                               {"description", ar ? "تحليل دم شامل" : "Complete blood count"},
                               {"expected_amount", 3500}}}));
  }

  QPalette savedPalette = QApplication::palette();
  QFont savedFont = QApplication::font();
};

TEST_F(ReceptionScreenshotTest, FrontDeskTabsAndFastActionsInBothLanguages) {
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    SCOPED_TRACE(language);
    serveDemoDay(isArabicUi());
    server.on("GET", "/api/hospital/cashier/shifts/", Reply::success(nullptr));
    const qsizetype doctorLoads = requests("GET", "/api/catalog/doctors/");
    {
      FrontDeskScreen screen(router, FrontDeskScreen::queueTab, notifier.get(), &host);
      screen.resize(host.size());
      screen.show();
      ASSERT_TRUE(test::waitUntil([&] {
        return requests("GET", "/api/catalog/doctors/") > doctorLoads &&
               !notifier->state().isLoading;
      }));
      save(host, u"front_desk_queue"_s, language);

      screen.setCurrentTab(FrontDeskScreen::registerTab);
      save(host, u"front_desk_register"_s, language);

      screen.setCurrentTab(FrontDeskScreen::posTab);
      save(host, u"front_desk_till_closed"_s, language);

      server.on("GET", "/api/hospital/cashier/shifts/",
                Reply::success({{"id", 42},
                                {"cashier_name", isArabicUi() ? "منى سالم" : "Mona Salem"},
                                {"opened_at", "2026-01-15T08:00:00"},
                                {"starting_cash", 25000.0}}));
      test::await(notifier->refreshAll());
      save(host, u"front_desk_till_open"_s, language);

      screen.openFastActions();
      save(host, u"front_desk_fast_actions"_s, language);
      delete host.findChild<BottomSheet*>();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
}

TEST_F(ReceptionScreenshotTest, WaitingRoomBoardIdleAndServing) {
  host.resize(1280, 720);
  serveQueue(
      ServerJson::array(),
      Json::array({row(12, 4, "waiting", "هدى علي", ""), row(13, 5, "scheduled", "سامي نور", "")}),
      2);
  QueueTvScreen board(notifier.get(), &clock, {}, &host);
  board.resize(host.size());
  board.show();
  ASSERT_TRUE(test::waitUntil([this] { return notifier->state().waiting.size() == 2; }));
  board.servingTransition()->setCurrentTime(QueueTvScreen::kTransitionMs);
  save(host, u"queue_tv_idle"_s, "ar");

  serveQueue(
      Json::array({row(11, 3, "with_doctor", "عمر صالح", "")}),
      Json::array({row(12, 4, "waiting", "هدى علي", ""), row(13, 5, "scheduled", "سامي نور", ""),
                   row(14, 6, "waiting", "ليلى عمر", "")}),
      4);
  test::await(notifier->refreshAll());
  board.servingTransition()->setCurrentTime(QueueTvScreen::kTransitionMs);
  save(host, u"queue_tv_serving"_s, "ar");
}

}  // namespace
}  // namespace hc
