/*
 * Serves the shift, expense and surgery-case calls by combining server requests, an outbox and a
 * cache box. Reads store what the server sends and answer from the cache otherwise. Opening a
 * shift and logging an expense write a provisional copy to the cache first, then swap it for the
 * server's copy or take it out again on failure. Closing a shift touches the cache only at the
 * end. The exact local JSON value is what later identifies the provisional copy, so it must not
 * change in between.
 */
#include "features/finance/data/finance_repository.h"

#include "core/app_logger.h"
#include "core/network/api_client.h"
#include "core/storage/encrypted_storage.h"
#include "features/finance/data/finance_api.h"
#include "features/finance/data/finance_cache_lists.h"

#include <exception>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// Puts `previous` back under `key` unless the box has moved on from
// `written` (a read stored the server's copy meanwhile). Never throws.
void restoreCached(JsonBox box, const QString& key, const Json& written,
                   const std::optional<Json>& previous) {
  try {
    // Compares the whole map, not just the id. If the server's shift has replaced the local one in
    // the meantime, the values differ and the newer entry stays.
    if (box.find(key) != written) return;
    if (previous) {
      box.put(key, *previous);
    } else {
      // Nothing was cached before, so undoing the write means removing the key, not storing a
      // null.
      box.remove(key);
    }
  } catch (...) {
    logWarning(u"[FinanceRepository] Could not restore the cached "_s + key,
               std::current_exception());
  }
}

}  // namespace

ServerFinanceRepository::ServerFinanceRepository(Dependencies deps) : deps_(std::move(deps)) {}

JsonBox ServerFinanceRepository::cacheBox() const {
  return deps_.openBox ? deps_.openBox() : openCacheBox(finance_cache::box);
}

Clock& ServerFinanceRepository::clock() const {
  return deps_.clock ? *deps_.clock : appClock();
}

ApiClient& ServerFinanceRepository::client() const {
  return *deps_.channel.client;
}

QCoro::Task<std::optional<Json>> ServerFinanceRepository::getActiveShift() {
  JsonBox box = cacheBox();
  if (!channelIsOffline(deps_.channel)) {
    std::optional<Json> fresh;
    try {
      const ApiReply reply = co_await client().get(finance_paths::shifts);
      const Json& data = member(reply.body, "data");
      // An unsuccessful reply, or one whose "data" is not a map, leaves `fresh` empty without an
      // exception, and the cached shift answers instead.
      if (member(reply.body, "status") == "success" && data.is_object()) fresh = data;
    } catch (...) {
      logWarning(u"[FinanceRepository] Reading the active shift failed; using the cached one"_s,
                 std::current_exception());
    }
    if (fresh) {
      // Outside the try on purpose of scope: a failing store reaches the caller and is not logged
      // as a failed server read.
      box.put(finance_cache::activeShift, *fresh);
      co_return fresh;
    }
  }
  std::optional<Json> cached = box.find(finance_cache::activeShift);
  // A cached value of another shape counts as no shift, so callers that get a value always get a
  // map.
  if (cached && !cached->is_object()) cached.reset();
  co_return cached;
}

QCoro::Task<Written<Json>> ServerFinanceRepository::openShift(Money startingCash) {
  Json payload{{"starting_cash", amountJson(startingCash)},
               {"offline_id", toStd(newOfflineId(deps_.channel))}};
  JsonBox box = cacheBox();
  // Must be read before the local shift is stored, or there would be nothing to go back to.
  const std::optional<Json> previous = box.find(finance_cache::activeShift);
  // The same value is stored, compared in restoreCached and answered when queued; building it
  // twice could give two different ids and times.
  const Json local = localShift(clock().nowMs(), startingCash, clock().now());
  box.put(finance_cache::activeShift, local);

  std::exception_ptr failure;
  try {
    if (channelIsOffline(deps_.channel)) {
      co_await deps_.channel.outbox->queue(finance_paths::shifts, u"POST"_s, payload,
                                           finance_priority::shift);
      Written<Json> queued{.value = local, .status = WriteStatus::queued};
      co_return queued;
    }
    const ApiReply reply = co_await client().post(finance_paths::shifts, payload);
    checkFinanceReply(reply.body);
    const Json& data = member(reply.body, "data");
    // Thrown inside the try, so a success reply without a shift map also undoes the local shift.
    if (!data.is_object()) throw FormatError("The opened shift came without its map");
    box.put(finance_cache::activeShift, data);
    Written<Json> posted{.value = data};
    co_return posted;
  } catch (...) {
    failure = std::current_exception();
  }
  // Reached only after a failure, from the queue as well as from the post. restoreCached swallows
  // its own errors, so the caller still gets the first failure.
  restoreCached(box, finance_cache::activeShift, local, previous);
  std::rethrow_exception(failure);
}

