// The insurance claims of the ledger repository: the cached claim list and
// the appeal of a denied claim.

#include "core/app_logger.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/storage/encrypted_storage.h"
#include "features/finance/data/finance_api.h"
#include "features/finance/data/finance_cache_lists.h"
#include "features/finance/data/finance_ledger_repository.h"
#include "features/finance/data/finance_reading.h"
#include "features/finance/data/ledger_endpoints.h"

#include <optional>
#include <utility>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// Puts `update(row)` in place of the first cached claim whose "id" reads as
// `claimId`, and answers the new row; none when no row matched. Never
// throws: a failure is logged.
template <typename Update>
std::optional<Json> updateCachedClaim(JsonBox box, qint64 claimId, Update&& update) {
  // The try also covers the `update` call and the write, so a cache failure cannot turn an appeal
  // that was already posted or queued into an error for the caller.
  try {
    Json list = box.get(ledger_cache::tpaClaims, Json::array());
    if (!list.is_array()) return std::nullopt;
    for (Json& row : list) {
      if (!row.is_object() || finance_json::integerOf(member(row, "id")) != claimId) continue;
      // `row` refers into `list`, so this assignment edits the list that is stored below. If that
      // write throws, the answer is none although a row matched.
      row = update(row);
      Json changed = row;
      box.put(ledger_cache::tpaClaims, list);
      return changed;
    }
  } catch (...) {
    logWarning(u"[FinanceLedgerRepository] Could not update the cached claim"_s,
               std::current_exception());
  }
  return std::nullopt;
}

// Works on its own copy and sets the code and the display text together, so the two agree; the
// other fields stay as cached.
Json markedAppealed(Json row) {
  row["status"] = toStd(serverCode(ClaimStatus::appealed));
  row["status_display"] = toStd(kUnderAppealDisplay);
  return row;
}

}  // namespace

QCoro::Task<std::vector<TpaClaim>> ServerFinanceLedgerRepository::fetchTpaClaims() {
  CachedListRead read{.client = *channel_.client,
                      .offline = channelIsOffline(channel_),
                      .box = openCacheBox(ledger_cache::tpaClaimsBox),
                      .path = ledger_paths::tpaClaims,
                      .key = ledger_cache::tpaClaims,
                      .check = &checkLedgerReply};
  co_return co_await readCachedList<TpaClaim>(std::move(read), &readTpaClaimRows);
}

QCoro::Task<Written<TpaClaim>> ServerFinanceLedgerRepository::appealTpaClaim(
    qint64 claimId, QString justification) {
  WriteRequest request{.endpoint = tpaClaimAppealPath(claimId),
                       .payload = Json{{"appeal_justification", toStd(justification)},
                                       {"offline_id", toStd(newOfflineId(channel_))}},
                       .priority = finance_priority::claimAppeal,
                       .refusalFallback = finance_texts::ledgerReplyFallback};
  const WriteOutcome outcome = co_await sendOrQueue(channel_, std::move(request));
  // Thrown before the cache box is opened, so a refused appeal leaves the cached claim alone.
  if (outcome.isRefused()) std::rethrow_exception(outcome.failure);

  JsonBox box = openCacheBox(ledger_cache::tpaClaimsBox);
  if (outcome.isPosted()) {
    const Json& data = member(outcome.reply, "data");
    try {
      // The claim is read before the cache is touched: a reply that throws FormatError here never
      // replaces a good cached row.
      Written<TpaClaim> posted{.value = TpaClaim::fromJson(data)};
      // The whole row is replaced, not merged. When the claim is not cached, nothing is added and
      // the posted claim is still answered.
      updateCachedClaim(box, claimId, [&data](const Json&) { return data; });
      co_return posted;
    } catch (const FormatError&) {
      // The server took the appeal; its copy of the claim comes with the
      // next read.
      logWarning(u"[FinanceLedgerRepository] The appealed claim came back unreadable"_s,
                 std::current_exception());
    }
  }
  // Reached when the appeal was queued, and also when it was posted but its reply did not read.
  // Both mark the cached row locally.
  const std::optional<Json> marked = updateCachedClaim(box, claimId, &markedAppealed);
  std::optional<TpaClaim> cached;
  if (marked) {
    try {
      // A row can carry the right id and still not read as a claim; the placeholder then stands in
      // for it.
      cached = TpaClaim::fromJson(*marked);
    } catch (const FormatError&) {
      logWarning(u"[FinanceLedgerRepository] The cached claim does not read"_s,
                 std::current_exception());
    }
  }
  // The status is taken from the outcome because this answer serves both the queued and the posted
  // case.
  Written<TpaClaim> kept{.value = cached ? *cached : queuedAppealPlaceholder(claimId),
                         .status = outcome.status};
  co_return kept;
}

}  // namespace hc
