#pragma once
// The records of the distributor's command board: the commission agreement,
// the clinics and suppliers the distributor onboarded, the payout ledger and
// the dashboard payload that carries them.
//
// Each fromJson() reads leniently and toJson() writes the same keys back:
//  - a number ("amount", "progress", the percentages) from a JSON number or
//    a numeric text, 0 when absent or unreadable;
//  - a whole number from an integer, a numeric text or a real (12.0 is 12;
//    a fraction is cut toward zero), 0 when absent or unreadable;
//  - a text as its text form (a number where a text belongs gives its
//    digits), the record's default when absent or null;
//  - a flag from a boolean, 1/0 or "true"/"false", its default otherwise.
// A row that is not a map, or that holds a map or a list where a text or a
// flag belongs, throws FormatError: the dashboard leaves that row out.

#include "core/json.h"

#include <QString>

#include <vector>

namespace hc {

// The reply check of every distributor endpoint: returns when the reply is a
// map whose "status" is "success", else throws ApiReplyError with the
// reply's "message" (its text form) or kDistributorReplyFallback.
void checkDistributorReply(const Json& reply);
inline constexpr char16_t kDistributorReplyFallback[] = u"Platform Request Failed";

namespace distributor_cache {
// The encrypted cache box of the signed-in tenant, and its one key: the last
// dashboard payload as received (the reply's "data" map), stored only once
// it was read.
inline constexpr char16_t box[] = u"distributor_offline_cache";
inline constexpr char16_t dashboard[] = u"distributor_dashboard_payload";
}  // namespace distributor_cache

// Outbox priorities of the distributor's writes.
namespace distributor_priority {
inline constexpr int toggle = 50;
inline constexpr int supplierOnboarding = 90;
inline constexpr int payout = 90;
inline constexpr int clinicOnboarding = 100;
}  // namespace distributor_priority

// The distributor's commission agreement (the payload's "agreement").
struct DistributorAgreement {
  double saasCommissionPercent = 0;
  double supplierCommissionPercent = 0;
  double posCommissionPercent = 0;
  double totalWithdrawn = 0;
  bool isActive = true;

  static DistributorAgreement fromJson(const Json& map);
  Json toJson() const;
  bool operator==(const DistributorAgreement&) const = default;
};

// A facility the distributor onboarded (a "clinics_data" row).
struct OnboardedClinic {
  QString id;  // the text form of "id"; server text, enters paths through pathSegment
  QString name = QStringLiteral("Unknown Facility");
  QString phone = QStringLiteral("N/A");
  QString facilityType = QStringLiteral("clinic");  // "clinic" or "hospital"
  long long patientCount = 0;
  long long posDays = 0;
  bool isQualified = false;
  double progress = 0;
  bool isActive = true;
  QString subdomain;

  static OnboardedClinic fromJson(const Json& row);
  Json toJson() const;
  bool operator==(const OnboardedClinic&) const = default;
};

// A supplier the distributor onboarded (a "my_suppliers" row).
struct OnboardedSupplier {
  long long id = 0;
  QString name = QStringLiteral("Unknown Supplier");
  QString contactPerson = QStringLiteral("N/A");
  QString phone = QStringLiteral("N/A");
  bool isActive = true;

  static OnboardedSupplier fromJson(const Json& row);
  Json toJson() const;
  bool operator==(const OnboardedSupplier&) const = default;
};

// One payout claim or payment (a "payouts_ledger" row).
struct PayoutLedgerEntry {
  long long id = 0;
  double amount = 0;
  QString currency = QStringLiteral("YER");
  QString date;  // as the server wrote it
  QString status = QStringLiteral("pending");
  QString justification;

  static PayoutLedgerEntry fromJson(const Json& row);
  Json toJson() const;
  bool operator==(const PayoutLedgerEntry&) const = default;
};

// The dashboard payload in its read form.
struct DistributorDashboard {
  DistributorAgreement agreement;  // all zeros and active when the payload has none
  std::vector<OnboardedClinic> clinics;
  std::vector<OnboardedSupplier> suppliers;
  std::vector<PayoutLedgerEntry> payoutsLedger;
  double saasComm = 0;
  double posComm = 0;
  double supComm = 0;
  double grossCommission = 0;
  double pendingPayoutTotal = 0;
  double availableBalance = 0;

  bool operator==(const DistributorDashboard&) const = default;
};

// Reads the "data" map of "partners/distributor/dashboard/". Absent lists are
// empty; a row its record rejects is left out with a warning. Throws
// FormatError when the payload is not a map, its "agreement" is present but
// not a map, or one of its lists is present but not a list.
DistributorDashboard parseDistributorDashboard(const Json& payload);

}  // namespace hc
