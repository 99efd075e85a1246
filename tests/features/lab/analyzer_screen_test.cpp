// The analyzer screen, its connect form and the ASTM frame simulator driven
// as a technician would against the loopback server: what is shown for each
// analyzer record, what is posted, and the messages.

#include "features/lab/ui/analyzer_screen.h"
#include "features/lab/data/lab_api_repository.h"

#include "lab_test_fixture.h"
#include "shell/widgets/ui/bottom_sheet.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/pill_label.h"
#include "support/await.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Status text and online state are derived separately. The text is upper-cased for display, and a
// record without a status reads OFFLINE. The online state compares the raw value.
TEST(AnalyzerTexts, StatusAndDetailLine) {
  struct Case {
    Json analyzer;
    const char* status;
    bool online;
  };
  // Only the exact lower-case "online" counts as online. "Online" gives the text ONLINE and still
  // false, so the text must not be used to decide the state.
  const Case cases[] = {
      {Json{{"status", "online"}}, "ONLINE", true},
      {Json{{"status", "Online"}}, "ONLINE", false},
      {Json::object(), "OFFLINE", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(analyzerStatusText(c.analyzer), QString::fromUtf8(c.status));
    EXPECT_EQ(analyzerIsOnline(c.analyzer), c.online) << c.analyzer.dump();
  }
  // A missing fact is replaced by "-" on its own. Address and port each have their own placeholder
  // around the fixed colon, which is why a record with neither shows "-:-".
  EXPECT_EQ(analyzerDetailLine(Json{{"serial_number", "S1"}, {"model_number", "M"}}, false),
            u"SN: S1 • Model: M • IP: -:-"_s);
  EXPECT_EQ(analyzerDetailLine(Json{{"ip_address", "10.0.0.2"}, {"port", 5001}}, false),
            u"SN: - • Model: - • IP: 10.0.0.2:5001"_s);
}

TEST(AnalyzerTexts, NewAnalyzerBodyReadsThePort) {
  // A port that cannot be read as a whole number, an empty one and a blank one all fall back to
  // 5000, so the body carries a usable port number in each case.
  for (const char* port : {"5000x", "", " "}) {
    EXPECT_EQ(newAnalyzerBody(u"A"_s, {}, u"S"_s, {}, QString::fromLatin1(port), true)["port"],
              5000);
  }
  // The texts are trimmed, and the port goes out as a JSON number. 5001 differs from the fallback
  // of 5000, so this case shows that a readable port is really taken over.
  const Json body =
      newAnalyzerBody(u" Cobas "_s, u" c311 "_s, u" SN-1 "_s, u" 10.0.0.9 "_s, u"5001"_s, false);
  EXPECT_EQ(body, (Json{{"name", "Cobas"},
                        {"model_number", "c311"},
                        {"serial_number", "SN-1"},
                        {"ip_address", "10.0.0.9"},
                        {"port", 5001},
                        {"is_bidirectional", false}}));
}

// CR LF stands between the records and not after the last one. Five parts mean four separators; a
// closing CR LF would make the split return a sixth, empty part.
TEST(AnalyzerTexts, SampleFrameIsFiveRecordsJoinedByCrLf) {
  const QString frame = sampleAstmFrame();
  EXPECT_EQ(frame.split(u"\r\n"_s).size(), 5);
  EXPECT_FALSE(frame.endsWith(u'\n'));
  EXPECT_TRUE(frame.startsWith(u"H|\\^&|||TelvaLIS|||||||P|1394-97|20260330100000\r\nP|1||"_s));
  EXPECT_TRUE(frame.endsWith(u"\r\nR|1|^^^GLU|145.0|mg/dL||H||F\r\nL|1|N"_s));
}

class AnalyzerScreenTest : public test::LabTest {
 protected:
  // The language is fixed because the tests compare messages with their English wording. With the
  // animation time at zero, sheets open and close without a transition that the overlay lookups
  // would have to sit out.
  void SetUp() override {
    LabTest::SetUp();
    setLanguage("en");
    BottomSheet::setAnimationDuration(0);
    // The two records differ in the case of their status. Their order matters too: card 0 is
    // analyzer 3 and card 1 is analyzer 4, which decides the path a simulator posts to.
    server.on("GET", u"/api/lis/analyzers/"_s,
              Reply::json(200, {{"results",
                                 {{{"id", 3}, {"name", "Cobas"}, {"status", "online"}},
                                  {{"id", 4}, {"name", "Sysmex"}, {"status", "Online"}}}}}));
  }

  // Returns once loading has ended, so callers can look for cards at once. A test that wants
  // another first reply must register it before calling this. The check is an EXPECT because a
  // gtest ASSERT cannot be used in a function that returns a value.
  AnalyzerScreen* openScreen() {
    auto* screen = new AnalyzerScreen(serviceLocator().get<LabApiRepository>(), nullptr, &window);
    screen->setGeometry(window.rect());
    screen->show();
    EXPECT_TRUE(test::waitUntil([screen] { return !screen->isLoading(); }));
    return screen;
  }

  // Opens the simulator through the button on the given card, counted from 0. The result is null
  // when there are too few cards, so callers assert it before use.
  AstmFrameSimulator* openSimulator(AnalyzerScreen* screen, int card) {
    const auto buttons = screen->findChildren<QToolButton*>(u"testFrameButton"_s);
    if (buttons.size() <= card) return nullptr;
    QTest::mouseClick(buttons[card], Qt::LeftButton);
    return openOverlay<AstmFrameSimulator>();
  }
};

TEST_F(AnalyzerScreenTest, CardsShowStatusInItsColour) {
  AnalyzerScreen* screen = openScreen();
  const auto badges = screen->findChildren<PillLabel*>(u"analyzerStatus"_s);
  ASSERT_EQ(badges.size(), 2);
  EXPECT_EQ(badges[0]->text(), u"ONLINE"_s);
  EXPECT_EQ(badges[0]->property("badgeColor").value<QColor>(), QColor(0x16, 0xC6, 0x0C));
  // The second record has the status "Online". It is not online by the exact comparison, so its
  // badge is red although the first one, with "online", is green.
  EXPECT_EQ(badges[1]->property("badgeColor").value<QColor>(), QColor(0xD6, 0x3B, 0x3B));
  EXPECT_EQ(screen->findChildren<QLabel*>(u"analyzerDetail"_s)[0]->text(),
            u"SN: - • Model: - • IP: -:-"_s);
}

TEST_F(AnalyzerScreenTest, AnObjectWithoutResultsShowsTheConnectButton) {
  // This replaces the reply from SetUp and has to come before the screen opens. An object with no
  // "results" member is taken as an empty list and not as a failure.
  server.on("GET", u"/api/lis/analyzers/"_s, Reply::json(200, {{"count", 0}}));
  AnalyzerScreen* screen = openScreen();
  auto* connect = screen->findChild<QPushButton*>(u"connectAnalyzerButton"_s);
  ASSERT_TRUE(connect->isVisible());
  QTest::mouseClick(connect, Qt::LeftButton);
  EXPECT_TRUE(openOverlay<ConnectAnalyzerSheet>());
}

TEST_F(AnalyzerScreenTest, AFailedLoadKeepsTheListAndSaysWhy) {
  AnalyzerScreen* screen = openScreen();
  // The reply is switched after the first load has filled the list. The second load then fails,
  // and the two analyzers already shown must survive it, with one message reporting the failure.
  server.on("GET", u"/api/lis/analyzers/"_s, Reply::error(500, u"down"_s));
  test::await(screen->loadAnalyzers());
  EXPECT_EQ(screen->analyzers().size(), 2u);
  EXPECT_EQ(messages->texts().size(), 1);
}

TEST_F(AnalyzerScreenTest, TheFormNeedsANameAndASerial) {
  AnalyzerScreen* screen = openScreen();
  QTest::mouseClick(screen->findChild<QPushButton*>(u"addAnalyzerButton"_s), Qt::LeftButton);
  auto* sheet = openOverlay<ConnectAnalyzerSheet>();
  ASSERT_TRUE(sheet);
  // A name of spaces only counts as missing, even though the serial is valid. The form is stopped
  // before any POST leaves.
  sheet->findChild<QLineEdit*>(u"analyzerNameField"_s)->setText(u"   "_s);
  sheet->findChild<QLineEdit*>(u"analyzerSerialField"_s)->setText(u"SN-9"_s);
  QTest::mouseClick(sheet->findChild<QPushButton*>(u"initializeAnalyzerButton"_s), Qt::LeftButton);
  EXPECT_EQ(messages->texts(), QStringList{u"Please fill all required fields!"_s});
  EXPECT_TRUE(server.received("POST", u"/api/lis/analyzers/"_s).isEmpty());
}

TEST_F(AnalyzerScreenTest, ASavedAnalyzerClosesTheFormAndReloads) {
  server.on("POST", u"/api/lis/analyzers/"_s, Reply::json(201, {{"id", 5}}));
  AnalyzerScreen* screen = openScreen();
  screen->openConnectAnalyzerSheet();
  auto* sheet = openOverlay<ConnectAnalyzerSheet>();
  ASSERT_TRUE(sheet);
  sheet->findChild<QLineEdit*>(u"analyzerNameField"_s)->setText(u"Cobas Pure"_s);
  sheet->findChild<QLineEdit*>(u"analyzerSerialField"_s)->setText(u"SN-9"_s);
  sheet->findChild<QLineEdit*>(u"analyzerPortField"_s)->setText(u"5000x"_s);
  // The save is awaited directly, so the reply has been handled when the checks begin; a mouse
  // click would return nothing to wait for.
  test::await(sheet->saveAnalyzer());
  // The "this->" is needed: inside its own initializer the new variable already hides the
  // fixture's method of the same name.
  const auto posted = this->posted(u"/api/lis/analyzers/"_s);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0]["port"], 5000);
  // Neither the address nor the two-way flag was touched, so these are the values the form starts
  // with.
  EXPECT_EQ(posted[0]["ip_address"], "192.168.1.150");
  EXPECT_EQ(posted[0]["is_bidirectional"], true);
  EXPECT_EQ(messages->texts(), QStringList{u"Analyzer saved successfully"_s});
  EXPECT_TRUE(test::waitUntil([this] { return !openOverlay<ConnectAnalyzerSheet>(); }));
  // One GET comes from opening the screen and the second from the reload after the save.
  EXPECT_TRUE(test::waitUntil(
      [this] { return server.received("GET", u"/api/lis/analyzers/"_s).size() == 2; }));
}

