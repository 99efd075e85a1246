// Picking a day and a time: what a screen asks for (through the test double)
// and the application's dialogs driven from the keyboard.

#include "shell/widgets/date_time_picker.h"
#include "shell/widgets/ui/centred_dialog.h"
#include "shell/widgets/ui/date_time_pickers.h"

#include "core/async.h"
#include "support/fake_clock.h"
#include "support/fake_date_time_picker.h"
#include "widget_test_fixture.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Drives the coroutine pickers from ordinary test code. Each start method launches a task that
// waits for the user's answer, then stores it in a member and sets the matching done flag. The
// test meanwhile presses keys or queues answers, and calls settle() before it reads those members.
class DateTimePickerTest : public test::WidgetTest {
 protected:
  // Starts pickDate over `window` and leaves it waiting for the user.
  void startPickDate(QDate initial, QDate first, QDate last) {
    // The task suspends at co_await, so launch returns with the dialog still open. The done flag
    // is set after the result, so a true flag means the result has been written.
    launch([this, initial, first, last]() -> QCoro::Task<> {
      pickedDate = co_await pickDate(&window, initial, first, last);
      dateDone = true;
    });
    // Gives the dialog a chance to appear and take focus before the test looks for its panel.
    QCoreApplication::processEvents();
  }
  void startPickRange(QDate start, QDate end, QDate first, QDate last) {
    launch([this, start, end, first, last]() -> QCoro::Task<> {
      pickedRange = co_await pickDateRange(&window, start, end, first, last);
      rangeDone = true;
    });
    QCoreApplication::processEvents();
  }
  void startPickTime(QTime initial) {
    launch([this, initial]() -> QCoro::Task<> {
      pickedTime = co_await pickTime(&window, initial);
      timeDone = true;
    });
    QCoreApplication::processEvents();
  }
  // Several rounds, because handling one event can queue another: closing a dialog resumes the
  // waiting task, which then writes the result.
  void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  // Fixes "now" at 15 January 2026, 09:41, the source of the today and current-time defaults
  // expected below. The clock is declared before the scope that uses it, so it is also destroyed
  // after it.
  test::FakeClock clock{QDateTime(QDate(2026, 1, 15), QTime(9, 41), Qt::LocalTime)};
  test::ScopedAppClock scopedClock{clock};
  QWidget window;
  // An empty optional means both "not answered yet" and "cancelled"; the done flags below tell the
  // two apart.
  std::optional<QDate> pickedDate;
  std::optional<QTime> pickedTime;
  std::optional<DateRange> pickedRange;
  bool dateDone = false;
  bool rangeDone = false;
  bool timeDone = false;
};

