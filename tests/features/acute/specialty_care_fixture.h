#pragma once
// The specialty assessments, certificates and protocols over a loopback
// server, real cache boxes and a recording outbox, with the fake clock as
// the application's clock.

#include "features/acute/data/specialty_clinical_repository.h"

#include "core/network/client_fixture.h"
#include "support/cache_box_fixture.h"
#include "support/log_capture.h"
#include "support/recording_outbox.h"

#include <memory>

namespace hc::test {

class SpecialtyCareFixture : public ClientFixture, public CacheBoxFixture {
 protected:
  SpecialtyCareFixture() {
    signIn(QStringLiteral("acc"), QStringLiteral("ref"));
    clock.setNow(QDateTime::fromMSecsSinceEpoch(1714567890123, QTimeZone::utc()));
  }

  WriteChannel channel() {
    return WriteChannel{.client = std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {}),
                        .outbox = outbox,
                        .session = &session,
                        .offline = [this] { return offline; },
                        .uuids = [this] { return QStringLiteral("offline-%1").arg(++offlineIds); }};
  }

  // The JSON bodies the server received for `method` `path`.
  std::vector<ServerJson> bodies(const QByteArray& method, const QString& path) const {
    std::vector<ServerJson> out;
    for (const ReceivedRequest& r : server.received(method, path)) out.push_back(r.json());
    return out;
  }
  Json stored(const QString& box, const QString& key) {
    return storedValue(box, key).value_or(Json());
  }
  QString today() const { return clock.now().toLocalTime().date().toString(Qt::ISODate); }

  bool offline = false;
  int offlineIds = 0;
  ScopedAppClock appClockScope{clock};
  std::shared_ptr<RecordingOutbox> outbox = std::make_shared<RecordingOutbox>();
  LogCapture log;
  std::shared_ptr<SpecialtyClinicalRepository> repository =
      std::make_shared<SpecialtyClinicalRepository>(channel());
};

}  // namespace hc::test
