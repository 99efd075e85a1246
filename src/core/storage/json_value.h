#pragma once
// Conversions between the application's JSON (hc::Json) and the box store's
// Value.
//
// JSON to Value keeps everything a JSON document can say: objects become
// maps with text keys in the document's order, arrays become untyped lists
// (each element keeps its own kind), integers stay integers and reals stay
// reals, texts, booleans and null as they are. Integers beyond +-2^53 (which
// a stored integer, a float64 on disk, cannot hold exactly) are stored as big
// integers and come back as the same JSON integer. JSON binary values become
// byte strings.
//
//   store::Value v = jsonToValue(reply);     // then box.put(key, v)
//   Json row = valueToJson(box.get(key));
//
// Value to JSON also reads what other writers store: typed lists become
// arrays, maps with non-text keys become objects keyed by the key's text form
// ("7", "true"), date-times become ISO 8601 texts with milliseconds ("Z" for
// UTC), big integers become JSON integers where they fit 64 bits and decimal
// texts otherwise. Box-linked lists and the program's own record types have
// no JSON form: FormatError.

#include "core/json.h"

#include "store/value.h"

namespace hc {

store::Value jsonToValue(const Json& json);

// Throws FormatError for a box-linked list or a record value (at any depth).
Json valueToJson(const store::Value& value);

}  // namespace hc
