// The quality incidents and the non-conformance report sheet against the
// loopback server: the cards, the list shapes, and the report's checks,
// body and outcomes.

#include "features/lab_services/ui/qms_screen.h"

#include "lab_services_test_fixture.h"
#include "shell/widgets/ui/lazy_list_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Drives the quality incident list and its report sheet through real requests to one path, which
// serves the list on GET and takes a new report on POST. A reply set on the server becomes cards
// on the screen; the sheet's fields become a POST body, and a success leads to a second GET. The
// tests therefore count requests per method to tell a first load from a reload. Messages and
// request counts add up within a test, so the expected numbers depend on how many screens were
// shown before.
const QString kNcr = u"/api/lis/qms/non-conformance/"_s;

class QmsTest : public test::LabServicesTest {
 protected:
  void SetUp() override {
    LabServicesTest::SetUp();
    // Without an animation time the sheets need no wait for sliding in or out. The base SetUp runs
    // first because it prepares the fixture the tests rely on.
    BottomSheet::setAnimationDuration(0);
  }
  // Takes a whole Reply and not just a body, so a test chooses status and shape together. It
  // returns after the first load has ended.
  QmsScreen* show(Reply reply) {
    server.on("GET", kNcr, std::move(reply));
    auto* screen = new QmsScreen(repository(), &window);
    screen->setGeometry(window.rect());
    screen->show();
    EXPECT_TRUE(test::waitUntil([screen] { return !screen->isLoading(); }));
    return screen;
  }
  // A timeout is not reported here: the last cards found are returned, and the caller asserts
  // their number before using an index.
  std::vector<QWidget*> cards(QmsScreen* screen, size_t expected) {
    auto* list = screen->findChild<LazyListView*>(u"qmsList"_s);
    std::vector<QWidget*> found;
    test::waitUntil([&] {
      found = slotCards(*list);
      return found.size() == expected;
    });
    return found;
  }
  // Replaces the field's text. The ASSERT ends this helper and not the calling test, so a missing
  // field is recorded as a failure while the test runs on.
  void write(const QString& field, const QString& text) {
    auto* edit = child<QPlainTextEdit>(field);
    ASSERT_NE(edit, nullptr) << field.toStdString();
    edit->setPlainText(text);
  }
};

TEST_F(QmsTest, CardsCutTheNumberAndDefaultTheType) {
  // The first report has a long number and a type code without a display text, the second has a
  // display text, and the third has neither number nor type and gives requires_capa as text.
  QmsScreen* screen = show(Reply::json(
      200,
      {{"results",
        {{{"id", 1},
          {"incident_number", "NCR-2026-000123"},
          {"incident_type", "equipment"},
          {"description", "Hemolysed"},
          {"immediate_action_taken", "Redrawn"},
          {"requires_capa", true}},
         {{"id", 2}, {"incident_number", "NCR-1"}, {"incident_type_display", "Post-Analytical"}},
         {{"id", 3}, {"requires_capa", "true"}}}}}));
  const std::vector<QWidget*> shown = cards(screen, 3);
  ASSERT_EQ(shown.size(), 3u);
  const auto text = [](QWidget* card, const QString& name) {
    return card->findChild<QLabel*>(name)->text();
  };
  // The number is cut to eight characters, "NCR-2026-000123" to "NCR-2026", while the shorter
  // "NCR-1" stays whole. The type comes from the display text and falls back to "Analytical",
  // which is why the code "equipment" does not appear.
  EXPECT_EQ(text(shown[0], u"qmsIncidentTitle"_s), u"Incident: Analytical (NCR-2026)"_s);
  EXPECT_EQ(text(shown[0], u"qmsIncidentDetail"_s), u"Hemolysed\nAction: Redrawn"_s);
  EXPECT_EQ(text(shown[0], u"qmsIncidentStatus"_s), u"CAPA REQUIRED"_s);
  EXPECT_EQ(text(shown[1], u"qmsIncidentTitle"_s), u"Incident: Post-Analytical (NCR-1)"_s);
  EXPECT_EQ(text(shown[2], u"qmsIncidentTitle"_s), u"Incident: Analytical ()"_s);
  // The text "true" is not the boolean true, so the report counts as merely logged.
  EXPECT_EQ(text(shown[2], u"qmsIncidentStatus"_s), u"LOGGED"_s);
}

