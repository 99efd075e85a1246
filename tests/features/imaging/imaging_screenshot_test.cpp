// Renders the imaging viewer with the assistant at the side and docked at
// the bottom, in Arabic and English, into <build>/test-output/imaging/.

#include "imaging_viewer_fixture.h"

#include "support/test_output.h"

#include <QFileInfo>
#include <QRadialGradient>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

class ImagingScreenshotTest : public test::ImagingViewerFixture {
 protected:
  // Several rounds of events let layouts and posted work finish before the picture is taken. The
  // check only proves that a file with content was written; how it looks is for a person to judge.
  // The language ends the file name, as in "viewer_side_panel_ar", so the runs do not overwrite
  // each other.
  void save(QWidget& widget, const QString& name, const char* language) {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    const QString file =
        test::saveScreenshot(widget, u"imaging"_s, name + u"_"_s + QLatin1String(language));
    EXPECT_TRUE(QFileInfo(file).size() > 0) << file.toStdString();
  }
  // A round grey "slice" to look at.
  static QImage slice() {
    QImage image(384, 384, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(235, 235, 235), 12));
    // The gradient ends at radius 160, and beyond it the last grey continues. The ellipse reaches
    // 170 from the centre vertically, so its tips are evenly dark.
    QRadialGradient fill(QPointF(192, 192), 160);
    fill.setColorAt(0, QColor(130, 130, 130));
    fill.setColorAt(1, QColor(70, 70, 70));
    painter.setBrush(fill);
    // With half of the 12-pixel pen, the outline reaches 192 + 170 + 6 = 368, inside the 384-pixel
    // image.
    painter.drawEllipse(QPointF(192, 192), 140, 170);
    return image;
  }
};

TEST_F(ImagingScreenshotTest, ViewerWithTheAssistantAtTheSideAndAtTheBottom) {
  AppSettings settings = appSettings();
  // The image addresses below are bare paths completed with this origin. It must point at the
  // loopback server before the study loads, or the stage would look for the slices elsewhere.
  settings.publicWebUrl = server.baseUrl();
  setAppSettings(settings);
  server.on("GET", studyPath(),
            Reply::success({{"patient_name", "Fatima Yahya"},
                            {"modality", "CT"},
                            {"instances", ServerJson::array({{{"image_url", "/shot/1.png"}},
                                                             {{"image_url", "/shot/2.png"}},
                                                             {{"image_url", "/shot/3.png"}}})}}));
  // Loading the study asks for the first reading, so this reply must be in place before the load;
  // it is replaced afterwards for the question.
  server.on("POST", professorPath(),
            Reply::success({{"diagnosis_markdown",
                             "## Preliminary reading\n\n- Ventricles symmetric.\n- No "
                             "haemorrhage.\n\n**Impression:** no acute abnormality."},
                            {"suggested_prompts", ServerJson::array({"Are the ventricles enlarged?",
                                                                     "Any fracture?"})}}));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  slice().save(&buffer, "PNG");
  for (const char* path : {"/shot/1.png", "/shot/2.png", "/shot/3.png"})
    server.on("GET", QString::fromLatin1(path), Reply::text(200, png, "image/png"));
  test::await(notifier->loadImagingStudy());
  server.on("POST", professorPath(),
            Reply::success({{"diagnosis_markdown", "The calvarium is *intact* on every slice."}}));
  test::await(notifier->askProfessor(u"Any fracture?"_s));

  // The conversation is loaded once and shared by all four pictures; only the language, the size
  // and the viewer change.
  for (const char* language : {"ar", "en"}) {
    SCOPED_TRACE(language);
    test::await(LocaleNotifier::instance().setLanguage(QString::fromLatin1(language)));
    for (const auto& [name, size] : {std::pair{u"viewer_side_panel"_s, QSize(1280, 800)},
                                     std::pair{u"viewer_bottom_panel"_s, QSize(820, 900)}}) {
      QWidget host;
      host.setLayoutDirection(isArabicUi() ? Qt::RightToLeft : Qt::LeftToRight);
      host.resize(size);
      // The host owns the viewer and ends with each round, so every picture starts from a fresh
      // viewer and the single toggleAssistant() call acts on the same starting state.
      auto* viewer = new ImagingViewerScreen(
          7, ImagingViewerOptions{.notifier = notifier.get(), .clock = &clock}, &host);
      viewer->resize(size);
      host.show();
      viewer->applyWindowPreset(u"bone"_s);
      // The slice arrives over the network, so without this wait the picture could be taken before
      // it is on the stage.
      ASSERT_TRUE(test::waitUntil(
          [&] { return viewer->stage()->status() == ImagingImageStage::Status::shown; }));
      viewer->toggleAssistant();
      save(host, name, language);
    }
  }
}

}  // namespace
}  // namespace hc
