// The operating-theatre board's operations of HospitalOperationsNotifier:
// the board of rooms and running surgeries, cached for offline use, and the
// intra-operative milestones tapped on it.

#include "core/app_logger.h"
#include "core/errors.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/api_client.h"
#include "core/network/error_kinds.h"
#include "core/network/path_segment.h"
#include "core/offline/write_report.h"
#include "features/finance/data/finance_api.h"
#include "features/finance/state/hospital_operations_notifier.h"

#include <QPointer>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

constexpr int kOtMilestonePriority = 90;

const Bilingual kOtMilestoneRecorded{u"تم تسجيل مرحلة العملية."_s,
                                     u"Intra-op milestone recorded."_s};

// The list under `key` of a board with its rows that are not maps left out;
// a missing key or null is an empty list. None when it is something else.
std::optional<Json> otBoardRows(const Json& board, std::string_view key) {
  // A missing key reads as null here, so it cannot be told apart from an explicit null.
  const Json& rows = member(board, key);
  if (rows.is_null()) return Json::array();
  if (!rows.is_array()) return std::nullopt;
  Json kept = Json::array();
  for (const Json& row : rows) {
    if (row.is_object()) {
      kept.push_back(row);
    } else {
      logWarning(u"[HospitalOperationsNotifier] Skipped a theatre board row that is not a map"_s);
    }
  }
  return kept;
}

// `data` as a board (see the header), or none when it is no board.
std::optional<Json> otBoardOf(const Json& data) {
  if (!data.is_object()) return std::nullopt;
  const std::optional<Json> rooms = otBoardRows(data, "rooms");
  const std::optional<Json> cases = otBoardRows(data, "active_cases");
  // One malformed list rejects the whole board: rooms given as a string gives none, while
  // {"rooms": [{}, 3]} passes with one room and an empty active_cases.
  if (!rooms || !cases) return std::nullopt;
  // Starts from a copy, so the board's other keys survive and both lists are present afterwards,
  // even when the input lacked them.
  Json board = data;
  board["rooms"] = *rooms;
  board["active_cases"] = *cases;
  return board;
}

// The board under "ot_board_cache", none when there is none or it cannot be read.
std::optional<Json> cachedOtBoard(const std::optional<JsonBox>& box) {
  if (!box) return std::nullopt;
  try {
    const std::optional<Json> stored = box->find(hospital_operations_cache::otBoard);
    // A stored board goes through the same check as a fetched one, so a stored value of the wrong
    // shape counts as no board.
    return stored ? otBoardOf(*stored) : std::nullopt;
  } catch (...) {
    logWarning(u"[HospitalOperationsNotifier] The cached theatre board could not be read"_s,
               std::current_exception());
    return std::nullopt;
  }
}

QString otMilestonePath(qint64 caseId) {
  return u"hospital/surgery/milestone/"_s + pathSegment(QString::number(caseId)) + u"/"_s;
}

}  // namespace

QCoro::Task<> HospitalOperationsNotifier::loadOtBoard() {
  QPointer<HospitalOperationsNotifier> self(this);
  const quint64 session = sessionGeneration_;
  const WriteChannel channel = deps_.channel;
  setState(state_.copyWith({.isLoading = true, .clearMessage = true}));

  std::optional<JsonBox> box = openCacheForLoad(u"theatre board"_s);

  // With nothing cached this block falls through to the request even when offline, unlike
  // loadRcmClaims, which then makes none.
  if (channelIsOffline(channel)) {
    if (std::optional<Json> cached = cachedOtBoard(box)) {
      setState(state_.copyWith({.isLoading = false, .otBoard = std::move(cached)}));
      co_return;
    }
  }

  std::optional<Json> fresh;
  bool refused = false;
  try {
    const ApiReply reply = co_await channel.client->get(hospital_operations_paths::otBoard);
    if (member(reply.body, "status") == "success") {
      fresh = otBoardOf(member(reply.body, "data"));
      // Caught just below, so a success without a usable board ends at the cached board and not in
      // the refused branch.
      if (!fresh) throw FormatError("Expected a board map as the theatre board's data");
    } else {
      refused = true;
    }
  } catch (...) {
    logWarning(
        u"[HospitalOperationsNotifier] Loading the theatre board failed; showing the "
        u"cached board"_s,
        std::current_exception());
  }
  // After the wait the notifier may be gone or serve another session; self must be tested before
  // the member is read.
  if (!self || session != sessionGeneration_) co_return;
  if (fresh) {
    storeInCache(box, hospital_operations_cache::otBoard, *fresh, u"theatre board"_s);
    setState(state_.copyWith({.isLoading = false, .otBoard = std::move(fresh)}));
    co_return;
  }
  if (refused) {
    setState(state_.copyWith({.isLoading = false}));
    co_return;
  }
  // With no cached board this passes none, which copyWith takes as "keep the board held", so only
  // isLoading changes.
  setState(state_.copyWith({.isLoading = false, .otBoard = cachedOtBoard(box)}));
}

