#pragma once
// The viewer over the study fixture: the loopback server also serves the
// study's images (64 x 64 PNGs, the left half white and the right half
// black), the application's look, a recording message bar, and a screen
// on the fake clock.

#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/imaging/ui/imaging_image_stage.h"
#include "features/imaging/ui/imaging_viewer_screen.h"
#include "features/imaging/ui/professor_panel.h"
#include "imaging_study_fixture.h"
#include "support/recording_message_bar.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QToolButton>

#include <memory>

namespace hc::test {

class ImagingViewerFixture : public ImagingStudyFixture {
 protected:
  ImagingViewerFixture() {
    SessionManager::resetInstance();
    SessionManager::initialize(std::make_shared<FakeSecureStorage>());
    hc::testing::resetLocaleNotifier();
    await(LocaleNotifier::instance().setLanguage(QStringLiteral("en")));
    loadAppFonts();
    loadMaterialIconFont();
    applyThemeToApplication(currentTheme());
    server.on("GET", QStringLiteral("/scans/1.png"), pngReply());
    server.on("GET", QStringLiteral("/scans/2.png"), pngReply());
    server.on("GET", QStringLiteral("/scans/3.png"), pngReply());
  }
  ~ImagingViewerFixture() override {
    screen.reset();
    qApp->setStyleSheet(QString());
    hc::testing::resetLocaleNotifier();
    SessionManager::resetInstance();
  }

  // Left half white, right half black.
  static QImage halfWhite() {
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.fillRect(0, 0, 32, 64, Qt::white);
    return image;
  }
  static Reply pngReply() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    halfWhite().save(&buffer, "PNG");
    return Reply::text(200, bytes, "image/png");
  }

  // Serves a study of `count` images on the loopback server's own origin,
  // loads it, and opens the viewer on it at `size`.
  ImagingViewerScreen& open(int count, QSize size = QSize(1200, 800)) {
    AppSettings settings = appSettings();
    settings.publicWebUrl = server.baseUrl();
    setAppSettings(settings);
    serveStudy(count);
    await(notifier->loadImagingStudy());
    screen = std::make_unique<ImagingViewerScreen>(
        7, ImagingViewerOptions{.notifier = notifier.get(), .clock = &clock});
    screen->resize(size);
    screen->show();
    return *screen;
  }

  template <typename T = QToolButton>
  T* find(const QString& name) const {
    return screen->findChild<T*>(name);
  }
  void click(const QString& name) {
    auto* button = find<QAbstractButton>(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    button->click();
  }
  // Lets rebuilt parts show and their old parts go.
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  bool visible(const QString& name) const {
    settle();
    QWidget* widget = screen->findChild<QWidget*>(name);
    return widget && widget->isVisibleTo(screen.get());
  }
  // Waits until the stage shows its image.
  bool stageShown() {
    return waitUntil([&] { return screen->stage()->status() == ImagingImageStage::Status::shown; });
  }

  ScopedMessageBar messages;
  std::unique_ptr<ImagingViewerScreen> screen;
};

}  // namespace hc::test
