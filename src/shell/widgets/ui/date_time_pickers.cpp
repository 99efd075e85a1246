/*
 * Lets a coroutine ask the user for a date, a date range or a time and wait for the answer. Each
 * pick function opens its panel in a CentredDialog and awaits a DialogClosed; the panel ends the
 * dialog with a QVariant, which the pick function checks and unpacks, giving nullopt for a
 * dismissal or an unusable value. The type inside the QVariant is the contract between a panel's
 * pick() and its pick function, so both must change together. The picker in use sits behind
 * dateTimePicker() and can be replaced.
 */
#include "shell/widgets/ui/date_time_pickers.h"

#include "core/bilingual.h"
#include "core/i18n/language.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "shell/widgets/ui/centred_dialog.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <coroutine>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const Bilingual kPickDate{u"اختر التاريخ"_s, u"Select date"_s};
const Bilingual kPickRange{u"اختر الفترة"_s, u"Select dates"_s};
const Bilingual kPickTime{u"اختر الوقت"_s, u"Select time"_s};
const Bilingual kCancel{u"إلغاء"_s, u"Cancel"_s};
const Bilingual kOk{u"موافق"_s, u"OK"_s};

// The card, the title and the Cancel and OK row shared by both panels.
QVBoxLayout* panelFrame(QWidget* panel, QLabel*& title, QPushButton*& cancel, QPushButton*& ok,
                        QHBoxLayout*& buttons) {
  styleAsCard(panel);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(20, 16, 20, 16);
  column->setSpacing(12);
  title = new QLabel(panel);
  title->setObjectName(u"pickerTitle"_s);
  applyTextStyle(title, TextRole::titleMedium);
  column->addWidget(title);
  // Handed back without being added to the column, so that each panel can put its own widgets
  // between the title and the buttons. Until the caller adds it, the row belongs to no layout.
  buttons = new QHBoxLayout();
  buttons->addStretch(1);
  cancel = new QPushButton(panel);
  cancel->setObjectName(u"pickerCancel"_s);
  cancel->setFlat(true);
  cancel->setCursor(Qt::PointingHandCursor);
  ok = new QPushButton(panel);
  ok->setObjectName(u"pickerOk"_s);
  ok->setCursor(Qt::PointingHandCursor);
  buttons->addWidget(cancel);
  buttons->addWidget(ok);
  // The dialog is looked up at the click, since the panel has no dialog around it yet when it is
  // built. OK is left to the panels because each one closes with a different value.
  QObject::connect(cancel, &QPushButton::clicked, panel,
                   [panel] { CentredDialog::dismissOf(panel); });
  return column;
}

// Awaited by name (GCC 12 destroys an awaiter built inside the co_await
// expression twice). Resumes once, on the next turn of the event loop, when
// the dialog closes or is destroyed; answers the accepted value (invalid when
// dismissed).
class DialogClosed {
 public:
  explicit DialogClosed(CentredDialog* dialog) : dialog_(dialog) {}

  // A null dialog means that open() failed: the coroutine goes on without suspending and gets an
  // invalid value, the same as after a dismissal.
  bool await_ready() const noexcept { return !dialog_; }
  void await_suspend(std::coroutine_handle<> handle) {
    // The lambdas share the state instead of pointing to the awaiter, because destroyed still
    // arrives after the coroutine has gone on and the awaiter may be gone.
    std::shared_ptr<State> state = state_;
    auto resume = [handle, state] {
      // An ordinary close fires closed and later destroyed, and resuming the same handle twice
      // would be undefined behaviour. Destroyed alone covers a dialog deleted along with its
      // window.
      if (state->resumed) return;
      state->resumed = true;
      // The zero timer lets finish() hide the dialog and give the focus back before the coroutine
      // runs on. With qApp as its context the timer does not depend on the dialog.
      QTimer::singleShot(0, qApp, [handle] { handle.resume(); });
    };
    // The dialog emits accepted before closed, so the value is stored by the time resume is
    // called.
    QObject::connect(dialog_, &CentredDialog::accepted, qApp,
                     [state](const QVariant& value) { state->value = value; });
    QObject::connect(dialog_, &CentredDialog::closed, qApp, resume);
    QObject::connect(dialog_, &QObject::destroyed, qApp, resume);
  }
  QVariant await_resume() const { return state_->value; }