TEST_F(AnalyzerScreenTest, ARefusedSaveKeepsTheFormOpen) {
  server.on("POST", u"/api/lis/analyzers/"_s, Reply::error(400, u"Serial already linked."_s));
  AnalyzerScreen* screen = openScreen();
  screen->openConnectAnalyzerSheet();
  auto* sheet = openOverlay<ConnectAnalyzerSheet>();
  sheet->findChild<QLineEdit*>(u"analyzerNameField"_s)->setText(u"Cobas"_s);
  sheet->findChild<QLineEdit*>(u"analyzerSerialField"_s)->setText(u"SN-9"_s);
  test::await(sheet->saveAnalyzer());
  // The same pointer shows that the form was neither closed nor replaced, so the typed values are
  // still there. The button is enabled again for another try.
  EXPECT_EQ(openOverlay<ConnectAnalyzerSheet>(), sheet);
  EXPECT_EQ(messages->texts(), QStringList{u"Serial already linked."_s});
  EXPECT_TRUE(sheet->findChild<QPushButton*>(u"initializeAnalyzerButton"_s)->isEnabled());
}

TEST_F(AnalyzerScreenTest, TheSimulatorSendsTheFrameAsTyped) {
  server.on("POST", u"/api/lis/analyzers/4/parse-astm-frame/"_s,
            Reply::json(200, {{"results_ingested_count", 1}}));
  AnalyzerScreen* screen = openScreen();
  AstmFrameSimulator* simulator = openSimulator(screen, 1);
  ASSERT_TRUE(simulator);
  test::await(simulator->sendAstmTestFrame());
  EXPECT_EQ(messages->texts(), QStringList{u"✅ Ingested: 1 test results."_s});
  // The first simulator has to be gone before the next is opened, or the lookup could return the
  // old one.
  EXPECT_TRUE(test::waitUntil([this] { return !openOverlay<AstmFrameSimulator>(); }));

  simulator = openSimulator(screen, 1);
  ASSERT_TRUE(simulator);
  // An emptied field is posted as an empty frame. The simulator makes no check of its own and
  // leaves the verdict to the server.
  simulator->findChild<QPlainTextEdit*>(u"astmFrameField"_s)->clear();
  test::await(simulator->sendAstmTestFrame());
  const auto posted = this->posted(u"/api/lis/analyzers/4/parse-astm-frame/"_s);
  ASSERT_EQ(posted.size(), 2u);
  // The untouched field must yield the sample exactly, CR LF included. QPlainTextEdit hands its
  // text back with bare line feeds, so sending that text unchanged would not match.
  EXPECT_EQ(posted[0], (ServerJson{{"raw_frame", sampleAstmFrame().toStdString()}}));
  EXPECT_EQ(posted[1], (ServerJson{{"raw_frame", ""}}));
}

TEST_F(AnalyzerScreenTest, AFailedParseKeepsTheSimulatorOpen) {
  server.on("POST", u"/api/lis/analyzers/3/parse-astm-frame/"_s,
            Reply::json(400, {{"message", "Bad frame"}}));
  AstmFrameSimulator* simulator = openSimulator(openScreen(), 0);
  ASSERT_TRUE(simulator);
  test::await(simulator->sendAstmTestFrame());
  EXPECT_EQ(openOverlay<AstmFrameSimulator>(), simulator);
  // The busy state must end on failure as well, so that the frame can be corrected and sent again.
  EXPECT_FALSE(simulator->isBusy());
  EXPECT_EQ(messages->texts().size(), 1);
}

}  // namespace
}  // namespace hc
