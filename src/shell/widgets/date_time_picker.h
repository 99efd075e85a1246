#pragma once
// Picking a calendar day or a time of day.
//
// Screens call pickDate, pickDateRange and pickTime and never build a
// calendar dialog of their own, so tests answer through tests/support/fake_date_time_picker.h:
//
//   QPointer<AdmissionForm> self(this);
//   const std::optional<QDate> day =
//       co_await pickDate(this, admissionDate_, QDate(2020, 1, 1), todayOnThisMachine());
//   if (!self || !day) co_return;                       // cancelled
//   admissionDate_ = *day;                              // send as day->toString(Qt::ISODate)
//
// The application's picker opens a dialog over the window: the month grid
// with the current language's month and day names and digits (Arabic right
// to left), arrows, Page Up and Page Down to move, Enter or the OK button to
// pick, Escape or Cancel to give up. The range dialog shows the same grid:
// a click (or Enter) on a day chooses the first day, the next on a later day
// the last one (a day before the first starts again from it), and OK takes
// the days chosen. The time dialog edits hours and minutes on a 24-hour
// clock.
//
// A date is a calendar day (QDate): it carries no time and no time zone, so
// it never moves by a day between the screen and the server. Build one from
// a stored text with QDate::fromString(text, Qt::ISODate), never through
// QDateTime and UTC.

#include <QDate>
#include <QTime>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QWidget;

namespace hc {

struct DatePickRequest {
  QDate initial;  // shown and selected first; within [first, last]
  QDate first;    // the earliest day that can be picked
  QDate last;     // the latest day that can be picked

  bool operator==(const DatePickRequest&) const = default;
};

// A span of calendar days, both included; the end is never before the start.
struct DateRange {
  QDate start;
  QDate end;

  bool operator==(const DateRange&) const = default;
};

struct DateRangePickRequest {
  DateRange initial;  // shown and selected first; both days within [first, last]
  QDate first;        // the earliest day that can be picked
  QDate last;         // the latest day that can be picked

  bool operator==(const DateRangePickRequest&) const = default;
};

class DateTimePicker {
 public:
  virtual ~DateTimePicker() = default;
  // The picked day; nullopt when the user cancels. Modal over `context`'s
  // window; `request` is already normalised by pickDate.
  virtual QCoro::Task<std::optional<QDate>> pickDate(QWidget* context, DatePickRequest request) = 0;
  // The picked span; nullopt when the user cancels. `request` is already
  // normalised by pickDateRange.
  virtual QCoro::Task<std::optional<DateRange>> pickDateRange(QWidget* context,
                                                              DateRangePickRequest request) = 0;
  // The picked time (seconds 0); nullopt when the user cancels.
  virtual QCoro::Task<std::optional<QTime>> pickTime(QWidget* context, QTime initial) = 0;
};

// The process-wide picker (the application's dialogs until one is set).
DateTimePicker& dateTimePicker();
// Installs a picker (nullptr: back to the dialogs); returns the previous.
std::shared_ptr<DateTimePicker> setDateTimePicker(std::shared_ptr<DateTimePicker> picker);

// Today's calendar day on this machine's clock (appClock(), local time).
QDate todayOnThisMachine();

// A day between `first` and `last` (both included). An invalid `first` or
// `last` leaves that side open; the two are swapped when `first` comes after
// `last`; an invalid `initial` is today; `initial` is then moved into the
// range.
QCoro::Task<std::optional<QDate>> pickDate(QWidget* context, QDate initial, QDate first = {},
                                           QDate last = {});
// A span of days between `first` and `last`, both preselected. The bounds
// are read as for pickDate; an invalid `start` is today and an invalid `end`
// the start; both days are moved into the bounds, and swapped when the end
// comes before the start.
QCoro::Task<std::optional<DateRange>> pickDateRange(QWidget* context, QDate start, QDate end,
                                                    QDate first = {}, QDate last = {});
// A time of day; an invalid `initial` starts at the current hour and minute.
QCoro::Task<std::optional<QTime>> pickTime(QWidget* context, QTime initial);

}  // namespace hc
