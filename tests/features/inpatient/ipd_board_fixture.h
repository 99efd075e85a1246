/*
 * Puts a repository and a notifier on one write channel whose connection state, ids and outbox the
 * tests control through plain fields. The channel reads `offline` through a callback, so flipping
 * the field affects the next call without rebuilding anything. Tests seed the cache with
 * cacheStats, act through `board`, and then look at the published state, the recorded writes and
 * the cached rows.
 */
#pragma once
// The inpatient board over a loopback server, real cache boxes and a
// recording outbox, with a device authenticator that answers as told.

#include "features/inpatient/data/ipd_repository.h"
#include "features/inpatient/state/ipd_notifier.h"

#include "core/network/client_fixture.h"
#include "support/cache_box_fixture.h"
#include "support/fake_device_authenticator.h"
#include "support/log_capture.h"
#include "support/recording_outbox.h"

#include <memory>

namespace hc::test {

class IpdBoardFixture : public ClientFixture, public CacheBoxFixture {
 protected:
  IpdBoardFixture() { signIn(QStringLiteral("acc"), QStringLiteral("ref")); }

  WriteChannel channel() {
    // The deleter does nothing because the fixture's `client` still owns the object; an ordinary
    // shared_ptr would delete it a second time.
    return WriteChannel{.client = std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {}),
                        .outbox = outbox,
                        .session = &session,
                        .offline = [this] { return offline; },
                        .uuids = [this] { return QStringLiteral("offline-%1").arg(++offlineIds); }};
  }

  // The cached hospital statistics.
  void cacheStats(const Json& beds, const Json& wards = Json::array()) {
    putRows(ipd_cache::box,
            {{ipd_cache::hospitalStatsKey, Json{{"beds", beds}, {"wards", wards}}}});
  }
  // With nothing stored, the empty object stands in and the result is a null value rather than an
  // error.
  Json cachedBeds() {
    return storedValue(ipd_cache::box, ipd_cache::hospitalStatsKey)
        .value_or(Json::object())["beds"];
  }

  static Json bedRow(int id, const char* status, const char* ward = "General Ward A",
                     const char* number = "1") {
    return Json{{"id", id}, {"bed_number", number}, {"status", status}, {"ward_name", ward}};
  }

  bool offline = false;
  // Incremented before use, so the first id handed out is "offline-1"; tests use the number to
  // tell how many ids were taken.
  int offlineIds = 0;
  std::shared_ptr<RecordingOutbox> outbox = std::make_shared<RecordingOutbox>();
  std::shared_ptr<FakeDeviceAuthenticator> device = std::make_shared<FakeDeviceAuthenticator>();
  ScopedDeviceAuthenticator scopedDevice{device};
  LogCapture log;
  // Members are initialised in declaration order, and channel() copies `outbox`, so `outbox` must
  // stay above this line and `board` below it.
  std::shared_ptr<IpdRepository> repository = std::make_shared<IpdRepository>(channel(), clock);
  // Texts in English.
  IpdNotifier board{repository, [] { return false; }};
};

}  // namespace hc::test
