/*
 * Opens bottom sheets over a small page and checks their geometry, focus, ways of closing and
 * lifetime. A sheet is opened from a widget of the page, takes the content it is given into a
 * panel, and ends either with a result, through closeWith, or by being dismissed. Focus then
 * returns to the field that had it, and the sheet object is deleted later from the event loop. The
 * tests therefore hold sheets in a QPointer and flush deletions before expecting it to be null.
 */
#include "shell/widgets/ui/bottom_sheet.h"

#include "widget_test_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// A small form as feature dialogs build them: two fields and a save button
// that closes the sheet with the first field's text.
class SampleForm : public QWidget {
 public:
  // The button passes the form itself to closeWith, which finds the sheet around it, so the form
  // never needs a pointer to its sheet.
  SampleForm() {
    auto* column = new QVBoxLayout(this);
    first = new QLineEdit(this);
    first->setObjectName(u"first"_s);
    second = new QLineEdit(this);
    second->setObjectName(u"second"_s);
    save = new QPushButton(u"Save"_s, this);
    save->setObjectName(u"save"_s);
    column->addWidget(first);
    column->addWidget(second);
    column->addWidget(save);
    connect(save, &QPushButton::clicked, this,
            [this] { BottomSheet::closeWith(this, first->text()); });
  }
  // Fixed so that panel heights can be stated exactly: the 180 here returns in the height table
  // and as the resting position of the animated sheet.
  QSize sizeHint() const override { return QSize(400, 180); }
  QLineEdit* first;
  QLineEdit* second;
  QPushButton* save;
};

class BottomSheetTest : public test::WidgetTest {
 protected:
  // The 800 x 640 size is the basis of the pixel values below. The page field takes focus last,
  // once the window is active, because the tests expect focus to come back to it.
  void SetUp() override {
    WidgetTest::SetUp();
    window.resize(800, 640);
    auto* column = new QVBoxLayout(&window);
    pageField = new QLineEdit(&window);
    pageField->setObjectName(u"pageField"_s);
    column->addWidget(pageField);
    column->addStretch();
    showActive(window);
    pageField->setFocus();
  }

  // Where the dimmed page shows, outside the panel.
  static QPoint outside(BottomSheet* sheet) { return QPoint(sheet->width() / 2, 10); }

  QWidget window;
  QLineEdit* pageField = nullptr;
};

TEST_F(BottomSheetTest, SheetRisesOverTheDimmedPageAndReturnsItsResult) {
  auto* form = new SampleForm;
  // QPointer turns null when the sheet is destroyed, which is how the end of the test sees that it
  // has gone.
  QPointer<BottomSheet> sheet = BottomSheet::open(pageField, form);
  ASSERT_NE(sheet, nullptr);
  QVariant result;
  int closed = 0;
  QObject::connect(sheet, &BottomSheet::accepted, &window,
                   [&result](const QVariant& v) { result = v; });
  QObject::connect(sheet, &BottomSheet::closed, &window, [&closed] { ++closed; });

  // Covers the window; the panel sits on the bottom edge, centred, at most 640 wide.
  EXPECT_EQ(sheet->geometry(), window.rect());
  const QRect panel = sheet->panel()->geometry();
  // QRect::bottom() is top + height - 1, so a panel resting on the lower edge of a 640 high window
  // ends at 639.
  EXPECT_EQ(panel.bottom(), window.height() - 1);
  EXPECT_EQ(panel.width(), 640);
  // (800 - 640) / 2 = 80 on either side.
  EXPECT_EQ(panel.left(), 80);
  EXPECT_EQ(panel.height(), 180);
  // The page is dimmed.
  const QImage shot = window.grab().toImage();
  EXPECT_LT(QColor(shot.pixel(outside(sheet))).lightness(),
            QColor(window.palette().window().color()).lightness());

  // Focus moves into the sheet, Tab stays inside it.
  EXPECT_EQ(QApplication::focusWidget(), form->first);
  QTest::keyClick(form->first, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), form->second);
  QTest::keyClick(form->second, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), form->save);
  // From the last control Tab wraps to the first, and Backtab wraps the other way; focus must not
  // escape to the page field behind the sheet.
  QTest::keyClick(form->save, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), form->first);
  QTest::keyClick(form->first, Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), form->save);

  QTest::keyClicks(form->first, u"Ward 3"_s);
  QTest::mouseClick(form->save, Qt::LeftButton);
  EXPECT_EQ(result.toString(), u"Ward 3"_s);
  // An accepted sheet also emits closed, and just once.
  EXPECT_EQ(closed, 1);
  // Focus goes back to the page, and the sheet goes away.
  EXPECT_EQ(QApplication::focusWidget(), pageField);
  // Closing only schedules the deletion, so the pointer stays set until the pending deletes are
  // run.
  flushDeletes();
  EXPECT_TRUE(sheet.isNull());
}

