/*
 * Checks the imaging viewer at two levels: its tool functions on plain values, and the whole
 * screen driven by clicks, keys and wheel events against a loopback server. A screen test
 * registers its server replies first, opens the screen, acts on a widget found by object name, and
 * then reads the state of the screen, the stage or the notifier. Work that depends on the network
 * is waited for, while timed work such as cine, the laser fade and the chat scroll moves when the
 * test advances `clock`. The two must not be mixed up: waiting does not replace an advance.
 */
#include "imaging_viewer_fixture.h"

#include "features/imaging/ui/imaging_viewer_tools.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::Reply;

// --- the tools as values ----------------------------------------------------

TEST(ImagingViewerTools, WindowPresetsAndTheirColourMatrix) {
  // Bone, then invert: s = -1.6, t = 255 - (-0.5 x 255 x 0.8) = 357.
  WindowSettings bone = applyWindowPreset(u"bone"_s);
  // The matrix is a flat array of four rows of five values. Index row * 5 + row gives the scale of
  // a channel (0, 6, 12) and row * 5 + 4 its offset (4, 9, 14).
  const ColorMatrix m = windowColorMatrix(true, bone.brightness, bone.contrast);
  for (int row = 0; row < 3; ++row) {
    EXPECT_DOUBLE_EQ(m[row * 5 + row], -1.6);
    EXPECT_DOUBLE_EQ(m[row * 5 + 4], 357.0);
  }
  // The fourth row is alpha: scale 1 and offset 0 even when inverting, so the negative stays as
  // opaque as the image.
  EXPECT_EQ(m[18], 1.0);
  EXPECT_EQ(m[19], 0.0);
  // The index counts from 0 and the text from 1, so index 0 of 3 reads 1 / 3. Brightness and
  // contrast are shown as percentages: 0.8 gives 80.
  EXPECT_EQ(viewerOverlayText(0, 3, bone.brightness, bone.contrast), u"IMG: 1 / 3\nB:80 C:200"_s);

  // A key that is not a preset gives the same window as "default" instead of failing.
  const struct {
    const char16_t* key;
    double brightness;
    double contrast;
    const char16_t* overlay;
  } presets[] = {{u"bone", 0.8, 2.0, u"B:80 C:200"},
                 {u"lung", 1.3, 1.6, u"B:130 C:160"},
                 {u"soft", 1.0, 1.4, u"B:100 C:140"},
                 {u"default", 1.0, 1.0, u"B:100 C:100"},
                 {u"unknown", 1.0, 1.0, u"B:100 C:100"}};
  for (const auto& p : presets) {
    const WindowSettings w = applyWindowPreset(QString::fromUtf16(p.key));
    // The whole value is compared, so a preset that came back with invert on would fail here too.
    EXPECT_EQ(w, (WindowSettings{p.brightness, p.contrast, false}));
    EXPECT_TRUE(
        viewerOverlayText(1, 2, w.brightness, w.contrast).endsWith(QString::fromUtf16(p.overlay)));
  }
  // The initial window is the identity: the image is drawn as it is.
  const ColorMatrix identity = windowColorMatrix(false, 1.0, 1.0);
  // The ones stand at 0, 6, 12 and 18, each channel taking itself only, and the offset column is
  // zero.
  EXPECT_EQ(identity, (ColorMatrix{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}));
  // Inverted, white turns black and black white.
  QImage pixels(2, 1, QImage::Format_RGB32);
  // A new QImage holds uninitialised memory, so both pixels are written before the filter reads
  // them.
  pixels.setPixel(0, 0, qRgb(255, 255, 255));
  pixels.setPixel(1, 0, qRgb(0, 0, 0));
  // With brightness and contrast at 1 the negative comes down to 255 - v for each channel: 255
  // becomes 0 and 0 becomes 255.
  const QImage negative = applyColorMatrix(pixels, windowColorMatrix(true, 1.0, 1.0));
  EXPECT_EQ(negative.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(negative.pixel(1, 0), qRgb(255, 255, 255));
}

// The trail is a plain list of points with an opacity. One decay call is one frame, and the
// segments to paint are worked out from the points that remain, so fading and joining can be
// checked without a widget.
TEST(ImagingViewerTools, LaserTrailFadesInSixtySevenFramesAndKeepsStrokesApart) {
  std::vector<TrailPoint> trail{{QPointF(10, 10), 1.0}, {QPointF(20, 10), 1.0}};
  // The frame number is printed on failure, which tells at which frame the trail ran out early.
  for (int frame = 1; frame <= 66; ++frame) ASSERT_TRUE(decayLaserTrail(trail)) << frame;
  ASSERT_EQ(laserTrailSegments(trail).size(), 1u);  // frame 66: still painted
  // Nearly used up but above 0, which is why frame 66 still has a segment to paint.
  EXPECT_GT(laserTrailSegments(trail)[0].opacity, 0.0);
  EXPECT_LT(laserTrailSegments(trail)[0].opacity, 0.02);
  // The result says whether this call had something to fade. The frame that removes the last
  // points therefore still returns true, and the next call, on an empty trail, returns false.
  EXPECT_TRUE(decayLaserTrail(trail));  // frame 67: gone
  EXPECT_TRUE(trail.empty());
  EXPECT_FALSE(decayLaserTrail(trail));

  // The limit is exclusive: points 99.9 apart are joined, points exactly 100 apart are not. This
  // gap is what keeps the end of one stroke from being linked to the start of the next.
  const struct {
    double distance;
    bool joined;
  } pairs[] = {{10, true}, {99.9, true}, {100, false}, {250, false}};
  for (const auto& p : pairs) {
    // The two points differ in opacity as well, so the join is seen to hold for points of unequal
    // age.
    const std::vector<TrailPoint> two{{QPointF(0, 0), 1.0}, {QPointF(p.distance, 0), 0.5}};
    EXPECT_EQ(laserTrailSegments(two).size(), p.joined ? 1u : 0u) << p.distance;
  }
}

// The type name is part of the text, so renaming an enumerator alone must not change these
// strings.
TEST(ImagingViewerTools, ToolNames) {
  EXPECT_EQ(pacsToolName(PacsTool::pan), u"PacsTool.pan"_s);
  EXPECT_EQ(pacsToolName(PacsTool::magnify), u"PacsTool.magnify"_s);
  EXPECT_EQ(pacsToolName(PacsTool::laser), u"PacsTool.laser"_s);
}

// The picture is a real PNG on disk and its URL is a local one. An empty resource at the end thus
// means that the view declined to load it, not that there was nothing to find.
TEST(ImagingMarkdown, FetchesNoResourceAndOpensNoLink) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"local.png"_s);
  QImage(8, 8, QImage::Format_RGB32).save(path, "PNG");
  const QUrl local = QUrl::fromLocalFile(path);
  MarkdownView view(
      u"**Impression** ![scan](%1) [portal](https://example.org/x)"_s.arg(local.toString()),
      Qt::white, Qt::cyan);
  // The height follows from the width, so the view gets the height its own text needs at 300
  // pixels.
  view.resize(300, view.heightForWidth(300));
  // A text document asks for its images during layout, so the check on the resource has meaning
  // only after this call.
  view.grab();  // lays out and paints
  EXPECT_TRUE(view.document()->toPlainText().contains(u"Impression"_s));
  // QTextDocument::resource() tries to load what it has not cached, so an invalid result shows
  // that the load itself yields nothing, not merely that no copy was kept.
  EXPECT_FALSE(view.document()->resource(QTextDocument::ImageResource, local).isValid());
  // Mouse events pass through to the widget below, so a click on the portal link never reaches
  // this view.
  EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents));
}

