/*
 * Carries out the ledger calls against the server, with cache boxes for the reads and the outbox
 * for writes made offline. List reads describe themselves in a CachedListRead and leave the work
 * to readCachedList, while the two single-object statements go through readLedgerStatement. Shift
 * reconciliation and split settlement test the offline state themselves and either queue or post;
 * journal vouchers leave that choice to sendOrQueue. Fetches and writes of the journal and of the
 * splits meet in the same cached lists, so a local change shows in later cached reads.
 */
#include "features/finance/data/finance_ledger_repository.h"

#include "core/app_logger.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/storage/encrypted_storage.h"
#include "features/finance/data/finance_api.h"
#include "features/finance/data/finance_cache_lists.h"
#include "features/finance/data/finance_reading.h"
#include "features/finance/data/finance_records.h"
#include "features/finance/data/ledger_endpoints.h"

#include <optional>
#include <utility>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// Serves both the query and the empty statement, so the two name the same days: 5 March 2024 gives
// "2024-03-05". An invalid QDate gives an empty text.
QString reportDate(QDate date) {
  return date.toString(u"yyyy-MM-dd"_s);
}

// A statement read: the server's when it answers with a statement that
// reads (which then replaces the cached one), else the cached one, else
// `fallback`. A cached value that does not read throws.
template <typename Statement>
QCoro::Task<Statement> readLedgerStatement(ApiClient& client, bool offline, JsonBox box,
                                           QString path, QueryParams query, QString key,
                                           Statement fallback) {
  if (!offline) {
    // Keeps the statement for the caller beside the raw JSON for the cache. It is declared outside
    // the try so that storing can fail on its own without losing the statement.
    std::optional<std::pair<Statement, Json>> fresh;
    try {
      const ApiReply reply = co_await client.get(path, std::move(query));
      checkLedgerReply(reply.body);
      const Json& data = member(reply.body, "data");
      // A reply can pass checkLedgerReply and still carry no object as "data". Throwing here sends
      // it to the cached copy like any other failure.
      if (!data.is_object()) throw FormatError("Expected a map as the statement");
      // The statement must read before `fresh` is filled, so JSON that does not read never reaches
      // box.put.
      fresh.emplace(Statement::fromJson(data), data);
    } catch (...) {
      logWarning(u"[FinanceLedgerRepository] "_s + path + u" failed; showing the cached "_s + key,
                 std::current_exception());
    }
    if (fresh) {
      // A separate try: when the cache cannot be written, the caller still gets the server's
      // figures and only the log shows the failure.
      try {
        box.put(key, fresh->second);
      } catch (...) {
        logWarning(u"[FinanceLedgerRepository] Could not cache "_s + key, std::current_exception());
      }
      co_return std::move(fresh->first);
    }
  }
  // Reached offline or after a failed request. The fallback is used only when nothing is stored
  // under the key.
  const std::optional<Json> cached = box.find(key);
  if (!cached) co_return fallback;
  co_return Statement::fromJson(*cached);
}

// Marks the first cached split whose "id" equals `splitId` (as stored: a
// text "7" is not 7) settled at `now`, and answers it. The list is stored
// back whether or not a row matched. Never throws: a failure is logged.
std::optional<Json> markCachedSplitSettled(JsonBox box, qint64 splitId, const QDateTime& now) {
  // Declared outside the try, so a row that was marked is still answered when storing the list
  // fails afterwards.
  std::optional<Json> marked;
  try {
    Json list = box.get(ledger_cache::waterfall, Json::array());
    if (!list.is_array()) return std::nullopt;
    for (Json& row : list) {
      if (!row.is_object() || member(row, "id") != Json(splitId)) continue;
      // Both fields are set before the row is copied, so the answered split and the cached one
      // carry the same settlement time.
      row["is_settled"] = true;
      row["settlement_date"] = toStd(finance_json::localIsoText(now));
      marked = row;
      break;
    }
    box.put(ledger_cache::waterfall, list);
  } catch (...) {
    logWarning(u"[FinanceLedgerRepository] Could not mark the settled split in the cache"_s,
               std::current_exception());
  }
  return marked;
}

}  // namespace