 private:
  struct State {
    bool resumed = false;
    QVariant value;
  };
  QPointer<CentredDialog> dialog_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// The month grid in the language's locale: its names, its first day of the
// week and its weekend.
void applyCalendarLanguage(QCalendarWidget& calendar, const QLocale& locale) {
  calendar.setLocale(locale);
  calendar.setFirstDayOfWeek(locale.firstDayOfWeek());
  // The weekend of the language's locale in the error colour (Friday and
  // Saturday in Arabic, Saturday and Sunday in English).
  const QList<Qt::DayOfWeek> workdays = locale.weekdays();
  for (int d = Qt::Monday; d <= Qt::Sunday; ++d) {
    const auto day = static_cast<Qt::DayOfWeek>(d);
    // Starts from the day's present format, so only the text colour changes.
    QTextCharFormat format = calendar.weekdayTextFormat(day);
    format.setForeground(workdays.contains(day) ? currentTheme().colors.onSurface
                                                : currentTheme().colors.error);
    calendar.setWeekdayTextFormat(day, format);
  }
  // A new first day of the week leaves the month grid's keyboard cursor on
  // the old cell (the arrows then start from another day): selecting a
  // neighbour and back puts it on the selected day again.
  const QDate day = calendar.selectedDate();
  // On the last allowed day the neighbour is the day before. When minimum and maximum are the same
  // day, no neighbour fits and the step is skipped. Both selections emit selectionChanged, the
  // second one with the original day.
  const QDate neighbour = day < calendar.maximumDate() ? day.addDays(1) : day.addDays(-1);
  if (neighbour >= calendar.minimumDate() && neighbour <= calendar.maximumDate()) {
    calendar.setSelectedDate(neighbour);
    calendar.setSelectedDate(day);
  }
}

}  // namespace

// --- DatePickerPanel ---------------------------------------------------------

DatePickerPanel::DatePickerPanel(DatePickRequest request, QWidget* parent) : QWidget(parent) {
  setObjectName(u"datePickerPanel"_s);
  QHBoxLayout* buttons = nullptr;
  QVBoxLayout* column = panelFrame(this, title_, cancel_, ok_, buttons);

  selection_ = new QLabel(this);
  selection_->setObjectName(u"pickerSelection"_s);
  applyTextStyle(selection_, TextRole::headlineSmall, ColorRole::primary);
  column->addWidget(selection_);

  calendar_ = new QCalendarWidget(this);
  calendar_->setObjectName(u"pickerCalendar"_s);
  calendar_->setGridVisible(false);
  calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  calendar_->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
  // The limits go in before the initial day, so the calendar fits that day between them. An
  // invalid date leaves the calendar's own default in place.
  if (request.first.isValid()) calendar_->setMinimumDate(request.first);
  if (request.last.isValid()) calendar_->setMaximumDate(request.last);
  if (request.initial.isValid()) calendar_->setSelectedDate(request.initial);
  calendar_->setMinimumSize(320, 260);
  column->addWidget(calendar_, 1);
  column->addLayout(buttons);

  // Enter or a double click on a day picks it.
  connect(calendar_, &QCalendarWidget::activated, this, [this] { pick(); });
  connect(calendar_, &QCalendarWidget::selectionChanged, this, [this] { showSelection(); });
  connect(ok_, &QPushButton::clicked, this, [this] { pick(); });
  // setFocus() on the panel, as pickDate() calls it, thereby lands on the calendar.
  setFocusProxy(calendar_);
  followLanguage(this, [this] { retranslate(); });
}

QDate DatePickerPanel::selectedDate() const {
  return calendar_->selectedDate();
}

void DatePickerPanel::pick() {
  // Does nothing when the panel is not inside a dialog.
  CentredDialog::closeWith(this, QVariant::fromValue(selectedDate()));
}

void DatePickerPanel::showSelection() {
  selection_->setText(formatDate(selectedDate(), kLongDatePattern, currentLanguageCode()));
}

void DatePickerPanel::retranslate() {
  const QString code = currentLanguageCode();
  const QLocale locale = localeForLanguage(code);
  title_->setText(kPickDate.pick(code));
  cancel_->setText(kCancel.pick(code));
  ok_->setText(kOk.pick(code));
  // Sets the locale and weekday colours and briefly moves the selection, so the label is written
  // after it.
  applyCalendarLanguage(*calendar_, locale);
  showSelection();
}

// --- DateRangePickerPanel ----------------------------------------------------

