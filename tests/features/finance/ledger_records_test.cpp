// The reading rules of the ledger, waterfall and statement records: alternate
// keys, lenient numbers, exact flags, and the texts they write back.

#include "features/finance/data/ledger_records.h"
#include "core/errors.h"
#include "features/finance/data/financial_statements.h"
#include "features/finance/data/waterfall_split.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

// Feeds hand-written JSON to the fromJson readers of the finance records, checks the fields they
// yield, and then checks what toJson writes. An unreadable scalar falls back to a default, while a
// value of the wrong shape, such as text where a list belongs, throws FormatError. Writing
// normalises: alternate keys come out under one name and amounts become text with two decimals.
// The tests share no state, so they can run in any order.
TEST(LedgerRecordsTest, AccountsReadLenientlyAndWriteTheirServerForms) {
  const LedgerAccount full = LedgerAccount::fromJson(Json{{"id", "12"},
                                                          {"code", 1010},
                                                          {"name", "Cash Till"},
                                                          {"name_ar", ""},
                                                          {"account_type", " liability "},
                                                          {"parent", "3"},
                                                          {"is_reconciliation", "true"},
                                                          {"is_active", "false"},
                                                          {"current_balance", "-1500.5"}});
  EXPECT_EQ(full.id, 12);
  // Codes are held as text, so the number 1010 and the text "1010" would end up alike.
  EXPECT_EQ(full.code, "1010");
  // The type is matched without regard to case or surrounding spaces, and toJson below writes it
  // back as "LIABILITY".
  EXPECT_EQ(full.accountType, AccountType::liability);
  EXPECT_EQ(full.parent, 3);
  EXPECT_FALSE(full.isReconciliation);  // only the boolean true counts
  EXPECT_TRUE(full.isActive);           // only the boolean false counts
  EXPECT_EQ(full.currentBalance, *Money::parse("-1500.5"));
  EXPECT_EQ(full.displayName(), "Cash Till");  // no Arabic name: the English one
  // The written form shows the defaults as well as the values read: the input had no currency, yet
  // "YER" appears, and "-1500.5" gains its second decimal. The flags come out as real booleans,
  // whatever text came in.
  EXPECT_EQ(full.toJson(), (Json{{"id", 12},
                                 {"code", "1010"},
                                 {"name", "Cash Till"},
                                 {"name_ar", ""},
                                 {"account_type", "LIABILITY"},
                                 {"account_type_display", ""},
                                 {"parent", 3},
                                 {"currency", "YER"},
                                 {"is_reconciliation", false},
                                 {"is_active", true},
                                 {"current_balance", "-1500.50"}}));

  const LedgerAccount sparse = LedgerAccount::fromJson(Json{{"id", 12.0},
                                                            {"account_type", "ASSETS"},
                                                            {"parent", nullptr},
                                                            {"current_balance", "abc"},
                                                            {"name", "Bank"},
                                                            {"name_ar", "البنك"},
                                                            {"is_active", false}});
  EXPECT_EQ(sparse.id, 0);  // a decimal is no integer
  // The plural "ASSETS" is accepted for the same type as the singular.
  EXPECT_EQ(sparse.accountType, AccountType::asset);
  EXPECT_FALSE(sparse.parent);
  // An amount that cannot be parsed counts as zero and does not reject the account.
  EXPECT_EQ(sparse.currentBalance, Money());
  EXPECT_FALSE(sparse.isActive);
  EXPECT_EQ(sparse.displayName(), "البنك");
  EXPECT_EQ(sparse.toJson()["parent"], nullptr);

  // Leniency stops at the record itself: anything but an object is refused, because no field could
  // be read from it.
  EXPECT_THROW(LedgerAccount::fromJson(Json::array()), FormatError);
}

