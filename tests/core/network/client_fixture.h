#pragma once
// A server client wired to a loopback server, a fake secure store and a fake
// clock, for the integration tests of the server client.

#include "core/network/api_client.h"
#include "core/network/api_client_error.h"
#include "core/session_manager.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_secure_storage.h"
#include "support/loopback_server.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace hc::test {

class ClientFixture : public ::testing::Test {
 protected:
  ClientFixture() { client = makeClient(config()); }

  ApiClientConfig config() {
    ApiClientConfig c;
    c.serverAddress = server.baseUrl();
    c.signingKey = QString::fromLatin1(LoopbackServer::testSigningKey());
    c.appVersion = [] { return QStringLiteral("1.0.0+7"); };
    c.clockOffset = [this] { return clockOffset; };
    return c;
  }

  std::unique_ptr<ApiClient> makeClient(ApiClientConfig c) {
    return std::make_unique<ApiClient>(std::move(c), session, clock, [this] {
      return QStringLiteral("uuid-%1").arg(++uuidCount);
    });
  }

  void signIn(const QString& access, const QString& refresh) {
    storage->values.insert(session_keys::accessToken, access);
    storage->values.insert(session_keys::refreshToken, refresh);
  }

  // Runs `task` and returns the ApiClientError it fails with (fails the test
  // when it succeeds or fails otherwise).
  ApiClientError failureOf(QCoro::Task<ApiReply> task) {
    try {
      await(std::move(task));
    } catch (const ApiClientError& e) {
      return e;
    }
    ADD_FAILURE() << "the request did not fail with an ApiClientError";
    return ApiClientError(ClientFailureKind::unknown, "", QString());
  }

  LoopbackServer server;
  std::shared_ptr<FakeSecureStorage> storage = std::make_shared<FakeSecureStorage>();
  SessionManager session{storage};
  FakeClock clock;
  qint64 clockOffset = 0;
  int uuidCount = 0;
  std::unique_ptr<ApiClient> client;
};

}  // namespace hc::test
