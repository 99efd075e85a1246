/*
 * Adapts an open store box to QString keys and Json values: each call turns its key into UTF-8
 * text, passes values through jsonToValue or valueToJson and leaves storage to the box. The shared
 * box pointer is the only state, so copies of a handle work on the same data.
 */
#include "core/storage/json_box.h"

#include "core/storage/json_value.h"

namespace hc {

namespace {
store::Key textKey(const QString& key) {
  return store::Key(key.toStdString());
}
}  // namespace

JsonBox::JsonBox(std::shared_ptr<store::Box<store::Value>> box) : box_(std::move(box)) {}

QString JsonBox::name() const {
  return QString::fromStdString(box_->name());
}

std::optional<Json> JsonBox::find(const QString& key) const {
  std::optional<store::Value> stored = box_->find(textKey(key));
  if (!stored) return std::nullopt;
  return valueToJson(*stored);
}

Json JsonBox::get(const QString& key, Json fallback) const {
  // A stored null counts as present, so it wins over the fallback.
  std::optional<Json> stored = find(key);
  return stored ? std::move(*stored) : std::move(fallback);
}

bool JsonBox::contains(const QString& key) const {
  return box_->containsKey(textKey(key));
}

std::vector<Json> JsonBox::values() const {
  std::vector<Json> out;
  const std::vector<store::Value> stored = box_->values();
  out.reserve(stored.size());
  for (const store::Value& v : stored) out.push_back(valueToJson(v));
  return out;
}

void JsonBox::put(const QString& key, const Json& value) {
  box_->put(textKey(key), jsonToValue(value));
}

void JsonBox::putAll(const std::vector<std::pair<QString, Json>>& entries) {
  std::vector<std::pair<store::Key, store::Value>> batch;
  batch.reserve(entries.size());
  // Every value is converted before the box is touched, so a FormatError here writes none of the
  // entries.
  for (const auto& [key, value] : entries) batch.emplace_back(textKey(key), jsonToValue(value));
  box_->putAll(std::move(batch));
}

void JsonBox::remove(const QString& key) {
  box_->deleteKey(textKey(key));
}

void JsonBox::removeAll(const QStringList& keys) {
  std::vector<store::Key> batch;
  batch.reserve(static_cast<std::size_t>(keys.size()));
  for (const QString& key : keys) batch.push_back(textKey(key));
  box_->deleteAll(batch);
}

}  // namespace hc
