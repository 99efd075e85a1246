// The housekeeping board's operations of HospitalOperationsNotifier (the
// inpatient area's): the beds waiting for sanitation, cached for offline use,
// and marking a bed clean, which takes its task off the board at once and
// puts it back when the server refuses.

#include "core/app_logger.h"
#include "core/errors.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"
#include "core/offline/write_report.h"
#include "features/finance/data/finance_api.h"
#include "features/finance/state/hospital_operations_notifier.h"

#include <QPointer>

#include <algorithm>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

constexpr int kHousekeepingPriority = 90;

const Bilingual kHousekeepingDone{u"تم تعقيم السرير وأصبح جاهزاً للتنويم."_s,
                                  u"Bed sanitized and ready for admission."_s};

// The task maps of `list` (rows that are not maps left out), or none when
// `list` is no list; null is an empty list.
std::optional<std::vector<Json>> housekeepingRows(const Json& list) {
  // Empty and none must stay distinct: loadHousekeeping stores and shows an empty list as the
  // server's answer, but treats none as a bad reply and falls back to the cache.
  if (list.is_null()) return std::vector<Json>{};
  if (!list.is_array()) return std::nullopt;
  std::vector<Json> rows;
  for (const Json& row : list) {
    if (row.is_object()) {
      rows.push_back(row);
    } else {
      logWarning(u"[HospitalOperationsNotifier] Skipped a housekeeping task that is not a map"_s);
    }
  }
  return rows;
}

// The tasks under "housekeeping_tasks_cache" (empty when none or unreadable).
std::vector<Json> cachedHousekeepingTasks(const std::optional<JsonBox>& box) {
  if (!box) return {};
  try {
    const std::optional<Json> stored = box->find(hospital_operations_cache::housekeepingTasks);
    // A stored value that is not a list reads as no tasks, the same as a missing entry.
    return stored ? housekeepingRows(*stored).value_or(std::vector<Json>{}) : std::vector<Json>{};
  } catch (...) {
    logWarning(u"[HospitalOperationsNotifier] The cached housekeeping tasks could not be read"_s,
               std::current_exception());
    return {};
  }
}

bool isHousekeepingTask(const Json& task, qint64 taskId) {
  const Json& id = member(task, "id");
  // The type is tested before the value is read, so an id held as the text "7" does not match task
  // 7 and raises no conversion error.
  return id.is_number_integer() && id.get<qint64>() == taskId;
}

// `tasks` without task `taskId`; `removed` takes the task and its place.
std::vector<Json> withoutHousekeepingTask(const std::vector<Json>& tasks, qint64 taskId,
                                          std::optional<std::pair<std::size_t, Json>>* removed) {
  std::vector<Json> kept;
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    if (isHousekeepingTask(tasks[i], taskId)) {
      // Rows repeating the id are all dropped, but only the first is remembered, with its index in
      // the original list. Removing 7 from ids 5, 7, 9, 7 leaves 5, 9 and remembers place 1.
      if (removed && !*removed) *removed = std::pair{i, tasks[i]};
    } else {
      kept.push_back(tasks[i]);
    }
  }
  return kept;
}

// `tasks` with `task` back at `index` (or at the end), unless it is there.
std::vector<Json> withHousekeepingTask(std::vector<Json> tasks, qint64 taskId,
                                       const std::pair<std::size_t, Json>& task) {
  // A reload during the write may have brought the task back already; inserting it again would
  // show it twice.
  if (std::any_of(tasks.begin(), tasks.end(),
                  [taskId](const Json& row) { return isHousekeepingTask(row, taskId); }))
    return tasks;
  // The list may have shrunk since the index was taken: place 4 in a list of 2 becomes 2, which is
  // the end.
  const std::size_t at = std::min(task.first, tasks.size());
  tasks.insert(tasks.begin() + static_cast<std::ptrdiff_t>(at), task.second);
  return tasks;
}

QString housekeepingCompletePath(qint64 taskId) {
  return hospital_operations_paths::housekeeping + pathSegment(QString::number(taskId)) +
         u"/complete/"_s;
}

}  // namespace

