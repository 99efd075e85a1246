/*
 * Converts the three finance enums to and from text by means of constant tables. Writers cast the
 * enum value to an index into its table, so each main table must keep its rows in the enum's
 * declaration order. Readers go the other way: they normalise the incoming code, scan the rows for
 * an equal one and answer a fixed value when none matches. The tables are constexpr and never
 * change, so the functions share no mutable state and need no order of calls.
 */
#include "features/finance/data/finance_enums.h"

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// The views point at string literals, so the table can be constexpr; a QString is made only when a
// caller asks for one.
struct AccountTypeRow {
  AccountType value;
  QStringView code;
  QStringView name;
  QStringView english;
  QStringView arabic;
};

// One row per value, in declaration order.
constexpr AccountTypeRow kAccountTypeRows[] = {
    {AccountType::asset, u"ASSET", u"asset", u"Assets", u"أصول / حسابات مدينة"},
    {AccountType::liability, u"LIABILITY", u"liability", u"Liabilities", u"خصوم والتزامات"},
    {AccountType::equity, u"EQUITY", u"equity", u"Equity", u"حقوق الملكية ورأس المال"},
    {AccountType::revenue, u"REVENUE", u"revenue", u"Revenue", u"الإيرادات الطبية والتشغيلية"},
    {AccountType::expense, u"EXPENSE", u"expense", u"Expenses", u"المصروفات والتكاليف"},
};

// Alias rows leave `name` empty, because matchCode reads only `value` and `code`.
template <typename E>
struct CodeRow {
  E value;
  QStringView code;
  QStringView name;
};

// The enum value is the index here: primarySurgeon is 1, so kSplitRows[1] must be its row. A new
// enumerator needs its row at the same position, or later values get the wrong text or index past
// the end.
constexpr CodeRow<SplitRecipientType> kSplitRows[] = {
    {SplitRecipientType::hospital, u"HOSPITAL", u"hospital"},
    {SplitRecipientType::primarySurgeon, u"PRIMARY_SURGEON", u"primarySurgeon"},
    {SplitRecipientType::assistantSurgeon, u"ASSISTANT_SURGEON", u"assistantSurgeon"},
    {SplitRecipientType::anesthesiologist, u"ANESTHESIOLOGIST", u"anesthesiologist"},
    {SplitRecipientType::diagnosticLab, u"DIAGNOSTIC_LAB", u"diagnosticLab"},
    {SplitRecipientType::radiologyCenter, u"RADIOLOGY_CENTER", u"radiologyCenter"},
    {SplitRecipientType::nursingPool, u"NURSING_POOL", u"nursingPool"},
};

// Older codes the server still sends.
constexpr CodeRow<SplitRecipientType> kSplitAliases[] = {
    {SplitRecipientType::primarySurgeon, u"SURGEON", {}},
    {SplitRecipientType::anesthesiologist, u"ANESTHESIA", {}},
    {SplitRecipientType::diagnosticLab, u"LAB_RAD", {}},
    {SplitRecipientType::diagnosticLab, u"LAB", {}},
    {SplitRecipientType::radiologyCenter, u"RAD", {}},
};

constexpr CodeRow<ClaimStatus> kClaimRows[] = {
    {ClaimStatus::draft, u"DRAFT", u"draft"},
    {ClaimStatus::submitted, u"SUBMITTED", u"submitted"},
    {ClaimStatus::inReview, u"IN_REVIEW", u"inReview"},
    {ClaimStatus::approved, u"APPROVED", u"approved"},
    {ClaimStatus::partial, u"PARTIAL", u"partial"},
    {ClaimStatus::denied, u"DENIED", u"denied"},
    {ClaimStatus::appealed, u"APPEALED", u"appealed"},
};

// Aliases are read but not written: "PENDING" parses to inReview, which serverCode turns into
// "IN_REVIEW".
constexpr CodeRow<ClaimStatus> kClaimAliases[] = {
    {ClaimStatus::inReview, u"PENDING", {}},
    {ClaimStatus::denied, u"REJECTED", {}},
};

// " in_review " becomes "IN_REVIEW"; an empty view becomes an empty string, which equals no row's
// code.
QString normalisedCode(QStringView code) {
  return code.trimmed().toString().toUpper();
}

// Both table sizes are deduced from the array references, so adding a row needs no change here.
template <typename E, std::size_t N, std::size_t M>
E matchCode(QStringView code, const CodeRow<E> (&rows)[N], const CodeRow<E> (&aliases)[M],
            E fallback) {
  const QString wanted = normalisedCode(code);
  for (const auto& row : rows)
    if (row.code == wanted) return row.value;
  for (const auto& row : aliases)
    if (row.code == wanted) return row.value;
  return fallback;
}

// The index is not range-checked: `value` must be a declared enumerator.
const AccountTypeRow& rowOf(AccountType value) {
  return kAccountTypeRows[static_cast<std::size_t>(value)];
}

}  // namespace

QString serverCode(AccountType value) {
  return rowOf(value).code.toString();
}
QString serverCode(SplitRecipientType value) {
  return kSplitRows[static_cast<std::size_t>(value)].code.toString();
}
QString serverCode(ClaimStatus value) {
  return kClaimRows[static_cast<std::size_t>(value)].code.toString();
}

QString enumText(AccountType value) {
  return u"AccountType."_s + rowOf(value).name.toString();
}
QString enumText(SplitRecipientType value) {
  return u"SplitRecipientType."_s + kSplitRows[static_cast<std::size_t>(value)].name.toString();
}
QString enumText(ClaimStatus value) {
  return u"ClaimStatus."_s + kClaimRows[static_cast<std::size_t>(value)].name.toString();
}

// Has its own loop because AccountTypeRow is not a CodeRow and has no aliases. A caller cannot
// tell an unknown code from a real "ASSET".
AccountType parseAccountType(QStringView code) {
  const QString wanted = normalisedCode(code);
  for (const auto& row : kAccountTypeRows)
    if (row.code == wanted) return row.value;
  return AccountType::asset;
}

SplitRecipientType parseSplitRecipientType(QStringView code) {
  return matchCode(code, kSplitRows, kSplitAliases, SplitRecipientType::hospital);
}

ClaimStatus parseClaimStatus(QStringView code) {
  return matchCode(code, kClaimRows, kClaimAliases, ClaimStatus::draft);
}

QString accountTypeLabel(AccountType value, bool arabic) {
  const AccountTypeRow& row = rowOf(value);
  return (arabic ? row.arabic : row.english).toString();
}

}  // namespace hc