TEST(LedgerRecordsTest, JournalEntriesTakeTheirLinesAccountFromEitherKey) {
  const JournalEntry entry = JournalEntry::fromJson(
      Json{{"id", "41"},
           {"entry_number", "JV-2026-000041"},
           {"lines",
            {{{"id", 1}, {"account_id", "7"}, {"debit_amount", 250}, {"credit_amount", nullptr}},
             {{"id", 2}, {"account", 8}, {"account_id", 9}, {"credit_amount", "250.00"}}}},
           {"integrity_hash", "ab12"}});
  EXPECT_EQ(entry.id, 41);
  // These three come from absent keys: an entry without them is posted, not voided, and created by
  // "System".
  EXPECT_EQ(entry.createdByName, "System");
  EXPECT_TRUE(entry.isPosted);
  EXPECT_FALSE(entry.isVoided);
  ASSERT_EQ(entry.lines.size(), 2u);
  EXPECT_EQ(entry.lines[0].account, 7);
  // With both keys present "account" wins, so 8 is taken and the 9 under "account_id" is ignored.
  // The first line has only "account_id", so its "7" is used.
  EXPECT_EQ(entry.lines[1].account, 8);
  EXPECT_EQ(entry.lines[0].debitAmount, Money::whole(250));
  EXPECT_EQ(entry.lines[1].creditAmount, Money::whole(250));
  // The line is written under "account" even though it was read from "account_id", and the null
  // credit becomes "0.00".
  EXPECT_EQ(entry.lines[0].toJson(), (Json{{"id", 1},
                                           {"account", 7},
                                           {"account_code", ""},
                                           {"account_name", ""},
                                           {"debit_amount", "250.00"},
                                           {"credit_amount", "0.00"},
                                           {"description", ""}}));
  EXPECT_EQ(entry.toJson()["integrity_hash"], "ab12");
  // Unlike the other absent texts, a missing hash is left out entirely instead of being written as
  // an empty string.
  EXPECT_FALSE(JournalEntry::fromJson(Json::object()).toJson().contains("integrity_hash"));

  // A shape that cannot be shown makes the entry unreadable; a list reader
  // skips it and keeps the others.
  EXPECT_THROW(JournalEntry::fromJson(Json{{"lines", "none"}}), FormatError);
  EXPECT_THROW(JournalEntry::fromJson(Json{{"lines", {1, 2}}}), FormatError);
  // Four rows go in and two survive: row 2 has unreadable lines and "text" is not an object.
  const auto rows = readJournalEntryRows(
      Json{{{"id", 1}}, {{"id", 2}, {"lines", "none"}}, "text", {{"id", 3}}}, "journal");
  ASSERT_EQ(rows.records.size(), 2u);
  EXPECT_EQ(rows.records[1].id, 3);
  // The maps are the accepted rows exactly as received, without defaults filled in, and stay in
  // step with the records: index 1 is id 3 in both.
  EXPECT_EQ(rows.maps, (Json{{{"id", 1}}, {{"id", 3}}}));
  // Skipping applies to single rows only; when the container is not a list, the whole read fails.
  EXPECT_THROW(readJournalEntryRows(Json::object(), "journal"), FormatError);
}

