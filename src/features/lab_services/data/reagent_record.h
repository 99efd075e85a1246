#pragma once
// One reagent of the laboratory's stock as the server sends it.
//
// The server keeps the stock, decides expiry and stamps the opening of a
// vial; the client computes none of them.

#include "core/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace hc {

struct ReagentRecord {
  qint64 id = 0;
  QString name;
  QString catalogNumber;
  QString lotNumber;
  qint64 boxesInStock = 0;
  qint64 testsRemainingOnboard = 0;
  qint64 openVialStabilityDays = 30;
  // None while the vial is sealed (or the server's instant is unreadable).
  std::optional<QDateTime> openedAt;
  bool isExpired = false;

  bool isSealed() const { return !openedAt.has_value(); }

  // "id" (labIdentifier), the texts in their text form ("" when missing or
  // null), the three counts from JSON numbers cut to their whole part (the
  // defaults when missing or null), "opened_at" (labInstant), "is_expired"
  // (labFlag). Throws FormatError when `json` is no object or a count is
  // anything but a number (a number written as text included).
  static ReagentRecord fromJson(const Json& json);

  bool operator==(const ReagentRecord&) const = default;
};

// The opening's calendar day in the machine's local time, "yyyy-MM-dd";
// none for a sealed vial.
std::optional<QString> reagentOpenedDate(const ReagentRecord& reagent);

// "lis/reagents/<id>/open-vial/", the id through pathSegment.
QString reagentOpenVialPath(qint64 reagentId);

}  // namespace hc
