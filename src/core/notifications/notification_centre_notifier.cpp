/*
 * Keeps the notification list in one state object that changes through setState, which tells the
 * listeners. The constructor loads the list and starts a repeating timer; a tick checks the stored
 * token and then loads silently. Marking changes the local list first and posts afterwards,
 * loading again when the post fails. The coroutines remember the session generation they started
 * in and hold a QPointer to the notifier, and check both after waiting, because the session may be
 * over or the notifier gone by then.
 */
#include "core/notifications/notification_centre_notifier.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/network/api_client.h"
#include "core/network/api_response.h"
#include "core/service_locator.h"
#include "core/session_manager.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

int countUnread(const std::vector<AppNotification>& items) {
  return static_cast<int>(std::count_if(items.begin(), items.end(),
                                        [](const AppNotification& n) { return !n.isRead; }));
}

std::unique_ptr<NotificationCentreNotifier>& centreInstanceSlot() {
  static std::unique_ptr<NotificationCentreNotifier> instance;
  return instance;
}

}  // namespace

// Counts one server call of the notifier for as long as it lives.
class CallInProgress {
 public:
  explicit CallInProgress(NotificationCentreNotifier* notifier) : notifier_(notifier) {
    ++notifier->callsInProgress_;
  }
  ~CallInProgress() {
    if (notifier_) --notifier_->callsInProgress_;
  }
  CallInProgress(const CallInProgress&) = delete;
  CallInProgress& operator=(const CallInProgress&) = delete;

 private:
  // The coroutine that holds this counter can outlive the notifier, so the destructor has to check
  // for null before counting down.
  QPointer<NotificationCentreNotifier> notifier_;
};

NotificationCentreState NotificationCentreState::copyWith(
    std::optional<bool> newIsLoading, std::optional<std::vector<AppNotification>> newItems,
    std::optional<int> newUnreadCount) const {
  NotificationCentreState copy = *this;
  // An empty optional keeps the field, while false and 0 are real values: copyWith(false) changes
  // isLoading and nothing else.
  if (newIsLoading) copy.isLoading = *newIsLoading;
  if (newItems) copy.items = std::move(*newItems);
  if (newUnreadCount) copy.unreadCount = *newUnreadCount;
  return copy;
}

NotificationCentreNotifier::NotificationCentreNotifier(std::shared_ptr<ApiClient> client,
                                                       SessionManager& session, Clock& clock,
                                                       std::chrono::milliseconds pollInterval,
                                                       QObject* parent)
    : QObject(parent),
      client_(std::move(client)),
      session_(session),
      clock_(clock),
      timer_(clock, pollInterval, /*repeating=*/true, this) {
  connect(&timer_, &ClockTimer::timeout, this, [this] { fireAndForget(pollTick()); });
  connect(&session_, &SessionManager::sessionEvent, this, [this] { onSessionEnded(); });
  startPolling();
}

NotificationCentreNotifier::~NotificationCentreNotifier() {
  timer_.stop();
}

bool NotificationCentreNotifier::isPolling() const {
  return timer_.isActive();
}

void NotificationCentreNotifier::startPolling() {
  // Without this check a repeated call would load the list again. Once the timer has stopped, a
  // call starts both the timer and a fresh load.
  if (timer_.isActive()) return;
  timer_.start();
  fireAndForget(load());
}

void NotificationCentreNotifier::setState(NotificationCentreState state) {
  // A poll that brings back an identical list ends here, so listeners do not redraw for nothing.
  if (state == state_) return;
  state_ = std::move(state);
  Q_EMIT stateChanged(state_);
}

void NotificationCentreNotifier::onSessionEnded() {
  // Raised before the state is cleared: a load begun in generation 0 finds 1 when it resumes and
  // drops its reply, so the old list cannot refill the emptied state.
  ++sessionGeneration_;
  timer_.stop();
  setState(NotificationCentreState{});
}

