/*
 * Checks when the offline banner shows, how it looks and how it fits its page. Each test gets a
 * visible page with one banner, and drives it through a fake list of networks or through the
 * watcher's reports on whether the server answers. Both routes lead to the same visibility, and
 * the text follows the current language.
 */
#include "core/offline/ui/offline_saved_banner.h"
#include "core/i18n/locale_notifier.h"
#include "core/offline/connectivity_watcher.h"
#include "core/ui/elided_label.h"
#include "support/await.h"
#include "support/fake_connectivity_source.h"
#include "support/fake_secure_storage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

namespace hc {
namespace {

using test::await;

// The session, locale and connectivity source are shared by the whole process, so they are set up
// before the banner is built and put back after each test.
class OfflineSavedBannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SessionManager::resetInstance();
    SessionManager::initialize(std::make_shared<test::FakeSecureStorage>());
    testing::resetLocaleNotifier();
    auto owned = std::make_unique<test::FakeConnectivitySource>(
        QStringList{QStringLiteral("none")});  // offline from the start
    // Ownership moves to the installed source on the next line; this pointer is only for reporting
    // changes and must not be used after TearDown.
    source = owned.get();
    testing::installConnectivitySource(std::move(owned));

    page.resize(480, 200);
    auto* layout = new QVBoxLayout(&page);
    // Without margins the banner can span the whole page, which a test compares with the page's
    // width.
    layout->setContentsMargins(0, 0, 0, 0);
    banner = new OfflineSavedBanner(&page);
    layout->addWidget(banner);
    // Takes up the spare height, so the banner keeps the height of its own line.
    layout->addStretch(1);
    page.show();
  }
  void TearDown() override {
    testing::installConnectivitySource(nullptr);
    testing::resetLocaleNotifier();
    SessionManager::resetInstance();
  }

  test::FakeConnectivitySource* source = nullptr;
  QWidget page;
  OfflineSavedBanner* banner = nullptr;
};

TEST_F(OfflineSavedBannerTest, HiddenUntilTheFirstChangeEvenWhenOffline) {
  EXPECT_TRUE(isOffline());
  EXPECT_FALSE(banner->isVisible());
  // A hidden widget can still report a height, so it is multiplied by visibility, which is 0 here.
  EXPECT_EQ(banner->height() * banner->isVisible(), 0);
}

TEST_F(OfflineSavedBannerTest, ShownInOrangeWithTheTextOfTheLanguageWhileTheListHasNone) {
  // One "none" is enough to count as offline, even beside a working network.
  source->report({QStringLiteral("wifi"), QStringLiteral("none")});
  ASSERT_TRUE(banner->isVisible());
  EXPECT_EQ(banner->width(), page.width());
  auto* text = banner->findChild<ElidedLabel*>(QStringLiteral("offlineSavedBannerText"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(),
            QStringLiteral("وضع عدم الاتصال: تم حفظ البيانات محلياً وستتم المزامنة تلقائياً."));
  EXPECT_EQ(text->palette().color(QPalette::WindowText), QColor(Qt::white));
  EXPECT_TRUE(text->font().bold());
  EXPECT_EQ(text->font().pixelSize(), 12);
  auto* icon = banner->findChild<QLabel*>(QStringLiteral("offlineSavedBannerIcon"));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->size(), QSize(14, 14));

  const QImage shot = banner->grab().toImage();
  // Two opposite corners, away from the text, show that the colour fills the whole banner.
  EXPECT_EQ(QColor(shot.pixel(2, 2)), QColor(0xEF6C00));
  EXPECT_EQ(QColor(shot.pixel(shot.width() - 3, shot.height() - 3)), QColor(0xEF6C00));

  // The label found earlier must change its text in place while the banner stays visible.
  await(LocaleNotifier::instance().setLanguage(QStringLiteral("en")));
  EXPECT_EQ(text->text(),
            QStringLiteral("Offline Mode: Data saved locally and will sync automatically."));

  source->report({QStringLiteral("ethernet")});
  EXPECT_FALSE(banner->isVisible());
  // An empty list does not count as offline; only "none" does.
  source->report({});
  EXPECT_FALSE(banner->isVisible());
  source->report({QStringLiteral("none")});
  EXPECT_TRUE(banner->isVisible());
}

TEST_F(OfflineSavedBannerTest, FollowsTheServersAnswersAndABannerMadeLaterStartsOffline) {
  source->report({QStringLiteral("wifi")});
  ConnectivityWatcher& watcher = ConnectivityWatcher::instance();
  // The network list still says wifi, so the server's silence alone brings the banner up.
  watcher.reportServerSilent();
  EXPECT_TRUE(banner->isVisible());

  // The home page is built after the state was reported: it shows it at once.
  QWidget later;
  auto* layout = new QVBoxLayout(&later);
  // Unlike the fixture's banner, which stays hidden over an initial offline state, this one is
  // built after a change was reported.
  auto* laterBanner = new OfflineSavedBanner(&later);
  layout->addWidget(laterBanner);
  later.show();
  EXPECT_TRUE(laterBanner->isVisible());

  watcher.reportServerAnswered();
  EXPECT_FALSE(banner->isVisible());
  EXPECT_FALSE(laterBanner->isVisible());
}

TEST_F(OfflineSavedBannerTest, TheTextIsCutWithAnEllipsisOnANarrowPage) {
  source->report({QStringLiteral("none")});
  page.resize(200, 200);
  // Lets the resize pass through the layout before sizes and the cut text are read.
  QApplication::processEvents();
  auto* text = banner->findChild<ElidedLabel*>(QStringLiteral("offlineSavedBannerText"));
  ASSERT_NE(text, nullptr);
  EXPECT_LE(banner->width(), 200);
  const QString shown = text->shownText();
  EXPECT_NE(shown, text->text());
  // Either form of ellipsis is accepted, the single character or three dots.
  EXPECT_TRUE(shown.endsWith(QChar(0x2026)) || shown.endsWith(QStringLiteral("...")))
      << shown.toStdString();
  EXPECT_EQ(banner->height(), banner->sizeHint().height());  // still one line
}

}  // namespace
}  // namespace hc