DateRangePickerPanel::DateRangePickerPanel(DateRangePickRequest request, QWidget* parent)
    : QWidget(parent), range_(request.initial) {
  setObjectName(u"dateRangePickerPanel"_s);
  QHBoxLayout* buttons = nullptr;
  QVBoxLayout* column = panelFrame(this, title_, cancel_, ok_, buttons);

  selection_ = new QLabel(this);
  selection_->setObjectName(u"pickerSelection"_s);
  selection_->setWordWrap(true);
  applyTextStyle(selection_, TextRole::titleLarge, ColorRole::primary);
  column->addWidget(selection_);

  calendar_ = new QCalendarWidget(this);
  calendar_->setObjectName(u"pickerCalendar"_s);
  calendar_->setGridVisible(false);
  calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  calendar_->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
  if (request.first.isValid()) calendar_->setMinimumDate(request.first);
  if (request.last.isValid()) calendar_->setMaximumDate(request.last);
  // The grid opens at the end of the initial range; showSelection() marks the whole of it.
  if (range_.end.isValid()) calendar_->setSelectedDate(range_.end);
  calendar_->setMinimumSize(320, 260);
  column->addWidget(calendar_, 1);
  column->addLayout(buttons);

  // Listens to clicks and not to selectionChanged: a second click on the same day has to count,
  // and the reselecting in applyCalendarLanguage() must not.
  connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate day) { choose(day); });
  // Enter chooses the day under the keyboard cursor, as a click does.
  for (QWidget* view : calendar_->findChildren<QWidget*>(u"qt_calendar_calendarview"_s)) {
    // The inner view receives the keys, so a filter on the calendar widget itself would miss them.
    // The view is found by Qt's internal object name; if that finds nothing, Enter is not caught
    // here.
    view->installEventFilter(this);
  }
  connect(ok_, &QPushButton::clicked, this, [this] { pick(); });
  setFocusProxy(calendar_);
  followLanguage(this, [this] { retranslate(); });
}

void DateRangePickerPanel::choose(QDate day) {
  if (!day.isValid()) return;
  // Clicking the 10th gives 10 to 10 and waits for an end; the 15th then makes it 10 to 15, and a
  // further click on the 20th starts again at 20 to 20. While waiting, the 8th lies before the
  // start and becomes the new start. Clicking the 10th twice gives a finished range of one day.
  if (!awaitingEnd_ || day < range_.start) {
    range_ = {day, day};
    awaitingEnd_ = true;
  } else {
    range_.end = day;
    awaitingEnd_ = false;
  }
  showSelection();
}

void DateRangePickerPanel::pick() {
  // Start first, then end: pickDateRange() reads the list by position and expects exactly two
  // entries.
  CentredDialog::closeWith(
      this, QVariantList{QVariant::fromValue(range_.start), QVariant::fromValue(range_.end)});
}

bool DateRangePickerPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Return and the keypad's Enter are separate keys. Returning true keeps the press from the
    // view, which would otherwise act on it as well.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      choose(calendar_->selectedDate());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void DateRangePickerPanel::showSelection() {
  const QString code = currentLanguageCode();
  const QString pattern = u"d MMMM yyyy"_s;
  selection_->setText(formatDate(range_.start, pattern, code) + u"  \u2794  "_s +
                      formatDate(range_.end, pattern, code));
  // The chosen days marked on the grid.
  calendar_->setDateTextFormat(QDate(), QTextCharFormat());
  // The null date above cleared the format of every day, so marks of the previous range do not
  // linger.
  QTextCharFormat marked;
  marked.setBackground(withOpacity(currentTheme().colors.primary, 0.18));
  marked.setForeground(currentTheme().colors.onSurface);
  // Both ends are included: the 10th to the 12th marks three days. An invalid start ends the loop
  // before its first step.
  for (QDate day = range_.start; day.isValid() && day <= range_.end; day = day.addDays(1)) {
    calendar_->setDateTextFormat(day, marked);
  }
}

void DateRangePickerPanel::retranslate() {
  const QString code = currentLanguageCode();
  const QLocale locale = localeForLanguage(code);
  title_->setText(kPickRange.pick(code));
  cancel_->setText(kCancel.pick(code));
  ok_->setText(kOk.pick(code));
  applyCalendarLanguage(*calendar_, locale);
  showSelection();
}

// --- TimePickerPanel ---------------------------------------------------------

TimePickerPanel::TimePickerPanel(QTime initial, QWidget* parent) : QWidget(parent) {
  setObjectName(u"timePickerPanel"_s);
  QHBoxLayout* buttons = nullptr;
  QVBoxLayout* column = panelFrame(this, title_, cancel_, ok_, buttons);

  editor_ = new QTimeEdit(this);
  editor_->setObjectName(u"pickerTime"_s);
  editor_->setDisplayFormat(u"HH:mm"_s);
  // Seconds are cut off, so 14:30:45 starts as 14:30; an invalid time starts at 00:00.
  editor_->setTime(initial.isValid() ? QTime(initial.hour(), initial.minute()) : QTime(0, 0));
  // Stepping up from hour 23 goes to 00 instead of stopping at the limit.
  editor_->setWrapping(true);
  editor_->setAlignment(Qt::AlignCenter);
  // Hours then minutes, left to right, in Western digits in both languages:
  // an Arabic locale makes the editor turn its sections around ("30:14").
  // Typed digits, the arrow keys and the wheel change the section under the
  // cursor.
  editor_->setLocale(QLocale::c());
  editor_->setLayoutDirection(Qt::LeftToRight);
  editor_->setButtonSymbols(QAbstractSpinBox::NoButtons);
  applyTextStyle(editor_, TextRole::headlineMedium);
  editor_->setMinimumWidth(180);
  // Catches Enter before the editor handles it, so that it confirms the time as OK does.
  editor_->installEventFilter(this);
  column->addWidget(editor_, 0, Qt::AlignHCenter);
  column->addLayout(buttons);

  connect(ok_, &QPushButton::clicked, this, [this] { pick(); });
  setFocusProxy(editor_);
  followLanguage(this, [this] { retranslate(); });
}

