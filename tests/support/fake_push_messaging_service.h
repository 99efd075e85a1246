#pragma once
// A push-messaging service that hands out a set token and records the topics
// it is asked to subscribe to.

#include "core/notifications/push_messaging_service.h"

#include <QStringList>

#include <stdexcept>

namespace hc::test {

class FakePushMessagingService final : public PushMessagingService {
 public:
  QString token = QStringLiteral("device-token-1");
  // deviceToken() throws while set.
  bool tokenFails = false;
  // subscribeToTopic() throws for this topic.
  QString failingTopic;

  QStringList subscribedTopics;
  int tokenRequests = 0;

  QCoro::Task<QString> deviceToken() override {
    ++tokenRequests;
    if (tokenFails) throw std::runtime_error("the push service did not answer");
    // A copy: GCC 12 moves from a member named in co_return.
    QString copy = token;
    co_return copy;
  }

  QCoro::Task<> subscribeToTopic(QString topic) override {
    if (!failingTopic.isEmpty() && topic == failingTopic)
      throw std::runtime_error("topic subscription refused");
    subscribedTopics << topic;
    co_return;
  }
};

}  // namespace hc::test
