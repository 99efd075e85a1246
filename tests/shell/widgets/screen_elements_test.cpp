/*
 * Exercises the visual building blocks of the screens: cards, lists, loading placeholders, logos,
 * badges and background painters. The widget cases mostly show a widget, send it pointer or key
 * input and then read back its state, geometry or pixels, while the painter and policy-expiry
 * cases largely compare returned values. Animated values are made repeatable by setting the
 * duration to zero, switching the animation off or waiting for an end value. The insurance card
 * takes its time from a fake clock, so expiry doesn't depend on the day the tests run. The logo
 * case changes the current edition profile for its duration and resets it at the end.
 */
#include "shell/widgets/ui/app_card.h"
#include "shell/widgets/ui/edition_logo.h"
#include "shell/widgets/ui/icon_label_badge.h"
#include "shell/widgets/ui/insurance_card.h"
#include "shell/widgets/ui/round_icon_action.h"
#include "shell/widgets/ui/screen_painters.h"
#include "shell/widgets/ui/separated_list_view.h"
#include "shell/widgets/ui/skeleton_list_loader.h"
#include "widget_test_fixture.h"

#include "core/edition_profile.h"
#include "support/fake_clock.h"

#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

class ScreenElementsTest : public test::WidgetTest {};

TEST_F(ScreenElementsTest, CardLiftsUnderThePointerAndTapsOnlyWithAnAction) {
  QWidget page;
  page.resize(300, 200);
  auto* column = new QVBoxLayout(&page);
  column->setContentsMargins(20, 20, 20, 20);
  auto* card = new AppCard(new QLabel(u"Ward A"_s));
  // With no duration the hover progress can be read as 1.0 straight after the mouse move.
  card->setAnimationDuration(0);
  column->addWidget(card);
  column->addStretch();
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

  // Without an action: arrow cursor, lifts, a click does nothing.
  EXPECT_EQ(card->cursor().shape(), Qt::ArrowCursor);
  // Counts the tapped signal, apart from the callback counted further down, because the card has
  // to keep both silent or run both.
  int taps = 0;
  QObject::connect(card, &AppCard::tapped, card, [&taps] { ++taps; });
  QTest::mouseMove(card, card->rect().center());
  EXPECT_TRUE(card->isHovered());
  EXPECT_EQ(card->hoverProgress(), 1.0);
  QTest::mouseClick(card, Qt::LeftButton);
  EXPECT_EQ(taps, 0);

  // With one: the pointing hand, a click and Enter run it.
  int actions = 0;
  card->setOnTap([&actions] { ++actions; });
  EXPECT_EQ(card->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(card, Qt::LeftButton);
  card->setFocus();
  QTest::keyClick(card, Qt::Key_Return);
  // One click and one Return make two, and the signal count matches because tapped fires together
  // with the callback. The click made before an action was set has added nothing.
  EXPECT_EQ(actions, 2);
  EXPECT_EQ(taps, 2);

  // The 20 pixel margins leave x = 5 on the bare page, so the pointer leaves the card without
  // leaving the window.
  QTest::mouseMove(&page, QPoint(5, 190));
  EXPECT_FALSE(card->isHovered());
}

TEST_F(ScreenElementsTest, CardLooksFollowTheTable) {
  AppCard card;
  const Theme& theme = currentTheme();
  // lookAt() takes the hover progress, 0.0 at rest and 1.0 fully lifted, so both ends can be
  // checked without showing the card or sending events.
  const AppCard::Look rest = card.lookAt(0.0);
  const AppCard::Look hover = card.lookAt(1.0);
  EXPECT_EQ(rest.lift, 0.0);
  EXPECT_EQ(rest.scale, 1.0);
  EXPECT_EQ(rest.borderWidth, 1.0);
  EXPECT_EQ(rest.border, withOpacity(theme.colors.faintOutline, theme.isDark() ? 0.2 : 0.6));
  EXPECT_EQ(hover.lift, 6.0);
  // Compared with a tolerance because 1.01 has no exact binary form; the neighbouring values such
  // as 1.5 and 6.0 do.
  EXPECT_DOUBLE_EQ(hover.scale, 1.01);
  EXPECT_EQ(hover.borderWidth, 1.5);
  EXPECT_EQ(hover.border, withOpacity(theme.colors.primary, 0.5));
  EXPECT_EQ(card.effectiveColor(), theme.colors.surface);
  EXPECT_EQ(card.effectiveBorderRadius(), CornerRadii::all(16));
}

TEST_F(ScreenElementsTest, CardHoverReversesFromWhereItStands) {
  AppCard card(new QLabel(u"x"_s));
  card.resize(120, 60);
  card.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
  // Enter and leave are sent by hand, which makes the hover change at a known moment wherever the
  // real pointer is.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QCoreApplication::sendEvent(&card, &enter);
  EXPECT_TRUE(card.isHovered());
  // Lets the animation run for a while. No particular progress is expected, since the time that
  // really passes varies.
  QTest::qWait(30);
  const double reached = card.hoverProgress();
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&card, &leave);
  // The way back starts where the way up stood, without a jump.
  EXPECT_FALSE(card.isHovered());
  // An exact comparison works here because sendEvent() delivers at once and no event loop runs in
  // between, so no animation tick can move the value.
  EXPECT_EQ(card.hoverProgress(), reached);
  EXPECT_TRUE(test::waitUntil([&card] { return card.hoverProgress() == 0.0; }));
}