QTime TimePickerPanel::selectedTime() const {
  const QTime t = editor_->time();
  return QTime(t.hour(), t.minute());
}

void TimePickerPanel::pick() {
  CentredDialog::closeWith(this, QVariant::fromValue(selectedTime()));
}

bool TimePickerPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      pick();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// The editor is left alone here, since its locale and direction are fixed whatever the language.
void TimePickerPanel::retranslate() {
  const QString code = currentLanguageCode();
  title_->setText(kPickTime.pick(code));
  cancel_->setText(kCancel.pick(code));
  ok_->setText(kOk.pick(code));
}

// --- DialogDateTimePicker ------------------------------------------------------

QCoro::Task<std::optional<QDate>> DialogDateTimePicker::pickDate(QWidget* context,
                                                                 DatePickRequest request) {
  // The panel is created without a parent; open() either puts it into the dialog or deletes it, so
  // it does not leak when there is no window.
  CentredDialog* dialog = CentredDialog::open(context, new DatePickerPanel(request));
  // open() has focused the first field in child order, which is a button because panelFrame()
  // creates the buttons first. This moves the focus on to the calendar.
  if (dialog) dialog->content()->setFocus();
  DialogClosed closed(dialog);
  // The context and the dialog may be gone once this resumes, so nothing below touches them.
  const QVariant value = co_await closed;
  // A dismissal leaves an invalid QVariant, which fails the first test. The second is needed
  // because other types, such as strings, also count as convertible without holding a date.
  if (!value.canConvert<QDate>() || !value.toDate().isValid()) co_return std::nullopt;
  co_return value.toDate();
}

QCoro::Task<std::optional<DateRange>> DialogDateTimePicker::pickDateRange(
    QWidget* context, DateRangePickRequest request) {
  CentredDialog* dialog = CentredDialog::open(context, new DateRangePickerPanel(request));
  if (dialog) dialog->content()->setFocus();
  DialogClosed closed(dialog);
  const QVariant value = co_await closed;
  // An invalid value turns into an empty list, so a dismissal fails the size test below.
  const QVariantList days = value.toList();
  if (days.size() != 2) co_return std::nullopt;
  const DateRange range{days[0].toDate(), days[1].toDate()};
  // A range from the 10th to the 10th passes; only an end before the start is turned down.
  if (!range.start.isValid() || !range.end.isValid() || range.end < range.start) {
    co_return std::nullopt;
  }
  co_return range;
}

QCoro::Task<std::optional<QTime>> DialogDateTimePicker::pickTime(QWidget* context, QTime initial) {
  CentredDialog* dialog = CentredDialog::open(context, new TimePickerPanel(initial));
  if (dialog) dialog->content()->setFocus();
  DialogClosed closed(dialog);
  const QVariant value = co_await closed;
  // Midnight is a valid QTime, so 00:00 comes back as an answer and not as a dismissal.
  if (!value.canConvert<QTime>() || !value.toTime().isValid()) co_return std::nullopt;
  co_return value.toTime();
}

namespace {
// Created at the first call, so it does not depend on the order in which static objects of other
// source files are initialised.
std::shared_ptr<DateTimePicker>& installedDateTimePicker() {
  static std::shared_ptr<DateTimePicker> picker = std::make_shared<DialogDateTimePicker>();
  return picker;
}
}  // namespace

DateTimePicker& dateTimePicker() {
  // The reference lasts only as long as the picker is installed or otherwise owned, so fetch it
  // anew and do not keep it across setDateTimePicker().
  return *installedDateTimePicker();
}

std::shared_ptr<DateTimePicker> setDateTimePicker(std::shared_ptr<DateTimePicker> picker) {
  // The move leaves the slot empty until the next line fills it, so dateTimePicker() must not be
  // called in between. A null argument installs a new default picker, and the returned one can be
  // passed back in later to restore it.
  auto previous = std::move(installedDateTimePicker());
  installedDateTimePicker() = picker ? std::move(picker) : std::make_shared<DialogDateTimePicker>();
  return previous;
}

}  // namespace hc
