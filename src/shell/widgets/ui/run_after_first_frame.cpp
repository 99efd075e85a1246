#include "shell/widgets/ui/run_after_first_frame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace hc {

namespace {

// Watches every paint of the application until one paints the widget or a
// widget inside it (a screen fully covered by its children gets no paint
// event of its own), then queues the step and goes.
class FirstFrameWatcher : public QObject {
 public:
  FirstFrameWatcher(QWidget* widget, std::function<void()> step)
      : QObject(widget), widget_(widget), step_(std::move(step)) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~FirstFrameWatcher() override {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || fired_ || !watched->isWidgetType()) return false;
    auto* painted = static_cast<QWidget*>(watched);
    if (painted != widget_ && !widget_->isAncestorOf(painted)) return false;
    fired_ = true;
    QCoreApplication::instance()->removeEventFilter(this);
    // Queued with the widget as context: runs after this frame is finished,
    // and never once the widget is gone.
    QMetaObject::invokeMethod(widget_, std::move(step_), Qt::QueuedConnection);
    deleteLater();
    return false;
  }

 private:
  QWidget* widget_;
  std::function<void()> step_;
  bool fired_ = false;
};

}  // namespace

void runAfterFirstFrame(QWidget* widget, std::function<void()> step) {
  if (!widget || !step) return;
  new FirstFrameWatcher(widget, std::move(step));
}

}  // namespace hc