TEST_F(BottomSheetTest, ClickOutsideAndEscapeDismissUnlessForbidden) {
  // All four pairs are run: a click or Escape, each on a sheet that allows dismissal and on one
  // that forbids it.
  for (const bool dismissible : {true, false}) {
    for (const bool byEscape : {false, true}) {
      SCOPED_TRACE(dismissible ? (byEscape ? "escape" : "click")
                               : (byEscape ? "escape, forbidden" : "click, forbidden"));
      SheetOptions options;
      options.dismissible = dismissible;
      QPointer<BottomSheet> sheet = BottomSheet::open(pageField, new SampleForm, options);
      int dismissed = 0, accepted = 0;
      QObject::connect(sheet, &BottomSheet::dismissed, &window, [&dismissed] { ++dismissed; });
      QObject::connect(sheet, &BottomSheet::accepted, &window, [&accepted] { ++accepted; });
      if (byEscape) {
        // The key goes to the focused field, so the sheet must also react to an Escape typed while
        // a form control has focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      } else {
        QTest::mouseClick(sheet, Qt::LeftButton, {}, outside(sheet));
      }
      // A click inside the panel never dismisses.
      if (sheet && sheet->isOpen()) {
        // Reached only while the sheet is still open, which in a passing run means the two
        // forbidden cases. The point (5, 5) is in the panel's own coordinates.
        QTest::mouseClick(sheet->panel(), Qt::LeftButton, {}, QPoint(5, 5));
      }
      EXPECT_EQ(dismissed, dismissible ? 1 : 0);
      EXPECT_EQ(accepted, 0);
      // The option blocks the user's ways out, not a call to dismiss(). Closing here lets the next
      // round start with no sheet and with focus on the page field.
      if (sheet && sheet->isOpen()) sheet->dismiss();
      flushDeletes();
      EXPECT_TRUE(sheet.isNull());
      EXPECT_EQ(QApplication::focusWidget(), pageField);
    }
  }
}

TEST_F(BottomSheetTest, HeightRules) {
  // Taller than the window, so the height limit decides and not the content.
  auto tall = [] {
    auto* w = new QWidget;
    w->setMinimumHeight(2000);
    return w;
  };
  auto notScrollControlled = [] {
    SheetOptions o;
    o.scrollControlled = false;
    return o;
  };
  auto seventyPercent = [] {
    SheetOptions o;
    o.heightFactor = 0.7;
    return o;
  };
  // With a window height of 640, the limit without scroll control is 640 * 9 / 16 = 360 and the
  // fixed fraction is 640 * 0.7 = 448. The fraction is a height, not a maximum: the form asks for
  // 180 and still gets 448.
  const struct {
    const char* name;
    SheetOptions options;
    std::function<QWidget*()> content;
    int height;
  } cases[] = {
      {"preferred height", {}, [] { return new SampleForm; }, 180},
      {"scroll-controlled, tall content: full height", {}, tall, 640},
      {"not scroll-controlled: at most 9/16", notScrollControlled(), tall, 360},
      {"fixed fraction", seventyPercent(), [] { return new SampleForm; }, 448},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Content is built by a function for each case because every sheet needs a fresh widget.
    QPointer<BottomSheet> sheet = BottomSheet::open(pageField, c.content(), c.options);
    EXPECT_EQ(sheet->panel()->height(), c.height);
    EXPECT_EQ(sheet->panel()->geometry().bottom(), window.height() - 1);
    sheet->dismiss();
    flushDeletes();
  }
  // The sheet follows the window's size.
  QPointer<BottomSheet> sheet = BottomSheet::open(pageField, new SampleForm, seventyPercent());
  window.resize(500, 400);
  // Lets pending resize and layout events run before the geometry is read.
  QApplication::processEvents();
  EXPECT_EQ(sheet->geometry(), window.rect());
  // 400 * 0.7 = 280, which puts the top at 400 - 280 = 120. At 500 the window is narrower than the
  // 640 maximum, so the panel fills the width from 0.
  EXPECT_EQ(sheet->panel()->geometry(), QRect(0, 120, 500, 280));
  sheet->dismiss();
}

TEST_F(BottomSheetTest, SheetsStackAndCloseInOrder) {
  auto* outerForm = new SampleForm;
  QPointer<BottomSheet> outer = BottomSheet::open(pageField, outerForm);
  outerForm->second->setFocus();
  // Opened from a field inside the outer sheet, so closing the inner one must return focus there
  // and not to the page. One Escape closes one sheet, the innermost first.
  QPointer<BottomSheet> inner = BottomSheet::open(outerForm->second, new SampleForm);
  EXPECT_TRUE(inner->isAncestorOf(QApplication::focusWidget()));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(inner->isOpen());
  EXPECT_TRUE(outer->isOpen());
  EXPECT_EQ(QApplication::focusWidget(), outerForm->second);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(outer->isOpen());
  EXPECT_EQ(QApplication::focusWidget(), pageField);
}

TEST_F(BottomSheetTest, AnimatedSheetSlidesUpAndAway) {
  BottomSheet::setAnimationDuration(120);
  QPointer<BottomSheet> sheet = BottomSheet::open(pageField, new SampleForm);
  // The resting top is 640 - 180 = 460; a larger y means the panel is still below it.
  EXPECT_GT(sheet->panel()->y(), window.height() - 180);  // still rising
  EXPECT_TRUE(test::waitUntil([&] { return sheet->panel()->y() == window.height() - 180; }));
  sheet->dismiss();
  // The sheet outlives dismiss() while it slides away, so deletions are flushed on every poll
  // until the pointer clears.
  EXPECT_TRUE(test::waitUntil([&] {
    flushDeletes();
    return sheet.isNull();
  }));
}

}  // namespace
}  // namespace hc
