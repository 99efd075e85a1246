// The ward map's blueprint: how beds fall into ward blocks, which drops a
// cell takes, a transfer dragged from one bed to another as a nurse would
// (refused drops, a source without admission, cancel, confirm and the
// outcome it reports), and the zoom buttons.

#include "ward_map_fixture.h"

#include "features/inpatient/state/ward_blueprint.h"
#include "features/inpatient/ui/ward_blueprint_view.h"

#include "shell/widgets/ui/centred_dialog.h"

#include <QMouseEvent>
#include <QToolButton>

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;
using test::Reply;

const QString kTransferPath = u"/api/hospital/beds/transfer-patient/"_s;

TEST(WardBlueprintGroups, BedsFallIntoBlocksByWardAndFloorInFirstSeenOrder) {
  // Lays the extra fields over a row that has just an id and a status, so a bed can leave out its
  // ward or floor.
  auto bed = [](int id, const char* status, Json more) {
    Json row{{"id", id}, {"status", status}};
    row.update(more);
    return bedFromJson(row);
  };
  const std::vector<Bed> beds{
      bed(1, "occupied", {{"ward_name", "Ward A"}, {"floor", "2nd Floor"}}),
      bed(2, "available", {{"ward_name", "Ward A"}, {"floor", "1st Floor"}}),
      bed(3, "cleaning", Json::object()),  // no ward, no floor: the record's defaults
      bed(4, "available", {{"ward_name", "Ward A"}, {"floor", "2nd Floor"}}),
      bed(5, "reserved", {{"ward_name", "Ward A"}, {"floor", "2nd Floor"}}),
  };
  const std::vector<WardBlueprintGroup> groups = wardBlueprintGroups(beds);
  QStringList labels;
  QStringList chips;
  for (const WardBlueprintGroup& group : groups) {
    labels << group.label;
    chips << occupancyChipText(group);
  }
  // Beds 1, 2 and 3 each open a block, in that order. Beds 4 and 5 share ward and floor with bed 1
  // and join its block, although other blocks were opened in between.
  EXPECT_EQ(labels,
            (QStringList{u"Ward A • 2nd Floor"_s, u"Ward A • 1st Floor"_s, u"Ward • 1st Floor"_s}));
  // The first block holds beds 1, 4 and 5, and only bed 1 is occupied, hence 1/3. A reserved bed
  // or one being cleaned counts in the total but not as occupied.
  EXPECT_EQ(chips, (QStringList{u"1/3 Occupied"_s, u"0/1 Occupied"_s, u"0/1 Occupied"_s}));
  ASSERT_EQ(groups[0].beds.size(), 3u);
  EXPECT_EQ(groups[0].beds[1].id, 4) << "beds keep their order inside a block";
}

