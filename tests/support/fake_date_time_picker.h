#pragma once
// A date and time picker that answers from queues instead of opening a
// dialog; install it with ScopedDateTimePicker.
//
//   test::ScopedDateTimePicker picker;
//   picker->dates.push_back(QDate(2026, 2, 1));   // the next pickDate picks this day
//   picker->dates.push_back(std::nullopt);        // the one after is cancelled
//   picker->ranges.push_back(DateRange{QDate(2026, 1, 1), QDate(2026, 1, 31)});
//   ... drive the screen ...
//   EXPECT_EQ(picker->dateRequests.front().last, QDate(2026, 1, 15));

#include "shell/widgets/date_time_picker.h"

#include <deque>
#include <optional>
#include <vector>

namespace hc::test {

class FakeDateTimePicker final : public DateTimePicker {
 public:
  // One answer per pick, in order; with none left, picks are cancelled.
  std::deque<std::optional<QDate>> dates;
  std::deque<std::optional<DateRange>> ranges;
  std::deque<std::optional<QTime>> times;
  // What the screens asked for, in order (date requests already normalised
  // by pickDate).
  std::vector<DatePickRequest> dateRequests;
  std::vector<DateRangePickRequest> rangeRequests;
  std::vector<QTime> timeRequests;

  QCoro::Task<std::optional<QDate>> pickDate(QWidget*, DatePickRequest request) override {
    dateRequests.push_back(request);
    co_return next(dates);
  }
  QCoro::Task<std::optional<DateRange>> pickDateRange(QWidget*,
                                                      DateRangePickRequest request) override {
    rangeRequests.push_back(request);
    co_return next(ranges);
  }
  QCoro::Task<std::optional<QTime>> pickTime(QWidget*, QTime initial) override {
    timeRequests.push_back(initial);
    co_return next(times);
  }

 private:
  template <typename T>
  static std::optional<T> next(std::deque<std::optional<T>>& answers) {
    if (answers.empty()) return std::nullopt;
    std::optional<T> answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// Installs a FakeDateTimePicker for the lifetime of the object.
class ScopedDateTimePicker {
 public:
  ScopedDateTimePicker() : picker_(std::make_shared<FakeDateTimePicker>()) {
    previous_ = setDateTimePicker(picker_);
  }
  ~ScopedDateTimePicker() { setDateTimePicker(previous_); }
  ScopedDateTimePicker(const ScopedDateTimePicker&) = delete;
  ScopedDateTimePicker& operator=(const ScopedDateTimePicker&) = delete;

  FakeDateTimePicker& operator*() { return *picker_; }
  FakeDateTimePicker* operator->() { return picker_.get(); }

 private:
  std::shared_ptr<FakeDateTimePicker> picker_;
  std::shared_ptr<DateTimePicker> previous_;
};

}  // namespace hc::test
