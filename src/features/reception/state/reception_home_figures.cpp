/*
 * Condenses the reception state into the home page's figures and signals when they change. Until a
 * notifier exists, peek() gives null and the figures are the defaults; refresh() obtains the
 * notifier, follows it and starts a reload without waiting for it.
 */
#include "features/reception/state/reception_home_figures.h"

#include "core/async.h"
#include "features/reception/state/reception_notifier.h"
#include "features/reception/state/reception_provider.h"

#include <QCoreApplication>

namespace hc {

HomeFigureValues receptionHomeFigureValues(const ReceptionState& state) {
  HomeFigureValues values;
  values.counts = {static_cast<qint64>(state.waiting.size()), state.total,
                   static_cast<qint64>(state.pendingTasks.size()), 0};
  values.cashDrawerOpen = state.activeShift.has_value();
  return values;
}

ReceptionHomeFigures::ReceptionHomeFigures(ReceptionProvider& provider, QObject* parent)
    : HomeFigureSource(parent), provider_(provider) {
  if (ReceptionNotifier* notifier = provider_.peek()) follow(*notifier);
}

void ReceptionHomeFigures::follow(ReceptionNotifier& notifier) {
  // refresh() comes through here each time; without this check every refresh would add another
  // connection.
  if (followed_ == &notifier) return;
  followed_ = &notifier;
  last_ = receptionHomeFigureValues(notifier.state());
  connect(&notifier, &ReceptionNotifier::stateChanged, this, [this](const ReceptionState& state) {
    const HomeFigureValues values = receptionHomeFigureValues(state);
    // Many state changes leave the figures as they were, and those are not signalled.
    if (values == last_) return;
    last_ = values;
    Q_EMIT figuresChanged();
  });
  Q_EMIT figuresChanged();
}

HomeFigureValues ReceptionHomeFigures::figures() const {
  const ReceptionNotifier* notifier = provider_.peek();
  return notifier ? receptionHomeFigureValues(notifier->state()) : HomeFigureValues{};
}

void ReceptionHomeFigures::refresh() {
  ReceptionNotifier& notifier = provider_.notifier();
  follow(notifier);
  fireAndForget(notifier.refreshAll());
}

HomeFigureSource& receptionHomeFigures() {
  static QPointer<ReceptionHomeFigures> source;
  // The application object owns the source. QPointer turns null once it is deleted, so no dangling
  // pointer is returned.
  if (!source) source = new ReceptionHomeFigures(receptionProvider(), QCoreApplication::instance());
  return *source;
}

}  // namespace hc