QCoro::Task<Written<Json>> ServerFinanceRepository::closeShift(qint64 shiftId, QString notes,
                                                               Money countedCash) {
  JsonBox box = cacheBox();
  // Must stay ahead of the payload and the network: a shift with only a local id has no server
  // path to close. The cached shift supplies the marker and id to test.
  if (const auto refusal = shiftPendingSyncRefusal(box.find(finance_cache::activeShift), shiftId)) {
    std::rethrow_exception(refusal);
  }
  Json payload{{"counted_cash", amountJson(countedCash)},
               {"notes", toStd(notes)},
               {"offline_id", toStd(newOfflineId(deps_.channel))}};
  const QString path = finance_paths::closeShift(shiftId);
  Written<Json> answer;
  if (channelIsOffline(deps_.channel)) {
    co_await deps_.channel.outbox->queue(path, u"POST"_s, payload, finance_priority::shift);
    answer = {.value = Json{{"status", "queued_offline"}}, .status = WriteStatus::queued};
  } else {
    const ApiReply reply = co_await client().post(path, payload);
    checkFinanceReply(reply.body);
    const Json& data = member(reply.body, "data");
    // The close already succeeded, so a reply without a map gives an empty object and no error.
    answer.value = data.is_object() ? data : Json::object();
  }
  // A throw from the post, the reply check or the queue skips this line and keeps the shift
  // cached, so the close can be tried again.
  forgetShift(shiftId);
  co_return answer;
}

void ServerFinanceRepository::forgetShift(qint64 shiftId) {
  try {
    JsonBox box = cacheBox();
    const std::optional<Json> cached = box.find(finance_cache::activeShift);
    // The id test protects a different shift that was cached while the close was running. For
    // example, closing 12 leaves a cached shift 13 alone.
    if (cached && shiftIdOf(*cached) == shiftId) box.remove(finance_cache::activeShift);
  } catch (...) {
    logWarning(u"[FinanceRepository] Could not drop the closed shift from the cache"_s,
               std::current_exception());
  }
}

QCoro::Task<std::vector<ExpenseRecord>> ServerFinanceRepository::getExpenses() {
  CachedListRead read{.client = client(),
                      .offline = channelIsOffline(deps_.channel),
                      .box = cacheBox(),
                      .path = finance_paths::expenses,
                      .key = finance_cache::expensesList,
                      .check = &checkFinanceReply};
  // readExpenseRows gives both the records to answer and the original maps to cache, so rows that
  // do not read end up in neither.
  co_return co_await readCachedList<ExpenseRecord>(std::move(read), &readExpenseRows);
}

QCoro::Task<Written<ExpenseRecord>> ServerFinanceRepository::logExpense(QString currency,
                                                                        QString description,
                                                                        QString justification,
                                                                        Money amount) {
  Json payload{{"offline_id", toStd(newOfflineId(deps_.channel))},
               {"category_id", 1},
               {"amount", amountJson(amount)},
               {"currency", toStd(currency)},
               {"description", toStd(description)},
               {"justification", toStd(justification)}};
  JsonBox box = cacheBox();
  // The id and the date come from the same clock; the date is taken in local time, so an entry
  // just after midnight belongs to the new local day.
  const Json local = localExpenseRow(clock().nowMs(), amount, currency, description,
                                     clock().now().toLocalTime().date());
  Json list = box.get(finance_cache::expensesList, Json::array());
  // A cached value that is not a list is replaced by an empty one, because the insert below needs
  // an array.
  if (!list.is_array()) list = Json::array();
  list.insert(list.begin(), local);
  box.put(finance_cache::expensesList, list);

  WriteRequest request{.endpoint = finance_paths::expenses,
                       .payload = std::move(payload),
                       .priority = finance_priority::expense,
                       .refusalFallback = finance_texts::financeReplyFallback};
  // Captures copies of the box and the row, so the callback does not depend on this coroutine's
  // locals. It removes only the row equal to `local` and leaves the rest of the list as it is by
  // then.
  request.rollback = [box, local] {
    replaceListRow(box, finance_cache::expensesList, local, std::nullopt);
  };
  const WriteOutcome outcome = co_await sendOrQueue(deps_.channel, std::move(request));
  if (outcome.isRefused()) std::rethrow_exception(outcome.failure);
  if (outcome.isPosted()) {
    const Json& data = member(outcome.reply, "data");
    try {
      // The reply is parsed before the cache is touched. If it does not read, the local row stays
      // in the list and is answered below, still with the posted status.
      Written<ExpenseRecord> saved{.value = expenseFromJson(data)};
      replaceListRow(box, finance_cache::expensesList, local, data);
      co_return saved;
    } catch (const FormatError&) {
      // The server took it; its copy arrives with the next read.
      logWarning(u"[FinanceRepository] The logged expense came back unreadable"_s,
                 std::current_exception());
    }
  }
  // Reached when the write was queued, or posted with an unreadable copy. The record comes from
  // the local row, so its pendingSync is true in both cases.
  Written<ExpenseRecord> kept{.value = expenseFromJson(local), .status = outcome.status};
  co_return kept;
}

QCoro::Task<> ServerFinanceRepository::processExpense(qint64 expenseId, QString action) {
  const QString path = finance_paths::expenseDecision(expenseId);
  Json body{{"action", toStd(action)}};
  // Neither queued nor applied to the cache: a failure goes straight to the caller, and the cached
  // list keeps the old status until getExpenses stores a new one.
  const ApiReply reply = co_await client().post(path, std::move(body));
  checkFinanceReply(reply.body);
}

QCoro::Task<std::vector<SurgeryCase>> ServerFinanceRepository::getSurgeryCases() {
  CachedListRead read{.client = client(),
                      .offline = channelIsOffline(deps_.channel),
                      .box = cacheBox(),
                      .path = finance_paths::surgeryCases,
                      .key = finance_cache::surgeryCases,
                      .check = &checkFinanceReply};
  co_return co_await readCachedList<SurgeryCase>(std::move(read), &readSurgeryCaseRows);
}

}  // namespace hc
