#pragma once
// The finance workspace against a loopback server: real cache boxes, the
// repositories over a server client, an outbox that records what it is
// given, and a switch for the device's connectivity.

#include "core/i18n/locale_notifier.h"
#include "core/network/client_fixture.h"
#include "core/offline/write_report.h"
#include "features/finance/data/finance_api.h"
#include "features/finance/data/finance_ledger_repository.h"
#include "features/finance/data/finance_repository.h"
#include "support/cache_box_fixture.h"
#include "support/log_capture.h"
#include "support/recording_crash_reporter.h"
#include "support/recording_outbox.h"

#include <memory>

namespace hc::test {

class FinanceFixture : public ClientFixture, public CacheBoxFixture {
 protected:
  WriteChannel channel() {
    WriteChannel c;
    c.client = std::shared_ptr<ApiClient>(client.get(), [](ApiClient*) {});
    c.outbox = outbox;
    c.session = &session;
    c.offline = [this] { return offline; };
    c.uuids = [this] { return QStringLiteral("offline-%1").arg(++offlineIds); };
    return c;
  }

  JsonBox cache() { return openCacheBox(finance_cache::box); }
  std::optional<Json> cachedShift() { return cache().find(finance_cache::activeShift); }
  Json cachedExpenses() { return cache().get(finance_cache::expensesList); }

  // The text a notifier keeps for a write queued in the outbox.
  static QString queuedText() { return write_texts::queued.pick(isArabicUi()); }

  // Requests that reached the server under `path` ("/api/..." added).
  int requestsTo(const QByteArray& method, const QString& path) {
    return static_cast<int>(server.received(method, QStringLiteral("/api/") + path).size());
  }

  bool offline = false;
  int offlineIds = 0;
  std::shared_ptr<RecordingOutbox> outbox = std::make_shared<RecordingOutbox>();
  std::shared_ptr<FinanceRepository> finance = std::make_shared<ServerFinanceRepository>(
      ServerFinanceRepository::Dependencies{.channel = channel(), .clock = &clock});
  std::shared_ptr<FinanceLedgerRepository> ledger =
      std::make_shared<ServerFinanceLedgerRepository>(channel());
  LogCapture log;
  ScopedCrashReporter crashes;
};

}  // namespace hc::test
