#pragma once
// The front-desk group's four figures on the role home, from the desk's
// notifier: the waiting rows, the day's total, the pending collection tasks
// and whether the till's cash drawer is open (a shift is open).
//
// figures() reads the notifier when one lives (the starting values
// otherwise); refresh() takes the notifier (building it when needed) and
// starts refreshAll() without waiting for it; it does not start the hub.
// figuresChanged() fires when a new state changes the figures.

#include "shell/home/home_figures.h"

#include <QPointer>

namespace hc {

class ReceptionNotifier;
class ReceptionProvider;
struct ReceptionState;

// The figures of a desk state, in the order of the front-desk cards.
HomeFigureValues receptionHomeFigureValues(const ReceptionState& state);

class ReceptionHomeFigures final : public HomeFigureSource {
  Q_OBJECT
 public:
  // `provider` must outlive the source.
  explicit ReceptionHomeFigures(ReceptionProvider& provider, QObject* parent = nullptr);

  HomeFigureValues figures() const override;
  void refresh() override;

 private:
  // Follows the state changes of `notifier` (once per notifier).
  void follow(ReceptionNotifier& notifier);

  ReceptionProvider& provider_;
  QPointer<ReceptionNotifier> followed_;
  HomeFigureValues last_;
};

// The application's front-desk figures over receptionProvider(): what the
// reception area registers for HomeRoleGroup::frontDesk.
HomeFigureSource& receptionHomeFigures();

}  // namespace hc
