// The microscopy classifier screen and the smear quick action against the
// loopback server: the frame, the two multipart uploads, the report's
// summary, the failures, and the quick action's findings.

#include "features/lab_services/ui/ai_microscopy_screen.h"

#include "features/lab/data/lis_repository.h"
#include "features/lab_services/ui/smear_vision_analysis.h"
#include "lab_services_test_fixture.h"
#include "shell/quick_actions/lis_quick_operations.h"
#include "shell/quick_actions/ui/feature_openers.h"
#include "support/fake_file_picker.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// The screen and the quick action post to this same address, so the tests tell the two uploads
// apart by their form fields: specimen_type for the screen, specimen_id with sample_type for the
// quick action.
const QString kVision = u"/api/lis/ai/vision/microscopy/"_s;

// One code unit from U+0600 to U+06FF is enough, so a mixed English and Arabic message counts; an
// empty text does not.
bool holdsArabic(const QString& text) {
  return std::any_of(text.begin(), text.end(),
                     [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; });
}

// For a blood smear, the pattern is used only when rbc_morphology is an object that holds it; a
// missing entry or plain text there gives the fallback. The sediment summary ignores
// rbc_morphology altogether, which is why the target reply still yields its own fallback.
TEST(MicroscopySummary, FollowsTheSampleTypeWithItsFallbacks) {
  const Json target = parseJson(R"({"rbc_morphology": {"predominant_pattern": "Target cells"}})");
  struct Case {
    const char* type;
    Json reply;
    QString summary;
  };
  const std::vector<Case> cases{
      {"blood_smear", target, u"Pattern: Target cells"_s},
      {"blood_smear", Json::object(), u"Pattern: Evaluation Complete"_s},
      {"blood_smear", Json{{"rbc_morphology", "Target cells"}}, u"Pattern: Evaluation Complete"_s},
      {"urinalysis_sediment", target, u"Sediment: Evaluation complete"_s},
      {"urinalysis_sediment", Json{{"sediment_summary", "Crystals"}}, u"Sediment: Crystals"_s},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(microscopySummary(QString::fromLatin1(c.type), c.reply, false), c.summary) << c.reply;
  }
}

// Gives each test a real image file on disk and a scripted file picker, so a test queues an
// answer, presses the choose button and waits for the run button. The smear tests reuse the same
// frame and picker through inheritance.
class MicroscopyTest : public test::LabServicesTest {
 protected:
  // The asserts here are fatal, and a fatal failure in SetUp keeps the test body from running, so
  // no test starts without a readable frame.
  void SetUp() override {
    LabServicesTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    framePath = dir.filePath(u"frame.png"_s);
    QImage frame(64, 32, QImage::Format_RGB32);
    // A QImage built from a size alone has undefined pixels, so it is filled before it is saved.
    frame.fill(Qt::darkRed);
    // The suffix of the path selects PNG as the format, while the uploads checked below carry .jpg
    // names of their own.
    ASSERT_TRUE(frame.save(framePath));
  }
  // The window is the screen's parent and so deletes it; the returned pointer is only for looking
  // at its state.
  AiMicroscopyScreen* show() {
    auto* screen = new AiMicroscopyScreen(repository(), &window);
    screen->setGeometry(window.rect());
    screen->show();
    return screen;
  }
  QPushButton* run() const { return child<QPushButton>(u"runInferenceButton"_s); }
  // The request's multipart body.
  QByteArray lastUpload() const {
    // Takes the newest request. With none received it returns an empty body, so a contains() check
    // fails plainly instead of reading the back of an empty list.
    const auto received = server.received("POST", kVision);
    return received.isEmpty() ? QByteArray() : received.back().body;
  }

  // The directory is removed with the fixture, so framePath is good only for the length of one
  // test.
  QTemporaryDir dir;
  QString framePath;
  test::ScopedFilePicker picker;
};

