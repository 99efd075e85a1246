#include "core/offline/connectivity_watcher.h"
#include "support/fake_connectivity_source.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace hc {
namespace {

using test::FakeConnectivitySource;

QStringList kinds(std::initializer_list<const char*> names) {
  QStringList list;
  for (const char* n : names) list << QString::fromLatin1(n);
  return list;
}

TEST(Connectivity, OfflineMeansNoneAnywhereInTheList) {
  struct Case {
    QStringList kinds;
    bool offline;
  };
  const Case cases[] = {
      {kinds({"none"}), true}, {kinds({"wifi", "none"}), true}, {kinds({"none", "mobile"}), true},
      {kinds({}), false},      {kinds({"wifi"}), false},        {kinds({"ethernet", "vpn"}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kinds.join(u',').toStdString());
    testing::installConnectivitySource(std::make_unique<FakeConnectivitySource>(c.kinds));
    EXPECT_EQ(isOfflineList(c.kinds), c.offline);
    EXPECT_EQ(isOffline(), c.offline);
    EXPECT_EQ(hasNetworkConnection(), !c.offline);
  }
  testing::installConnectivitySource(nullptr);
}

TEST(Connectivity, ChangesAreDeliveredOnceEachAndNothingAtStart) {
  auto owned = std::make_unique<FakeConnectivitySource>(kinds({"none"}));
  FakeConnectivitySource* source = owned.get();
  ConnectivityWatcher watcher(std::move(owned));
  QSignalSpy changes(&watcher, &ConnectivityWatcher::connectivityChanged);
  EXPECT_EQ(changes.count(), 0);
  EXPECT_FALSE(watcher.lastDelivered());

  source->report(kinds({"none"}));  // the first report is delivered
  source->report(kinds({"none"}));  // equal: dropped
  source->report(kinds({"wifi", "mobile"}));
  source->report(kinds({"mobile", "wifi"}));  // other order: delivered
  source->report(kinds({"mobile", "wifi"}));
  source->report(kinds({}));
  ASSERT_EQ(changes.count(), 4);
  EXPECT_EQ(changes.at(0).at(0).toStringList(), kinds({"none"}));
  EXPECT_EQ(changes.at(1).at(0).toStringList(), kinds({"wifi", "mobile"}));
  EXPECT_EQ(changes.at(2).at(0).toStringList(), kinds({"mobile", "wifi"}));
  EXPECT_EQ(changes.at(3).at(0).toStringList(), kinds({}));
  EXPECT_EQ(watcher.lastDelivered(), kinds({}));
}

TEST(Connectivity, ThePlatformSourceReportsOneKnownKindOrNothing) {
  NetworkInformationSource source;
  const QStringList now = source.currentKinds();
  if (!source.hasBackend()) {
    EXPECT_TRUE(now.isEmpty());  // no backend: online
    return;
  }
  const QStringList known{connection_kind::wifi,   connection_kind::ethernet,
                          connection_kind::mobile, connection_kind::bluetooth,
                          connection_kind::other,  connection_kind::none};
  EXPECT_LE(now.size(), 1);
  for (const QString& kind : now) EXPECT_TRUE(known.contains(kind)) << kind.toStdString();
}

}  // namespace
}  // namespace hc
