#include "features/partners/ui/held_switches.h"

#include "core/async.h"
#include "features/partners/state/distributor_notifier.h"

#include <QCheckBox>

namespace hc {

namespace {

// Runs one row's toggle and tells the owner when it is over; the frame keeps
// its parameters whatever becomes of the switch that started it.
QCoro::Task<> runHeldToggle(QPointer<DistributorNotifier> notifier, HeldSwitches::ToggleCall call,
                            std::function<void()> ended) {
  if (notifier) co_await call(*notifier);
  ended();
}

}  // namespace

HeldSwitches::HeldSwitches(DistributorNotifier& notifier, ActiveOf activeOf, QObject* parent)
    : QObject(parent), notifier_(&notifier), activeOf_(std::move(activeOf)) {}

QCheckBox* HeldSwitches::make(const QString& key, bool active, const QString& accessibleName,
                              ToggleCall call, QWidget* parent) {
  auto* box = new QCheckBox(parent);
  box->setChecked(active);
  box->setCursor(Qt::PointingHandCursor);
  box->setAccessibleName(accessibleName);
  box->setEnabled(!toggling_.contains(key));
  switches_.insert(key, box);
  connect(box, &QCheckBox::clicked, this, [this, box, key, call = std::move(call)](bool checked) {
    // The switch shows what the server holds, not the click.
    box->setChecked(!checked);
    if (!notifier_ || toggling_.contains(key)) return;
    toggling_.insert(key);
    box->setEnabled(false);
    const QPointer<HeldSwitches> self(this);
    fireAndForget(runHeldToggle(notifier_, call, [self, key] {
      if (self) self->toggleEnded(key);
    }));
  });
  return box;
}

void HeldSwitches::toggleEnded(const QString& key) {
  toggling_.remove(key);
  const QPointer<QCheckBox> box = switches_.value(key);
  if (!box) return;
  box->setEnabled(true);
  if (const std::optional<bool> active = activeOf_(key)) box->setChecked(*active);
}

}  // namespace hc