// With the test double in place no dialog opens: it records each request and answers from its
// queues. What is checked is the request after pickDate and pickTime have tidied it.
TEST_F(DateTimePickerTest, RequestsAreNormalisedBeforeThePickerSeesThem) {
  test::ScopedDateTimePicker picker;
  // Three answers for four cases, the second of them a cancel. The fourth request finds the queue
  // empty, which also counts as a cancel and leaves pickedDate empty at the end.
  picker->dates = {QDate(2026, 1, 10), std::nullopt, QDate(2025, 12, 31)};
  picker->times = {QTime(14, 30)};
  struct Case {
    const char* name;
    QDate initial, first, last;
    DatePickRequest seen;
  };
  const QDate jan1(2026, 1, 1), jan31(2026, 1, 31), today(2026, 1, 15);
  // Swapped bounds are put in order first and the day is clamped afterwards: 1 March against 31..1
  // January becomes 31 January. Null bounds stay null, and a null day becomes the clock's today.
  const Case cases[] = {
      {"inside", QDate(2026, 1, 9), jan1, jan31, {QDate(2026, 1, 9), jan1, jan31}},
      {"before the range", QDate(2025, 6, 1), jan1, jan31, {jan1, jan1, jan31}},
      {"bounds swapped, after", QDate(2026, 3, 1), jan31, jan1, {jan31, jan1, jan31}},
      {"no initial: today", QDate(), QDate(), QDate(), {today, QDate(), QDate()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case so that the count of one and front() refer to this request alone.
    picker->dateRequests.clear();
    startPickDate(c.initial, c.first, c.last);
    settle();
    // Asserted, not merely expected, because front() on an empty vector is undefined.
    ASSERT_EQ(picker->dateRequests.size(), 1u);
    EXPECT_EQ(picker->dateRequests.front(), c.seen);
  }
  // A null time asks for the current one, which the fixed clock makes 09:41.
  startPickTime(QTime());
  settle();
  EXPECT_EQ(picker->timeRequests, std::vector<QTime>{QTime(9, 41)}) << "now, to the minute";
  EXPECT_EQ(pickedTime, QTime(14, 30));
  EXPECT_EQ(pickedDate, std::nullopt) << "answers run out: cancelled";
}

TEST_F(DateTimePickerTest, RangeRequestsKeepBothDaysInsideTheBoundsInOrder) {
  test::ScopedDateTimePicker picker;
  struct Case {
    const char* name;
    QDate start, end, first, last;
    DateRangePickRequest seen;
  };
  const QDate jan1(2026, 1, 1), jan31(2026, 1, 31), today(2026, 1, 15);
  // Both days are clamped one by one: 1 June 2025 rises to 1 January and 1 March 2026 falls to 31
  // January. A reversed pair is swapped, not refused, so 9..5 January is requested as 5..9.
  const Case cases[] = {
      {"inside",
       QDate(2026, 1, 5),
       QDate(2026, 1, 9),
       jan1,
       jan31,
       {{QDate(2026, 1, 5), QDate(2026, 1, 9)}, jan1, jan31}},
      {"end before start",
       QDate(2026, 1, 9),
       QDate(2026, 1, 5),
       jan1,
       jan31,
       {{QDate(2026, 1, 5), QDate(2026, 1, 9)}, jan1, jan31}},
      {"both outside",
       QDate(2025, 6, 1),
       QDate(2026, 3, 1),
       jan31,
       jan1,
       {{jan1, jan31}, jan1, jan31}},
      {"no days: today", QDate(), QDate(), QDate(), QDate(), {{today, today}, QDate(), QDate()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    picker->rangeRequests.clear();
    startPickRange(c.start, c.end, c.first, c.last);
    settle();
    ASSERT_EQ(picker->rangeRequests.size(), 1u);
    EXPECT_EQ(picker->rangeRequests.front(), c.seen);
  }
  EXPECT_EQ(pickedRange, std::nullopt) << "no answer queued: cancelled";
  // Queued only now, since the cases above rely on the queue being empty.
  picker->ranges = {DateRange{jan1, today}};
  startPickRange(jan1, today, {}, {});
  settle();
  EXPECT_EQ(pickedRange, (DateRange{jan1, today}));
}

TEST_F(DateTimePickerTest, RangeDialogChoosesTheFirstThenTheLastDayAndNeverEndsBeforeStart) {
  // Fixes the month names in the label and the reading direction, which decides what the arrow
  // keys do.
  setLanguage("en");
  window.resize(600, 640);
  showActive(window);
  startPickRange(QDate(2026, 1, 5), QDate(2026, 1, 9), QDate(2026, 1, 1), QDate(2026, 2, 28));
  auto* panel = window.findChild<DateRangePickerPanel*>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->selectedRange(), (DateRange{QDate(2026, 1, 5), QDate(2026, 1, 9)}));
  EXPECT_EQ(panel->findChild<QLabel*>(u"pickerSelection"_s)->text(),
            u"5 January 2026  \u2794  9 January 2026"_s);

  // The dialog opened with a complete span, so the next chosen day starts a new one and serves as
  // both ends until a last day follows.
  panel->choose(QDate(2026, 1, 20));  // the first day
  EXPECT_EQ(panel->selectedRange(), (DateRange{QDate(2026, 1, 20), QDate(2026, 1, 20)}));
  panel->choose(QDate(2026, 1, 12));  // before it: the first day again
  EXPECT_EQ(panel->selectedRange(), (DateRange{QDate(2026, 1, 12), QDate(2026, 1, 12)}));
  // From the keyboard: the arrows move, Enter chooses the last day.
  QWidget* focus = QApplication::focusWidget();
  ASSERT_TRUE(focus && panel->calendar()->isAncestorOf(focus));
  // Moving the grid's selection does not choose a day. Had it counted, the span 12..12 would be
  // complete and Enter on the 19th would have started a new one.
  panel->calendar()->setSelectedDate(QDate(2026, 1, 12));
  // Down moves one row of the grid, a week: the 12th becomes the 19th.
  QTest::keyClick(focus, Qt::Key_Down);
  QTest::keyClick(focus, Qt::Key_Return);
  EXPECT_EQ(panel->selectedRange(), (DateRange{QDate(2026, 1, 12), QDate(2026, 1, 19)}));
  EXPECT_FALSE(rangeDone) << "Enter chooses a day; OK takes the span";
  QTest::mouseClick(panel->findChild<QPushButton*>(u"pickerOk"_s), Qt::LeftButton);
  settle();
  EXPECT_TRUE(rangeDone);
  EXPECT_EQ(pickedRange, (DateRange{QDate(2026, 1, 12), QDate(2026, 1, 19)}));

  // pickedRange still holds the previous answer, so finding it empty below shows that Escape
  // overwrote it.
  rangeDone = false;
  startPickRange(QDate(2026, 1, 5), QDate(2026, 1, 9), {}, {});
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  settle();
  EXPECT_TRUE(rangeDone);
  EXPECT_EQ(pickedRange, std::nullopt);
}

TEST_F(DateTimePickerTest, DateDialogMovesWithArrowsWithinTheRangeAndPicksOnEnter) {
  setLanguage("en");
  window.resize(600, 600);
  showActive(window);
  startPickDate(QDate(2026, 1, 30), QDate(2026, 1, 1), QDate(2026, 1, 31));
  auto* panel = window.findChild<DatePickerPanel*>();
  ASSERT_NE(panel, nullptr);
  QCalendarWidget* calendar = panel->calendar();
  EXPECT_EQ(calendar->selectedDate(), QDate(2026, 1, 30));
  QWidget* focus = QApplication::focusWidget();
  ASSERT_TRUE(focus && calendar->isAncestorOf(focus)) << "the keyboard starts in the month grid";

  // English is left to right: Right is the next day; the last day stops it.
  QTest::keyClick(focus, Qt::Key_Right);
  QTest::keyClick(focus, Qt::Key_Right);
  EXPECT_EQ(calendar->selectedDate(), QDate(2026, 1, 31));
  EXPECT_EQ(panel->findChild<QLabel*>(u"pickerSelection"_s)->text(),
            u"Saturday, 31 January 2026"_s);
  // A single day needs no second choice, so Enter takes it and closes the dialog, unlike in the
  // range dialog.
  QTest::keyClick(focus, Qt::Key_Return);
  settle();
  EXPECT_TRUE(dateDone);
  EXPECT_EQ(pickedDate, QDate(2026, 1, 31));
  // The closed dialog remains a child of the window until pending deletes run, and findChild would
  // still return it.
  flushDeletes();
  EXPECT_EQ(window.findChild<CentredDialog*>(), nullptr);

  // Escape gives nothing.
  startPickDate(QDate(2026, 1, 5), {}, {});
  // Still true from the first pick. Resetting it after the start works because the new task is
  // waiting on the open dialog.
  dateDone = false;
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  settle();
  EXPECT_TRUE(dateDone);
  EXPECT_EQ(pickedDate, std::nullopt);
}

// No language is set here, unlike in the tests around it, and the dialog is expected to come up in
// Arabic.
TEST_F(DateTimePickerTest, ArabicDialogReadsRightToLeftWithArabicNames) {
  window.resize(600, 600);
  showActive(window);
  startPickDate(QDate(2026, 1, 15), {}, {});
  auto* panel = window.findChild<DatePickerPanel*>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(panel->calendar()->locale().language(), QLocale::Arabic);
  EXPECT_EQ(panel->findChild<QPushButton*>(u"pickerCancel"_s)->text(), u"إلغاء"_s);
  EXPECT_TRUE(panel->findChild<QLabel*>(u"pickerSelection"_s)->text().contains(u"يناير"_s));
  // In Arabic the next day lies to the left.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
  EXPECT_EQ(panel->calendar()->selectedDate(), QDate(2026, 1, 16));
  // Closes the dialog around the panel from code, which must give the caller the same empty answer
  // as Escape.
  CentredDialog::dismissOf(panel);
  settle();
  EXPECT_EQ(pickedDate, std::nullopt);

  // The range dialog's arrows start from its last day too, whatever the
  // locale's first day of the week did to the grid.
  startPickRange(QDate(2026, 1, 5), QDate(2026, 1, 15), {}, {});
  auto* range = window.findChild<DateRangePickerPanel*>();
  ASSERT_NE(range, nullptr);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
  EXPECT_EQ(range->calendar()->selectedDate(), QDate(2026, 1, 16));
  // The opening span was complete, so Enter begins a new one with the 16th as both ends.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(range->selectedRange(), (DateRange{QDate(2026, 1, 16), QDate(2026, 1, 16)}));
  // Ends the waiting task while the window and the members it writes to still exist.
  CentredDialog::dismissOf(range);
  settle();
}

TEST_F(DateTimePickerTest, TimeDialogEditsHoursAndMinutesFromTheKeyboard) {
  setLanguage("en");
  window.resize(600, 600);
  showActive(window);
  startPickTime(QTime(9, 5, 42));
  auto* panel = window.findChild<TimePickerPanel*>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->selectedTime(), QTime(9, 5)) << "seconds dropped";
  QTimeEdit* editor = panel->editor();
  ASSERT_EQ(QApplication::focusWidget(), editor);
  // Up and Down step the section that is current, so it is selected before each key. The hour goes
  // 9 to 10 and the minute 5 to 4, giving 10:04.
  editor->setSelectedSection(QDateTimeEdit::HourSection);
  QTest::keyClick(editor, Qt::Key_Up);
  editor->setSelectedSection(QDateTimeEdit::MinuteSection);
  QTest::keyClick(editor, Qt::Key_Down);
  // Enter inside the editor accepts the time without a click on OK.
  QTest::keyClick(editor, Qt::Key_Return);
  settle();
  EXPECT_TRUE(timeDone);
  EXPECT_EQ(pickedTime, QTime(10, 4));
}

}  // namespace
}  // namespace hc
