/*
 * Checks the server's reply envelope for the repositories and hands out its list data; a reply
 * that does not fit leaves by exception.
 */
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

// The base class is built first, so message is converted before the next initialiser moves it
// away.
ApiReplyError::ApiReplyError(QString message, Json reply)
    : std::runtime_error(message.toStdString()),
      message_(std::move(message)),
      reply_(std::move(reply)) {}

void checkApiReply(const Json& reply, const QString& fallback) {
  if (member(reply, "status") == "success") return;
  const Json& message = member(reply, "message");
  const QString text = message.is_null() ? QString() : textFormQ(message);
  // The blank test trims a copy; the text thrown keeps its spaces.
  throw ApiReplyError(text.trimmed().isEmpty() ? fallback : text, reply);
}

void throwNotAnObject() {
  throw FormatError("Expected a JSON object as the reply");
}

}  // namespace hc
