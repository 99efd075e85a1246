#pragma once
// A notification notifier over a loopback server: the server's list, a
// signed-in session in a fake secure store and a fake clock that drives the
// poll.

#include "core/network/api_client.h"
#include "core/notifications/notification_centre_notifier.h"
#include "core/session_manager.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/fake_secure_storage.h"
#include "support/loopback_server.h"

#include <gtest/gtest.h>

#include <memory>

namespace hc::test {

inline ServerJson notificationMap(int id, const char* type, const char* message, bool read,
                                  const char* link = nullptr,
                                  const char* createdAt = "2026-01-15T08:55:00Z") {
  ServerJson map{{"id", id},           {"title", ""},
                 {"message", message}, {"notification_type", type},
                 {"is_read", read},    {"created_at", createdAt}};
  map["link"] = link ? ServerJson(link) : ServerJson(nullptr);
  return map;
}

class NotificationFixture {
 public:
  NotificationFixture() {
    storage->values.insert(session_keys::accessToken, QStringLiteral("access-1"));
    ApiClientConfig config;
    config.serverAddress = server.baseUrl();
    config.signingKey = QString::fromLatin1(LoopbackServer::testSigningKey());
    config.appVersion = [] { return QStringLiteral("1.0.0+1"); };
    config.clockOffset = [] { return qint64{0}; };
    client = std::make_shared<ApiClient>(std::move(config), session, clock);
    serveList(ServerJson::array());
  }

  // The list GET "notifications/" answers from now on.
  void serveList(ServerJson items) {
    server.on("GET", "/api/notifications/", Reply::success(std::move(items)));
  }

  std::unique_ptr<NotificationCentreNotifier> makeNotifier() {
    return std::make_unique<NotificationCentreNotifier>(client, session, clock);
  }

  int listRequests() const { return server.received("GET", "/api/notifications/").size(); }

  // Answers every list request with one unread notification whose message
  // counts the requests ("list 1", "list 2" ...), so each answer changes the state.
  void serveCountingList() {
    server.on("GET", "/api/notifications/", [this](const ReceivedRequest&) {
      const QByteArray text = "list " + QByteArray::number(++listAnswers);
      return Reply::success(
          ServerJson::array({notificationMap(1, "INFO", text.constData(), false)}));
    });
  }

  // The message of the first item, or "" when there is none.
  static QString firstMessage(const NotificationCentreNotifier& notifier) {
    const auto& items = notifier.state().items;
    return items.empty() ? QString() : items.front().message;
  }

  LoopbackServer server;
  std::shared_ptr<FakeSecureStorage> storage = std::make_shared<FakeSecureStorage>();
  SessionManager session{storage};
  FakeClock clock;
  std::shared_ptr<ApiClient> client;

  int listAnswers = 0;
};

}  // namespace hc::test
