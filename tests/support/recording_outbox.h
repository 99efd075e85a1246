#pragma once
// An outbox that records what it is given instead of storing it; hand it to
// sendOrQueue (WriteChannel::outbox) or to a repository under test.
//
//   auto outbox = std::make_shared<test::RecordingOutbox>();
//   ... the write ...
//   ASSERT_EQ(outbox->writes.size(), 1u);
//   EXPECT_EQ(outbox->writes[0].payload["offline_id"], "uuid-1");
//   outbox->fails = true;   // the next writes throw OutboxWriteError
//
// A write held while its direct request runs (queueHeld) is in `writes`,
// marked `held`, until it is settled: posted or refused, it leaves `writes`
// for `dropped`; unanswered, it stays, released. So `writes` holds what the
// real outbox would push.

#include "core/offline/write_outcome.h"

#include <algorithm>
#include <vector>

namespace hc::test {

class RecordingOutbox final : public WriteOutbox {
 public:
  struct Write {
    QString endpoint;
    QString method;
    Json payload;
    FormFiles files;
    int priority = 0;
    bool multipart = false;
    bool held = false;  // queued through queueHeld and not settled yet
    QString mutationId = {};
  };

  struct Settled {
    Write write;
    HeldWriteEnd end = HeldWriteEnd::posted;
  };

  std::vector<Write> writes;
  // Held writes settled as posted or refused (dropped from the outbox).
  std::vector<Settled> dropped;
  // Every write throws OutboxWriteError and nothing is recorded.
  bool fails = false;

  QCoro::Task<QueuedMutation> queue(QString endpoint, QString method, Json& payload,
                                    int priority) override {
    co_return record({endpoint, method, payload, {}, priority, false, false}, payload);
  }
  QCoro::Task<QueuedMutation> queueMultipart(QString endpoint, QString method, Json& fields,
                                             FormFiles files, int priority) override {
    co_return record({endpoint, method, fields, std::move(files), priority, true, false}, fields);
  }
  QCoro::Task<QueuedMutation> queueHeld(QString endpoint, QString method, Json& payload,
                                        int priority) override {
    co_return record({endpoint, method, payload, {}, priority, false, true}, payload);
  }
  QCoro::Task<bool> settleHeld(QString mutationId, HeldWriteEnd end) override {
    const auto it = std::find_if(writes.begin(), writes.end(), [&](const Write& w) {
      return w.mutationId == mutationId && w.held;
    });
    if (it == writes.end()) co_return false;
    if (end == HeldWriteEnd::unanswered) {
      it->held = false;
    } else {
      dropped.push_back({*it, end});
      writes.erase(it);
    }
    co_return true;
  }

 private:
  QueuedMutation record(Write write, Json& payload) {
    if (fails) {
      throw OutboxWriteError("the test outbox keeps nothing",
                             {QStringLiteral("لم يُحفظ."), QStringLiteral("Not kept.")});
    }
    // Like the engine: the payload keeps (or gets) its "offline_id".
    if (!payload.contains("offline_id")) payload["offline_id"] = "outbox-id";
    write.payload = payload;
    write.mutationId = QStringLiteral("mutation-%1").arg(++count_);
    const QueuedMutation queued{write.mutationId, textFormQ(payload["offline_id"])};
    writes.push_back(std::move(write));
    return queued;
  }
  int count_ = 0;
};

}  // namespace hc::test