TEST(LedgerRecordsTest, SplitsReadTheirAlternateKeysAndNameTheirPayee) {
  const WaterfallSplit older = WaterfallSplit::fromJson(Json{{"id", 4},
                                                             {"surgery_case_id", "9"},
                                                             {"recipient_type", "ANESTHESIA"},
                                                             {"recipient_name", "Anaesthesia"},
                                                             {"amount", "1500"},
                                                             {"is_paid_out", true},
                                                             {"payout_date", "2026-01-10"},
                                                             {"doctor_ref", "x"}});
  // This row uses the alternate keys throughout: "surgery_case_id", "recipient_type",
  // "recipient_name", "amount", "is_paid_out" and "payout_date". Each must land in the same field
  // as its main key.
  EXPECT_EQ(older.surgeryCase, 9);
  EXPECT_EQ(older.recipientRole, SplitRecipientType::anesthesiologist);
  EXPECT_EQ(older.recipientRoleDisplay, "Anaesthesia");
  EXPECT_EQ(older.allocatedAmount, Money::whole(1500));
  EXPECT_TRUE(older.isSettled);
  EXPECT_EQ(older.settlementDate, "2026-01-10");
  EXPECT_FALSE(older.doctor);  // unreadable: none

  const WaterfallSplit textFlag = WaterfallSplit::fromJson(
      Json{{"id", 5}, {"recipient_role", "lab"}, {"is_settled", "true"}, {"allocated_amount", 80}});
  // The short form "lab" in lower case maps to the full recipient type.
  EXPECT_EQ(textFlag.recipientRole, SplitRecipientType::diagnosticLab);
  EXPECT_FALSE(textFlag.isSettled);  // a text is not the boolean

  // The rows walk down the order of preference: doctor, partner, role display text, then the
  // role's own code. An empty name counts as missing, so the second row gives "Central Lab". The
  // empty object ends at "HOSPITAL", the role used when none is given.
  const struct {
    Json row;
    const char* payee;
  } payees[] = {
      {{{"doctor_name", "Dr. Huda"}, {"partner_name", "Central Lab"}}, "Dr. Huda"},
      {{{"doctor_name", ""}, {"partner_name", "Central Lab"}}, "Central Lab"},
      {{{"partner_name", ""}, {"recipient_role_display", "OR Nursing Pool"}}, "OR Nursing Pool"},
      {{{"recipient_role", "NURSING_POOL"}, {"doctor_name", ""}, {"recipient_role_display", ""}},
       "NURSING_POOL"},
      {Json::object(), "HOSPITAL"},
  };
  for (const auto& c : payees) {
    EXPECT_EQ(payeeLabel(WaterfallSplit::fromJson(c.row)), c.payee) << c.row.dump();
  }

  // A copy is changed so that the written form also covers a rate and a doctor, which the row read
  // above did not supply.
  WaterfallSplit split = older;
  split.percentageRate = 40;
  split.doctor = 12;
  // Values read from alternate keys are written under the main ones. Missing doctor, partner and
  // settler names become null, whereas the missing surgery name becomes an empty text.
  EXPECT_EQ(split.toJson(), (Json{{"id", 4},
                                  {"surgery_case", 9},
                                  {"surgery_name", ""},
                                  {"recipient_role", "ANESTHESIOLOGIST"},
                                  {"recipient_role_display", "Anaesthesia"},
                                  {"doctor", 12},
                                  {"doctor_name", nullptr},
                                  {"partner", nullptr},
                                  {"partner_name", nullptr},
                                  {"percentage_rate", "40.00"},
                                  {"allocated_amount", "1500.00"},
                                  {"currency", "YER"},
                                  {"is_settled", true},
                                  {"settlement_date", "2026-01-10"},
                                  {"settled_by_name", nullptr}}));
  // Reading back what was written must give an equal record, so a field added to the split needs
  // matching changes in both directions.
  EXPECT_EQ(WaterfallSplit::fromJson(split.toJson()), split);
  // The path is relative, with neither a leading slash nor the "/api/" prefix.
  EXPECT_EQ(waterfallSettlePath(42), "finance/waterfall/42/settle/");
}

