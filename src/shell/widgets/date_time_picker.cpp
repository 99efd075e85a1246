/*
 * Normalises the days and times a caller proposes, hands them to the installed picker and returns
 * its answer unchanged. An invalid bound is passed on as it is, which leaves that side open. The
 * bounds are put in order before a proposed day is moved into them, because clamping against
 * reversed bounds would give a day outside the range.
 */
#include "shell/widgets/date_time_picker.h"

#include "core/clock.h"

#include <utility>

namespace hc {

QDate todayOnThisMachine() {
  return appClock().now().toLocalTime().date();
}

QCoro::Task<std::optional<QDate>> pickDate(QWidget* context, QDate initial, QDate first,
                                           QDate last) {
  if (first.isValid() && last.isValid() && last < first) std::swap(first, last);
  if (!initial.isValid()) initial = todayOnThisMachine();
  if (first.isValid() && initial < first) initial = first;
  if (last.isValid() && initial > last) initial = last;
  co_return co_await dateTimePicker().pickDate(context, DatePickRequest{initial, first, last});
}

QCoro::Task<std::optional<DateRange>> pickDateRange(QWidget* context, QDate start, QDate end,
                                                    QDate first, QDate last) {
  if (first.isValid() && last.isValid() && last < first) std::swap(first, last);
  if (!start.isValid()) start = todayOnThisMachine();
  if (!end.isValid()) end = start;
  for (QDate* day : {&start, &end}) {
    if (first.isValid() && *day < first) *day = first;
    if (last.isValid() && *day > last) *day = last;
  }
  // Both days are already within the bounds, so swapping keeps them there: 10 May to 3 May becomes
  // 3 May to 10 May.
  if (end < start) std::swap(start, end);
  const DateRangePickRequest request{DateRange{start, end}, first, last};
  co_return co_await dateTimePicker().pickDateRange(context, request);
}

QCoro::Task<std::optional<QTime>> pickTime(QWidget* context, QTime initial) {
  if (!initial.isValid()) {
    const QTime now = appClock().now().toLocalTime().time();
    // Drops seconds and milliseconds, so 14:35:52 starts at 14:35.
    initial = QTime(now.hour(), now.minute());
  }
  co_return co_await dateTimePicker().pickTime(context, initial);
}

}  // namespace hc
