#pragma once
// JSON <-> store value conversion for the entries the outbox writes (conflict
// and dead-letter entries, optimistic placeholders, local patient rows).
//
// Objects become maps with text keys (in order), arrays untyped lists, numbers
// integers or reals as JSON tells them apart. Back to JSON, typed lists become
// arrays, map keys their text form, date-times ISO-8601 texts in UTC, big
// integers their decimal text; box-linked lists and custom values become null.

#include "core/json.h"

#include "store/value.h"

namespace hc::outbox_values {

store::Value fromJson(const Json& json);
Json toJson(const store::Value& value);

}  // namespace hc::outbox_values
