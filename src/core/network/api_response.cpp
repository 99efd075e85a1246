#include "core/network/api_response.h"

#include "core/errors.h"

namespace hc {

namespace {
const Json& requireList(const Json* data) {
  if (!data || !data->is_array()) throw FormatError("Expected a list under \"data\"");
  return *data;
}
}  // namespace

Json dataAsList(const Json* data) {
  return requireList(data);
}

std::vector<Json> dataListCopy(const Json* data) {
  const Json& list = requireList(data);
  return std::vector<Json>(list.begin(), list.end());
}

void throwNotAnObject() {
  throw FormatError("Expected a JSON object as the reply");
}

}  // namespace hc