TEST_F(ScreenElementsTest, ListHasTwelvePixelGapsAndOnlyItsPadding) {
  // The gaps are listed apart from the count because count - 1 would give -1 for the empty list.
  const struct {
    int count;
    int gaps;
  } cases[] = {{0, 0}, {1, 0}, {3, 2}};
  for (const auto& c : cases) {
    SeparatedListView list;
    // Entries have to stand in their final places before their positions are measured.
    list.setEntryAnimationEnabled(false);
    // Without scrolling the size hint covers the whole content, and the resize below gives the
    // list exactly that height.
    list.setScrollable(false);
    list.setItems(c.count, [](int i) {
      auto* row = new QLabel(u"row %1"_s.arg(i));
      row->setFixedHeight(40);
      return row;
    });
    list.resize(300, list.sizeHint().height());
    list.show();
    QApplication::processEvents();
    EXPECT_EQ(list.builtCount(), c.count);
    // Padding of 16 above and below makes 32, so three rows need 32 + 120 + 24 = 176. An empty
    // list still keeps its 32.
    EXPECT_EQ(list.sizeHint().height(), 32 + 40 * c.count + 12 * c.gaps) << c.count;
    if (c.count == 3) {
      // From one top edge to the next is a 40 pixel row plus a 12 pixel gap.
      EXPECT_EQ(list.itemWidget(1)->mapTo(&list, QPoint(0, 0)).y() -
                    list.itemWidget(0)->mapTo(&list, QPoint(0, 0)).y(),
                52);
      EXPECT_EQ(list.itemWidget(0)->mapTo(&list, QPoint(0, 0)), QPoint(16, 16));
    }
  }
}

