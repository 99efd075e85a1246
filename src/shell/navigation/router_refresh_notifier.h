#pragma once
// Tells a router to evaluate its redirects again.
//
// One notifier is created with each router and owned by it. It subscribes to
// a change signal of the authentication state (any QObject signal; its
// arguments are ignored) and notifies on every emission. The subscription
// ends when the notifier, and so its router, is destroyed.

#include <QObject>

namespace hc {

class RouterRefreshNotifier : public QObject {
  Q_OBJECT
 public:
  RouterRefreshNotifier() = default;

  template <typename Sender, typename Signal>
  RouterRefreshNotifier(const Sender* source, Signal changed) {
    connect(source, changed, this, &RouterRefreshNotifier::notifyListeners);
  }

  void notifyListeners() { Q_EMIT refreshRequested(); }

 Q_SIGNALS:
  // Fires once for every change of the state the notifier listens to.
  void refreshRequested();
};

}  // namespace hc
