#pragma once
// JsonBox: a box of the store seen from Qt code, with QString keys and
// hc::Json values.
//
// It is a light handle over an open Box<store::Value> (copying it copies the
// handle); the box itself stays open until the store closes it. Reads answer
// from memory; each write is stored (appended to the box file) before the call
// returns and throws when it could not be (the box then keeps its old value).
// Keys are texts of at most 255 UTF-8 bytes (ZorelError otherwise). Values go
// through jsonToValue / valueToJson (core/storage/json_value.h); a stored value
// without JSON form (a record of an adapter) makes the read throw FormatError:
// use box() for such boxes and for integer keys. A closed box throws ZorelError
// "Box has already been closed." on every call.
//
// Obtain one with openCacheBox() or coreBox() (core/storage/encrypted_storage.h).

#include "core/json.h"

#include "store/box.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace hc {

class JsonBox {
 public:
  explicit JsonBox(std::shared_ptr<store::Box<store::Value>> box);

  // The lower-cased box name.
  QString name() const;
  bool isOpen() const { return box_->isOpen(); }

  // The stored value, or nullopt when the key is absent (a stored null is null).
  std::optional<Json> find(const QString& key) const;
  // The stored value, or `fallback` when the key is absent.
  Json get(const QString& key, Json fallback = nullptr) const;
  bool contains(const QString& key) const;
  std::size_t size() const { return box_->length(); }
  bool isEmpty() const { return box_->isEmpty(); }
  // Every value, in key order.
  std::vector<Json> values() const;

  void put(const QString& key, const Json& value);
  // All entries as one write.
  void putAll(const std::vector<std::pair<QString, Json>>& entries);
  // Writes nothing when the key is absent.
  void remove(const QString& key);
  void removeAll(const QStringList& keys);

  // The underlying box.
  store::Box<store::Value>& box() const { return *box_; }
  const std::shared_ptr<store::Box<store::Value>>& handle() const { return box_; }

 private:
  std::shared_ptr<store::Box<store::Value>> box_;
};

}  // namespace hc