// The clock is not owned; one that is passed in must outlive the repository.
ServerFinanceLedgerRepository::ServerFinanceLedgerRepository(WriteChannel channel, Clock* clock)
    : channel_(std::move(channel)), clock_(clock) {}

// appClock() is asked for at each call and not stored in the constructor.
Clock& ServerFinanceLedgerRepository::clock() const {
  return clock_ ? *clock_ : appClock();
}

QCoro::Task<Written<Json>> ServerFinanceLedgerRepository::reconcileShift(qint64 shiftId,
                                                                         QString notes,
                                                                         Money countedCash) {
  // Built once, ahead of the offline test, so a queued request and a posted one carry the same
  // fields, including the "offline_id".
  Json payload{{"actual_cash_counted", amountJson(countedCash)},
               {"notes", toStd(notes)},
               {"offline_id", toStd(newOfflineId(channel_))}};
  const QString path = shiftReconcilePath(shiftId);
  if (channelIsOffline(channel_)) {
    // The queue is awaited before the answer is built: if the outbox cannot keep the request, its
    // exception leaves here and no queued result is reported.
    co_await channel_.outbox->queue(path, u"POST"_s, payload, finance_priority::reconciliation);
    // "is_balanced" is a fixed value, not a comparison, since the expected cash is not known here.
    // Callers should treat it as provisional while "_is_offline" is true.
    Written<Json> queued{.value = Json{{"shift_id", shiftId},
                                       {"actual_counted", amountJson(countedCash)},
                                       {"is_balanced", true},
                                       {"journal_entry_number", "JV-RECON-QUEUED"},
                                       {"_is_offline", true}},
                         .status = WriteStatus::queued};
    co_return queued;
  }
  const ApiReply reply = co_await channel_.client->post(path, payload);
  // Throws on a reply that is not a success, so no shift is answered as reconciled on the strength
  // of the HTTP exchange alone.
  checkLedgerReply(reply.body);
  const Json& data = member(reply.body, "data");
  // A successful reply without an object as "data" is answered as {}, so callers can look up
  // fields but must expect them to be absent.
  Written<Json> posted{.value = data.is_object() ? data : Json::object()};
  co_return posted;
}

QCoro::Task<std::vector<LedgerAccount>> ServerFinanceLedgerRepository::fetchChartOfAccounts() {
  // The offline state is taken once, when the description is built. The check is passed along so
  // that list replies obey the same success rule as the writes, and the row reader given below
  // decides which rows count as accounts.
  CachedListRead read{.client = *channel_.client,
                      .offline = channelIsOffline(channel_),
                      .box = openCacheBox(ledger_cache::accountsBox),
                      .path = ledger_paths::chartOfAccounts,
                      .key = ledger_cache::accounts,
                      .check = &checkLedgerReply};
  co_return co_await readCachedList<LedgerAccount>(std::move(read), &readLedgerAccountRows);
}

QCoro::Task<std::vector<TrialBalanceRow>> ServerFinanceLedgerRepository::fetchTrialBalance() {
  // Shares its box with the two statements and the department figures. Each needs its own key
  // there, or storing one would replace another.
  CachedListRead read{.client = *channel_.client,
                      .offline = channelIsOffline(channel_),
                      .box = openCacheBox(ledger_cache::reportsBox),
                      .path = ledger_paths::trialBalance,
                      .key = ledger_cache::trialBalance,
                      .check = &checkLedgerReply};
  co_return co_await readCachedList<TrialBalanceRow>(std::move(read), &readTrialBalanceRows);
}

QCoro::Task<std::vector<JournalEntry>> ServerFinanceLedgerRepository::fetchJournalEntries() {
  // Same box and key as createJournalEntry uses for its placeholder, so a read answered from the
  // cache can include a voucher that still waits in the outbox.
  CachedListRead read{.client = *channel_.client,
                      .offline = channelIsOffline(channel_),
                      .box = openCacheBox(ledger_cache::journalBox),
                      .path = ledger_paths::journalEntries,
                      .key = ledger_cache::journal,
                      .check = &checkLedgerReply};
  co_return co_await readCachedList<JournalEntry>(std::move(read), &readJournalEntryRows);
}

