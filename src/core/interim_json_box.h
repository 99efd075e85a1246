#pragma once
// INTERIM: stands in for the storage layer's box handle until it is merged.

#include "core/json.h"

#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace hc {

class JsonBox {
 public:
  std::optional<Json> get(const QString& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }
  void put(const QString& key, Json value) { values_[key] = std::move(value); }
  void putAll(std::vector<std::pair<QString, Json>> entries) {
    for (auto& [k, v] : entries) values_[k] = std::move(v);
  }
  std::vector<Json> values() const {
    std::vector<Json> out;
    for (const auto& [k, v] : values_) out.push_back(v);
    return out;
  }

 private:
  std::map<QString, Json> values_;
};

}  // namespace hc