TEST_F(ScreenElementsTest, ListBuildsAsItScrollsAndAnimatesOnlyItsFirstAppearance) {
  SeparatedListView list;
  int built = 0;
  auto builder = [&built](int i) {
    ++built;
    auto* row = new QLabel(u"row %1"_s.arg(i));
    row->setFixedHeight(60);
    return row;
  };
  list.setItems(200, builder);
  // Setting the items builds just the first batch, even before the list has a size or is shown.
  // The other rows wait for scrolling.
  EXPECT_EQ(list.builtCount(), SeparatedListView::kBatch);
  list.resize(300, 400);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  EXPECT_TRUE(list.isAnimatingEntries());
  // The effect sits on the wrapper around the row, not on the row that the builder returned, so
  // that is where to look for it.
  EXPECT_NE(list.itemWidget(0)->parentWidget()->graphicsEffect(), nullptr);
  // Switching the animation off ends it at once, with every entry in place.
  list.setEntryAnimationEnabled(false);
  EXPECT_FALSE(list.isAnimatingEntries());
  EXPECT_EQ(list.itemWidget(0)->parentWidget()->graphicsEffect(), nullptr);

  // Jumping to the end makes the list build further rows. Only "more than one batch" is checked,
  // not how many follow a jump.
  list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
  QApplication::processEvents();
  EXPECT_GT(list.builtCount(), SeparatedListView::kBatch);
  EXPECT_FALSE(list.isAnimatingEntries());

  // New data after the first appearance comes in without animation.
  list.setItems(5, builder);
  // The count starts over with the new data instead of adding to the rows built before.
  EXPECT_EQ(list.builtCount(), 5);
  EXPECT_FALSE(list.isAnimatingEntries());
}

TEST_F(ScreenElementsTest, CardBorderReplacesTheRestingOutlineOnly) {
  AppCard card;
  card.setBorder(QColor(0xD6, 0x3B, 0x3B), 2.0);
  EXPECT_EQ(card.lookAt(0.0).border, QColor(0xD6, 0x3B, 0x3B));
  EXPECT_EQ(card.lookAt(0.0).borderWidth, 2.0);
  EXPECT_EQ(card.lookAt(1.0).border, withOpacity(currentTheme().colors.primary, 0.5));
  // Hovering adds 0.5 to whatever the resting width is: 1.0 becomes 1.5 by default, and 2.0
  // becomes 2.5 here. The hover colour stays the theme's.
  EXPECT_EQ(card.lookAt(1.0).borderWidth, 2.5);
  // The width counts only together with a colour, so the 3.0 passed here is ignored and the
  // default 1.0 returns.
  card.setBorder(std::nullopt, 3.0);
  EXPECT_EQ(card.lookAt(0.0).borderWidth, 1.0) << "no colour: the theme's outline again";
}

TEST_F(ScreenElementsTest, UpdatingItemsKeepsTheUnchangedEntries) {
  SeparatedListView list;
  QStringList built;
  // Makes a builder whose rows carry a tag, so the log tells which setItems() or updateItems()
  // call built each row.
  auto builder = [&built](const QString& tag) {
    // The tag is captured by copy because the list may call the builder after the temporary string
    // passed in is gone.
    return [&built, tag](int i) {
      built << u"%1%2"_s.arg(tag).arg(i);
      auto* row = new QLabel(u"%1%2"_s.arg(tag).arg(i));
      row->setFixedHeight(40);
      return row;
    };
  };
  list.setItems(3, builder(u"a"_s));
  QWidget* first = list.itemWidget(0);
  QWidget* second = list.itemWidget(1);
  // Forgets the first three rows, so that the log holds only what the update builds.
  built.clear();

  // Two kept, the third (a progress entry, say) replaced by three new rows.
  list.updateItems(5, builder(u"b"_s), 2);
  EXPECT_EQ(list.itemCount(), 5);
  // Comparing pointers proves that the same widget stayed, not an equal one built again.
  EXPECT_EQ(list.itemWidget(0), first);
  EXPECT_EQ(list.itemWidget(1), second);
  // The builder gets positions in the whole list, so after two kept entries it is called with 2, 3
  // and 4, not from 0.
  EXPECT_EQ(built, (QStringList{u"b2"_s, u"b3"_s, u"b4"_s}));
  EXPECT_EQ(qobject_cast<QLabel*>(list.itemWidget(2))->text(), u"b2"_s);

  // Keeping more than the new count keeps only what still exists.
  built.clear();
  // Four are to be kept but the new count is one, so min(4, 1) = 1 entry stays and the builder
  // isn't called.
  list.updateItems(1, builder(u"c"_s), 4);
  EXPECT_EQ(list.itemCount(), 1);
  EXPECT_EQ(list.itemWidget(0), first);
  EXPECT_TRUE(built.isEmpty());
}

