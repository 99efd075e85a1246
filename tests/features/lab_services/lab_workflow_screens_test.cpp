// The centrifuge batch, the analyte trend and the biobank grid against the
// loopback server: the server's verdicts as they came, values left out, and
// the paths built from route parameters.

#include "features/lab_services/ui/analyte_trend_screen.h"
#include "features/lab_services/ui/biobank_grid_screen.h"
#include "features/lab_services/ui/centrifuge_screen.h"

#include "lab_services_test_fixture.h"

#include <QLabel>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;
using test::ServerJson;

// Path as the server records it, slash and "/api" included; the replies are registered under this
// same text.
const QString kBatch = u"/api/lis/workflow/centrifuge-batch/"_s;

// The screens under test are children of the fixture's window, and widgets are looked up by object
// name across that whole window. A test that shows several screens in turn therefore has to delete
// each one before making the next; the last one may stay, since TearDown deletes the window's
// children.
class WorkflowScreensTest : public test::LabServicesTest {
 protected:
  // Waits for the load to end, in success or failure, so that what follows reads the final
  // widgets. The check is EXPECT because ASSERT needs a function returning void, and this one
  // hands the screen back.
  template <typename Screen>
  Screen* place(Screen* screen) {
    screen->setGeometry(window.rect());
    screen->show();
    EXPECT_TRUE(test::waitUntil([screen] { return !screen->isLoading(); }));
    return screen;
  }
  // The reply is registered before the screen is constructed, so the first request already finds
  // it.
  CentrifugeScreen* centrifuge(const ServerJson& batch) {
    server.on("GET", kBatch, Reply::json(200, batch));
    return place(new CentrifugeScreen(repository(), &window));
  }
  // A missing label and a hidden one both give "<hidden>", and a label under a hidden parent
  // counts as hidden too. An expected text therefore also proves that the user can see it.
  QString text(const QString& name) const {
    auto* label = child<QLabel>(name);
    return label && label->isVisible() ? label->text() : u"<hidden>"_s;
  }
};

// Missing, false and the text "true" all have to warn about balance; the JSON value true alone
// gives the balanced verdict.
TEST_F(WorkflowScreensTest, OnlyTheJsonTrueBalancesTheRotor) {
  const ServerJson tubes = {{"total_tubes", 2},
                            {"batch_id", "CB-7"},
                            {"parameters", {{"speed_rcf", 1500}, {"duration_minutes", 10}}}};
  for (const ServerJson& flag : {ServerJson(nullptr), ServerJson(false), ServerJson("true")}) {
    ServerJson batch = tubes;
    // The null entry stands for a reply without the key: nothing is added to the batch, so no JSON
    // null is sent.
    if (!flag.is_null()) batch["rotor_balanced"] = flag;
    CentrifugeScreen* screen = centrifuge(batch);
    EXPECT_NE(child(u"rotorUnbalanced"_s), nullptr) << flag;
    EXPECT_EQ(text(u"rotorVerdict"_s), u"Warning: Insert Dummy Water Tube for balance."_s);
    // Deleted at once rather than later, or child() and text() could find this screen's labels
    // again in the next round.
    delete screen;
  }
  ServerJson balanced = tubes;
  balanced["rotor_balanced"] = true;
  // The screens of the loop are gone by now, so the verdict found next can only come from this
  // batch.
  centrifuge(balanced);
  EXPECT_NE(child(u"rotorBalanced"_s), nullptr);
  EXPECT_EQ(text(u"centrifugeBatchLine"_s), u"Batch ID: CB-7 • 1500 RCF (10 Mins)"_s);
  // No "worklist": the card and the line, no tubes.
  EXPECT_TRUE(window.findChildren<QWidget*>(u"tubeCard"_s).isEmpty());
}

