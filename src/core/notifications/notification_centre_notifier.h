#pragma once
// The notification centre's state and its notifier.
//
// The server keeps a list of notifications per user. The notifier loads it
// when it is created, polls it every minute while a session token is stored,
// marks notifications read (at once on the screen, then on the server) and
// forgets the list when the session ends, so the next user never sees it.
//
//   NotificationCentreNotifier& centre = notificationCentre();
//   connect(&centre, &NotificationCentreNotifier::stateChanged, this, &Bell::render);
//
// Main thread only.

#include "core/clock.h"
#include "core/notifications/app_notification.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace hc {

class ApiClient;
class SessionManager;

struct NotificationCentreState {
  bool isLoading = false;
  std::vector<AppNotification> items;
  int unreadCount = 0;

  // A copy with the given fields replaced.
  NotificationCentreState copyWith(std::optional<bool> isLoading,
                                   std::optional<std::vector<AppNotification>> items = {},
                                   std::optional<int> unreadCount = {}) const;
  bool operator==(const NotificationCentreState&) const = default;
};

class NotificationCentreNotifier : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kPollInterval{60'000};

  // Loads the list and starts polling (startPolling). `client` and `session`
  // serve every request; `session` must outlive the notifier.
  NotificationCentreNotifier(std::shared_ptr<ApiClient> client, SessionManager& session,
                             Clock& clock = appClock(),
                             std::chrono::milliseconds pollInterval = kPollInterval,
                             QObject* parent = nullptr);
  ~NotificationCentreNotifier() override;

  const NotificationCentreState& state() const { return state_; }

  // GET "notifications/": the items of the reply's list and the number of
  // unread ones. Unless `silent`, isLoading is on while it runs. A failure
  // only turns isLoading off (logged as a warning). A reply that arrives after
  // the session ended is dropped.
  QCoro::Task<> load(bool silent = false);
  // At once: every item with `id` becomes read and the unread count is
  // counted again. Then POST "notifications/<id>/read/"; when that fails the
  // list is loaded again silently.
  QCoro::Task<> markRead(qint64 id);
  // At once: every item read, the count 0. Then POST "notifications/"
  // {"action": "mark_all_read"}; when that fails the list is loaded again
  // silently.
  QCoro::Task<> markAllRead();

  // Loads the list and starts the poll unless it is running already. The
  // constructor calls it; call it again when a new session starts (showing
  // the bell does).
  void startPolling();
  bool isPolling() const;

  // The loads and marks whose server call has not come back yet (a screen
  // or a test that ends waits for 0).
  int callsInProgress() const { return callsInProgress_; }

 Q_SIGNALS:
  // Fires after every change of the state, with the new state.
  void stateChanged(const hc::NotificationCentreState& state);

 private:
  void setState(NotificationCentreState state);
  // Each interval: with a stored session token a silent load, else the poll
  // stops.
  QCoro::Task<> pollTick();
  void onSessionEnded();

  std::shared_ptr<ApiClient> client_;
  SessionManager& session_;
  Clock& clock_;
  ClockTimer timer_;
  NotificationCentreState state_;
  // Counts ended sessions: work started in an earlier session drops its result.
  quint64 sessionGeneration_ = 0;
  int callsInProgress_ = 0;

  friend class CallInProgress;
};

// The application's notifier, created on first use with the shared server
// client of the service locator and the session manager of this process (so
// the first screen that shows the bell starts the poll). Released with the
// application object. Throws when the server client cannot be had.
NotificationCentreNotifier& notificationCentre();

namespace testing {
// Replaces the application's notifier (nullptr: the next use creates one).
void installNotificationCentre(std::unique_ptr<NotificationCentreNotifier> notifier);
}  // namespace testing

}  // namespace hc
