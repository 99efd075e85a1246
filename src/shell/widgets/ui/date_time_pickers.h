#pragma once
// The application's date and time dialogs (date_time_picker.h): the panels
// shown in a centred dialog, and the picker that opens them.
//
// The panels close their dialog with the picked value (a QDate or a QTime in
// the QVariant) through CentredDialog::closeWith; Escape, Cancel or a click
// outside dismisses it. Their texts follow the language.

#include "shell/widgets/date_time_picker.h"

#include <QWidget>

class QCalendarWidget;
class QLabel;
class QPushButton;
class QTimeEdit;

namespace hc {

class DatePickerPanel : public QWidget {
  Q_OBJECT
 public:
  explicit DatePickerPanel(DatePickRequest request, QWidget* parent = nullptr);

  QCalendarWidget* calendar() const { return calendar_; }
  QDate selectedDate() const;
  // Closes the dialog with the selected day.
  void pick();

 private:
  void retranslate();
  void showSelection();

  QLabel* title_;
  QLabel* selection_;
  QCalendarWidget* calendar_;
  QPushButton* cancel_;
  QPushButton* ok_;
};

// The range panel: the month grid with the chosen span marked, and the two
// days chosen above it. Closes its dialog with the span (a QVariant holding
// the first and the last day as a QVariantList of two QDates).
class DateRangePickerPanel : public QWidget {
  Q_OBJECT
 public:
  explicit DateRangePickerPanel(DateRangePickRequest request, QWidget* parent = nullptr);

  QCalendarWidget* calendar() const { return calendar_; }
  DateRange selectedRange() const { return range_; }
  // A click on `day` (or Enter on it): the first day, else the last one.
  void choose(QDate day);
  // Closes the dialog with the chosen span.
  void pick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void retranslate();
  void showSelection();

  DateRange range_;
  bool awaitingEnd_ = false;  // the first day is chosen, the last one not yet
  QLabel* title_;
  QLabel* selection_;
  QCalendarWidget* calendar_;
  QPushButton* cancel_;
  QPushButton* ok_;
};

class TimePickerPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TimePickerPanel(QTime initial, QWidget* parent = nullptr);

  QTimeEdit* editor() const { return editor_; }
  QTime selectedTime() const;
  // Closes the dialog with the selected time.
  void pick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void retranslate();

  QLabel* title_;
  QTimeEdit* editor_;
  QPushButton* cancel_;
  QPushButton* ok_;
};

// Opens the panels in a CentredDialog over the context's window and resumes
// when the dialog closes (or is destroyed with its window: a cancel).
class DialogDateTimePicker final : public DateTimePicker {
 public:
  QCoro::Task<std::optional<QDate>> pickDate(QWidget* context, DatePickRequest request) override;
  QCoro::Task<std::optional<DateRange>> pickDateRange(QWidget* context,
                                                      DateRangePickRequest request) override;
  QCoro::Task<std::optional<QTime>> pickTime(QWidget* context, QTime initial) override;
};

}  // namespace hc
