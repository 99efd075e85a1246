#pragma once
// The geography catalogue, loaded once per run: the cached tree at once when
// there is one, then a refresh from the server in the background.
//
// The cache is the box "geography_cache", key "tree_data": the server's "data"
// list as JSON text. A server reply is parsed and checked before it replaces
// the cache, so a malformed reply never destroys a good cache; a cache that
// does not parse is ignored and the server is asked again. When the cache box
// cannot be opened at all, the load ends (not loading, the list as it was) and
// the failure is logged.
//
// GeographyNotifier::instance() is created when a screen first watches it and
// lives for the rest of the run; it starts loading on creation. Main thread only.

#include "core/geography/geo_records.h"
#include "core/storage/json_box.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace hc {

class ApiClient;

inline constexpr char kGeographyCacheBox[] = "geography_cache";
inline constexpr char kGeographyCacheKey[] = "tree_data";
inline constexpr char kGeographyPath[] = "catalog/geography/";

struct GeographyState {
  bool isLoading = false;
  std::vector<GeoCountry> countries;

  // The same state with `loading` and, when given, `newCountries`.
  GeographyState copyWith(bool loading,
                          std::optional<std::vector<GeoCountry>> newCountries = {}) const;
  bool operator==(const GeographyState&) const = default;
};

class GeographyNotifier : public QObject {
  Q_OBJECT
 public:
  using BoxOpener = std::function<JsonBox(const QString& name)>;

  // Builds the notifier without loading; `client` must outlive it. `openBox`
  // opens the cache box (openCacheBox of the application's storage when empty).
  explicit GeographyNotifier(ApiClient& client, BoxOpener openBox = {}, QObject* parent = nullptr);
  ~GeographyNotifier() override;

  // The shared notifier over the service locator's HTTP client; created and
  // set loading on first use.
  static GeographyNotifier& instance();

  const GeographyState& state() const { return state_; }

  // The cached tree first, then the server's (see above).
  QCoro::Task<> loadGeographyTree();
  // Asks the server for the tree; stores and shows it when it parses.
  QCoro::Task<> syncGeographyTree(JsonBox box);

 Q_SIGNALS:
  // Fires with every new state.
  void stateChanged(const hc::GeographyState& state);

 private:
  void setState(GeographyState state);
  JsonBox openCache();

  ApiClient& client_;
  BoxOpener openBox_;
  GeographyState state_;
};

namespace testing {
// Makes `notifier` the shared one (nullptr: the next use builds it again).
void setGeographyNotifier(GeographyNotifier* notifier);
}  // namespace testing

}  // namespace hc
