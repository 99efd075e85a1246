/*
 * Shows the beds waiting for cleaning as a list drawn from the state of a shared notifier. Loads
 * are started after the first frame, by the refresh button and by pulling the list; their outcome
 * comes back through stateChanged, which runs render. Render picks one of three stacked pages and
 * rebuilds the cards when the tasks or the language differ from those last drawn. A click on a
 * card's button goes through markClean into a coroutine that waits for the notifier's answer and
 * reports a refusal. Fixed texts are set in retranslate, which ends by calling render.
 */
#include "features/inpatient/ui/housekeeping_screen.h"

#include "core/async.h"
#include "core/bilingual.h"
#include "core/i18n/locale_notifier.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme.h"
#include "core/theme/ui/theme_widgets.h"
#include "features/finance/state/hospital_operations_notifier.h"
#include "shell/navigation/ui/app_shell.h"
#include "shell/widgets/ui/empty_state_page.h"
#include "shell/widgets/ui/list_page.h"
#include "shell/widgets/ui/message_bar.h"
#include "shell/widgets/ui/progress_spinner.h"
#include "shell/widgets/ui/pull_to_refresh.h"
#include "shell/widgets/ui/run_after_first_frame.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

const Bilingual kCleanTitle{u"لوحة التنظيف والتجهيز"_s, u"Sanitation & Turnaround"_s};
const Bilingual kCleanEmpty{u"جميع الأسرة نظيفة وجاهزة."_s, u"All beds are clean."_s};
// This text and kBedWord carry their own spaces because render joins them directly to a time, a
// ward name or a bed number.
const Bilingual kCleanRequested{u"مطلوب منذ: "_s, u"Requested: "_s};
const Bilingual kBedWord{u" - سرير "_s, u" - Bed "_s};
const Bilingual kCleanMark{u"تحديد كنظيف"_s, u"MARK CLEAN"_s};
const Bilingual kCleanRefresh{u"تحديث"_s, u"Refresh"_s};
const Bilingual kCleanMenu{u"القائمة"_s, u"Menu"_s};
const QColor kCleanGreen(0x16, 0xC6, 0x0C);

}  // namespace

// An instant written as "2024-05-01T05:30:00Z" reads "08:30" on a machine at UTC+3. A text without
// an offset is taken by Qt as local time, so its hours stay as written.
QString housekeepingRequestedTime(const Json& task) {
  const QString text = textOr(task, "requested_at");
  const QDateTime instant = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (instant.isValid()) return instant.toLocalTime().toString(u"HH:mm"_s);
  // Reached when Qt can't parse the text: "2024-02-30T08:30:00" names no real day, yet still gives
  // "08:30". A text that ends sooner gives fewer than five characters, and one without "T", the
  // empty text included, gives "--".
  const qsizetype t = text.indexOf(u'T');
  if (t < 0) return u"--"_s;
  return text.mid(t + 1, 5);
}