bool HospitalOperationsNotifier::isRecordingMilestone(qint64 caseId,
                                                      const QString& milestone) const {
  return milestonesOnTheWay_.count({caseId, milestone}) > 0;
}

QCoro::Task<std::optional<Bilingual>> HospitalOperationsNotifier::recordMilestone(
    qint64 caseId, QString milestone) {
  const std::pair<qint64, QString> key{caseId, milestone};
  // No suspension lies between this test and the insert below, so a quick second tap on the same
  // pair finds it taken. Its answer is the same none that a successful write gives. Another
  // milestone of the same case is a different pair and goes ahead.
  if (milestonesOnTheWay_.count(key) > 0) co_return std::nullopt;
  QPointer<HospitalOperationsNotifier> self(this);
  const quint64 session = sessionGeneration_;
  const WriteChannel channel = deps_.channel;
  milestonesOnTheWay_.insert(key);
  // The pairs are not part of state_, so the unchanged state is announced to make listeners ask
  // isRecordingMilestone again.
  Q_EMIT stateChanged(state_);

  WriteRequest request;
  request.endpoint = otMilestonePath(caseId);
  // The offline_id is made once and sits in the payload, so the request carries the same id
  // whether it is sent or queued.
  request.payload =
      Json{{"milestone", toStd(milestone)}, {"offline_id", toStd(newOfflineId(channel))}};
  request.priority = kOtMilestonePriority;
  const WriteOutcome outcome = co_await settleWrite(sendOrQueue(channel, std::move(request)));
  std::optional<Bilingual> failure;
  if (outcome.isRefused()) {
    logWarning(u"[HospitalOperationsNotifier] A milestone was not written"_s, outcome.failure);
    failure = Bilingual{outcome.message(true), outcome.message(false)};
  }
  // The failure lives in this coroutine, so it can still be answered when the notifier is gone; no
  // member may be touched on this path.
  if (!self) co_return failure;
  // Released before the session test. resetForEndedSession does not empty the set, so a pair left
  // behind here would make later calls for it do nothing.
  milestonesOnTheWay_.erase(key);
  // A refusal that belongs to an ended session is logged above but not handed to the caller for
  // display.
  if (session != sessionGeneration_) co_return std::nullopt;
  if (failure) {
    // A refusal changes nothing in state_, yet the pair has just been released, so listeners are
    // told again.
    Q_EMIT stateChanged(state_);
    co_return failure;
  }
  // Queued: the board says so until the server has the milestone.
  const WriteReport report =
      reportWrite(outcome, kOtMilestoneRecorded, isArabicCode(currentLanguageCode()));
  // This signal announces both the text and the released pair.
  setState(state_.copyWith({.message = report.text}));
  // Must follow the setState above: loadOtBoard clears message as it starts, so the text reaches
  // listeners through that earlier signal. A queued milestone skips the reload, as the server does
  // not have it yet.
  if (outcome.isPosted()) co_await loadOtBoard();
  co_return std::nullopt;
}

}  // namespace hc
