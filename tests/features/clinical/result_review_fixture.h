/*
 * Builds review notifiers that talk to a loopback server through the real ApiClient and
 * repository, with the clock, secure store and connectivity source replaced by fakes. A request
 * goes from notifier to repository to client to server, and the replies are JSON made by the free
 * helpers here. A test stubs a reply or fills the cache first, then makes its notifier, and
 * afterwards reads the requests the server recorded.
 */
#pragma once
// Result review notifiers over the loopback server and real encrypted cache
// boxes in a temporary folder, with a signed-in session and a connectivity
// source the test drives (online until a test goes offline).

#include "features/clinical/data/result_review_repository.h"
#include "features/clinical/state/result_reviews_notifier.h"

#include "core/network/api_client.h"
#include "core/offline/connectivity_watcher.h"
#include "core/session_manager.h"
#include "support/await.h"
#include "support/cache_box_fixture.h"
#include "support/fake_clock.h"
#include "support/fake_connectivity_source.h"
#include "support/fake_secure_storage.h"
#include "support/loopback_server.h"

#include <memory>

namespace hc::test {

// A row with the keys both screens read; `extra` adds or replaces keys.
inline ServerJson reviewRow(int id, const char* patient, const char* service, const char* status,
                            ServerJson extra = ServerJson::object()) {
  ServerJson row{{"id", id},
                 {"patient_name", patient},
                 {"service_name", service},
                 {"status", status},
                 {"date_ordered", "2026-01-15T08:30:00Z"}};
  // Runs after the defaults are set, so the caller wins: an extra "date_ordered" of "2026-01-14"
  // replaces the timestamp above.
  for (auto& [key, value] : extra.items()) row[key] = value;
  return row;
}

// {"results": rows, "kpis": kpis, "has_more": hasMore}
inline ServerJson reviewPage(ServerJson rows, ServerJson kpis = ServerJson::object(),
                             ServerJson hasMore = false) {
  return {{"results", std::move(rows)}, {"kpis", std::move(kpis)}, {"has_more", hasMore}};
}

// Stubs and request lookups both build their path here, so they cannot drift apart.
inline QString reviewPath(ResultReviewKind kind) {
  return QStringLiteral("/api/") + result_reviews::endpoint(kind);
}

class ResultReviewFixture : public CacheBoxFixture {
 public:
  ResultReviewFixture() {
    auto source = std::make_unique<FakeConnectivitySource>(QStringList{QStringLiteral("wifi")});
    // The raw pointer must be taken before the move below gives the source away; tests use it to
    // change the current transport.
    connectivity = source.get();
    hc::testing::installConnectivitySource(std::move(source));
    secure->values.insert(session_keys::accessToken, QStringLiteral("access-1"));
    ApiClientConfig config;
    config.serverAddress = server.baseUrl();
    config.signingKey = QString::fromLatin1(LoopbackServer::testSigningKey());
    config.appVersion = [] { return QStringLiteral("1.0.0+1"); };
    config.clockOffset = [] { return qint64{0}; };
    client = std::make_shared<ApiClient>(std::move(config), session, clock);
    repository = std::make_shared<ResultReviewRepository>(client);
  }
  // Runs before any member is destroyed, so the installed source is replaced while the server and
  // client still exist.
  ~ResultReviewFixture() { hc::testing::installConnectivitySource(nullptr); }

  std::unique_ptr<ResultReviewsNotifier> makeNotifier(
      ResultReviewKind kind = ResultReviewKind::laboratory) {
    return std::make_unique<ResultReviewsNotifier>(kind, repository);
  }

  // Every request of the kind's list answers `page` from now on.
  void servePage(ResultReviewKind kind, ServerJson page) {
    server.on("GET", reviewPath(kind), Reply::success(std::move(page)));
  }
  QList<ReceivedRequest> listRequests(ResultReviewKind kind) const {
    // The record is cumulative over kinds and notifiers until the server's record is cleared, so
    // counts are totals.
    return server.received("GET", reviewPath(kind));
  }

  // Writes straight into the box under the kind's key, so no request is recorded.
  void cacheFirstPage(ResultReviewKind kind, const Json& value) {
    openCacheBox(QLatin1String(result_reviews::kCacheBox))
        .put(result_reviews::cacheKey(kind), value);
  }
  std::optional<Json> cachedFirstPage(ResultReviewKind kind) {
    return openCacheBox(QLatin1String(result_reviews::kCacheBox))
        .find(result_reviews::cacheKey(kind));
  }

  void goOffline() { connectivity->setCurrent({QStringLiteral("none")}); }

  static QStringList patientNames(const ResultReviewsState& state) {
    QStringList names;
    for (const Json& row : state.results) names << textOr(row, "patient_name");
    return names;
  }

  // Declaration order matters: server, session and clock exist before the constructor body builds
  // the client, and they outlive this object's hold on client and repository.
  LoopbackServer server;
  std::shared_ptr<FakeSecureStorage> secure = std::make_shared<FakeSecureStorage>();
  SessionManager session{secure};
  FakeClock clock;
  std::shared_ptr<ApiClient> client;
  std::shared_ptr<ResultReviewRepository> repository;
  // Not owned; it points at the source handed over in the constructor.
  FakeConnectivitySource* connectivity = nullptr;
};

}  // namespace hc::test