// --- the screen -----------------------------------------------------------

class ImagingViewerTest : public test::ImagingViewerFixture {};

// One image leaves nothing to play or to choose from, so both controls appear from two images on.
TEST_F(ImagingViewerTest, CineAndThumbnailsOnlyForSeveralImages) {
  const struct {
    int images;
    bool shown;
  } cases[] = {{1, false}, {2, true}};
  for (const auto& c : cases) {
    open(c.images);
    EXPECT_EQ(visible(u"viewerCineButton"_s), c.shown) << c.images;
    EXPECT_EQ(visible(u"viewerThumbnails"_s), c.shown) << c.images;
    // Each case gets a fresh screen; the old one goes first so that its widgets cannot answer a
    // lookup by name.
    screen.reset();
  }
}

TEST_F(ImagingViewerTest, RotateTurnsAQuarterPerTapAndKeepsCounting) {
  // The image is wider than high and white on its left half, so a turn is visible in the pixels.
  open(1, QSize(1200, 800));
  ASSERT_TRUE(stageShown());
  for (int i = 0; i < 5; ++i) click(u"viewerRotateButton"_s);
  // The count does not wrap at 4. Five taps give 5, drawn like a single quarter turn since 5 mod 4
  // is 1.
  EXPECT_EQ(screen->quarterTurns(), 5);
  // The white left half of the image now lies on top.
  ImagingImageStage* stage = screen->stage();
  const QImage shot = stage->grab().toImage();
  const QPoint centre = stage->rect().center();
  // A clockwise quarter carries the left edge to the top, so white lies 40 pixels above the centre
  // and black 40 below. A turn the other way would swap the two values.
  EXPECT_EQ(QColor(shot.pixel(centre.x(), centre.y() - 40)).lightness(), 255);
  EXPECT_EQ(QColor(shot.pixel(centre.x(), centre.y() + 40)).lightness(), 0);
  // Invert, then a preset: the negative shows, then invert is off again.
  click(u"viewerInvertButton"_s);
  // Pixel (2, 2) belongs to the white half, so the inversion makes it black.
  EXPECT_EQ(QColor(stage->filteredImage().pixel(2, 2)).lightness(), 0);
  QMenu* menu = screen->findChild<QMenu*>(u"viewerPresetMenu"_s);
  ASSERT_NE(menu, nullptr);
  // The action is triggered directly, without popping up the menu.
  menu->findChild<QAction*>(u"viewerPreset_bone"_s)->trigger();
  // A preset replaces the whole window, invert included, rather than only brightness and contrast.
  EXPECT_FALSE(screen->windowSettings().invert);
  EXPECT_EQ(stage->overlayText(), u"IMG: 1 / 1\nB:80 C:200"_s);
}

