// The finance kinds read from server codes: trimmed, upper-cased, matched
// exactly, with the older aliases and the fallbacks.

#include "features/finance/data/finance_enums.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

// The code is trimmed on both ends, a trailing newline included, and its letter case is ignored.
// Near misses such as INCOME or the plural EXPENSES are not aliases and read as asset, as an empty
// code does.
TEST(FinanceEnums, AccountTypesReadTrimmedAndFallBackToAsset) {
  const struct {
    const char16_t* code;
    AccountType expected;
  } cases[] = {
      {u" revenue ", AccountType::revenue},
      {u"LIABILITY", AccountType::liability},
      {u"Equity", AccountType::equity},
      {u"expense\n", AccountType::expense},
      {u"", AccountType::asset},
      {u"INCOME", AccountType::asset},
      {u"EXPENSES", AccountType::asset},
  };
  for (const auto& c : cases) {
    // The code goes into the failure message, so a failing row can be told apart from the others.
    EXPECT_EQ(parseAccountType(c.code), c.expected) << QString::fromUtf16(c.code).toStdString();
  }
}

// RADIOLOGY contains the alias RAD, yet reads as hospital, the fallback, because only a whole code
// counts. LAB_RAD is a code of its own and goes to the lab, not to the radiology center.
TEST(FinanceEnums, SplitRecipientsMatchWholeCodesAndAliases) {
  const struct {
    const char16_t* code;
    SplitRecipientType expected;
  } cases[] = {
      {u"ASSISTANT_SURGEON", SplitRecipientType::assistantSurgeon},  // not the primary surgeon
      {u"surgeon", SplitRecipientType::primarySurgeon},
      {u"ANESTHESIA", SplitRecipientType::anesthesiologist},
      {u"LAB_RAD", SplitRecipientType::diagnosticLab},
      {u"LAB", SplitRecipientType::diagnosticLab},
      {u"RAD", SplitRecipientType::radiologyCenter},
      {u" nursing_pool ", SplitRecipientType::nursingPool},
      {u"RADIOLOGY", SplitRecipientType::hospital},  // no substring matches
      {u"", SplitRecipientType::hospital},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseSplitRecipientType(c.code), c.expected)
        << QString::fromUtf16(c.code).toStdString();
  }
}

// Upper-casing turns in_review into IN_REVIEW, but a space is not read as an underscore, so "IN
// REVIEW" ends as draft.
TEST(FinanceEnums, ClaimStatusesReadAliasesAndFallBackToDraft) {
  const struct {
    const char16_t* code;
    ClaimStatus expected;
  } cases[] = {
      {u"PENDING", ClaimStatus::inReview},   {u"REJECTED", ClaimStatus::denied},
      {u"in_review", ClaimStatus::inReview}, {u"APPEALED", ClaimStatus::appealed},
      {u"IN REVIEW", ClaimStatus::draft},    {u"", ClaimStatus::draft},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseClaimStatus(c.code), c.expected) << QString::fromUtf16(c.code).toStdString();
  }
}

TEST(FinanceEnums, EveryValueWritesACodeThatReadsBackAndHasItsTextForm) {
  // Reading back what was written ties the two mappings together: a code the parser did not know
  // would come back as the fallback instead of v.
  for (AccountType v : kAccountTypes) EXPECT_EQ(parseAccountType(serverCode(v)), v);
  for (SplitRecipientType v : kSplitRecipientTypes)
    EXPECT_EQ(parseSplitRecipientType(serverCode(v)), v);
  for (ClaimStatus v : kClaimStatuses) EXPECT_EQ(parseClaimStatus(serverCode(v)), v);

  // The round trip would still pass if both directions changed together, so the literal strings
  // are pinned here.
  EXPECT_EQ(serverCode(ClaimStatus::inReview), "IN_REVIEW");
  EXPECT_EQ(enumText(ClaimStatus::inReview), "ClaimStatus.inReview");
  EXPECT_EQ(enumText(AccountType::asset), "AccountType.asset");
  EXPECT_EQ(enumText(SplitRecipientType::nursingPool), "SplitRecipientType.nursingPool");
  // The flag picks the language: false gives the English label, true the Arabic one.
  EXPECT_EQ(accountTypeLabel(AccountType::expense, false), "Expenses");
  EXPECT_EQ(accountTypeLabel(AccountType::revenue, true), "الإيرادات الطبية والتشغيلية");
}

}  // namespace
}  // namespace hc
