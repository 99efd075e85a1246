#pragma once
// The adapter registry: stored id (one byte) -> adapter, in registration
// order. Public adapters live under typeId + 32; ids 16, 17 and 18 hold the
// store's own date-time and big-integer adapters, registered first.
//
// A registry is not synchronised; the store keeps an immutable snapshot per
// use and replaces it when an adapter is registered.

#include "store/type_adapter.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace hc::store {

struct ResolvedAdapter {
  std::shared_ptr<const AdapterBase> adapter;
  std::uint8_t storedId;
};

class TypeRegistry {
 public:
  // A registry holding the three internal adapters (ids 18, 16, 17 in that order).
  TypeRegistry();
  // A shared registry with the internal adapters only.
  static const TypeRegistry& builtin();

  // Public adapters: typeId outside 0..223 -> ZorelError "TypeId <n> not
  // allowed."; one already under typeId + 32 -> ZorelError "There is already a
  // TypeAdapter for typeId <n>.". Internal ones are stored under their own id
  // unchecked. On error the registry is unchanged.
  void registerAdapter(std::shared_ptr<const AdapterBase> adapter, bool internal = false);
  // Same range check as registerAdapter.
  bool isAdapterRegistered(int typeId) const;

  // The first adapter (in registration order) whose type is exactly the
  // value's; else the first whose type the value belongs to; else nullptr.
  const ResolvedAdapter* findAdapterForValue(const Value& value) const;
  const ResolvedAdapter* findAdapterForTypeId(std::uint8_t storedId) const;

 private:
  static void checkTypeId(int typeId);

  std::vector<ResolvedAdapter> adapters_;
  std::array<std::int16_t, 256> byId_;
};

}  // namespace hc::store
