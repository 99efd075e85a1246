#include "shell/widgets/ui/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace hc {
namespace {

bool isValueField(const QWidget* widget) {
  if (qobject_cast<const QScrollBar*>(widget)) return false;  // its own area's bar
  return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
         qobject_cast<const QAbstractSlider*>(widget);
}

// The value field that `widget` is or lies in (an editable combo's line
// edit lies in its combo), or nullptr. Stops at a scroll area or a window.
QWidget* valueFieldOf(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (isValueField(w)) return const_cast<QWidget*>(w);
    if (qobject_cast<const QAbstractScrollArea*>(w) || w->isWindow()) return nullptr;
  }
  return nullptr;
}

QAbstractScrollArea* scrollAreaAround(const QWidget* field) {
  for (QWidget* w = field->parentWidget(); w; w = w->parentWidget()) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) return area;
    if (w->isWindow()) return nullptr;
  }
  return nullptr;
}

bool fieldHasFocus(const QWidget* field) {
  const QWidget* focused = QApplication::focusWidget();
  return focused && (focused == field || field->isAncestorOf(focused));
}

// Qt gives a field whose policy includes the wheel the focus before the wheel
// event reaches it; a click or Tab should be the only way in.
void keepWheelFromFocusing(QWidget* field) {
  if (field->focusPolicy() == Qt::WheelFocus) field->setFocusPolicy(Qt::StrongFocus);
}

class WheelGuard final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::Wheel && type != QEvent::Polish) return false;
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (type == QEvent::Polish) {
      if (isValueField(widget)) keepWheelFromFocusing(widget);
      return false;
    }
    QWidget* field = valueFieldOf(widget);
    if (!field) return false;
    keepWheelFromFocusing(field);
    if (fieldHasFocus(field)) return false;
    QAbstractScrollArea* area = scrollAreaAround(field);
    if (!area) return false;
    // The area scrolls instead; the field never sees the wheel.
    const auto* wheel = static_cast<QWheelEvent*>(event);
    QWidget* viewport = area->viewport();
    QWheelEvent forwarded(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                          wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                          wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source());
    QCoreApplication::sendEvent(viewport, &forwarded);
    return true;
  }
};

QPointer<WheelGuard>& installedGuard() {
  static QPointer<WheelGuard> guard;
  return guard;
}

}  // namespace

void installWheelGuard() {
  if (installedGuard() || !qApp) return;
  auto* guard = new WheelGuard(qApp);
  qApp->installEventFilter(guard);
  installedGuard() = guard;
}

bool isWheelGuardInstalled() {
  return installedGuard() != nullptr;
}

}  // namespace hc
