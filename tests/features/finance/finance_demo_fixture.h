#pragma once
// The finance repositories against the development server, signed in as its
// demo cashier: what `./run.sh` shows.

#include "dev_server.h"
#include "finance_fixture.h"

namespace hc::test {

class FinanceDemoFixture : public FinanceFixture {
 protected:
  FinanceDemoFixture() {
    auto c = config();
    c.serverAddress = dev.baseUrl();
    client = makeClient(c);
    const ApiReply signedIn = test::await(client->post(
        QStringLiteral("token/"), Json{{"username", "cashier"}, {"password", "demo-pass"}}));
    const Json& data = signedIn.body["data"];
    test::await(session.saveTokens(fromStd(data["access"].get<std::string>()),
                                   fromStd(data["refresh"].get<std::string>())));
    // The repositories talk to the development server from here on.
    finance = std::make_shared<ServerFinanceRepository>(
        ServerFinanceRepository::Dependencies{.channel = channel(), .clock = &clock});
    ledger = std::make_shared<ServerFinanceLedgerRepository>(channel());
  }

  devserver::DevServer dev{devserver::DevServerOptions{0, test::LoopbackServer::testSigningKey(),
                                                       QStringLiteral("demo-pass"),
                                                       std::chrono::seconds(600)}};
};

}  // namespace hc::test
