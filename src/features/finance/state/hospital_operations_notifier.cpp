/*
 * Loads the claims list from the server or the cache box and publishes each result as a whole new
 * state. A load notes the session number and opens the box before it suspends, then checks that
 * the notifier still exists and the number still matches before it goes on. Fetched claims pass
 * the map filter, go into the box and then into the state, while a failed request falls through to
 * the cached read that the offline path uses. A session event raises the number and resets the
 * state, which makes replies still on their way stale.
 */
#include "features/finance/state/hospital_operations_notifier.h"

#include "core/app_logger.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/session_manager.h"
#include "core/storage/encrypted_storage.h"
#include "features/finance/data/finance_api.h"

#include <QPointer>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// The claim maps of a list; rows that are not maps are logged and left out.
std::vector<Json> claimMapsOf(const Json& list) {
  std::vector<Json> claims;
  if (!list.is_array()) return claims;
  claims.reserve(list.size());
  for (const Json& row : list) {
    if (row.is_object()) {
      claims.push_back(row);
    } else {
      logWarning(u"[HospitalOperationsNotifier] Skipped a claim that is not a map: "_s +
                 fromStd(dumpCompact(row)).left(200));
    }
  }
  return claims;
}

Json claimListJson(const std::vector<Json>& claims) {
  Json list = Json::array();
  for (const Json& claim : claims) list.push_back(claim);
  return list;
}

}  // namespace

HospitalOperationsNotifier::HospitalOperationsNotifier(Dependencies deps, QObject* parent)
    : QObject(parent), deps_(std::move(deps)) {
  // Read from deps_, since the deps parameter has already been moved from.
  SessionManager& session =
      deps_.channel.session ? *deps_.channel.session : SessionManager::instance();
  // The event's bool is ignored: whichever value it carries, the state starts over.
  sessionEvents_ = connect(&session, &SessionManager::sessionEvent, this,
                           [this](bool) { resetForEndedSession(); });
}

HospitalOperationsNotifier::~HospitalOperationsNotifier() {
  // Cut while state_ still exists; QObject drops its connections only in the base destructor,
  // after this class's members are gone.
  disconnect(sessionEvents_);
}

void HospitalOperationsNotifier::setState(HospitalOperationsState next) {
  // Replaced before the signal, so a slot that calls state() sees the value it was handed.
  state_ = std::move(next);
  Q_EMIT stateChanged(state_);
}

JsonBox HospitalOperationsNotifier::cacheBox() const {
  return deps_.openBox ? deps_.openBox() : openCacheBox(hospital_operations_cache::box);
}

std::optional<JsonBox> HospitalOperationsNotifier::openCacheForLoad(const QString& what) const {
  try {
    return cacheBox();
  } catch (...) {
    logWarning(u"[HospitalOperationsNotifier] The "_s + what + u" cache could not be opened"_s,
               std::current_exception());
    return std::nullopt;
  }
}

void HospitalOperationsNotifier::storeInCache(std::optional<JsonBox>& box, const QString& key,
                                              const Json& value, const QString& what) {
  if (!box) return;
  try {
    box->put(key, value);
  } catch (...) {
    logWarning(u"[HospitalOperationsNotifier] The "_s + what + u" could not be cached"_s,
               std::current_exception());
  }
}

std::optional<std::vector<Json>> HospitalOperationsNotifier::cachedClaims(
    const std::optional<JsonBox>& box) const {
  if (!box) return std::nullopt;
  try {
    return claimMapsOf(box->get(hospital_operations_cache::rcmClaims, Json::array()));
  } catch (...) {
    logWarning(u"[HospitalOperationsNotifier] The cached claims could not be read"_s,
               std::current_exception());
    return std::nullopt;
  }
}

void HospitalOperationsNotifier::clearMessages() {
  setState(state_.copyWith({.clearMessage = true}));
}

void HospitalOperationsNotifier::resetForEndedSession() {
  // Raised before setState, because a slot may start a new load during the signal and that load
  // must take the new number. A load begun at 0 then finds 1 after its wait and drops its reply.
  ++sessionGeneration_;
  setState(HospitalOperationsState{});
}

QCoro::Task<> HospitalOperationsNotifier::loadRcmClaims() {
  QPointer<HospitalOperationsNotifier> self(this);
  const quint64 session = sessionGeneration_;
  const WriteChannel channel = deps_.channel;
  setState(state_.copyWith({.isLoading = true, .clearMessage = true}));

  std::optional<JsonBox> box = openCacheForLoad(u"claims"_s);

  if (!channelIsOffline(channel)) {
    std::optional<std::vector<Json>> fresh;
    bool refused = false;
    try {
      const ApiReply reply = co_await channel.client->get(hospital_operations_paths::rcmClaims);
      if (member(reply.body, "status") == "success") {
        const Json& data = member(reply.body, "data");
        // Null passes and becomes an empty list; another non-array jumps to the catch below and is
        // handled like a failed request.
        if (!data.is_null() && !data.is_array()) {
          throw FormatError("Expected a list as the claims' data");
        }
        fresh = claimMapsOf(data);
      } else {
        refused = true;
      }
    } catch (...) {
      logWarning(
          u"[HospitalOperationsNotifier] Loading the claims failed; showing the cached "
          u"list"_s,
          std::current_exception());
    }
    // self comes first because sessionGeneration_ is a member. A stale load leaves isLoading
    // alone, as the reset already cleared it and a newer load may have set it again.
    if (!self || session != sessionGeneration_) co_return;
    if (fresh) {
      // Stored first, because the next line moves the list out of fresh.
      storeInCache(box, hospital_operations_cache::rcmClaims, claimListJson(*fresh), u"claims"_s);
      setState(state_.copyWith({.isLoading = false, .rcmClaims = std::move(fresh)}));
      co_return;
    }
    if (refused) {
      setState(state_.copyWith({.isLoading = false}));
      co_return;
    }
  }
  // An empty cache gives an empty list, which replaces the claims held; a box that cannot be
  // opened or read gives none, and copyWith then keeps them.
  setState(state_.copyWith({.isLoading = false, .rcmClaims = cachedClaims(box)}));
}

LifelongNotifierHolder<HospitalOperationsNotifier>& hospitalOperationsProvider() {
  static LifelongNotifierHolder<HospitalOperationsNotifier> holder([] {
    return std::make_unique<HospitalOperationsNotifier>(
        HospitalOperationsNotifier::Dependencies{.channel = applicationWriteChannel()});
  });
  return holder;
}

}  // namespace hc