TEST(LedgerRecordsTest, StatementsReadTheServersFiguresAndWriteAmountsWithTwoDecimals) {
  const BalanceSheetStatement sheet = BalanceSheetStatement::fromJson(
      Json{{"as_of_date", "2026-01-15"},
           {"current_assets",
            {{{"code", "1010"}, {"name_ar", "النقدية"}, {"name_en", "Cash"}, {"balance", 12}}}},
           {"non_current_assets", nullptr},
           {"total_assets", "12"},
           {"is_in_equilibrium", "true"},
           {"variance", "abc"}});
  EXPECT_EQ(sheet.currentAssets.size(), 1u);
  // A null section counts as an empty list; only a value of another shape, such as the ones at the
  // end of this test, is refused.
  EXPECT_TRUE(sheet.nonCurrentAssets.empty());
  EXPECT_EQ(sheet.totalAssets, Money::whole(12));
  EXPECT_FALSE(sheet.isInEquilibrium);  // the text "true" is not the boolean
  EXPECT_EQ(sheet.variance, Money());
  // The argument chooses the Arabic name when true and the English one when false.
  EXPECT_EQ(sheet.currentAssets[0].displayName(true), "النقدية");
  EXPECT_EQ(sheet.currentAssets[0].displayName(false), "Cash");
  const Json written = sheet.toJson();
  EXPECT_EQ(written["total_assets"], "12.00");
  EXPECT_EQ(written["current_assets"][0]["balance"], "12.00");
  EXPECT_EQ(written["is_in_equilibrium"], false);
  // The real boolean is accepted, which shows that the text alone caused the false above.
  EXPECT_TRUE(BalanceSheetStatement::fromJson(Json{{"is_in_equilibrium", true}}).isInEquilibrium);

  const ProfitLossStatement pnl = ProfitLossStatement::fromJson(
      Json{{"period", {{"start_date", "2026-01-01"}}},
           {"start_date", "2025-12-01"},
           {"end_date", "2026-01-31"},
           {"revenue_streams", {{{"code", "4010"}, {"name_en", "Consultations"}, {"amount", 7.5}}}},
           {"net_income", 12.5}});
  EXPECT_EQ(pnl.startDate, "2026-01-01");  // "period" first
  EXPECT_EQ(pnl.endDate, "2026-01-31");    // then the top level
  // Arabic is asked for, but this row has no name_ar, so the English name is used.
  EXPECT_EQ(pnl.revenueStreams[0].displayName(true), "Consultations");
  // Totals are taken from the input and not summed from the rows: one stream of 7.50 still leaves
  // total_revenue at "0.00". The dates go back inside "period", including the end date that was
  // read from the top level.
  EXPECT_EQ(
      pnl.toJson(),
      (Json{
          {"period", {{"start_date", "2026-01-01"}, {"end_date", "2026-01-31"}}},
          {"revenue_streams",
           {{{"code", "4010"}, {"name_ar", ""}, {"name_en", "Consultations"}, {"amount", "7.50"}}}},
          {"total_revenue", "0.00"},
          {"cost_of_medical_services", Json::array()},
          {"total_cogs", "0.00"},
          {"gross_profit", "0.00"},
          {"operating_expenses", Json::array()},
          {"total_operating_expenses", "0.00"},
          {"net_income", "12.50"},
          {"net_profit_margin_percent", "0.00"}}));

  EXPECT_THROW(ProfitLossStatement::fromJson(Json{{"revenue_streams", "none"}}), FormatError);
  EXPECT_THROW(BalanceSheetStatement::fromJson(Json{{"equity", {1}}}), FormatError);
  EXPECT_THROW(BalanceSheetStatement::fromJson(Json::array()), FormatError);

  // Only whole numbers, or texts that hold one, give an id. Both 7.5 and "7.0" read as 0 rather
  // than being cut to 7, and true does not count as 1.
  const struct {
    Json id;
    qint64 read;
  } ids[] = {{7, 7}, {"7", 7}, {7.5, 0}, {"7.0", 0}, {nullptr, 0}, {true, 0}};
  for (const auto& c : ids) {
    EXPECT_EQ(DepartmentRevenueRow::fromJson(Json{{"department_id", c.id}}).departmentId, c.read)
        << c.id.dump();
  }
  const DepartmentRevenueRow row =
      DepartmentRevenueRow::fromJson(Json{{"department_id", 2},
                                          {"gross_revenue", 12},
                                          {"contribution_margin_percent", "33.5"},
                                          {"active_doctors_count", "4"}});
  // The margin is not worked out from the other figures: revenue of 12.00 with no expenses still
  // writes "0.00". The count arrives as the text "4" and leaves as a number.
  EXPECT_EQ(row.toJson(), (Json{{"department_id", 2},
                                {"department_name", ""},
                                {"department_code", ""},
                                {"gross_revenue", "12.00"},
                                {"direct_expenses", "0.00"},
                                {"contribution_margin", "0.00"},
                                {"contribution_margin_percent", "33.50"},
                                {"active_doctors_count", 4}}));
}

}  // namespace
}  // namespace hc