QCoro::Task<> HospitalOperationsNotifier::loadHousekeeping() {
  QPointer<HospitalOperationsNotifier> self(this);
  // Compared again after the request: when the generation has changed meanwhile, the answer is
  // dropped and neither the state nor the cache is written.
  const quint64 session = sessionGeneration_;
  const WriteChannel channel = deps_.channel;
  setState(state_.copyWith({.isLoading = true, .clearMessage = true}));

  std::optional<JsonBox> box = openCacheForLoad(u"housekeeping tasks"_s);
  // Offline, the cached list is the whole answer and no request is made.
  if (channelIsOffline(channel)) {
    setState(
        state_.copyWith({.isLoading = false, .housekeepingTasks = cachedHousekeepingTasks(box)}));
    co_return;
  }

  // Stays none when the status is not success, when the data is no list, or when the request
  // throws; each of these ends in the cached list below. A successful empty list does fill it, and
  // so clears the board.
  std::optional<std::vector<Json>> fresh;
  try {
    const ApiReply reply = co_await channel.client->get(hospital_operations_paths::housekeeping);
    if (member(reply.body, "status") == "success") {
      fresh = housekeepingRows(member(reply.body, "data"));
      // Thrown inside the try on purpose, so that the handler below logs it and the load goes on
      // to the cached list.
      if (!fresh) throw FormatError("Expected a list as the housekeeping tasks' data");
    } else {
      logWarning(
          u"[HospitalOperationsNotifier] The housekeeping tasks were refused; showing the "
          u"cached list"_s);
    }
  } catch (...) {
    logWarning(u"loadHousekeeping offline fallback"_s, std::current_exception());
  }
  if (!self || session != sessionGeneration_) co_return;
  if (fresh) {
    // The cache is written first because the next statement moves the list out of fresh.
    storeInCache(box, hospital_operations_cache::housekeepingTasks, Json(*fresh),
                 u"housekeeping tasks"_s);
    setState(state_.copyWith({.isLoading = false, .housekeepingTasks = std::move(fresh)}));
    co_return;
  }
  setState(
      state_.copyWith({.isLoading = false, .housekeepingTasks = cachedHousekeepingTasks(box)}));
}

// Removes the task first and sends the write afterwards, undoing the removal on a refusal. Only a
// refusal answers a text; none is returned for a posted or queued write, and also when the session
// changed or the notifier went away during the wait, so none alone does not prove that the server
// took it.
QCoro::Task<std::optional<Bilingual>> HospitalOperationsNotifier::completeHousekeepingTask(
    qint64 taskId) {
  QPointer<HospitalOperationsNotifier> self(this);
  const quint64 session = sessionGeneration_;
  const WriteChannel channel = deps_.channel;

  // Off the board and out of the cache at once.
  std::optional<JsonBox> box = openCacheForLoad(u"housekeeping tasks"_s);
  // The board and the cache can differ in content and order, so each remembers its own place for
  // the task, for example 2 on the board and 0 in the cache. Either stays none when the task was
  // not there, and then nothing is put back in that list.
  std::optional<std::pair<std::size_t, Json>> shown;
  std::optional<std::pair<std::size_t, Json>> cached;
  const std::vector<Json> stored =
      withoutHousekeepingTask(cachedHousekeepingTasks(box), taskId, &cached);
  storeInCache(box, hospital_operations_cache::housekeepingTasks, Json(stored),
               u"housekeeping tasks"_s);
  setState(state_.copyWith(
      {.housekeepingTasks = withoutHousekeepingTask(state_.housekeepingTasks, taskId, &shown)}));

  WriteRequest request;
  request.endpoint = housekeepingCompletePath(taskId);
  request.payload = Json{{"task_id", taskId}, {"offline_id", toStd(newOfflineId(channel))}};
  request.priority = kHousekeepingPriority;
  const WriteOutcome outcome = co_await settleWrite(sendOrQueue(channel, std::move(request)));
  if (!self || session != sessionGeneration_) co_return std::nullopt;

  if (outcome.isRefused()) {
    logWarning(u"[HospitalOperationsNotifier] A bed was not marked clean"_s, outcome.failure);
    // Back on the board and in the cache, where it was.
    if (cached) {
      // The cache is read again instead of restoring the list from before the write, so changes
      // stored during the wait are kept. The board below likewise starts from the current state.
      storeInCache(box, hospital_operations_cache::housekeepingTasks,
                   Json(withHousekeepingTask(cachedHousekeepingTasks(box), taskId, *cached)),
                   u"housekeeping tasks"_s);
    }
    if (shown) {
      setState(state_.copyWith(
          {.housekeepingTasks = withHousekeepingTask(state_.housekeepingTasks, taskId, *shown)}));
    }
    co_return Bilingual{outcome.message(true), outcome.message(false)};
  }
  const WriteReport report =
      reportWrite(outcome, kHousekeepingDone, isArabicCode(currentLanguageCode()));
  setState(state_.copyWith({.message = report.text}));
  // Only a posted write reloads. While it is queued the server does not know of it yet, and its
  // list could bring the finished task back onto the board.
  if (outcome.isPosted()) co_await loadHousekeeping();
  co_return std::nullopt;
}

}  // namespace hc