TEST_F(WorkflowScreensTest, TubesCarryTheirCapColourAndDashesForWhatIsMissing) {
  // The first tube has all its fields and the second is an empty object. The batch itself comes
  // without an id or parameters, which leaves three gaps in its line.
  centrifuge({{"total_tubes", 2},
              {"rotor_balanced", true},
              {"worklist",
               {{{"bucket_slot", 1},
                 {"tube_color", "EDTA"},
                 {"patient_name", "Ahmed Ali"},
                 {"accession_barcode", "ACC-1"}},
                ServerJson::object()}}});
  EXPECT_EQ(text(u"centrifugeBatchLine"_s), u"Batch ID: -- • -- RCF (-- Mins)"_s);
  // Both cards use the same object names inside, so the labels are searched for within each card
  // and not from the window.
  const QList<QWidget*> tubes = window.findChildren<QWidget*>(u"tubeCard"_s);
  ASSERT_EQ(tubes.size(), 2);
  EXPECT_EQ(tubes[0]->findChild<QLabel*>(u"tubeDetail"_s)->text(), u"Barcode: ACC-1 • Cap: EDTA"_s);
  // The badge's tooltip holds the cap colour as text, which lets the test check the colour chosen
  // for "EDTA" without reading pixels.
  EXPECT_EQ(tubes[0]->findChild<QLabel*>(u"bucketBadge"_s)->toolTip(), u"#9333EA"_s);
  EXPECT_EQ(tubes[1]->findChild<QLabel*>(u"tubePatient"_s)->text(), u"--"_s);
  EXPECT_EQ(tubes[1]->findChild<QLabel*>(u"tubeDetail"_s)->text(), u"Barcode: -- • Cap: --"_s);
}

TEST_F(WorkflowScreensTest, NoTubesOrAFailureShowTheEmptyText) {
  // Four ways to have nothing to spin: a count of 0 although a tube is listed, no count at all, a
  // body that is a string instead of an object, and a server error. All of them end in the same
  // visible text.
  const std::vector<Reply> replies{
      Reply::json(200, {{"total_tubes", 0}, {"worklist", {{{"bucket_slot", 1}}}}}),
      Reply::json(200, {{"worklist", ServerJson::object()}}), Reply::json(200, "batch"),
      Reply::error(500, u"down"_s)};
  for (const Reply& reply : replies) {
    server.on("GET", kBatch, reply);
    CentrifugeScreen* screen = place(new CentrifugeScreen(repository(), &window));
    EXPECT_EQ(text(u"centrifugeEmptyText"_s), u"No specimens awaiting centrifugation."_s)
        << reply.body.data();
    delete screen;
  }
  // A worklist that is no list shows the card and no tubes.
  centrifuge({{"total_tubes", 3}, {"worklist", "tubes"}});
  // The count of 3 is enough for the card, while the tubes need a real list. The flag is absent
  // here, so the rotor counts as unbalanced.
  EXPECT_NE(child(u"rotorUnbalanced"_s), nullptr);
  EXPECT_TRUE(window.findChildren<QWidget*>(u"tubeCard"_s).isEmpty());
}

TEST_F(WorkflowScreensTest, ATrendShowsItsStatisticsAndPointsAndIdsStayOneSegment) {
  // The reply is registered under the decoded path, where the slash of the id "P/7" looks like a
  // separator. Only rawPath, checked below, shows that it travelled as %2F and stayed one segment.
  server.on("GET", u"/api/lis/patient/trends/P/7/HBA1C/"_s,
            Reply::json(200, {{"datapoints_count", 2},
                              {"analyte_name", "HbA1c"},
                              {"analyte_code", "HBA1C"},
                              {"patient_name", "Ahmed Ali"},
                              {"measurement_unit", "%"},
                              {"timeline",
                               {{{"value", 7.2},
                                 {"date", "2026-03-02"},
                                 {"is_abnormal", true},
                                 {"flag_display", "High"}},
                                {{"value", "6.1"}, {"is_abnormal", "true"}}}}}));
  // The empty analyte code makes the screen fall back to HBA1C, which is then part of the
  // requested path.
  auto* screen = place(new AnalyteTrendScreen(repository(), u"P/7"_s, QString(), &window));
  EXPECT_EQ(screen->analyteCode(), u"HBA1C"_s);
  // ASSERT stops the test here if there is no request, because the next check indexes the first
  // one.
  ASSERT_EQ(server.received("GET", u"/api/lis/patient/trends/P/7/HBA1C/"_s).size(), 1);
  EXPECT_EQ(server.received("GET", u"/api/lis/patient/trends/P/7/HBA1C/"_s)[0].rawPath,
            QByteArray("/api/lis/patient/trends/P%2F7/HBA1C/"));
  EXPECT_EQ(text(u"trendAnalyte"_s), u"HbA1c (HBA1C)"_s);
  EXPECT_EQ(text(u"trendPatient"_s), u"Patient: Ahmed Ali • Unit: %"_s);
  QStringList values;
  for (auto* label : window.findChildren<QLabel*>(u"trendStatValue"_s)) values << label->text();
  // The reply carries no statistics, so each of the four labels reads "null" and the order in
  // which they are found does not matter.
  EXPECT_EQ(values, (QStringList{u"null"_s, u"null"_s, u"null"_s, u"null"_s}));
  const QList<QWidget*> points = window.findChildren<QWidget*>(u"trendPoint"_s);
  ASSERT_EQ(points.size(), 2);
  EXPECT_EQ(points[0]->findChild<QLabel*>(u"trendPointValue"_s)->text(), u"7.2 %"_s);
  EXPECT_NE(points[0]->findChild<QLabel*>(u"trendFlagAbnormal"_s), nullptr);
  // The second point lacks a date, which is shown as "null" and not as the dashes of the
  // centrifuge screen. Its flag is the text "true", so the point counts as normal.
  EXPECT_EQ(points[1]->findChild<QLabel*>(u"trendPointDate"_s)->text(), u"Date: null"_s);
  EXPECT_NE(points[1]->findChild<QLabel*>(u"trendFlagNormal"_s), nullptr);
}

