// A helper program for the outbox durability test: queues writes and pushes
// them to the test's loopback server until the test kills it.
//
//   outbox_child <store folder> <server address> <tenant> <label> <count>
//
// For i in 0..count-1 it queues a POST to "appointments/" whose payload names
// the write ("offline_id" = "<label>-<i>") and the tenant; after each enqueue
// returns it prints "ACK <mutation id> <offline id>" and flushes standard
// output, so every printed line is a write the application was told is kept.
// Then it pushes until no record of its tenant is left, prints "DONE" and
// exits with 0.

#include "core/app_logger.h"
#include "core/network/api_client.h"
#include "core/offline/outbox_boxes.h"
#include "core/offline/outbox_types.h"
#include "core/offline/sync_engine.h"
#include "core/platform/secure_storage.h"
#include "core/session_manager.h"

#include "store/aes_box_cipher.h"
#include "store/zorel.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMap>
#include <QTimer>

#include <array>
#include <cstdio>
#include <optional>

namespace {

class MemoryStorage final : public hc::SecureStorage {
 public:
  QCoro::Task<std::optional<QString>> read(QString key) override {
    auto it = values.constFind(key);
    co_return it == values.cend() ? std::nullopt : std::optional<QString>(*it);
  }
  QCoro::Task<> write(QString key, QString value) override {
    values.insert(key, value);
    co_return;
  }
  QCoro::Task<> remove(QString key) override {
    values.remove(key);
    co_return;
  }
  QMap<QString, QString> values;
};

// The key the durability test opens the boxes with (a test fixture).
std::array<std::uint8_t, 32> testKey() {
  std::array<std::uint8_t, 32> key{};
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return key;
}

QCoro::Task<int> run(QStringList args) {
  const QString folder = args.at(1);
  const QString tenant = args.at(3);
  const QString label = args.at(4);
  const int count = args.at(5).toInt();

  auto storage = std::make_shared<MemoryStorage>();
  storage->values.insert(hc::session_keys::accessToken, QStringLiteral("access"));
  storage->values.insert(hc::session_keys::tenantId, tenant);
  storage->values.insert(hc::session_keys::userId, QStringLiteral("user"));
  hc::SessionManager session(storage);

  hc::ApiClientConfig config;
  config.serverAddress = args.at(2);
  config.signingKey = QStringLiteral("loopback-test-signing-key");
  config.appVersion = [] { return QStringLiteral("1.0.0+1"); };
  config.clockOffset = [] { return qint64(0); };
  auto client = std::make_shared<hc::ApiClient>(config, session);

  hc::store::Zorel zorel;
  zorel.init(folder.toStdString());
  hc::registerOutboxAdapters(zorel);
  auto boxes = std::make_shared<hc::OutboxBoxes>(
      zorel,
      []() -> QCoro::Task<std::shared_ptr<hc::store::BoxCipher>> {
        co_return std::make_shared<hc::store::AesBoxCipher>(testKey());
      },
      folder);
  auto engine = std::make_shared<hc::SyncEngine>(client, boxes, session, hc::systemClock(),
                                                 hc::defaultUuidGenerator(), [] { return false; });

  for (int i = 0; i < count; ++i) {
    hc::Json payload{{"offline_id", hc::toStd(QStringLiteral("%1-%2").arg(label).arg(i))},
                     {"tenant", hc::toStd(tenant)}};
    const hc::QueuedMutation q = co_await engine->queueOfflineMutation(
        QStringLiteral("appointments/"), QStringLiteral("POST"), payload, 90);
    std::printf("ACK %s %s\n", qPrintable(q.mutationId), qPrintable(q.offlineId));
    std::fflush(stdout);
    // Let the pushes that the enqueues start run in between, as in the application.
    QEventLoop pause;
    QTimer::singleShot(i % 3, &pause, &QEventLoop::quit);
    pause.exec();
  }

  const hc::OutboxBox box = co_await boxes->openOutboxBox(hc::outbox_box::records);
  auto ownLeft = [&] {
    for (const auto& v : box->values()) {
      auto r = v.object<hc::SyncQueueRecord>();
      if (r && r->tenantId == tenant) return true;
    }
    return false;
  };
  for (int attempt = 0; attempt < 50 && ownLeft(); ++attempt) {
    while (engine->isSyncing()) {
      QEventLoop loop;
      QTimer::singleShot(5, &loop, &QEventLoop::quit);
      loop.exec();
    }
    co_await engine->flushOutbox();
  }
  std::printf("DONE\n");
  std::fflush(stdout);
  co_return ownLeft() ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 6) {
    std::fprintf(stderr, "usage: outbox_child <folder> <server> <tenant> <label> <count>\n");
    return 64;
  }
  hc::appLogger().setConsoleEnabled(false);
  int code = 1;
  auto body = [&]() -> QCoro::Task<> {
    try {
      code = co_await run(args);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "outbox_child: %s\n", e.what());
      code = 1;
    }
    app.exit(code);
  };
  std::optional<QCoro::Task<>> task;
  QTimer::singleShot(0, &app, [&] { task.emplace(body()); });
  app.exec();
  return code;
}
