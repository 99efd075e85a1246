/*
 * Holds the doctors directory's state and announces its changes. search and loadDoctorDetails are
 * coroutines: they note what is under way, wait for the server, and check that the notifier still
 * exists before touching a member. State changes go through update, which swaps in a changed copy
 * and emits stateChanged. searchGeneration_ ties a reply to the fresh search it belongs to, and
 * detailsInFlight_ stops a second request for the same profile.
 */
#include "features/public/state/doctors_directory_notifier.h"

#include "core/async.h"
#include "core/error_reporter.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/error_kinds.h"
#include "core/network/path_segment.h"
#include "core/notifier_holders.h"
#include "core/service_locator.h"

#include <QPointer>

#include <exception>
#include <utility>

namespace hc {

using namespace Qt::StringLiterals;

DoctorsDirectoryState DoctorsDirectoryState::copyWith(Changes changes) const {
  DoctorsDirectoryState next = *this;
  if (changes.isLoading) next.isLoading = *changes.isLoading;
  if (changes.isLoadingMore) next.isLoadingMore = *changes.isLoadingMore;
  if (changes.hasMore) next.hasMore = *changes.hasMore;
  if (changes.page) next.page = *changes.page;
  if (changes.doctors) next.doctors = std::move(*changes.doctors);
  if (changes.doctorDetails) next.doctorDetails = std::move(*changes.doctorDetails);
  // Assigned without a test, unlike the fields above: a caller that wants to keep the message must
  // pass state_.errorMessage along.
  next.errorMessage = std::move(changes.errorMessage);
  return next;
}

DoctorsDirectoryNotifier::DoctorsDirectoryNotifier(std::shared_ptr<ApiClient> client,
                                                   QObject* parent)
    : QObject(parent), client_(std::move(client)) {}

void DoctorsDirectoryNotifier::update(DoctorsDirectoryState::Changes changes) {
  state_ = state_.copyWith(std::move(changes));
  Q_EMIT stateChanged(state_);
}

QCoro::Task<> DoctorsDirectoryNotifier::search(SearchArgs args) {
  // isLoadingMore is set before the wait below, so a second call for more, made while the first is
  // waiting, ends here.
  if (args.loadMore && (!state_.hasMore || state_.isLoadingMore)) co_return;
  // Both locals live in the coroutine's frame: the notifier may be deleted during the wait, and
  // the copied pointer keeps the client alive for the request.
  QPointer<DoctorsDirectoryNotifier> self(this);
  const std::shared_ptr<ApiClient> client = client_;
  if (args.loadMore) {
    update({.isLoadingMore = true});
  } else {
    // Raised before anything is sent, which makes every earlier request stale. The query is stored
    // before update so that a listener calling query() reads the new text.
    ++searchGeneration_;
    query_ = args.query;
    specialty_.clear();
    update({.isLoading = true, .hasMore = true, .page = 1, .doctors = std::vector<Json>{}});
  }
  // A further page takes the current number without raising it. If search 5 starts while 4 is
  // waiting, the reply to 4 finds 5 here and is dropped.
  const quint64 generation = searchGeneration_;
  // state_.page moves on only with a good reply, so a failed page 3 is asked for as page 3 again.
  const int page = args.loadMore ? state_.page + 1 : 1;
  QueryParams query;
  query.emplace_back(u"q"_s, query_);
  query.emplace_back(u"specialty"_s, specialty_);
  query.emplace_back(u"page"_s, QString::number(page));
  std::exception_ptr failure;
  std::optional<ApiReply> reply;
  try {
    reply = co_await client->get(u"public/doctors/"_s, std::move(query));
  } catch (...) {
    // Kept rather than handled here, because the two checks below apply to failures too: a
    // replaced search must not show its error.
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (generation != searchGeneration_) {
    // A newer search replaced this one: its rows belong to another text. A
    // fresh search's loading flag is the newer one's.
    if (args.loadMore) update({.isLoadingMore = false, .errorMessage = state_.errorMessage});
    co_return;
  }
  try {
    // Rethrown inside this block so that a failed request and a reply of the wrong shape end in
    // the same handler.
    if (failure) std::rethrow_exception(failure);
    const Json& body = reply->body;
    if (textOr(body, "status") != u"success"_s) {
      update({.isLoading = false, .isLoadingMore = false, .errorMessage = state_.errorMessage});
      co_return;
    }
    const Json& data = member(body, "data");
    if (!data.is_object()) throw FormatError("The doctors reply's \"data\" is not a map.");
    const Json& results = member(data, "results");
    if (!results.is_null() && !results.is_array())
      throw FormatError("The doctors reply's \"results\" is not a list.");
    // Works on a copy, so the shown rows change in one step, together with page and hasMore. Rows
    // that are not maps are skipped; an absent list adds none.
    std::vector<Json> rows = args.loadMore ? state_.doctors : std::vector<Json>{};
    if (results.is_array()) {
      for (const Json& row : results) {
        if (row.is_object()) rows.push_back(row);
      }
    }
    update({.isLoading = false,
            .isLoadingMore = false,
            .hasMore = flagOr(data, "has_more", false),
            .page = page,
            .doctors = std::move(rows)});
  } catch (...) {
    update({.isLoading = false,
            .isLoadingMore = false,
            .errorMessage = netErrorMessage(std::current_exception())});
  }
}

QCoro::Task<> DoctorsDirectoryNotifier::loadDoctorDetails(qint64 doctorId) {
  if (state_.doctorDetails.count(doctorId) || detailsInFlight_.count(doctorId)) co_return;
  QPointer<DoctorsDirectoryNotifier> self(this);
  const std::shared_ptr<ApiClient> client = client_;
  detailsInFlight_.insert(doctorId);
  std::exception_ptr failure;
  std::optional<ApiReply> reply;
  try {
    reply =
        co_await client->get(u"public/doctors/"_s + pathSegment(QString::number(doctorId)) + u'/');
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  // Erased before the outcome is looked at, so a failed or refused profile can be asked for again.
  detailsInFlight_.erase(doctorId);
  if (failure) {
    fireAndForget(reportError(u"Failed to load doctor details"_s, failure));
    co_return;
  }
  if (textOr(reply->body, "status") != u"success"_s) co_return;
  const Json& data = member(reply->body, "data");
  if (!data.is_object()) co_return;
  // Copied after the wait, not before, so that profiles which arrived meanwhile are kept when the
  // whole map is replaced.
  std::map<qint64, Json> details = state_.doctorDetails;
  details[doctorId] = data;
  update({.doctorDetails = std::move(details)});
}

NotifierHolder<DoctorsDirectoryNotifier>& doctorsDirectoryProvider() {
  static NotifierHolder<DoctorsDirectoryNotifier> holder([] {
    auto notifier = std::make_unique<DoctorsDirectoryNotifier>(serviceLocator().get<ApiClient>());
    // Not awaited: the search runs up to its first wait, then the notifier is handed over while
    // the reply is pending.
    fireAndForget(notifier->search({}));
    return notifier;
  });
  return holder;
}

}  // namespace hc
