#pragma once
// The activation switches of onboarded facilities and suppliers, each of
// which waits for its own toggle.
//
// A switch never changes by itself: a click asks the notifier to toggle that
// row and the switch keeps showing the row's is_active until the reloaded
// list says otherwise. While a row's toggle runs its switch is disabled, and
// so is a switch built for that row meanwhile (a reload that rebuilds the
// cards), so a second click cannot send a second toggle. When the toggle ends
// the switch shows the flag that `activeOf` reads then; a failed toggle leaves
// it as it was (the screen shows the error).
//
//   auto* switches = new HeldSwitches(notifier, activeOf, this);
//   QCheckBox* box = switches->make(clinic.id, clinic.isActive, clinic.name,
//       [id = clinic.id](DistributorNotifier& n) { return n.toggleClinic(id); }, card);

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QCheckBox;
class QWidget;

namespace hc {

class DistributorNotifier;

class HeldSwitches : public QObject {
  Q_OBJECT
 public:
  using ToggleCall = std::function<QCoro::Task<>(DistributorNotifier& notifier)>;
  // Reads a row's is_active in the notifier's current state (none: the row
  // is gone).
  using ActiveOf = std::function<std::optional<bool>(const QString& key)>;

  HeldSwitches(DistributorNotifier& notifier, ActiveOf activeOf, QObject* parent);

  // The switch of the row `key`: shows `active`, disabled while that row's
  // toggle runs, and runs `call` when clicked.
  QCheckBox* make(const QString& key, bool active, const QString& accessibleName, ToggleCall call,
                  QWidget* parent);

 private:
  void toggleEnded(const QString& key);

  QPointer<DistributorNotifier> notifier_;
  ActiveOf activeOf_;
  QSet<QString> toggling_;
  QHash<QString, QPointer<QCheckBox>> switches_;
};

}  // namespace hc
