#pragma once
// The log lines of the server client: each request with its method, full
// address and headers; each reply with its status and headers; each failure
// with its error. Bodies are never written, and the "Authorization" value is
// masked. Every line goes through logInfo.

#include "core/network/api_request.h"

#include <exception>

namespace hc {

inline constexpr char kMaskedHeaderValue[] = "<masked>";

void logApiRequest(const PreparedRequest& request);
void logApiReply(const PreparedRequest& request, const ApiReply& reply);
void logApiFailure(const PreparedRequest& request, const std::exception_ptr& failure);

}  // namespace hc
