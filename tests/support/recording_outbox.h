#pragma once
// An outbox that records what it is given instead of storing it; hand it to
// sendOrQueue (WriteChannel::outbox) or to a repository under test.
//
//   auto outbox = std::make_shared<test::RecordingOutbox>();
//   ... the write ...
//   ASSERT_EQ(outbox->writes.size(), 1u);
//   EXPECT_EQ(outbox->writes[0].payload["offline_id"], "uuid-1");
//   outbox->fails = true;   // the next writes throw OutboxWriteError
//   EXPECT_TRUE(outbox->writes[0].withdrawn);   // taken back through withdraw()

#include "core/offline/write_outcome.h"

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
    bool withdrawn = false;  // taken back through withdraw()
  };

  struct Withdrawal {
    QString mutationId;
    QString reason;
  };

  std::vector<Write> writes;
  // Every write throws OutboxWriteError and nothing is recorded.
  bool fails = false;
  // What withdraw() was asked (a withdrawn write stays in `writes`, marked).
  std::vector<Withdrawal> withdrawals;

  QCoro::Task<QueuedMutation> queue(QString endpoint, QString method, Json& payload,
                                    int priority) override {
    co_return record({endpoint, method, payload, {}, priority, false, false}, payload);
  }
  QCoro::Task<QueuedMutation> queueMultipart(QString endpoint, QString method, Json& fields,
                                             FormFiles files, int priority) override {
    co_return record({endpoint, method, fields, std::move(files), priority, true, false}, fields);
  }
  QCoro::Task<bool> withdraw(QString mutationId, QString reason) override {
    withdrawals.push_back({mutationId, reason});
    const int index = mutationId.mid(QStringLiteral("mutation-").size()).toInt() - 1;
    if (index < 0 || index >= static_cast<int>(writes.size()) || writes[index].withdrawn) {
      co_return false;
    }
    writes[index].withdrawn = true;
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
    writes.push_back(std::move(write));
    return {QStringLiteral("mutation-%1").arg(writes.size()), textFormQ(payload["offline_id"])};
  }
};

}  // namespace hc::test
