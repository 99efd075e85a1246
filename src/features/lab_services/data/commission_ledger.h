#pragma once
// One referral commission line of the laboratory's ledger, as the server
// sends it, and the texts its row shows.

#include "core/json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace hc {

struct CommissionLedgerEntry {
  qint64 id = 0;
  QString doctorName = QStringLiteral("Doctor");
  QString requisitionNumber;
  double requisitionRevenue = 0.0;
  double commissionEarned = 0.0;
  QString currency = QStringLiteral("YER");
  bool isPaidOut = false;
  // None when the server sent no readable instant.
  std::optional<QDateTime> createdAt;

  // "id" (labIdentifier), the texts in their text form with the defaults
  // above (null counts as missing), the two amounts from their text form (0
  // when missing or unreadable), "is_paid_out" (labFlag), "created_at"
  // (labInstant). Throws FormatError when `json` is no object.
  static CommissionLedgerEntry fromJson(const Json& json);

  bool operator==(const CommissionLedgerEntry&) const = default;
};

// The entries of a ledger reply: a bare list; an object's "data" when that is
// a list, else its "results" when that is a list; anything else gives none.
// Throws FormatError for an element that is no object.
std::vector<CommissionLedgerEntry> commissionLedgerEntries(const Json& body);

// The requisition number cut to its first 8 characters.
QString commissionRequisitionText(const QString& requisitionNumber);
// An amount in its shortest form with a decimal part ("1500.0", "12.5"),
// without separators or rounding.
QString commissionAmountText(double amount);

}  // namespace hc