TEST_F(QmsTest, EmptyShapesShowTheEmptyTextAndAFailedLoadKeepsTheList) {
  for (const ServerJson& body : {ServerJson{{"results", nullptr}}, ServerJson{{"count", 0}}}) {
    QmsScreen* screen = show(Reply::json(200, body));
    EXPECT_TRUE(child(u"qmsEmpty"_s)->isVisible()) << body;
    EXPECT_EQ(child<QLabel>(u"qmsEmptyText"_s)->text(), u"No QMS incidents logged."_s);
    // Deleted so that the lookups of the next round cannot find the empty page of this one.
    delete screen;
  }
  QmsScreen* screen = show(Reply::json(200, ServerJson::array({{{"id", 1}}})));
  server.on("GET", kNcr, Reply::json(200, "incidents"));
  click(u"refreshAction"_s);
  // Two screens in the loop, the third screen and this refresh make four GETs. Waiting for the
  // request first matters, because isLoading() could still be false from before the refresh.
  ASSERT_TRUE(test::waitUntil([this] { return server.received("GET", kNcr).size() == 4; }));
  ASSERT_TRUE(test::waitUntil([screen] { return !screen->isLoading(); }));
  // The unreadable reply neither clears the one loaded report nor raises a message.
  EXPECT_EQ(screen->reports().size(), 1u);
  EXPECT_TRUE(messages->shown.empty());
}

TEST_F(QmsTest, AReportPostsItsDefaultsTrimmedAndReloads) {
  QmsScreen* screen = show(Reply::json(200, ServerJson::array()));
  server.on("POST", kNcr, Reply::json(201, {{"id", 5}}));
  click(u"reportIncidentButton"_s);
  ASSERT_NE(child(u"nonConformanceReportSheet"_s), nullptr);
  // Both texts are required as typed: nothing is sent or said without one.
  write(u"ncrDescription"_s, u"   "_s);
  click(u"submitNcrButton"_s);
  // Lets pending events run, so that a request started by the click has a chance to show up before
  // its absence is checked.
  QCoreApplication::processEvents();
  EXPECT_TRUE(server.received("POST", kNcr).isEmpty());
  EXPECT_TRUE(messages->shown.empty());

  // The description still holds three spaces. That passes the check, which looks at the text as
  // typed, and is then sent as "" because trimming happens after the check.
  write(u"ncrAction"_s, u" Sample redrawn "_s);
  click(u"submitNcrButton"_s);
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  const std::vector<ServerJson> expected{{{"incident_type", "pre_analytical"},
                                          {"description", ""},
                                          {"immediate_action_taken", "Sample redrawn"},
                                          {"requires_capa", true}}};
  EXPECT_EQ(bodies("POST", kNcr), expected);
  EXPECT_EQ(messages->texts(), QStringList{u"✅ NCR Incident recorded."_s});
  EXPECT_EQ(messages->last().background, successMessageColor());
  // The first load and the reload after the saved report.
  EXPECT_TRUE(test::waitUntil([this] { return server.received("GET", kNcr).size() == 2; }));
  EXPECT_TRUE(test::waitUntil([this] { return child(u"nonConformanceReportSheet"_s) == nullptr; }));
  (void)screen;
}

TEST_F(QmsTest, ARefusedReportKeepsTheSheetWithItsTexts) {
  show(Reply::json(200, ServerJson::array()));
  server.on("POST", kNcr, Reply::json(400, {{"message", "Description too short."}}));
  click(u"reportIncidentButton"_s);
  // Index 3 is the choice sent as "equipment". Phase and CAPA box are both moved off their
  // defaults so the body shows that the user's choices are used.
  child<QComboBox>(u"ncrPhase"_s)->setCurrentIndex(3);
  child<QCheckBox>(u"ncrCapa"_s)->setChecked(false);
  write(u"ncrDescription"_s, u"Centrifuge down"_s);
  write(u"ncrAction"_s, u"Backup used"_s);
  click(u"submitNcrButton"_s);
  // Read straight after the click, while the request is still open, so a second press cannot send
  // the report twice.
  EXPECT_FALSE(child<QWidget>(u"submitNcrButton"_s)->isEnabled());
  ASSERT_TRUE(test::waitUntil([this] { return !messages->shown.empty(); }));
  EXPECT_EQ(messages->texts(), QStringList{u"Description too short."_s});
  EXPECT_EQ(messages->last().background, errorMessageColor());
  EXPECT_EQ(bodies("POST", kNcr).at(0).value("incident_type", ""), "equipment");
  // The fallback is the opposite of the expected value, so a body without the key fails the check
  // too.
  EXPECT_EQ(bodies("POST", kNcr).at(0).value("requires_capa", true), false);
  ASSERT_NE(child(u"nonConformanceReportSheet"_s), nullptr);
  EXPECT_EQ(child<QPlainTextEdit>(u"ncrDescription"_s)->toPlainText(), u"Centrifuge down"_s);
  EXPECT_TRUE(child<QWidget>(u"submitNcrButton"_s)->isEnabled());
}

}  // namespace
}  // namespace hc