TEST_F(MicroscopyTest, AChosenFrameIsClassifiedAndTheReportShown) {
  AiMicroscopyScreen* screen = show();
  EXPECT_FALSE(run()->isEnabled());
  // An empty answer plays a picker closed without a file. It changes nothing on the screen, so the
  // wait below watches the picker's request count instead, and only then is the run button
  // checked.
  picker->answers.push_back({});
  click(u"chooseFrameButton"_s);
  ASSERT_TRUE(test::waitUntil([this] { return picker->requests.size() == 1; }));
  EXPECT_FALSE(run()->isEnabled());

  server.on("POST", kVision,
            Reply::json(200, parseJson(R"({"rbc_morphology": {"predominant_pattern":
                "Target cells"}, "confidence": 0.9})")));
  picker->answers.push_back({framePath});
  click(u"chooseFrameButton"_s);
  ASSERT_TRUE(test::waitUntil([this] { return run()->isEnabled(); }));
  EXPECT_TRUE(picker->requests.back().nameFilters.join(u' ').contains(u"*.jpg"_s));
  EXPECT_FALSE(child<CoverImagePreview>(u"microscopyPreview"_s)->image().isNull());
  click(u"runInferenceButton"_s);
  // Checked before any wait, so the button has to be disabled by the press itself and not by the
  // later reply.
  EXPECT_FALSE(run()->isEnabled());
  ASSERT_TRUE(test::waitUntil([screen] { return screen->result().has_value(); }));
  const QByteArray body = lastUpload();
  // In a multipart body a blank line parts the headers from the value, and the closing line break
  // makes this an exact match: blood_smear_2 would fail.
  EXPECT_TRUE(body.contains("name=\"specimen_type\"\r\n\r\nblood_smear\r\n"));
  // The upload name is fixed and does not follow the chosen frame.png.
  EXPECT_TRUE(body.contains("name=\"image\"; filename=\"microscopy_capture.jpg\""));
  EXPECT_EQ(child<QLabel>(u"microscopySummary"_s)->text(), u"Pattern: Target cells"_s);
  // The report is indented by two spaces and keeps the server's key order. Sorted keys would put
  // confidence before rbc_morphology and fail here.
  EXPECT_EQ(child<QLabel>(u"microscopyJson"_s)->text(),
            u"{\n  \"rbc_morphology\": {\n    \"predominant_pattern\": \"Target cells\"\n  },\n"
            u"  \"confidence\": 0.9\n}"_s);
  EXPECT_TRUE(run()->isEnabled());

  // Another sample type clears the report and keeps the frame.
  click(u"sampleSediment"_s);
  EXPECT_EQ(screen->sampleType(), u"urinalysis_sediment"_s);
  EXPECT_FALSE(screen->result().has_value());
  EXPECT_FALSE(child(u"microscopyReport"_s)->isVisible());
  EXPECT_TRUE(run()->isEnabled());
}

TEST_F(MicroscopyTest, AFailedRunKeepsTheFrameAndTheReportAndSaysWhyInArabic) {
  AiMicroscopyScreen* screen = show();
  picker->answers.push_back({framePath});
  click(u"chooseFrameButton"_s);
  ASSERT_TRUE(test::waitUntil([this] { return run()->isEnabled(); }));
  // A successful run comes first, because the failures below need a report on screen that they
  // must leave in place.
  server.on("POST", kVision, Reply::json(200, {{"sediment_summary", "Clear"}}));
  click(u"sampleSediment"_s);
  click(u"runInferenceButton"_s);
  ASSERT_TRUE(test::waitUntil([screen] { return screen->result().has_value(); }));
  EXPECT_EQ(child<QLabel>(u"microscopySummary"_s)->text(), u"Sediment: Clear"_s);

  // The second failure has status 200 but an array for a body: a reply that is not an object must
  // be reported as an error as well.
  for (const Reply& failure : {Reply::drop(), Reply::json(200, ServerJson::array())}) {
    // Without this the wait in the second pass would end at once on the message of the first.
    messages->clear();
    server.on("POST", kVision, failure);
    click(u"runInferenceButton"_s);
    ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
    const QString text = messages->texts().front();
    EXPECT_TRUE(text.startsWith(u"Vision analysis error: "_s)) << text.toStdString();
    EXPECT_EQ(messages->last().background, errorMessageColor());
    EXPECT_TRUE(screen->imagePath().has_value());
    EXPECT_EQ(child<QLabel>(u"microscopySummary"_s)->text(), u"Sediment: Clear"_s);
    // The button may come back after the message is shown, and the next pass needs it enabled for
    // its press to count.
    ASSERT_TRUE(test::waitUntil([this] { return run()->isEnabled(); }));
    if (failure.action == Reply::Action::drop) {
      EXPECT_TRUE(holdsArabic(text)) << text.toStdString();
    }
  }
}