TEST_F(ImagingViewerTest, CineStepsOnItsTimerAndAThumbnailStopsIt) {
  open(3);
  click(u"viewerCineButton"_s);
  EXPECT_TRUE(screen->playing());
  // One step of 100 ms moves on by one image: 0 to 1, 1 to 2, and the third step wraps to 0.
  clock.advance(100ms);
  clock.advance(100ms);
  EXPECT_EQ(screen->currentIndex(), 2);
  clock.advance(100ms);
  EXPECT_EQ(screen->currentIndex(), 0);  // round again
  const auto tiles = screen->findChildren<QAbstractButton*>(u"viewerThumbnail"_s);
  ASSERT_EQ(tiles.size(), 3);
  tiles[1]->click();
  EXPECT_FALSE(screen->playing());
  // Had the timer gone on, five more steps from index 1 would end at (1 + 5) mod 3 = 0, so the
  // index of 1 below proves that it stopped.
  clock.advance(500ms);
  EXPECT_EQ(screen->currentIndex(), 1);
  // Only the first line is compared, which leaves the window values out of this test.
  EXPECT_EQ(screen->stage()->overlayText().section(u'\n', 0, 0), u"IMG: 2 / 3"_s);
}

// The tools are tried in turn on one stage, and each part starts from what the last one left: the
// zoom of 0.5 reached by panning is the value the magnifier must not change.
TEST_F(ImagingViewerTest, OnlyThePanToolZoomsAndOnlyTheLaserDraws) {
  open(1);
  ASSERT_TRUE(stageShown());
  ImagingImageStage* stage = screen->stage();
  const QPoint at = stage->rect().center();
  // A wheel notch is 120 units of angle delta in Qt, positive for zooming in here. sendEvent
  // delivers at once, so the zoom can be read on the next line.
  const auto wheel = [&](int notches) {
    QWheelEvent event(at, stage->mapToGlobal(at), {}, QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(stage, &event);
  };
  // Far more notches than needed, so the zoom runs into its limits: 6.0 at the top, then 0.5 at
  // the bottom.
  wheel(40);
  EXPECT_DOUBLE_EQ(stage->zoom(), 6.0);
  wheel(-80);
  EXPECT_DOUBLE_EQ(stage->zoom(), 0.5);

  click(u"viewerMagnifyTool"_s);
  // Neither the wheel nor a drag has an effect on zoom or trail while this tool is chosen.
  wheel(3);
  QTest::mousePress(stage, Qt::LeftButton, {}, at);
  QTest::mouseMove(stage, at + QPoint(30, 0));
  QTest::mouseRelease(stage, Qt::LeftButton, {}, at + QPoint(30, 0));
  EXPECT_DOUBLE_EQ(stage->zoom(), 0.5);
  EXPECT_TRUE(stage->trail().empty());

  click(u"viewerLaserTool"_s);
  EXPECT_EQ(screen->tool(), PacsTool::laser);
  QTest::mousePress(stage, Qt::LeftButton, {}, at);
  // The move is built by hand to spell out the state of a drag: no button causes the event, but
  // the left one is held down.
  QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(10, 0)),
                   stage->mapToGlobal(QPointF(at + QPoint(10, 0))), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(stage, &move);
  QTest::mouseRelease(stage, Qt::LeftButton, {}, at + QPoint(10, 0));
  // Press, one move and release leave two points in all.
  EXPECT_EQ(stage->trail().size(), 2u);
  // The frame ticker fades it out on the clock: gone on the 67th frame.
  for (int frame = 0; frame < 66; ++frame) clock.advance(16ms);
  // 66 frames of 16 ms are 1056 ms; both points are still held. One more frame, at 1072 ms,
  // empties the trail.
  EXPECT_EQ(stage->trail().size(), 2u);
  clock.advance(16ms);
  EXPECT_TRUE(stage->trail().empty());
}

