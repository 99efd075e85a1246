/*
 * Builds the emergency board for tests: a write channel feeds the repository, and the notifier
 * works on that repository. Requests go to the loopback server until a test sets offline; writes
 * that cannot be sent then land in the outbox. Cases have to be served or cached before the load
 * that should find them, and serving again replaces the earlier answer.
 */
#pragma once
// The emergency board over a loopback server, real cache boxes and a
// recording outbox; texts in English.

#include "features/acute/data/er_triage_repository.h"
#include "features/acute/state/er_triage_notifier.h"

#include "core/network/client_fixture.h"
#include "support/cache_box_fixture.h"
#include "support/log_capture.h"
#include "support/recording_outbox.h"

#include <memory>

namespace hc::test {

class ErBoardFixture : public ClientFixture, public CacheBoxFixture {
 protected:
  ErBoardFixture() { signIn(QStringLiteral("acc"), QStringLiteral("ref")); }

  // The callbacks read the fixture's members at each call, so a test can change offline half way.
  // The client pointer has an empty deleter because the client stays owned by the fixture; no
  // channel may outlive it.
  WriteChannel channel() {
    return WriteChannel{.client = std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {}),
                        .outbox = outbox,
                        .session = &session,
                        .offline = [this] { return offline; },
                        .uuids = [this] { return QStringLiteral("offline-%1").arg(++offlineIds); }};
  }

  // A case map as the server sends it.
  static Json caseRow(int id, const char* level, const char* name, const char* arrival,
                      const char* status = "waiting") {
    return Json{{"id", id},
                {"patient_name", name},
                {"triage_level", level},
                {"chief_complaint", "Complaint " + std::to_string(id)},
                {"status", status},
                {"arrival_time", arrival}};
  }
  void serveCases(const Json& rows) {
    server.on("GET", QStringLiteral("/api/hospital/er/triage/"), Reply::success(rows));
  }
  void cacheCases(const Json& rows) { putRows(er_cache::box, {{er_cache::casesKey, rows}}); }
  // Gives a null value when nothing is stored, so check for an array before indexing.
  Json cachedCases() { return storedValue(er_cache::box, er_cache::casesKey).value_or(Json()); }

  // The ids of the cases in the state, in order.
  std::vector<qint64> caseIds(const std::vector<TriageCase>& cases) const {
    std::vector<qint64> ids;
    for (const TriageCase& c : cases) ids.push_back(c.id);
    return ids;
  }

  bool offline = false;
  int offlineIds = 0;
  // Must stay above repository, whose initialiser calls channel() and copies this pointer.
  std::shared_ptr<RecordingOutbox> outbox = std::make_shared<RecordingOutbox>();
  LogCapture log;
  std::shared_ptr<ErTriageRepository> repository =
      std::make_shared<ErTriageRepository>(channel(), clock);
  ErTriageNotifier er{repository, [] { return false; }};
};

}  // namespace hc::test
