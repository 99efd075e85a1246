#pragma once
// The waiting-room television (route "/reception/tv", open without sign-in):
// the patient now with the doctor, the waiting list with an estimated wait
// for each, a running clock and a notice line. Right to left, Arabic only.
//
// It reads the front desk's queue from ReceptionNotifier (receptionProvider()
// unless one is given) and keeps it fresh through a QueueDisplayHub
// (core/hub/lan_hub_client.h) over that notifier: one refreshLiveQueue()
// after the first frame, then queueDisplayTick() every 10 s on the injected
// clock; offline it reads the queue from the desk's local-network hub.
// Closing the screen stops the timer; the clock stops its own.

#include "core/hub/lan_hub_client.h"
#include "features/reception/state/reception_state.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVariantAnimation;
class QVBoxLayout;

namespace hc {

class Clock;
class ClockTimer;
class ReceptionNotifier;

// The wait text of the waiting row at `position` (0 for the first): each
// patient ahead counts 15 minutes.
QString queueEtaText(int position);

// The top bar's clock: the local time as "HH:mm:ss", set when shown and then
// every second.
class QueueTvClock : public QLabel {
  Q_OBJECT
 public:
  explicit QueueTvClock(Clock& clock, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void tick();

  Clock& clock_;
  ClockTimer* timer_;
};

class QueueTvScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kTransitionMs = 800;

  // `clock`: appClock() when null. `hubOptions` reach the hub's discovery
  // and fetch (their clock is set to `clock` when it has none).
  explicit QueueTvScreen(ReceptionNotifier* notifier = nullptr, Clock* clock = nullptr,
                         HubClientOptions hubOptions = {}, QWidget* parent = nullptr);

  bool usingHub() const { return hub_->usingLocalHub(); }
  const std::optional<QString>& hubAddress() const { return hub_->hubAddress(); }
  QueueDisplayHub& displayHub() const { return *hub_; }

  // Leaves the hub and reloads the desk from the server.
  QCoro::Task<> loadQueueFromServer();

  // The now-serving card's scale-and-fade animation (restarted whenever the
  // card changes).
  QVariantAnimation* servingTransition() const { return transition_; }

 private:
  void render(const ReceptionState& state);
  void renderServing(const ReceptionState& state);
  void renderWaiting(const ReceptionState& state);

  QPointer<ReceptionNotifier> notifier_;
  Clock& clock_;
  QueueDisplayHub* hub_;
  ClockTimer* refreshTimer_;
  QWidget* servingHost_;
  QVBoxLayout* servingColumn_;
  QWidget* servingCard_ = nullptr;
  QVariantAnimation* transition_;
  // What the now-serving card shows: none for idle, else the first current row.
  std::optional<QueueEntry> servingRow_;
  bool servingBuilt_ = false;
  QLabel* waitingCount_;
  QVBoxLayout* waitingColumn_;
  std::vector<QueueEntry> waitingShown_;
  bool waitingBuilt_ = false;
};

}  // namespace hc