TEST_F(ImagingViewerTest, AssistantDocksAtTheBottomUpTo900Pixels) {
  // The limit is inclusive: a screen 900 wide still docks at the bottom, and 901 is the first
  // width with a side panel.
  const struct {
    int width;
    ImagingViewerScreen::PanelPlace place;
  } cases[] = {{900, ImagingViewerScreen::PanelPlace::bottom},
               {901, ImagingViewerScreen::PanelPlace::side}};
  for (const auto& c : cases) {
    open(2, QSize(c.width, 800));
    click(u"viewerAssistantButton"_s);
    EXPECT_EQ(screen->panelPlace(), c.place) << c.width;
    const bool bottom = c.place == ImagingViewerScreen::PanelPlace::bottom;
    EXPECT_EQ(visible(u"viewerBottomPanel"_s), bottom);
    EXPECT_EQ(visible(u"viewerSidePanel"_s), !bottom);
    // The panel has its own close button only at the bottom.
    EXPECT_EQ(visible(u"professorCloseButton"_s), bottom);
    if (bottom) {
      // 640 of the screen's 800 pixels, so part of the image stays in view above the panel.
      EXPECT_EQ(find<QWidget>(u"viewerBottomPanel"_s)->height(), 640);
      click(u"professorCloseButton"_s);
      EXPECT_EQ(screen->panelPlace(), ImagingViewerScreen::PanelPlace::none);
    } else {
      EXPECT_EQ(find<QWidget>(u"viewerSidePanel"_s)->width(), 450);
    }
    screen.reset();
  }
}

TEST_F(ImagingViewerTest, SendIsDisabledWhileTheAssistantAnswersButEnterStillAsks) {
  open(1);
  // The chat already holds one message once the study is open; the counts below build on it.
  ASSERT_EQ(notifier->state().messages.size(), 1u);
  click(u"viewerAssistantButton"_s);
  // The reply never arrives, which holds the notifier in its analyzing state for the rest of the
  // test.
  server.on("POST", professorPath(), Reply::stall());
  QLineEdit* field = find<QLineEdit>(u"professorPromptField"_s);
  QToolButton* send = find(u"professorSendButton"_s);
  field->setText(u"  Any fracture?  "_s);
  send->click();
  // The field is emptied on sending, without waiting for the answer.
  EXPECT_EQ(field->text(), QString());
  ASSERT_TRUE(notifier->state().isAnalyzing);
  EXPECT_FALSE(send->isEnabled());
  EXPECT_TRUE(visible(u"professorTypingBubble"_s));
  // The question is stored trimmed, although it was typed with spaces around it.
  EXPECT_EQ(notifier->state().messages.back(),
            (ProfessorChatMessage{true, u"Any fracture?"_s, {}}));
  // Blank text asks nothing; Enter with text asks again.
  field->setText(u"   "_s);
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(notifier->state().messages.size(), 2u);
  field->setText(u"Lung?"_s);
  // Return does not go through the disabled button, so a second question leaves while the first is
  // still open.
  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_TRUE(
      test::waitUntil([&] { return server.received("POST", professorPath()).size() == 3; }));
  // Three requests went out: one before this test typed anything, then the two questions. The
  // stalled replies add no messages, so the chat holds 1 + 2 = 3.
  EXPECT_EQ(notifier->state().messages.size(), 3u);
}

