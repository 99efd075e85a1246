#pragma once
// The cashier's online-only writes: the ad-hoc charge, the advance deposit,
// the safe drop, the clinical discount, the commission payout, the
// settlement and the refund. Each goes straight to the server through the shared
// client and is never queued: a cashier takes money only when the server
// has booked it.
//
//   postCashDeskWrite  POST `path` with `body`; answers the reply's body once
//                      its "status" is "success". A reply without it throws
//                      ApiReplyError with the reply's "message" (else
//                      `fallback`); a failed request throws as the client
//                      does.
//   cashFailureText    what a dialog shows for such a failure: a reply that
//                      is not "success" shows the server's message alone;
//                      any other failure `prefix` and the shared mapper's
//                      text ("Failed: " + "No internet connection ...").

#include "core/json.h"

#include <QString>

#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

namespace hc {

class ApiClient;

namespace cash_desk_paths {
inline const QString adHocCharge = QStringLiteral("reception/pos/adhoc-charge/");
inline const QString advanceDeposit = QStringLiteral("finance/quick-advance-deposit/");
inline const QString safeDrop = QStringLiteral("finance/cash-drawer-drop/");
}  // namespace cash_desk_paths

QCoro::Task<Json> postCashDeskWrite(ApiClient& client, QString path, Json body, QString fallback);

QString cashFailureText(const QString& prefix, const std::exception_ptr& failure, bool arabic);

// A typed amount: trimmed and read as a number; nullopt when it does not
// read as one or is not finite.
std::optional<double> cashAmountFromText(const QString& text);

}  // namespace hc
