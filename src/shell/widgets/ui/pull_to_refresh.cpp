/*
 * Wraps a scroll area and runs a refresh callback when the user scrolls up past the top or presses
 * F5. Both ways lead through the event filter to refresh, which lets one run go at a time and
 * shows a thin busy bar until the callback's task ends. The filter sits on the area's viewport for
 * the wheel and on a scope widget for the key.
 */
#include "shell/widgets/ui/pull_to_refresh.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme.h"
#include "core/theme/theme_style_sheet.h"
#include "shell/widgets/ui/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QProgressBar>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace hc {

namespace {
constexpr int kIndicatorHeight = 3;
}

PullToRefresh::PullToRefresh(QAbstractScrollArea* area, Refresh refresh, QWidget* parent)
    : QWidget(parent), area_(area), refresh_(std::move(refresh)) {
  setObjectName(QStringLiteral("pullToRefresh"));
  installWheelGuard();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(area_);
  area_->viewport()->installEventFilter(this);

  indicator_ = new QProgressBar(this);
  indicator_->setObjectName(QStringLiteral("pullToRefreshIndicator"));
  // An empty range makes the bar show endless activity instead of a percentage.
  indicator_->setRange(0, 0);
  indicator_->setTextVisible(false);
  indicator_->setFixedHeight(kIndicatorHeight);
  indicator_->hide();
  styleIndicator();
  connect(&AppTheme::instance(), &AppTheme::themeChanged, this, [this] { styleIndicator(); });

  setShortcutScope(this);
}

void PullToRefresh::setShortcutScope(QWidget* scope) {
  // Takes the filter off the old scope first, so F5 there no longer refreshes.
  if (scope_) scope_->removeEventFilter(this);
  scope_ = scope ? scope : this;
  scope_->installEventFilter(this);
}

void PullToRefresh::setIndicatorColor(const QColor& color) {
  indicatorColor_ = color;
  styleIndicator();
}

void PullToRefresh::styleIndicator() {
  const QColor color = indicatorColor_.isValid() ? indicatorColor_ : currentTheme().colors.primary;
  indicator_->setStyleSheet(
      QStringLiteral("QProgressBar { border: none; background: %1; }"
                     "QProgressBar::chunk { background: %2; }")
          .arg(styleSheetColor(withOpacity(color, 0.15)), styleSheetColor(color)));
}

void PullToRefresh::refresh() {
  if (refreshing_ || !refresh_) return;
  refreshing_ = true;
  pull_ = 0;
  Q_EMIT refreshStarted();
  QPointer<PullToRefresh> self(this);
  // Captures a copy of the callback, so the run does not depend on the widget staying alive.
  launch([self, run = refresh_]() -> QCoro::Task<> {
    std::exception_ptr failure;
    try {
      QCoro::Task<> task = run();
      // The callback may have destroyed the widget already. A task that finished at once shows no
      // bar, which avoids a flicker.
      if (self && !task.isReady()) {
        self->indicator_->raise();
        self->indicator_->show();
      }
      co_await std::move(task);
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) logWarning(QStringLiteral("A refresh failed"), failure);
    if (!self) co_return;
    self->indicator_->hide();
    // Cleared after a failure too, and before the signal, so a listener may start the next
    // refresh.
    self->refreshing_ = false;
    Q_EMIT self->refreshFinished();
  });
}

void PullToRefresh::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The bar is in no layout; it lies over the top edge of the area and must follow the width by
  // hand.
  indicator_->setGeometry(0, 0, width(), kIndicatorHeight);
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event) {
  if (watched == area_->viewport() && event->type() == QEvent::Wheel) {
    const auto* wheel = static_cast<QWheelEvent*>(event);
    int travel = wheel->angleDelta().y();
    if (travel == 0) travel = wheel->pixelDelta().y();
    const QScrollBar* bar = area_->verticalScrollBar();
    // Only upward travel at the very top adds up: two notches of 120 make 240. Scrolling down, or
    // up from further below, starts the count again, while a purely horizontal turn leaves it
    // alone.
    if (travel > 0 && bar->value() == bar->minimum()) {
      pull_ += travel;
      if (pull_ >= kPullDistance) refresh();
    } else if (travel != 0) {
      pull_ = 0;
    }
  } else if (watched == scope_ && event->type() == QEvent::KeyPress &&
             static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) {
    refresh();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace hc