// Drives the blueprint with hand-made mouse events, so that a test can look at the view in the
// middle of a drag.
class WardBlueprintTest : public test::WardMapFixture {
 protected:
  WardBlueprintView* openBlueprint() {
    // Events are processed after opening, so that the view is laid out before a test asks for cell
    // positions.
    openMap(1280, WardMapViewMode::architecturalBlueprint);
    QCoreApplication::processEvents();
    WardBlueprintView* view = screen->blueprint();
    EXPECT_TRUE(view->isVisible());
    return view;
  }
  // `button` is the one that changed and `held` are those still down afterwards: a move changes
  // none but holds the left one, and a release holds none.
  static void mouse(QWidget* view, QEvent::Type type, const QPointF& at, Qt::MouseButton button,
                    Qt::MouseButtons held) {
    QMouseEvent event(type, at, view->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
  }
  // Drags bed `from` onto bed `to` and drops it; answers the drop-hover bed
  // seen just before the drop.
  std::optional<qint64> drag(qint64 from, qint64 to) {
    WardBlueprintView* view = screen->blueprint();
    const QPointF start = view->cellRect(from).center();
    const QPointF end = view->cellRect(to).center();
    mouse(view, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // A first move of 30 pixels turns the press into a drag before the pointer jumps to the
    // target.
    mouse(view, QEvent::MouseMove, start + QPointF(30, 0), Qt::NoButton, Qt::LeftButton);
    mouse(view, QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
    // Hover and label are read before the release, because the release ends the drag.
    const std::optional<qint64> hover = view->dropHoverBedId();
    dragText = view->dragText();
    mouse(view, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    // Lets a confirmation opened by the drop appear before the caller looks for it.
    QCoreApplication::processEvents();
    return hover;
  }
  // Searches from the top-level window and gives null when no confirmation exists, which the tests
  // use as the sign of a drop that did nothing.
  BedTransferConfirmDialog* confirmation() const {
    return screen->window()->findChild<BedTransferConfirmDialog*>();
  }

  // The label of the latest drag, kept because it has to be read before the drop.
  QString dragText;
};

// Drops bed 1 on itself and on each bed that is not available, then a bed without an admission on
// a free one. None of these may open a confirmation or send a request.
TEST_F(WardBlueprintTest, OnlyAnotherAvailableBedTakesTheDrop) {
  openBlueprint();
  // Bed 1: occupied, admission 501. 2 free, 3 cleaning, 4 reserved, 5 occupied.
  for (const qint64 target : {1, 3, 4, 5}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(drag(1, target), std::nullopt) << "no drop-hover look";
    EXPECT_EQ(confirmation(), nullptr);
  }
  // Bed 5 is occupied without an admission: it drags, but its drop does nothing.
  EXPECT_EQ(drag(5, 2), 2);
  // The free bed showed its hover and the label named the patient, so the drag itself worked. The
  // drop stops there because there is no admission to transfer.
  EXPECT_EQ(dragText, u"Transfer: Ali Saleh"_s);
  EXPECT_EQ(confirmation(), nullptr);
  EXPECT_EQ(requests("POST", kTransferPath), 0);
  EXPECT_EQ(screen->selectedBed(), std::nullopt) << "a drag is no tap";

  // A tap opens the bed's panel.
  WardBlueprintView* view = screen->blueprint();
  // Set up before the tap, so that a telemetry request from the opened panel finds an answer.
  server.on("GET", u"/api/hospital/beds/2/telemetry/"_s, Reply::success(Json::object()));
  const QPointF free = view->cellRect(2).center();
  // Press and release at the same point with no move between them make a tap.
  mouse(view, QEvent::MouseButtonPress, free, Qt::LeftButton, Qt::LeftButton);
  mouse(view, QEvent::MouseButtonRelease, free, Qt::LeftButton, Qt::NoButton);
  ASSERT_TRUE(screen->selectedBed().has_value());
  EXPECT_EQ(screen->selectedBed()->id, 2);
}

// Makes the same drop twice, cancelled first and confirmed second, so the single request found at
// the end can come only from the confirmed one.
TEST_F(WardBlueprintTest, ConfirmedDropTransfersReloadsAndTellsTheOutcome) {
  server.on("POST", kTransferPath, Reply::success(Json::object(), u"Patient transferred."_s));
  openBlueprint();
  EXPECT_EQ(drag(1, 2), 2);
  EXPECT_EQ(dragText, u"Transfer: Mona Hassan"_s);
  ASSERT_NE(confirmation(), nullptr);
  EXPECT_EQ(BedTransferConfirmDialog::questionText(boardBed(1), boardBed(2), false),
            u"Transfer patient (Mona Hassan) from Bed ICU-1 to Bed A-2?\n\nStay hours will be "
            u"computed automatically and source bed flagged for sanitization."_s);
  click(child<QPushButton>(confirmation(), "transferCancel"));
  // The cancelled dialog may still be waiting for its deletion and would then be found as a child,
  // so pending deletions are carried out first.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(confirmation(), nullptr);
  EXPECT_EQ(requests("POST", kTransferPath), 0);
  EXPECT_TRUE(device->reasons.isEmpty()) << "nothing asked after a cancel";

  // Taken after the cancelled drop, so a higher count later on belongs to the confirmed transfer.
  const qsizetype loadsBefore = statsLoads();
  std::optional<bool> finished;
  // The transfer runs on after the click, so the test waits for this signal before it looks at the
  // requests.
  QObject::connect(screen->blueprint(), &WardBlueprintView::transferFinished, screen,
                   [&finished](bool moved) { finished = moved; });
  ASSERT_EQ(drag(1, 2), 2);
  ASSERT_NE(confirmation(), nullptr);
  click(child<QPushButton>(confirmation(), "transferExecute"));
  ASSERT_TRUE(test::waitUntil([&finished] { return finished.has_value(); }));
  EXPECT_TRUE(*finished);
  const auto posts = server.received("POST", kTransferPath);
  ASSERT_EQ(posts.size(), 1);
  EXPECT_EQ(posts[0].json()["admission_id"], 501);
  EXPECT_EQ(posts[0].json()["target_bed_id"], 2);
  EXPECT_GT(statsLoads(), loadsBefore) << "the board reloaded";
  // The bar shows the app's own wording, not the "Patient transferred." that the server sent.
  EXPECT_EQ(messages->last().text, u"Patient transfer requested."_s);
  EXPECT_FALSE(board.state().successMessage) << "the board's text is shown once";
}

TEST_F(WardBlueprintTest, ZoomButtonsScaleAboutTheOriginAndResetToIdentity) {
  WardBlueprintView* view = openBlueprint();
  for (int i = 0; i < 3; ++i) click(child<QToolButton>(view, "zoom_in"));
  // Each click multiplies the scale by 1.25, and 1.25 × 1.25 × 1.25 is 1.953125. These values are
  // exact in binary, and both axes must agree.
  EXPECT_DOUBLE_EQ(view->zoomTransform().m11(), 1.953125);
  EXPECT_DOUBLE_EQ(view->zoomTransform().m22(), 1.953125);
  EXPECT_DOUBLE_EQ(view->zoomTransform().dx(), 0.0) << "the canvas origin stays";
  // Each of the three clicks gives one haptic.
  EXPECT_EQ(haptics->played.size(), 3u);
  click(child<QToolButton>(view, "zoom_out"));
  // One step out divides by 1.25 again, which leaves 1.5625, the scale after two steps in.
  EXPECT_DOUBLE_EQ(view->zoomTransform().m11(), 1.5625);
  // The zoom survives a switch to the matrix and back.
  screen->setViewMode(WardMapViewMode::tacticalMatrix);
  screen->setViewMode(WardMapViewMode::architecturalBlueprint);
  EXPECT_DOUBLE_EQ(screen->blueprint()->zoomTransform().m11(), 1.5625);
  click(child<QToolButton>(view, "zoom_reset"));
  EXPECT_TRUE(view->zoomTransform().isIdentity());
  // The buttons sit at the bottom right in both languages.
  for (const char* language : {"ar", "en"}) {
    // Arabic runs from right to left, which would normally mirror a layout; the buttons must stay
    // on the right all the same.
    setLanguage(language);
    QCoreApplication::processEvents();
    const QRect reset = child<QToolButton>(view, "zoom_reset")->geometry();
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1: in a view 1000
    // wide, a right() of 975 leaves a gap of 24. The same goes for bottom().
    EXPECT_EQ(view->width() - reset.right() - 1, 24) << language;
    EXPECT_EQ(view->height() - reset.bottom() - 1, 24) << language;
  }
}

}  // namespace
}  // namespace hc
