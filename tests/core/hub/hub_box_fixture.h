#pragma once
// The boxes the hub tests read and write.

#include "support/cache_box_fixture.h"

#include <gtest/gtest.h>

namespace hc::test {

class HubBoxFixture : public ::testing::Test, public CacheBoxFixture {
 protected:
  JsonBox openHubBox(const QString& name) { return openCacheBox(name); }
  void putHubRows(const QString& box, const std::vector<std::pair<QString, Json>>& rows) {
    putRows(box, rows);
  }
};

}  // namespace hc::test
