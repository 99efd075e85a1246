#pragma once
// The kinds that finance records carry: the group of a ledger account, the
// payee of a surgical revenue split and the state of an insurance claim.
//
// Each value has a server code, which the record writers send, and a text
// form ("AccountType.asset"). Readers take the server's code leniently: it is
// trimmed and upper-cased, then matched exactly (never by substring), and an
// unknown or missing code falls back to the first value. A few older codes
// are read as aliases:
//
//   SplitRecipientType  "SURGEON" -> primarySurgeon, "ANESTHESIA" -> anesthesiologist,
//                       "LAB_RAD", "LAB" -> diagnosticLab, "RAD" -> radiologyCenter
//   ClaimStatus         "PENDING" -> inReview, "REJECTED" -> denied
//
// The values keep their declaration order; code may compare and sort them.

#include <QString>
#include <QStringView>

#include <array>

namespace hc {

enum class AccountType { asset, liability, equity, revenue, expense };

enum class SplitRecipientType {
  hospital,
  primarySurgeon,
  assistantSurgeon,
  anesthesiologist,
  diagnosticLab,
  radiologyCenter,
  nursingPool,
};

enum class ClaimStatus { draft, submitted, inReview, approved, partial, denied, appealed };

// Every value, in declaration order.
inline constexpr std::array<AccountType, 5> kAccountTypes{
    AccountType::asset, AccountType::liability, AccountType::equity, AccountType::revenue,
    AccountType::expense};
inline constexpr std::array<SplitRecipientType, 7> kSplitRecipientTypes{
    SplitRecipientType::hospital,         SplitRecipientType::primarySurgeon,
    SplitRecipientType::assistantSurgeon, SplitRecipientType::anesthesiologist,
    SplitRecipientType::diagnosticLab,    SplitRecipientType::radiologyCenter,
    SplitRecipientType::nursingPool};
inline constexpr std::array<ClaimStatus, 7> kClaimStatuses{
    ClaimStatus::draft,   ClaimStatus::submitted, ClaimStatus::inReview, ClaimStatus::approved,
    ClaimStatus::partial, ClaimStatus::denied,    ClaimStatus::appealed};

// The server codes: "ASSET", "PRIMARY_SURGEON", "IN_REVIEW", ...
QString serverCode(AccountType value);
QString serverCode(SplitRecipientType value);
QString serverCode(ClaimStatus value);

// The text forms: "AccountType.asset", "SplitRecipientType.nursingPool",
// "ClaimStatus.inReview".
QString enumText(AccountType value);
QString enumText(SplitRecipientType value);
QString enumText(ClaimStatus value);

// The readers of server codes (see above); an empty text reads as missing.
AccountType parseAccountType(QStringView code);
SplitRecipientType parseSplitRecipientType(QStringView code);
ClaimStatus parseClaimStatus(QStringView code);

// The group heading of an account type: "Assets" / "أصول / حسابات مدينة", ...
QString accountTypeLabel(AccountType value, bool arabic);

}  // namespace hc