TEST_F(ScreenElementsTest, SkeletonRowsAreFullWidthBoxesOfEightyFive) {
  SkeletonListLoader loader(6);
  loader.resize(360, 700);
  loader.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&loader));
  ASSERT_EQ(loader.itemCount(), 6);
  SkeletonShimmer* first = loader.row(0);
  EXPECT_EQ(first->height(), 85);
  EXPECT_EQ(first->width(), 360 - 32);
  EXPECT_EQ(first->radius(), 12);
  // The 85 pixel row plus a 12 pixel gap.
  EXPECT_EQ(loader.row(1)->mapTo(&loader, QPoint()).y() - first->mapTo(&loader, QPoint()).y(), 97);
  // The sweep moves while shown.
  const double before = first->phase();
  QTest::qWait(50);
  EXPECT_NE(first->phase(), before);
  // The sweep has to stop before the phase is set, or its next step could move the highlight away
  // from 0.5 before the picture is taken.
  loader.setAnimated(false);
  loader.setPhase(0.5);
  const QImage shot = loader.grab().toImage();
  // At phase 0.5 the highlight lies over the middle of the box. The other sample is at x = 4 and
  // nearly the same height, so only the distance along the sweep differs.
  const QPoint middle = first->mapTo(&loader, first->rect().center());
  const QColor base = SkeletonShimmer::baseColor();
  // Far from the highlight band the box has the base colour.
  EXPECT_EQ(QColor(shot.pixel(first->mapTo(&loader, QPoint(4, 42)))), base);
  EXPECT_NE(QColor(shot.pixel(middle)), base);
}

TEST_F(ScreenElementsTest, EditionLogoDefaultsAndFallback) {
  EditionLogo logo(72);
  EXPECT_TRUE(logo.hasIconImage());
  EXPECT_EQ(logo.effectiveBorderRadius(), 18.0);
  EXPECT_EQ(logo.effectiveBackgroundColor(), QColor(255, 255, 255, 31));
  EXPECT_EQ(logo.size(), QSize(72, 72));

  // Both editions are tried because the fallback symbol and its colour follow the current edition
  // profile.
  for (AppFlavor edition : {AppFlavor::veltaris, AppFlavor::telvaLis}) {
    hc::testing::overrideEditionProfile(edition);
    // A path with no image behind it forces the fallback symbol.
    EditionLogo missing(72, nullptr, u":/no/such/icon.png"_s);
    EXPECT_FALSE(missing.hasIconImage());
    // The symbol takes 0.6 of the logo's side: 72 * 0.6 = 43.2.
    EXPECT_DOUBLE_EQ(missing.fallbackSymbolSize(), 43.2);
    EXPECT_EQ(missing.fallbackSymbol(),
              isHospitalEdition() ? u"local_hospital"_s : u"medical_services"_s);
    // The symbol is drawn in the edition's primary colour, centred.
    missing.setBackgroundColor(Qt::white);
    // The white, opaque background replaces the translucent default, so pixels beside the symbol
    // can be compared exactly.
    const QImage shot = missing.grab().toImage();
    const QColor primary = QColor::fromRgba(EditionProfile::current().primaryColor);
    bool found = false;
    // Searches the middle 32 by 32 pixels for one exact match. Where the strokes run depends on
    // the glyph, and smoothed edges have mixed colours, so no single pixel could be named in
    // advance.
    for (int x = 20; x < 52 && !found; ++x) {
      for (int y = 20; y < 52 && !found; ++y) found = QColor(shot.pixel(x, y)) == primary;
    }
    EXPECT_TRUE(found) << flavorName(edition).toStdString();
    // The centred symbol starts at about (72 - 43.2) / 2 = 14.4, so x = 4 shows only background.
    EXPECT_EQ(QColor(shot.pixel(4, 36)), QColor(Qt::white));
  }
  // The override isn't tied to this test's objects, so without the reset later tests would run
  // with the last edition of the loop.
  hc::testing::resetEditionProfile();
}

