/*
 * Carries a cashier's write from the typed amount to the server's answer, or to the text a dialog
 * shows when it fails.
 */
#include "features/finance/data/cash_desk_api.h"

#include "core/network/api_client.h"
#include "core/network/api_response.h"
#include "core/network/error_kinds.h"

#include <cmath>

namespace hc {

QCoro::Task<Json> postCashDeskWrite(ApiClient& client, QString path, Json body, QString fallback) {
  const ApiReply reply = co_await client.post(path, body);
  checkApiReply(reply.body, fallback);
  Json answer = reply.body;
  co_return answer;
}

QString cashFailureText(const QString& prefix, const std::exception_ptr& failure, bool arabic) {
  if (!failure) return {};
  const QString text = netErrorMessage(failure, arabic);
  // Rethrowing is how the stored exception's type is found; a type other than ApiReplyError falls
  // through to the prefixed text.
  try {
    std::rethrow_exception(failure);
  } catch (const ApiReplyError&) {
    return text;
  } catch (...) {
  }
  return prefix + text;
}

std::optional<double> cashAmountFromText(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  // Qt also parses "inf" and "nan", hence the finite check. The sign is not checked: "-5" gives
  // -5, so limits are the caller's task.
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace hc
