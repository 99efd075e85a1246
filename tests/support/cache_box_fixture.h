#pragma once
// INTERIM: boxes for tests until the storage layer is merged.

#include "core/interim_json_box.h"

#include <map>
#include <memory>

namespace hc::test {

class CacheBoxFixture {
 protected:
  std::shared_ptr<JsonBox> openCacheBox(const QString& name) {
    auto& box = boxes_[name.toLower()];
    if (!box) box = std::make_shared<JsonBox>();
    return box;
  }
  std::optional<Json> storedValue(const QString& box, const QString& key) {
    return openCacheBox(box)->get(key);
  }
  void putRows(const QString& box, std::vector<std::pair<QString, Json>> rows) {
    openCacheBox(box)->putAll(std::move(rows));
  }

 private:
  std::map<QString, std::shared_ptr<JsonBox>> boxes_;
};

}  // namespace hc::test