// Builds the widgets without their translated texts, then connects the notifier last, since render
// uses the stacked pages and the card column.
HousekeepingScreen::HousekeepingScreen(HospitalOperationsNotifier& operations, QWidget* parent)
    : QWidget(parent), operations_(operations) {
  setObjectName(u"housekeepingScreen"_s);
  const Theme& theme = currentTheme();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* bar = new QWidget(this);
  bar->setObjectName(u"housekeepingBar"_s);
  styleAsAppBar(bar);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(8, 6, 8, 6);
  auto barButton = [bar, &theme](const QString& name, const QString& icon) {
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(materialIcon(icon, theme.components.appBarActionIcon));
    button->setIconSize(QSize(22, 22));
    return button;
  };
  menu_ = barButton(u"drawerButton"_s, u"menu"_s);
  // The shell is looked up at the click, not stored, so a screen outside a shell just ignores it.
  connect(menu_, &QToolButton::clicked, this, [this] {
    if (AppShell* shell = AppShell::enclosing(this)) shell->openDrawer();
  });
  // Stays hidden until the first frame, when the screen can tell whether a shell with a drawer
  // encloses it.
  menu_->setVisible(false);
  barRow->addWidget(menu_);
  title_ = new QLabel(bar);
  title_->setObjectName(u"housekeepingTitle"_s);
  styleAsAppBarTitle(title_);
  barRow->addWidget(title_, 1);
  refresh_ = barButton(u"housekeepingRefresh"_s, u"refresh"_s);
  connect(refresh_, &QToolButton::clicked, this,
          [this] { fireAndForget(operations_.loadHousekeeping()); });
  barRow->addWidget(refresh_);
  column->addWidget(bar);

  // The order of adding pages matters: loading is 0, the empty page 1 and the list 2, and render
  // selects the last two by these numbers.
  body_ = new QStackedWidget(this);
  loading_ = new QWidget(body_);
  loading_->setObjectName(u"housekeepingLoading"_s);
  auto* loadingColumn = new QVBoxLayout(loading_);
  loadingColumn->addWidget(new ProgressSpinner(theme.colors.primary, 40, loading_), 0,
                           Qt::AlignCenter);
  body_->addWidget(loading_);
  auto* empty = new EmptyStatePage(u"housekeepingEmpty"_s, u"housekeepingEmptyText"_s, 16, body_);
  empty->icon()->setPixmap(
      materialIconPixmap(u"clean_hands", kCleanGreen, 80, devicePixelRatioF()));
  emptyText_ = empty->text();
  applyTextStyle(emptyText_, TextRole::titleMedium, ColorRole::subdued);
  body_->addWidget(empty);
  list_ = new QWidget;
  list_->setObjectName(u"housekeepingList"_s);
  column_ = new QVBoxLayout(list_);
  column_->setContentsMargins(16, 16, 16, 16);
  column_->setSpacing(12);
  auto* scroll = new QScrollArea;
  scroll->setWidget(list_);
  // The list takes the width of the viewport, so long titles wrap instead of needing the
  // horizontal scroll bar turned off below.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The pull action awaits the load, so its task ends when the load does. The QPointer turns the
  // action into a no-op if the notifier is gone.
  auto* pull = new PullToRefresh(
      scroll,
      [operations = QPointer<HospitalOperationsNotifier>(&operations_)]() -> QCoro::Task<> {
        if (operations) co_await operations->loadHousekeeping();
      },
      body_);
  pull->setShortcutScope(this);
  body_->addWidget(pull);
  column->addWidget(body_, 1);

  connect(&operations_, &HospitalOperationsNotifier::stateChanged, this,
          &HousekeepingScreen::render);
  followLanguage(this, [this] { retranslate(); });
  runAfterFirstFrame(this, [this] {
    menu_->setVisible(AppShell::enclosing(this) != nullptr);
    fireAndForget(operations_.loadHousekeeping());
  });
}

// Render comes last because the cards hold translated words too; the changed language code makes
// it rebuild them even when the tasks are the same.
void HousekeepingScreen::retranslate() {
  const QString code = currentLanguageCode();
  title_->setText(kCleanTitle.pick(code));
  refresh_->setToolTip(kCleanRefresh.pick(code));
  refresh_->setAccessibleName(kCleanRefresh.pick(code));
  menu_->setToolTip(kCleanMenu.pick(code));
  emptyText_->setText(kCleanEmpty.pick(code));
  render();
}