QCoro::Task<Written<JournalEntry>> ServerFinanceLedgerRepository::createJournalEntry(Json voucher) {
  // Checked before anything is stored or sent, so a bad voucher leaves no placeholder behind.
  if (!voucher.is_object()) throw FormatError("A journal voucher must be a JSON object");
  // One id goes into both the payload and the placeholder, which ties the local entry to the
  // request that was sent for it.
  const QString offlineId = newOfflineId(channel_);
  Json payload = voucher;
  payload["offline_id"] = toStd(offlineId);
  const Json placeholder = placeholderJournalEntry(voucher, offlineId, clock().now());

  // The placeholder is stored before the request goes out. This stretch has no try: if the cache
  // cannot be opened or written, the call fails while nothing has been sent.
  JsonBox box = openCacheBox(ledger_cache::journalBox);
  Json journal = box.get(ledger_cache::journal, Json::array());
  // A cached value of another kind is dropped and a new list started, since the insert below needs
  // an array.
  if (!journal.is_array()) journal = Json::array();
  journal.insert(journal.begin(), placeholder);
  box.put(ledger_cache::journal, journal);

  WriteRequest request{.endpoint = ledger_paths::journalEntries,
                       .payload = std::move(payload),
                       .priority = finance_priority::journalEntry,
                       .refusalFallback = finance_texts::ledgerReplyFallback};
  // Captures the box and the placeholder by value, because the request is moved into sendOrQueue
  // and the rollback must not depend on this function's locals. Passing nullopt removes the row
  // instead of replacing it.
  request.rollback = [box, placeholder] {
    replaceListRow(box, ledger_cache::journal, placeholder, std::nullopt);
  };
  const WriteOutcome outcome = co_await sendOrQueue(channel_, std::move(request));
  // Nothing is undone here: removing the placeholder is the rollback's work, and this line only
  // passes the failure on.
  if (outcome.isRefused()) std::rethrow_exception(outcome.failure);
  if (outcome.isPosted()) {
    const Json& data = member(outcome.reply, "data");
    try {
      // Reading comes before replacing. If the entry does not read, the placeholder stays in the
      // cached journal and the code below answers it.
      Written<JournalEntry> posted{.value = JournalEntry::fromJson(data)};
      replaceListRow(box, ledger_cache::journal, placeholder, data);
      co_return posted;
    } catch (const FormatError&) {
      // The server took it; its copy arrives with the next read.
      logWarning(u"[FinanceLedgerRepository] The posted journal entry came back unreadable"_s,
                 std::current_exception());
    }
  }
  // Built from the same JSON that was cached, so the caller sees the entry as the journal shows
  // it. The status comes from the outcome, as the voucher may be queued or already posted.
  Written<JournalEntry> local{.value = JournalEntry::fromJson(placeholder),
                              .status = outcome.status};
  co_return local;
}

QCoro::Task<std::vector<WaterfallSplit>> ServerFinanceLedgerRepository::fetchWaterfallSplits() {
  // settleWaterfallSplit marks rows in this same cached list, so a split settled offline reads as
  // settled in later cached reads.
  CachedListRead read{.client = *channel_.client,
                      .offline = channelIsOffline(channel_),
                      .box = openCacheBox(ledger_cache::waterfallBox),
                      .path = finance_paths::surgeryCases,
                      .key = ledger_cache::waterfall,
                      .check = &checkLedgerReply};
  co_return co_await readCachedList<WaterfallSplit>(std::move(read), &readWaterfallRows);
}