TEST_F(ScreenElementsTest, RoundIconActionTapsInsideItsCircleOnly) {
  int taps = 0;
  RoundIconAction action(u"call"_s, QColor(0x16, 0xC6, 0x0C), [&taps] { ++taps; });
  showActive(action);
  EXPECT_EQ(action.size(), QSize(40, 40));
  // The fill is the given colour at an alpha of 38 out of 255, about 15 percent.
  EXPECT_EQ(action.fillColor(), QColor(0x16, 0xC6, 0x0C, 38));
  QTest::mouseClick(&action, Qt::LeftButton, {}, QPoint(20, 20));
  // From the centre (20, 20) this point is 19 pixels away both ways, about 26.9 in all, beyond the
  // radius of 20.
  QTest::mouseClick(&action, Qt::LeftButton, {}, QPoint(1, 1));  // a corner, outside the circle
  EXPECT_EQ(taps, 1);
  action.setFocus();
  QTest::keyClick(&action, Qt::Key_Space);
  EXPECT_EQ(taps, 2);
  // An empty action must be checked before it is called; the click below passes by causing no
  // failure.
  RoundIconAction bare(u"chat"_s, Qt::blue, {});
  QTest::mouseClick(&bare, Qt::LeftButton, {}, QPoint(20, 20));  // no action: nothing runs
}

TEST_F(ScreenElementsTest, IconLabelBadgeShowsItsCountAndRunsFromTheStartSide) {
  // Arabic runs right to left and English left to right, so the same badge has to come out
  // mirrored.
  for (const char* language : {"ar", "en"}) {
    setLanguage(language);
    SCOPED_TRACE(language);
    QWidget page;
    page.resize(360, 40);
    // The page is the parent and deletes the badge at the end of each turn of the loop.
    auto* badge =
        new IconLabelBadge(u"Lab Reports"_s, u"biotech"_s, QColor(0x00, 0x88, 0xFE), 0, &page);
    badge->setGeometry(page.rect());
    showActive(page);
    // A count of zero is written out, not hidden.
    EXPECT_EQ(badge->countChip()->text(), u"0"_s);
    EXPECT_EQ(badge->labelPart()->font().weight(), QFont::Bold);
    const int icon = badge->iconPart()->geometry().center().x();
    const int label = badge->labelPart()->geometry().center().x();
    const int chip = badge->countChip()->geometry().center().x();
    if (isArabicUi()) {
      EXPECT_GT(icon, label);
      EXPECT_GT(label, chip);
      // The order alone would also hold for a centred group. This check makes sure that the group
      // sits at the start side.
      EXPECT_GT(icon, page.width() / 2);
    } else {
      EXPECT_LT(icon, label);
      EXPECT_LT(label, chip);
      EXPECT_LT(icon, page.width() / 2);
    }
  }
}

TEST(InsuranceCardTest, APolicyIsActiveUntilTheEndOfItsExpiryDay) {
  // The afternoon hour matters: an expiry of 2026-03-10T00:00:00 is already 17.5 hours past, yet
  // the policy is active because only the days are compared.
  const QDateTime now(QDate(2026, 3, 10), QTime(17, 30));
  struct Case {
    Json expiry;
    bool active;
  };
  // Values that give no date, such as "N/A", an empty text, null or a number, count as not active.
  const std::vector<Case> cases{
      {"2026-03-10", true},   // expires today: still active
      {"2026-03-09", false},  // yesterday
      {"2027-01-31", true},
      {"2026-03-10T00:00:00", true},  // a date and time
      {"2026-03-09T23:59:59", false},
      {"N/A", false},
      {"", false},
      {nullptr, false},
      {20260310, false},  // not a text
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InsuranceCard::isPolicyActive(c.expiry, now), c.active) << c.expiry.dump();
  }
}

