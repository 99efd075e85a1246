#pragma once
// Pull to refresh around one scrolling area: the desktop's forms of pulling a
// list down.
//
//   scroll_ = new QScrollArea;                       // or a SeparatedListView
//   auto* pull = new PullToRefresh(scroll_, [this]() -> QCoro::Task<> {
//     co_await notifier_.load();                     // what pulling runs
//   }, this);
//   pull->setShortcutScope(this);                    // F5 anywhere in the screen
//   column->addWidget(pull, 1);                      // instead of scroll_
//
// A refresh starts on
//  - wheel or touchpad travel upwards past the top of the area: three wheel
//    notches' worth (kPullDistance) while the area is at its top; any travel
//    downwards, or away from the top, starts the count again;
//  - F5 while the keyboard focus is in the shortcut scope (this element
//    unless setShortcutScope names the screen);
//  - refresh(), for a refresh button.
// While the refresh's task runs, a thin busy bar in the indicator colour
// (the theme's primary colour unless set) lies over the top edge of the area,
// and further pulls and F5 presses are ignored. A task that completes at
// once (loads that start and return) shows no bar. A failure escaping the
// task is logged; it never reaches the event loop.

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QAbstractScrollArea;
class QProgressBar;

namespace hc {

class PullToRefresh : public QWidget {
  Q_OBJECT
 public:
  using Refresh = std::function<QCoro::Task<>()>;

  // Wheel travel (in eighths of a degree, as QWheelEvent::angleDelta) that
  // counts as a pull.
  static constexpr int kPullDistance = 3 * 120;

  // Takes `area` as its child.
  PullToRefresh(QAbstractScrollArea* area, Refresh refresh, QWidget* parent = nullptr);

  void setShortcutScope(QWidget* scope);
  void setIndicatorColor(const QColor& color);

  // Starts a refresh unless one is running.
  void refresh();
  bool isRefreshing() const { return refreshing_; }
  QAbstractScrollArea* area() const { return area_; }

 Q_SIGNALS:
  // Fire when a refresh starts, and when its task has ended.
  void refreshStarted();
  void refreshFinished();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void styleIndicator();

  QAbstractScrollArea* area_;
  Refresh refresh_;
  QPointer<QWidget> scope_;
  QProgressBar* indicator_;
  QColor indicatorColor_;
  int pull_ = 0;
  bool refreshing_ = false;
};

}  // namespace hc