// Runs on each stateChanged and after a language change, so it must cope with being called when
// nothing it shows has changed.
void HousekeepingScreen::render() {
  const HospitalOperationsState& state = operations_.state();
  if (state.message) {
    // Any notice of the shared state, shown once.
    const QString notice = *state.message;
    // The notice is copied and cleared before it is shown: the state reference changes under
    // clearMessages, and a notice left in place would appear again at the next render.
    operations_.clearMessages();
    showSuccessMessage(this, notice, kMessageDuration);
    return;  // clearMessages rendered the new state
  }
  const QString code = currentLanguageCode();
  // Loading wins over the tasks already held, so a reload hides the list behind the ring until it
  // ends.
  if (state.isLoading) {
    body_->setCurrentWidget(loading_);
  } else if (state.housekeepingTasks.empty()) {
    body_->setCurrentIndex(1);
  } else {
    body_->setCurrentIndex(2);
  }
  // The notifier's state holds more than these tasks, so many changes need no new cards, and
  // skipping them keeps the existing buttons alive. The built_ flag forces the first pass, when
  // shownTasks_ is still empty and could equal an empty task list.
  if (built_ && state.housekeepingTasks == shownTasks_ && code == language_) return;
  built_ = true;
  // A copy of its own, so the next call can compare the notifier's new tasks with what is on
  // screen.
  shownTasks_ = state.housekeepingTasks;
  language_ = code;
  const Theme& theme = currentTheme();
  // Removes the old cards and the trailing stretch before the loop adds new ones; otherwise they
  // would pile up.
  clearLayout(column_);
  for (const Json& task : shownTasks_) {
    auto* card = new QWidget(list_);
    card->setObjectName(u"housekeepingCard"_s);
    styleAsCard(card);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    auto* icon = new QLabel(card);
    icon->setPixmap(
        materialIconPixmap(u"cleaning_services", theme.colors.primary, 28, devicePixelRatioF()));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(
        textOr(task, "ward_name") + kBedWord.pick(code) + textOr(task, "bed_number"), card);
    title->setObjectName(u"housekeepingTaskTitle"_s);
    title->setWordWrap(true);
    applyTextStyle(title, TextRole::titleSmall);
    texts->addWidget(title);
    auto* requested =
        new QLabel(kCleanRequested.pick(code) + housekeepingRequestedTime(task), card);
    requested->setObjectName(u"housekeepingTaskRequested"_s);
    applyTextStyle(requested, TextRole::bodySmall, ColorRole::subdued);
    texts->addWidget(requested);
    row->addLayout(texts, 1);
    auto* mark = new QPushButton(materialIcon(u"check", Qt::white), kCleanMark.pick(code), card);
    mark->setObjectName(u"housekeepingMarkClean"_s);
    mark->setCursor(Qt::PointingHandCursor);
    // Within a dialog, Enter would otherwise be able to press a focused button of this kind as the
    // default.
    mark->setAutoDefault(false);
    mark->setFont(interfaceFont(13, QFont::Bold));
    mark->setStyleSheet(
        u"QPushButton { background: %1; color: white; border: none;"
        u" border-radius: 10px; padding: 8px 14px; }"_s.arg(kCleanGreen.name()));
    const Json& id = member(task, "id");
    // The type is checked first because get would throw on a text or null id; such a task carries
    // 0.
    const qint64 taskId = id.is_number_integer() ? id.get<qint64>() : 0;
    // The number is captured by value, since the task belongs to shownTasks_, which a later render
    // replaces while the click is still to come.
    connect(mark, &QPushButton::clicked, this, [this, taskId] { markClean(taskId); });
    row->addWidget(mark);
    column_->addWidget(card);
  }
  // Takes up the spare height, so a few cards stay at the top instead of spreading out.
  column_->addStretch(1);
}

// Lets a plain click handler start the coroutine without waiting for it.
void HousekeepingScreen::markClean(qint64 taskId) {
  fireAndForget(runMarkClean(taskId));
}

// The screen can be destroyed while the answer is awaited, so a QPointer to it is taken before the
// wait and tested before any member is touched.
QCoro::Task<> HousekeepingScreen::runMarkClean(qint64 taskId) {
  QPointer<HousekeepingScreen> self(this);
  QPointer<HospitalOperationsNotifier> operations(&operations_);
  const std::optional<Bilingual> refusal = co_await operations->completeHousekeepingTask(taskId);
  // An empty refusal means the task was accepted, and nothing is shown here; a notice for that
  // case arrives through the state's message in render.
  if (!self || !refusal) co_return;
  // The language is read after the wait, so a switch made meanwhile counts.
  showErrorMessage(this, refusal->pick(currentLanguageCode()), kMessageDuration);
}

}  // namespace hc