TEST_F(ScreenElementsTest, InsuranceCardShowsDefaultsAndItsStatusInTheLanguage) {
  test::FakeClock clock;
  clock.setNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
  auto text = [](const QWidget& card, const char* name) {
    auto* label = card.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->property("fullText").toString() : u"<none>"_s;
  };
  setLanguage("en");
  InsuranceCard bare(Json::object(), nullptr, clock);
  // Without an expiry date the card counts as expired, in line with isPolicyActive().
  EXPECT_FALSE(bare.isActive());
  EXPECT_EQ(bare.findChild<QLabel*>(u"insuranceStatus"_s)->text(), u"EXPIRED"_s);
  EXPECT_EQ(text(bare, "insuranceProvider"), u"Unknown Provider"_s);
  EXPECT_EQ(text(bare, "insurancePolicyNumber"), u"N/A"_s);
  EXPECT_EQ(text(bare, "insuranceCoverage"), u"0%"_s);
  EXPECT_EQ(text(bare, "insuranceValidUntil"), u"N/A"_s);

  // The policy number is a JSON number here and must still appear as text, and the expiry is the
  // fake clock's own day, which still counts as active.
  InsuranceCard card(Json{{"company_name", "Al-Amal"},
                          {"policy_number", 4411},
                          {"coverage_percentage", 80},
                          {"expiry_date", "2026-03-10"}},
                     nullptr, clock);
  EXPECT_TRUE(card.isActive());
  EXPECT_EQ(text(card, "insurancePolicyNumber"), u"4411"_s);
  EXPECT_EQ(text(card, "insuranceCoverage"), u"80%"_s);
  // The card already exists when the language changes, so its labels have to be renewed in place.
  setLanguage("ar");
  EXPECT_EQ(card.findChild<QLabel*>(u"insuranceStatus"_s)->text(), u"نشط"_s);
  EXPECT_EQ(card.findChild<QLabel*>(u"insuranceTitle"_s)->text(), u"التغطية التأمينية"_s);
}

TEST(ScreenPaintersTest, GridAndDotsStopBeforeTheEdge) {
  const std::vector<QLineF> grid = GridBackgroundPainter().lines(QSizeF(100, 100));
  // Lines stand at multiples of 40 below 100. The comparison goes element by element, so the order
  // counts too: vertical lines first, then horizontal ones.
  const std::vector<QLineF> expected = {{0, 0, 0, 100}, {40, 0, 40, 100}, {80, 0, 80, 100},
                                        {0, 0, 100, 0}, {0, 40, 100, 40}, {0, 80, 100, 80}};
  EXPECT_EQ(grid, expected);
  EXPECT_EQ(GridBackgroundPainter::lineColor(), QColor(0x1E, 0x29, 0x3B, 89));

  const std::vector<QPointF> dots = DotGridPainter(Qt::black).dots(QSizeF(64, 32));
  // Dots are 32 apart and a position equal to the size is left out: a width of 64 gives x = 0 and
  // 32, a height of 32 only y = 0.
  EXPECT_EQ(dots, (std::vector<QPointF>{{0, 0}, {32, 0}}));

  QImage image(100, 100, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  GridBackgroundPainter().paint(painter, image.size());
  painter.end();
  // x = 40 lies on a vertical line, while (60, 10) lies between the lines at 40 and 80 and between
  // those at 0 and 40.
  EXPECT_NE(image.pixel(40, 10), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(60, 10), qRgb(255, 255, 255));
}

TEST(ScreenPaintersTest, SignatureStrokesStayApart) {
  const QPointF a(0, 0), b(10, 0), c(20, 20), d(30, 20);
  // The empty entry marks a lifted pen. Neighbouring points are joined only within a stroke, so
  // there is no line from b to c.
  EXPECT_EQ(SignaturePadPainter({a, b, std::nullopt, c, d}).segments(),
            (std::vector<QLineF>{{a, b}, {c, d}}));
  EXPECT_TRUE(SignaturePadPainter({a}).segments().empty());
  // Two strokes of one point each: a line needs two neighbouring points, so neither gives one.
  EXPECT_TRUE(SignaturePadPainter({a, std::nullopt, b}).segments().empty());
}

}  // namespace
}  // namespace hc