// Runs the quick action instead of the screen, with a repository whose clock stands still so that
// the time-based upload name can be predicted.
class SmearVisionTest : public MicroscopyTest {
 protected:
  void SetUp() override {
    MicroscopyTest::SetUp();
    // Noon UTC on this day is 1767268800 seconds after the epoch; with the 250 ms that gives
    // 1767268800250, the number expected in the upload's file name.
    uploadClock.setNow(QDateTime(QDate(2026, 1, 1), QTime(12, 0, 0, 250), Qt::UTC));
    // The factory reads client and uploadClock through the fixture, so it must not be called once
    // the fixture is gone.
    serviceLocator().registerLazySingleton<LisRepository>([this] {
      return std::make_shared<LisRepository>(
          client, std::make_shared<ApiLisQuickOperations>(client), uploadClock);
    });
  }
  void runAction(bool arabic) {
    runAreaOpener(&window, u"runSmearVisionAnalysis"_s, u"SmearVisionAnalysis"_s,
                  {{{u"specimenId"_s, qint64(12)}, {u"arabic"_s, arabic}}});
  }
  // A missing label gives a marker text, so the comparison fails with a readable message rather
  // than a null dereference.
  QString text(const QString& name) const {
    auto* label = child<QLabel>(name);
    return label ? label->text() : u"<none>"_s;
  }
  test::FakeClock uploadClock;
};

TEST_F(SmearVisionTest, TheSmearIsUploadedForTheRequisitionAndItsFindingsShown) {
  // A null finding and two absent ones: the null morphology is shown as an empty list, the missing
  // differential as empty braces and the missing platelet estimate as Adequate.
  server.on("POST", kVision, Reply::json(200, {{"rbc_morphology", nullptr}}));
  picker->answers.push_back({framePath});
  runAction(false);
  ASSERT_TRUE(test::waitUntil([this] { return child(u"smearVisionResultDialog"_s) != nullptr; }));
  const QByteArray body = lastUpload();
  EXPECT_TRUE(body.contains("name=\"specimen_id\"\r\n\r\n12\r\n"));
  EXPECT_TRUE(body.contains("name=\"sample_type\"\r\n\r\nblood_smear\r\n"));
  EXPECT_TRUE(body.contains("name=\"image\"; filename=\"smear_1767268800250.jpg\""));
  EXPECT_EQ(child(u"smearUploadProgress"_s), nullptr);
  EXPECT_EQ(text(u"smearPlatelets"_s), u"Platelet Adequacy: Adequate"_s);
  EXPECT_EQ(text(u"smearWbc"_s), u"WBC Differential: {}"_s);
  EXPECT_EQ(text(u"smearRbc"_s), u"RBC Poikilocytosis: []"_s);
  click(u"smearResultOk"_s);
  // The first dialog has to be destroyed before the second run, or the next wait would find it and
  // the checks would read the old findings.
  flushDeletes();

  server.on("POST", kVision,
            Reply::json(200, parseJson(R"({"platelet_estimate": "Low", "wbc_differential":
                {"neutrophils": 58}, "rbc_morphology": ["Target cells", "Ovalocytes"]})")));
  picker->answers.push_back({framePath});
  runAction(false);
  ASSERT_TRUE(test::waitUntil([this] { return child(u"smearVisionResultDialog"_s) != nullptr; }));
  EXPECT_EQ(text(u"smearPlatelets"_s), u"Platelet Adequacy: Low"_s);
  EXPECT_EQ(text(u"smearWbc"_s), u"WBC Differential: {neutrophils: 58}"_s);
  EXPECT_EQ(text(u"smearRbc"_s), u"RBC Poikilocytosis: [Target cells, Ovalocytes]"_s);
}

TEST_F(SmearVisionTest, ACancelSendsNothingAndAFailureIsShownInRed) {
  runAction(false);
  ASSERT_TRUE(test::waitUntil([this] { return picker->requests.size() == 1; }));
  // Lets work queued by the cancelled pick run, so that an upload started late would have a chance
  // to show up.
  QCoreApplication::processEvents();
  EXPECT_TRUE(server.received("POST", kVision).isEmpty());

  // The server's own text is expected after the prefix, not a general wording for the status.
  server.on("POST", kVision, Reply::error(422, u"Image too dark"_s));
  picker->answers.push_back({framePath});
  runAction(false);
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->texts(), QStringList{u"AI Vision Error: Image too dark"_s});
  EXPECT_EQ(messages->last().background, errorMessageColor());
  // Waited for, since the progress display may close a little after the message appears.
  EXPECT_TRUE(test::waitUntil([this] { return child(u"smearUploadProgress"_s) == nullptr; }));
  EXPECT_EQ(child(u"smearVisionResultDialog"_s), nullptr);
}

}  // namespace
}  // namespace hc
