/*
 * Holds the geography tree as one observable state and fills it from two sources.
 * loadGeographyTree() opens the cache box, shows a cached tree if it parses and then refreshes it
 * without waiting; with no usable cache it waits for the server instead. syncGeographyTree() is
 * the only place that writes the cache. Each change of state goes through setState(), which stores
 * before it signals.
 */
#include "core/geography/geography_notifier.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/service_locator.h"
#include "core/storage/encrypted_storage.h"

#include <QPointer>

namespace hc {

namespace {

GeographyNotifier* overrideNotifier = nullptr;

const QString kSyncFailure = QStringLiteral("Failed to sync geography tree");

}  // namespace

// No value for newCountries keeps the present list; an empty vector is a value and clears it.
GeographyState GeographyState::copyWith(bool loading,
                                        std::optional<std::vector<GeoCountry>> newCountries) const {
  return GeographyState{loading, newCountries ? std::move(*newCountries) : countries};
}

GeographyNotifier::GeographyNotifier(ApiClient& client, BoxOpener openBox, QObject* parent)
    : QObject(parent), client_(client), openBox_(std::move(openBox)) {}

GeographyNotifier::~GeographyNotifier() = default;

GeographyNotifier& GeographyNotifier::instance() {
  if (overrideNotifier) return *overrideNotifier;
  // The notifier keeps only a reference to its client, so this static pointer holds the client
  // alive for as long as the shared notifier exists.
  static std::shared_ptr<ApiClient> client;
  static GeographyNotifier* shared = nullptr;
  if (!shared) {
    client = serviceLocator().get<ApiClient>();
    shared = new GeographyNotifier(*client);
    fireAndForget(shared->loadGeographyTree());
  }
  return *shared;
}

void GeographyNotifier::setState(GeographyState state) {
  state_ = std::move(state);
  Q_EMIT stateChanged(state_);
}

JsonBox GeographyNotifier::openCache() {
  const QString name = QString::fromLatin1(kGeographyCacheBox);
  return openBox_ ? openBox_(name) : openCacheBox(name);
}

QCoro::Task<> GeographyNotifier::loadGeographyTree() {
  // Sets loading but keeps the countries already shown, so a reload does not blank the list.
  setState(state_.copyWith(true));
  std::optional<JsonBox> box;
  std::exception_ptr failure;
  // Opening has its own try block because the refresh needs the box too: without one the load ends
  // here, whereas a cache that merely fails to parse still leads to the server.
  try {
    box = openCache();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logWarning(kSyncFailure, failure);
    setState(state_.copyWith(false));
    co_return;
  }
  try {
    const std::optional<Json> cached = box->find(QString::fromLatin1(kGeographyCacheKey));
    if (cached) {
      if (!cached->is_string()) throw FormatError("The cached geography tree is not text");
      std::vector<GeoCountry> countries =
          geoCountriesFromJson(parseJson(cached->get_ref<const std::string&>()));
      setState(state_.copyWith(false, std::move(countries)));
      // Loading is already false and the cached tree visible, so the caller's await ends without
      // waiting for the network.
      fireAndForget(syncGeographyTree(*box));
      co_return;
    }
  } catch (...) {
    // An unreadable cache is ignored: the server is asked below.
  }
  co_await syncGeographyTree(*box);
}

QCoro::Task<> GeographyNotifier::syncGeographyTree(JsonBox box) {
  // The notifier may be destroyed while the request is pending; the members must not be touched
  // after the await unless this pointer is still set.
  QPointer<GeographyNotifier> self(this);
  std::exception_ptr failure;
  try {
    const ApiReply reply = co_await client_.get(QString::fromLatin1(kGeographyPath));
    if (!self) co_return;
    if (reply.body.is_object() && textOr(reply.body, "status") == u"success") {
      // A success reply without "data" becomes a null value, which geoCountriesFromJson() rejects
      // as not being a list; the cache then stays and the failure is logged below.
      const Json& data = reply.body.contains("data") ? reply.body.at("data") : Json();
      // Parsed before it is stored: a reply that does not parse leaves the cache as it was.
      std::vector<GeoCountry> countries = geoCountriesFromJson(data);
      // Stored as a JSON string holding the compact text, not as a nested tree, which is the form
      // loadGeographyTree() checks for with is_string().
      box.put(QString::fromLatin1(kGeographyCacheKey), Json(dumpCompact(data)));
      setState(state_.copyWith(false, std::move(countries)));
      logInfo(QStringLiteral("Geography Tree Synced."));
    } else {
      // Any other reply only ends the loading state; the list shown and the cache stay as they
      // were.
      setState(state_.copyWith(false));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure && self) {
    logWarning(kSyncFailure, failure);
    setState(state_.copyWith(false));
  }
}

namespace testing {
void setGeographyNotifier(GeographyNotifier* notifier) {
  overrideNotifier = notifier;
}
}  // namespace testing

}  // namespace hc
