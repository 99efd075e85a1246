#pragma once
// The boxes the hub tests read and write.

#include "support/cache_box_fixture.h"

namespace hc::test {

class HubBoxFixture : public ::testing::Test, public CacheBoxFixture {
 protected:
  std::shared_ptr<JsonBox> openHubBox(const QString& name) { return openCacheBox(name); }
  void putHubRows(const QString& box, std::vector<std::pair<QString, Json>> rows) {
    putRows(box, std::move(rows));
  }
};

}  // namespace hc::test
