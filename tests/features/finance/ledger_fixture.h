#pragma once
// The ledger repository against a loopback server, with its placeholders
// timed by the fixture's fake clock, and the cache boxes it keeps.

#include "features/finance/data/ledger_endpoints.h"
#include "finance_fixture.h"

#include <QRegularExpression>

namespace hc::test {

class LedgerFixture : public FinanceFixture {
 protected:
  LedgerFixture() { ledger = std::make_shared<ServerFinanceLedgerRepository>(channel(), &clock); }

  std::optional<Json> cached(const QString& box, const QString& key) {
    return storedValue(box, key);
  }
  void putCached(const QString& box, const QString& key, const Json& value) {
    openCacheBox(box).put(key, value);
  }

  // "/api/<path>" requests in the order the server got them, as "GET path".
  QStringList requestLog() const {
    QStringList lines;
    for (const ReceivedRequest& r : server.received()) {
      lines << QString::fromLatin1(r.method) + u' ' + r.path.mid(5);
    }
    return lines;
  }
};

}  // namespace hc::test
