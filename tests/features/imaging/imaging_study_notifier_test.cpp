/*
 * Checks how image addresses are completed and how a study and its conversation with the assistant
 * move through the notifier's state. Loading fetches the study, keeps the usable images and, when
 * there are some, posts an empty request for the first reading. Each later question adds a message
 * and a line of history, and the whole history goes out with the next request. Tests that ask
 * questions therefore load a study first, and they swap the server's reply between turns to steer
 * a single step.
 */
#include "features/imaging/data/imaging_study.h"
#include "imaging_study_fixture.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

TEST(ResolveImageUrl, CompletesPathsAndKeepsOnlyWebAddresses) {
  const struct {
    Json instance;
    QString origin;
    QString expected;
  } cases[] = {
      {{{"image_url", "/x.png"}}, u"https://pacs.example"_s, u"https://pacs.example/x.png"_s},
      {{{"image_url", "/x.png"}}, u"https://pacs.example/"_s, u"https://pacs.example/x.png"_s},
      {{{"image", "https://cdn.example/a.png"}},
       u"https://pacs.example"_s,
       u"https://cdn.example/a.png"_s},
      // "image_url" wins over "image", even when it is empty.
      {{{"image_url", "http://h.example/u.png"}, {"image", "http://h.example/i.png"}},
       {},
       u"http://h.example/u.png"_s},
      {{{"image_url", ""}, {"image", "http://h.example/i.png"}}, {}, {}},
      {{{"id", 3}}, u"https://pacs.example"_s, {}},
      // No origin to complete a path, or a scheme that is not the web's.
      {{{"image_url", "/x.png"}}, {}, {}},
      {{{"image", "file:///etc/passwd"}}, {}, {}},
      {{{"image", "javascript:alert(1)"}}, {}, {}},
      {{{"image", "ftp://h.example/x.png"}}, {}, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(resolveImageUrl(c.instance, c.origin), c.expected) << c.instance.dump();
}

class ImagingStudyNotifierTest : public test::ImagingStudyFixture {};

TEST_F(ImagingStudyNotifierTest, LoadKeepsUsableImagesAndAsksForTheFirstReading) {
  // The third instance has no address and is dropped, so three instances give two images.
  server.on(
      "GET", studyPath(),
      Reply::success({{"patient_name", "Amal Saeed"},
                      {"instances", ServerJson::array({{{"image_url", "/a.png"}},
                                                       {{"image", "https://cdn.example/b.png"}},
                                                       {{"id", 3}}})}}));
  // The reply carries suggestions but no reading, which is what brings up the stock text "Analysis
  // complete." checked below.
  server.on("POST", professorPath(), Reply::success({{"suggested_prompts", {"Bone?"}}}));
  test::await(notifier->loadImagingStudy());

  const ImagingStudyState& s = notifier->state();
  EXPECT_FALSE(s.isLoading);
  EXPECT_EQ(s.images,
            (QStringList{u"https://pacs.example/a.png"_s, u"https://cdn.example/b.png"_s}));
  EXPECT_EQ(textOr(*s.study, "patient_name"), u"Amal Saeed"_s);
  // The first reading posts {} and adds only the assistant's reply.
  ASSERT_EQ(professorBodies(), std::vector<ServerJson>{ServerJson::object()});
  ASSERT_EQ(s.messages.size(), 1u);
  EXPECT_FALSE(s.messages[0].isUser);
  EXPECT_EQ(s.messages[0].text, u"Analysis complete."_s);
  EXPECT_EQ(s.messages[0].suggestions, QStringList{u"Bone?"_s});
  EXPECT_FALSE(s.isAnalyzing);
  EXPECT_FALSE(s.error);
}

TEST_F(ImagingStudyNotifierTest, StudyWithoutUsableImagesAsksNothing) {
  // One instance lacks an address and the other has an empty one. Both are unusable, so the study
  // counts as having no images and no reading is asked for.
  server.on("GET", studyPath(),
            Reply::success({{"instances", ServerJson::array({{{"id", 1}}, {{"image", ""}}})}}));
  test::await(notifier->loadImagingStudy());
  EXPECT_TRUE(notifier->state().images.isEmpty());
  EXPECT_EQ(notifier->state().error, u"No DICOM scans uploaded for this radiology order yet."_s);
  EXPECT_TRUE(server.received("POST", professorPath()).isEmpty());

  // A question on a study without images is refused before any request.
  test::await(notifier->askProfessor(u"Anything?"_s));
  EXPECT_EQ(notifier->state().error,
            u"Cannot consult AI Professor: No scan images attached to this study."_s);
  // The refused question is not added to the conversation either, so no question without an answer
  // is left on show.
  EXPECT_TRUE(notifier->state().messages.empty());
  EXPECT_TRUE(server.received("POST", professorPath()).isEmpty());
}

TEST_F(ImagingStudyNotifierTest, FailedLoadKeepsWhatWasShown) {
  serveStudy(2);
  test::await(notifier->loadImagingStudy());
  ASSERT_EQ(notifier->state().images.size(), 2);
  // The first failure comes with HTTP status 200 and only its body says error, so the status alone
  // cannot decide success. All three end in the same message, and the images and study from the
  // first load stay.
  for (Reply failure :
       {Reply::error(200, u"Order archived."_s), Reply::error(500, u"down"_s), Reply::drop()}) {
    server.on("GET", studyPath(), failure);
    test::await(notifier->loadImagingStudy());
    EXPECT_EQ(notifier->state().error,
              u"Failed to load study images. Please ensure images are uploaded."_s);
    EXPECT_FALSE(notifier->state().isLoading);
    EXPECT_EQ(notifier->state().images.size(), 2);
    EXPECT_EQ(textOr(*notifier->state().study, "patient_name"), u"Amal Saeed"_s);
  }
}

TEST_F(ImagingStudyNotifierTest, HistoryCarriesEveryTurnAndKeepsAFailedQuestion) {
  serveStudy(1, "r1");
  test::await(notifier->loadImagingStudy());

  // This turn fails on purpose, to show that its question still stays in the messages and the
  // history.
  server.on("POST", professorPath(), Reply::json(500, ServerJson::object()));
  test::await(notifier->askProfessor(u"q1"_s));
  EXPECT_EQ(notifier->state().error, u"Connection to AI Professor failed."_s);
  EXPECT_FALSE(notifier->state().isAnalyzing);

  server.on("POST", professorPath(),
            Reply::success({{"diagnosis_markdown", "r2"}, {"suggested_prompts", nullptr}}));
  test::await(notifier->askProfessor(u"q2"_s));

  const std::vector<ServerJson> bodies = professorBodies();
  ASSERT_EQ(bodies.size(), 3u);
  // Index 0 is the first reading's empty body. The history already includes the question being
  // asked, so "q1" appears both as the prompt and as the last Doctor line.
  EXPECT_EQ(bodies[1], (ServerJson{{"prompt", "q1"}, {"history", "\nProfessor: r1\nDoctor: q1"}}));
  // The failed turn left "Doctor: q1" without a Professor line, so two Doctor lines follow each
  // other.
  EXPECT_EQ(bodies[2],
            (ServerJson{{"prompt", "q2"}, {"history", "\nProfessor: r1\nDoctor: q1\nDoctor: q2"}}));
  const ImagingStudyState& s = notifier->state();
  EXPECT_EQ(s.history, u"\nProfessor: r1\nDoctor: q1\nDoctor: q2\nProfessor: r2"_s);
  // Four messages: r1, q1, q2 and r2. The failure is reported through the error and adds no
  // message of its own. The null prompts in the last reply read as an empty list.
  ASSERT_EQ(s.messages.size(), 4u);
  EXPECT_EQ(s.messages[1], (ProfessorChatMessage{true, u"q1"_s, {}}));
  EXPECT_EQ(s.messages[2], (ProfessorChatMessage{true, u"q2"_s, {}}));
  EXPECT_EQ(s.messages[3], (ProfessorChatMessage{false, u"r2"_s, {}}));
}

TEST_F(ImagingStudyNotifierTest, TurnFailuresSayWhatWentWrong) {
  serveStudy(1);
  test::await(notifier->loadImagingStudy());
  // The order of preference shows in the rows: "message" wins over "error", "error" is used when
  // it stands alone, and a body with neither, or one that is not JSON, falls back to the
  // connection text. A success without usable data gets a text of its own.
  const struct {
    Reply reply;
    QString expected;
  } cases[] = {
      {Reply::json(503, {{"message", "Model busy."}, {"error", "e"}}), u"Model busy."_s},
      {Reply::json(400, {{"error", "Prompt too long."}}), u"Prompt too long."_s},
      {Reply::json(500, ServerJson::object()), u"Connection to AI Professor failed."_s},
      {Reply::text(502, "Bad gateway"), u"Connection to AI Professor failed."_s},
      {Reply::json(200, {{"status", "success"}, {"data", nullptr}}),
       u"Failed to process AI response. Please try again."_s},
      {Reply::json(200, {{"status", "success"}}),
       u"Failed to process AI response. Please try again."_s},
  };
  for (const auto& c : cases) {
    // Neighbouring rows expect the same text, so without clearing, an error left from one turn
    // could pass for the next one's.
    notifier->clearError();
    server.on("POST", professorPath(), c.reply);
    test::await(notifier->askProfessor(u"q"_s));
    EXPECT_EQ(notifier->state().error, c.expected);
    EXPECT_FALSE(notifier->state().isAnalyzing);
  }
}

}  // namespace
}  // namespace hc
