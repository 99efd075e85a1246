#pragma once
// The common reply envelope: {"status": ..., "message": ..., "data": ...}.

#include "core/json.h"

#include <QString>

#include <stdexcept>
#include <type_traits>
#include <vector>

namespace hc {

[[noreturn]] void throwNotAnObject();

template <typename T>
struct ApiResponse {
  QString status;   // "success" marks a successful call; "error" when the reply has none
  QString message;  // empty when the reply has none
  T data;           // the reply's "data" through the caller's converter

  bool isSuccess() const { return status == QLatin1String("success"); }
};

// Reads the envelope of `reply` (a JSON object; anything else throws
// FormatError). `convert` receives a pointer to "data", or nullptr when the
// reply has no "data", and may throw.
template <typename Converter>
auto parseApiEnvelope(const Json& reply, Converter&& convert)
    -> ApiResponse<std::invoke_result_t<Converter, const Json*>> {
  if (!reply.is_object()) throwNotAnObject();
  const Json* data = nullptr;
  if (auto it = reply.find("data"); it != reply.end()) data = &*it;
  const Json& status = member(reply, "status");
  const Json& message = member(reply, "message");
  return {status.is_null() ? QStringLiteral("error") : textFormQ(status),
          message.is_null() ? QString() : textFormQ(message),
          std::forward<Converter>(convert)(data)};
}

// A 2xx reply whose envelope does not say "success": the server read the
// request and did not do it. what() and message() carry the reply's
// "message", or the caller's fallback text when the reply has none. The error
// mapper shows message() (kind unknown, like any failure it does not know).
class ApiReplyError : public std::runtime_error {
 public:
  ApiReplyError(QString message, Json reply);
  const QString& message() const { return message_; }
  // The whole reply body.
  const Json& reply() const { return reply_; }

 private:
  QString message_;
  Json reply_;
};

// The reply check of the repositories: returns when `reply` is an object
// whose "status" is "success", else throws ApiReplyError with the reply's
// "message" (its text form, when present and not blank) or `fallback`.
//
//   const ApiReply reply = co_await client.post(u"finance/expenses/"_s, body);
//   checkApiReply(reply.body);                  // "API Error" when no message
//   checkApiReply(reply.body, u"Failed to update profile on server."_s);
void checkApiReply(const Json& reply, const QString& fallback = QStringLiteral("API Error"));

// The list converters: "data" as the list it is, or a new list copied from it.
// Both throw FormatError when "data" is absent or not a list.
Json dataAsList(const Json* data);
std::vector<Json> dataListCopy(const Json* data);

}  // namespace hc