TEST_F(ImagingViewerTest, ASuggestionChipAsksItsQuestion) {
  open(1);
  click(u"viewerAssistantButton"_s);
  settle();
  const auto chips = screen->findChildren<QAbstractButton*>(u"professorSuggestionChip"_s);
  ASSERT_EQ(chips.size(), 2);
  // Registered before the click, since the chip sends its question straight away.
  server.on("POST", professorPath(), Reply::success({{"diagnosis_markdown", "No fracture."}}));
  chips[0]->click();
  // The opening message, the question and the answer. Index 1 is therefore the question.
  ASSERT_TRUE(test::waitUntil([&] { return notifier->state().messages.size() == 3u; }));
  EXPECT_EQ(notifier->state().messages[1].text, u"Bone?"_s);
}

TEST_F(ImagingViewerTest, TheChatScrollsToItsEndAHundredMillisecondsAfterAMessage) {
  std::string longReading;
  // Forty list items make the chat taller than its view, so that there is something to scroll.
  for (int i = 1; i <= 40; ++i) longReading += "- Finding " + std::to_string(i) + "\n";
  open(1);
  click(u"viewerAssistantButton"_s);
  server.on("POST", professorPath(), Reply::success({{"diagnosis_markdown", longReading}}));
  test::await(notifier->askProfessor(u"All findings?"_s));
  settle();
  QScrollBar* bar = find<QScrollArea>(u"professorChat"_s)->verticalScrollBar();
  // Without this check the test could pass for nothing: with a maximum of 0 the bar is at its end
  // all the time.
  ASSERT_GT(bar->maximum(), 0);
  clock.advance(100ms);
  ASSERT_TRUE(test::waitUntil([&] { return bar->value() == bar->maximum(); }));
  // Back to the top, so that the second scroll has a distance to cover.
  bar->setValue(0);
  server.on("POST", professorPath(), Reply::success({{"diagnosis_markdown", "Short."}}));
  test::await(notifier->askProfessor(u"And?"_s));
  settle();
  // Settling handles the pending events but leaves `clock` alone, so the bar must still be where
  // the test put it.
  EXPECT_EQ(bar->value(), 0);  // not before the delay
  clock.advance(100ms);
  EXPECT_TRUE(test::waitUntil([&] { return bar->value() == bar->maximum(); }));
}

TEST_F(ImagingViewerTest, AnErrorShowsOnceInRedAndIsCleared) {
  // A study without instances is what raises the error. It is loaded before the screen exists, so
  // the screen has to pick up an error already in the state.
  server.on("GET", studyPath(), Reply::success({{"instances", test::ServerJson::array()}}));
  test::await(notifier->loadImagingStudy());
  screen = std::make_unique<ImagingViewerScreen>(
      7, ImagingViewerOptions{.notifier = notifier.get(), .clock = &clock});
  screen->show();
  // The screen clears the error after showing it, and the exact one-item list below shows that it
  // was not shown twice.
  ASSERT_TRUE(test::waitUntil([&] { return !notifier->state().error; }));
  EXPECT_EQ(messages->texts(),
            QStringList{u"No DICOM scans uploaded for this radiology order yet."_s});
  EXPECT_EQ(messages->last().background, QColor(0xF4, 0x43, 0x36));
  EXPECT_EQ(messages->last().duration, 4000ms);
  EXPECT_TRUE(visible(u"imagingStageEmpty"_s));
}

TEST_F(ImagingViewerTest, AnImageThatCannotLoadShowsTheBrokenMark) {
  AppSettings settings = appSettings();
  // The study names its image by a path without a host, so the public address is set to the
  // loopback server for it to be found there.
  settings.publicWebUrl = server.baseUrl();
  setAppSettings(settings);
  // Status and content type are those of a good image; only the bytes are not. The failure thus
  // comes from decoding and not from the request.
  server.on("GET", u"/scans/broken.png"_s, Reply::text(200, "not an image", "image/png"));
  server.on(
      "GET", studyPath(),
      Reply::success({{"instances", test::ServerJson::array({{{"image", "/scans/broken.png"}}})}}));
  server.on("POST", professorPath(), Reply::success({{"diagnosis_markdown", "r1"}}));
  test::await(notifier->loadImagingStudy());
  screen = std::make_unique<ImagingViewerScreen>(
      7, ImagingViewerOptions{.notifier = notifier.get(), .clock = &clock});
  screen->show();
  ASSERT_TRUE(test::waitUntil(
      [&] { return screen->stage()->status() == ImagingImageStage::Status::broken; }));
  EXPECT_TRUE(visible(u"imagingStageBroken"_s));
  // The broken mark takes the spinner's place, so a failed image does not look as if it were still
  // loading.
  EXPECT_FALSE(visible(u"imagingStageSpinner"_s));
}

}  // namespace
}  // namespace hc
