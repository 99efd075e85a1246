// The tariff directory's quick price update of DoctorDashboardNotifier.

#include "features/practice/state/doctor_dashboard_notifier.h"

#include "core/app_logger.h"
#include "core/network/api_client.h"
#include "core/network/error_kinds.h"
#include "core/network/path_segment.h"
#include "core/service_locator.h"

#include <QPointer>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// The tariff directory's own text: Arabic whatever the interface language,
// like every text a notifier stores.
const QString kTariffUpdated = u"تم تحديث السعر بنجاح"_s;

// The reply's "message" when it holds one; `fallback` otherwise.
QString tariffReplyText(const Json& reply, const QString& fallback) {
  // A message of blanks only trims to nothing and gives way to the fallback.
  const QString message = textOr(reply, "message").trimmed();
  return message.isEmpty() ? fallback : message;
}

// The catalogue with `procedureId`'s rows at the new price.
std::vector<Json> repricedProcedures(const std::vector<Json>& procedures, qint64 procedureId,
                                     Money newPrice) {
  std::vector<Json> rows = procedures;
  for (Json& row : rows) {
    // Rows that are not objects or carry another id pass through unchanged; when several rows
    // share the id, each of them is repriced.
    if (!row.is_object() || readIntegerText(member(row, "id")) != procedureId) continue;
    // Both keys are written, whichever of them the row held before.
    row["cost"] = newPrice.toDouble();
    row["price"] = newPrice.toDouble();
  }
  return rows;
}

}  // namespace

const QString& tariff_update_texts::refused() {
  static const QString text = u"فشل تحديث السعر"_s;
  return text;
}

const QString& tariff_update_texts::requestFailed() {
  static const QString text = u"فشل تحديث السعر: "_s;
  return text;
}

bool tariff_update_texts::isServersWord(const QString& errorMessage) {
  // Decides by exclusion, so it depends on updateProcedureTariff building its own error texts from
  // these same two functions.
  return !errorMessage.isEmpty() && errorMessage != refused() &&
         !errorMessage.startsWith(requestFailed());
}

QCoro::Task<bool> DoctorDashboardNotifier::updateProcedureTariff(qint64 procedureId, QString reason,
                                                                 Money newPrice) {
  // The notifier may be destroyed while the request is awaited; the pointer then reads null.
  QPointer<DoctorDashboardNotifier> self(this);
  // Remembered so that a reply arriving after generation_ has moved on does not write into the
  // newer state.
  const quint64 generation = generation_;
  Json body{{"new_price", newPrice.toFixed(2)}};
  if (!reason.isEmpty()) body["reason"] = toStd(reason);
  const QString path =
      u"chargemaster/update/procedure/"_s + pathSegment(QString::number(procedureId)) + u'/';

  std::exception_ptr failure;
  Json reply;
  try {
    const std::shared_ptr<ApiClient> client =
        deps_.client ? deps_.client() : serviceLocator().get<ApiClient>();
    reply = (co_await client->post(path, body)).body;
  } catch (...) {
    // The exception is only kept here, because it may be turned into state only after the check
    // below.
    failure = std::current_exception();
  }
  // self is tested first, since disposed_ and generation_ are members of an object that may be
  // gone. Past this line the members may be used, as no further co_await follows.
  if (!self || disposed_ || generation != generation_) co_return !failure;
  if (failure) {
    logWarning(u"[DoctorDashboardNotifier] updateProcedureTariff failed"_s, failure);
    setState(state_.copyWith(
        {.errorMessage = tariff_update_texts::requestFailed() + netErrorMessage(failure)}));
    co_return false;
  }
  // A request that went through can still be a refusal: a status other than "success" ends here
  // and leaves the catalogue at its old prices.
  if (member(reply, "status") != "success") {
    setState(
        state_.copyWith({.errorMessage = tariffReplyText(reply, tariff_update_texts::refused())}));
    co_return false;
  }
  // The catalogue is read from state_ now, after the await, so one loaded in the meantime is the
  // one repriced. Prices and success text go out in a single change.
  setState(
      state_.copyWith({.procedures = repricedProcedures(state_.procedures, procedureId, newPrice),
                       .successMessage = tariffReplyText(reply, kTariffUpdated)}));
  co_return true;
}

}  // namespace hc