QCoro::Task<Written<WaterfallSplit>> ServerFinanceLedgerRepository::settleWaterfallSplit(
    qint64 splitId) {
  const QString path = waterfallSettlePath(splitId);
  Json payload{{"offline_id", toStd(newOfflineId(channel_))}};
  // Opened before the request is queued or posted: a box that does not open then fails the call
  // while the split is still unsettled everywhere.
  JsonBox box = openCacheBox(ledger_cache::waterfallBox);
  if (channelIsOffline(channel_)) {
    // Queue first, mark second. If the outbox throws, the cached split must not already read as
    // settled.
    co_await channel_.outbox->queue(path, u"POST"_s, payload, finance_priority::settlement);
    // One reading of the clock serves both the cached row and the placeholder.
    const QDateTime now = clock().now();
    const std::optional<Json> marked = markCachedSplitSettled(box, splitId, now);
    Written<WaterfallSplit> queued{
        .value = marked ? WaterfallSplit::fromJson(*marked) : settledSplitPlaceholder(splitId, now),
        .status = WriteStatus::queued};
    co_return queued;
  }
  const ApiReply reply = co_await channel_.client->post(path, payload);
  checkLedgerReply(reply.body);
  const QDateTime now = clock().now();
  // Done even when the server sends the split back. The cached row gets only its two settlement
  // fields changed; the server's record is answered but not copied into the cache.
  const std::optional<Json> marked = markCachedSplitSettled(box, splitId, now);
  // For split 7, a reply with an object as "data" is answered from that object. Without one, the
  // cached row with id 7 is answered as just marked, and if the cache holds no such row, or holds
  // the id as the text "7", the placeholder is.
  const Json& data = member(reply.body, "data");
  // The server may settle it without sending the split back.
  Written<WaterfallSplit> posted{.value = data.is_object() ? WaterfallSplit::fromJson(data)
                                          : marked         ? WaterfallSplit::fromJson(*marked)
                                                           : settledSplitPlaceholder(splitId, now)};
  co_return posted;
}

QCoro::Task<ProfitLossStatement> ServerFinanceLedgerRepository::fetchProfitAndLoss(QDate start,
                                                                                   QDate end) {
  // The formatted dates are kept because the query and the empty statement both need them.
  const QString from = reportDate(start);
  const QString to = reportDate(end);
  QueryParams query{{u"start_date"_s, from}, {u"end_date"_s, to}};
  ProfitLossStatement fallback = ProfitLossStatement::empty(from, to);
  JsonBox box = openCacheBox(ledger_cache::reportsBox);
  // The box, query and fallback are moved into the reader's own parameters and so last across its
  // suspensions. The client goes by reference and must stay alive until the read ends.
  co_return co_await readLedgerStatement<ProfitLossStatement>(
      *channel_.client, channelIsOffline(channel_), std::move(box), ledger_paths::profitAndLoss,
      std::move(query), ledger_cache::profitAndLoss, std::move(fallback));
}

// Differs from the profit and loss read in taking a single day, and it keeps its copy under its
// own key in the reports box.
QCoro::Task<BalanceSheetStatement> ServerFinanceLedgerRepository::fetchBalanceSheet(QDate asOf) {
  const QString day = reportDate(asOf);
  QueryParams query{{u"as_of_date"_s, day}};
  BalanceSheetStatement fallback = BalanceSheetStatement::empty(day);
  JsonBox box = openCacheBox(ledger_cache::reportsBox);
  co_return co_await readLedgerStatement<BalanceSheetStatement>(
      *channel_.client, channelIsOffline(channel_), std::move(box), ledger_paths::balanceSheet,
      std::move(query), ledger_cache::balanceSheet, std::move(fallback));
}

QCoro::Task<std::vector<DepartmentRevenueRow>>
ServerFinanceLedgerRepository::fetchDepartmentProfitability(QDate start, QDate end) {
  // The departments come as a list, so they go through readCachedList and not readLedgerStatement.
  // This is the one list read here that sets `.query`; the dates go to the server but are not part
  // of the cache key.
  CachedListRead read{
      .client = *channel_.client,
      .offline = channelIsOffline(channel_),
      .box = openCacheBox(ledger_cache::reportsBox),
      .path = ledger_paths::departmentRevenue,
      .query = {{u"start_date"_s, reportDate(start)}, {u"end_date"_s, reportDate(end)}},
      .key = ledger_cache::departments,
      .check = &checkLedgerReply};
  co_return co_await readCachedList<DepartmentRevenueRow>(std::move(read), &readDepartmentRows);
}

}  // namespace hc