QCoro::Task<> NotificationCentreNotifier::load(bool silent) {
  const CallInProgress call(this);
  QPointer<NotificationCentreNotifier> self(this);
  const quint64 generation = sessionGeneration_;
  if (!silent) setState(state_.copyWith(true));

  std::vector<AppNotification> items;
  std::exception_ptr failure;
  try {
    const ApiReply reply = co_await client_->get(u"notifications/"_s);
    if (!self) co_return;
    const auto envelope = parseApiEnvelope(reply.body, dataAsList);
    const QDateTime now = clock_.now();
    for (const Json& entry : envelope.data) items.push_back(AppNotification::fromJson(entry, now));
  } catch (...) {
    // Kept for later so that success and failure pass the same check below; a failure that arrives
    // after the session ended is dropped without a log entry.
    failure = std::current_exception();
  }
  if (!self || generation != sessionGeneration_) co_return;

  if (failure) {
    logWarning(u"Failed to load notifications"_s, failure);
    setState(state_.copyWith(false));
    co_return;
  }
  // Counted before the items are moved away into the new state.
  const int unread = countUnread(items);
  setState(NotificationCentreState{false, std::move(items), unread});
}

QCoro::Task<> NotificationCentreNotifier::markRead(qint64 id) {
  const CallInProgress call(this);
  QPointer<NotificationCentreNotifier> self(this);
  const quint64 generation = sessionGeneration_;
  std::vector<AppNotification> items = state_.items;
  for (AppNotification& n : items) {
    if (n.id == id) n = n.asRead();
  }
  const int unread = countUnread(items);
  setState(state_.copyWith(std::nullopt, std::move(items), unread));

  bool failed = false;
  try {
    co_await client_->post(u"notifications/%1/read/"_s.arg(id));
  } catch (...) {
    failed = true;
  }
  // co_await is not allowed inside a catch block, hence the flag. The silent load replaces the
  // early local change with the server's list; if that load fails too, the local change stays.
  if (failed && self && generation == sessionGeneration_) co_await load(true);
}

QCoro::Task<> NotificationCentreNotifier::markAllRead() {
  const CallInProgress call(this);
  QPointer<NotificationCentreNotifier> self(this);
  const quint64 generation = sessionGeneration_;
  std::vector<AppNotification> items = state_.items;
  for (AppNotification& n : items) n = n.asRead();
  // The loop has just marked every item read, so the count is 0 without counting.
  setState(state_.copyWith(std::nullopt, std::move(items), 0));

  Json body = Json::object();
  body["action"] = std::string("mark_all_read");
  bool failed = false;
  try {
    co_await client_->post(u"notifications/"_s, std::move(body));
  } catch (...) {
    failed = true;
  }
  if (failed && self && generation == sessionGeneration_) co_await load(true);
}

QCoro::Task<> NotificationCentreNotifier::pollTick() {
  QPointer<NotificationCentreNotifier> self(this);
  const quint64 generation = sessionGeneration_;
  bool hasToken = false;
  bool readFailed = false;
  try {
    const std::optional<QString> token = co_await session_.readAccessToken();
    hasToken = token && !token->isEmpty();
  } catch (...) {
    // The secure store did not answer this time; the next tick asks again.
    readFailed = true;
  }
  // A failed read leaves the timer running, unlike a missing or empty token, which stops it until
  // startPolling is called again.
  if (!self || generation != sessionGeneration_ || readFailed) co_return;
  if (!hasToken) {
    timer_.stop();
    co_return;
  }
  co_await load(true);
}

NotificationCentreNotifier& notificationCentre() {
  auto& slot = centreInstanceSlot();
  if (!slot) {
    static bool releaseRegistered = false;
    if (!releaseRegistered) {
      releaseRegistered = true;
      // Runs when the application object is destroyed. The flag keeps the routine registered once,
      // although the slot can be emptied and filled again, or the creation below can throw and be
      // retried by a later call.
      qAddPostRoutine([] { centreInstanceSlot().reset(); });
    }
    slot = std::make_unique<NotificationCentreNotifier>(serviceLocator().get<ApiClient>(),
                                                        SessionManager::instance());
  }
  return *slot;
}

namespace testing {
void installNotificationCentre(std::unique_ptr<NotificationCentreNotifier> notifier) {
  // The assignment destroys the previous notifier; its waiting coroutines notice through their
  // QPointer.
  centreInstanceSlot() = std::move(notifier);
}
}  // namespace testing

}  // namespace hc