TEST_F(WorkflowScreensTest, NoPointsOrAServerErrorShowTheNoDataText) {
  const ServerJson timeline = {{{"value", 1}}};
  // The first three replies all list a point, yet a count of 0, 0.0 or none still means no data:
  // the count decides, not the timeline. The server error ends in the same text, with nothing on
  // the message bar.
  const std::vector<Reply> replies{
      Reply::json(200, {{"datapoints_count", 0}, {"timeline", timeline}}),
      Reply::json(200, {{"datapoints_count", 0.0}, {"timeline", timeline}}),
      Reply::json(200, {{"timeline", timeline}}), Reply::error(500, u"down"_s)};
  for (const Reply& reply : replies) {
    server.on("GET", u"/api/lis/patient/trends/9/GLU/"_s, reply);
    auto* screen = place(new AnalyteTrendScreen(repository(), u"9"_s, u"GLU"_s, &window));
    EXPECT_EQ(text(u"trendEmptyText"_s), u"No historical data found."_s) << reply.body.data();
    EXPECT_TRUE(messages->shown.empty());
    delete screen;
  }
}

// Names run along rows of nine, a letter for the row and a number from 1 for the column. Index 80
// is 8 * 9 + 8, so the ninth row and ninth column: I9.
TEST(BiobankGrid, EightyOneCellsNamedRowByRow) {
  EXPECT_EQ(biobankPositionName(0), u"A1"_s);
  EXPECT_EQ(biobankPositionName(8), u"A9"_s);
  EXPECT_EQ(biobankPositionName(9), u"B1"_s);
  EXPECT_EQ(biobankPositionName(80), u"I9"_s);
  BiobankGrid grid;
  // Nine cells of 40 pixels and eight gaps of 6 make a width of 408, at which the cells come out
  // at exactly 40.
  grid.resize(9 * 40 + 8 * 6, grid.heightForWidth(9 * 40 + 8 * 6));
  grid.show();
  // Lets pending layout work run before the geometry is read.
  QCoreApplication::processEvents();
  const QList<QLabel*> cells = grid.findChildren<QLabel*>(u"biobankCell"_s);
  ASSERT_EQ(cells.size(), 81);
  EXPECT_EQ(cells.front()->text(), u"A1"_s);
  EXPECT_EQ(cells.back()->text(), u"I9"_s);
  // One step is 40 + 6 = 46 pixels: cell 8 ends the first row at x = 368, and cell 9 starts the
  // second row at y = 46.
  EXPECT_EQ(cells[8]->geometry(), QRect(8 * 46, 0, 40, 40));
  EXPECT_EQ(cells[9]->geometry(), QRect(0, 46, 40, 40));
}

}  // namespace
}  // namespace hc
