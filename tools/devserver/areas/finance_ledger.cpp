// The development server's general ledger (the finance area): the chart of
// accounts with its balances, the journal and the posting of vouchers, the
// trial balance, and the three financial statements.
//
// Everything is computed from one set of balances, so that the figures
// agree: a posted voucher moves the accounts it names, and the trial
// balance, the balance sheet (the period's earnings in equity) and the
// profit and loss follow. The statements cover the whole ledger whatever
// period or day is asked for; they only carry the dates back. A repeat of
// an "offline_id" answers the entry already posted.

#include "areas/areas.h"
#include "dev_server.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hc::devserver {

namespace {

using test::ReceivedRequest;
using test::Reply;

// One account of the chart. Balances are whole cents, so sums and equality tests are exact. A
// positive figure lies on the side where the type normally stands, debit for assets and expenses
// and credit for the rest, so a contra account such as 1690 is an asset with a negative figure.
struct LedgerAccountRow {
  // Voucher lines and departments refer to accounts by this id, while the reports sort them into
  // groups by code.
  long long id;
  std::string code;
  std::string name;
  std::string nameAr;
  std::string type;  // "ASSET", "LIABILITY", "EQUITY", "REVENUE", "EXPENSE"
  long long cents;   // on the account's normal side
};

struct LedgerDemoData {
  std::vector<LedgerAccountRow> accounts;
  std::vector<ServerJson> journal;  // newest first
  long long nextEntryId = 4;
  long long nextLineId = 7;
};

// Turns cents into text with two decimals: 1750000 gives "17500.00". The sign is put on separately
// because dividing -5 by 100 gives 0 and would lose it; this way the result is "-0.05". The added
// zero keeps 5 cents from reading as ".5".
std::string ledgerFixed(long long cents) {
  const long long whole = std::llabs(cents) / 100;
  const long long part = std::llabs(cents) % 100;
  return (cents < 0 ? "-" : "") + std::to_string(whole) + (part < 10 ? ".0" : ".") +
         std::to_string(part);
}

// The rule that gives a balance its sign. postVoucher and trialBalanceJson both rely on it, so a
// new account type has to be placed here first.
bool debitSide(const LedgerAccountRow& a) {
  return a.type == "ASSET" || a.type == "EXPENSE";
}

// Any type that is not one of the four tested is shown as "Expense".
std::string typeDisplay(const std::string& type) {
  if (type == "ASSET") return "Asset";
  if (type == "LIABILITY") return "Liability";
  if (type == "EQUITY") return "Equity";
  if (type == "REVENUE") return "Revenue";
  return "Expense";
}

// A number or a numeric text in cents; nullopt otherwise.
std::optional<long long> ledgerCents(const ServerJson& value) {
  // Null counts as 0, so a voucher line may leave out the side it does not use. Text that is no
  // number, and types such as arrays or booleans, are refused instead.
  double d = 0;
  if (value.is_number()) {
    d = value.get<double>();
  } else if (value.is_string()) {
    bool ok = false;
    d = QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
  } else if (value.is_null()) {
    return 0;
  } else {
    return std::nullopt;
  }
  // Text such as "nan" or "inf" can be parsed as a number, and rounding it to an integer would
  // have no defined value.
  if (!std::isfinite(d)) return std::nullopt;
  // Rounded, not cut off: 0.29 * 100 comes out just below 29 in binary arithmetic, and cutting it
  // would lose a cent.
  return std::llround(d * 100);
}

// Stricter than ledgerCents, since it reads ids: a JSON integer or its text is taken, while 5.0,
// "5.5" and null give nullopt.
std::optional<long long> ledgerWholeNumber(const ServerJson& value) {
  if (value.is_number_integer()) return value.get<long long>();
  if (value.is_string()) {
    bool ok = false;
    const long long n = QString::fromStdString(value.get<std::string>()).toLongLong(&ok);
    if (ok) return n;
  }
  return std::nullopt;
}

// Null when the id is unknown. The pointer leads into the accounts vector and stays valid as long
// as no account is added; after seeding only balances change.
LedgerAccountRow* ledgerAccount(LedgerDemoData& demo, long long id) {
  for (LedgerAccountRow& a : demo.accounts)
    if (a.id == id) return &a;
  return nullptr;
}

// The balance keeps the sign of the account's normal side, so a liability shows as positive and
// accumulated depreciation as negative. "parent" is null throughout because the chart is flat.
ServerJson accountJson(const LedgerAccountRow& a) {
  return {{"id", a.id},
          {"code", a.code},
          {"name", a.name},
          {"name_ar", a.nameAr},
          {"account_type", a.type},
          {"account_type_display", typeDisplay(a.type)},
          {"parent", nullptr},
          {"currency", "YER"},
          {"is_reconciliation", a.code == "1020"},
          {"is_active", true},
          {"current_balance", ledgerFixed(a.cents)}};
}

// Puts each balance into the debit or the credit column. As vouchers have to balance, the two
// columns keep equal totals; with the seeded figures both come to 5240000.00.
ServerJson trialBalanceJson(const LedgerDemoData& demo) {
  ServerJson rows = ServerJson::array();
  for (const LedgerAccountRow& a : demo.accounts) {
    // An account stands in debit when it is a debit type at or above zero, or a credit type below
    // zero, and comparing the two truth values covers both cases. Cash with 17500.00 goes to
    // debit. Accumulated depreciation with -35000.00 compares true with false, so its debit is 0.
    const long long debit = debitSide(a) == (a.cents >= 0) ? std::llabs(a.cents) : 0;
    // A debit of 0 means the balance belongs in the other column or is zero, and in the second
    // case this gives 0 as well.
    const long long credit = debit == 0 ? std::llabs(a.cents) : 0;
    // "net_balance" is debit minus credit, so here, unlike in accountJson, an ordinary liability
    // or revenue comes out negative.
    rows.push_back({{"code", a.code},
                    {"name", a.name},
                    {"type", typeDisplay(a.type)},
                    {"debit", ledgerFixed(debit)},
                    {"credit", ledgerFixed(credit)},
                    {"net_balance", ledgerFixed(debit - credit)}});
  }
  return rows;
}

// The key of the figure is a parameter because the profit and loss calls it "amount" and the
// balance sheet "balance".
ServerJson statementLine(const LedgerAccountRow& a, const char* amountKey) {
  return {{"code", a.code},
          {"name_ar", a.nameAr},
          {"name_en", a.name},
          {amountKey, ledgerFixed(a.cents)}};
}

// Adds the balances as they are stored, so a contra account lowers the total of its type. Totals
// of debit types and credit types have opposite meanings and must be subtracted from each other,
// not added.
long long sumOf(const LedgerDemoData& demo, const std::string& type) {
  long long sum = 0;
  for (const LedgerAccountRow& a : demo.accounts)
    if (a.type == type) sum += a.cents;
  return sum;
}

// The direct costs of care; the other expenses are operating expenses.
bool directCost(const LedgerAccountRow& a) {
  // The split is made by code. A new expense account counts as operating until its code is added
  // here.
  return a.code == "5010" || a.code == "5040";
}

ServerJson profitAndLossJson(const LedgerDemoData& demo, const std::string& start,
                             const std::string& end) {
  ServerJson revenue = ServerJson::array(), cogs = ServerJson::array(),
             operating = ServerJson::array();
  long long totalCogs = 0, totalOperating = 0;
  for (const LedgerAccountRow& a : demo.accounts) {
    if (a.type == "REVENUE") revenue.push_back(statementLine(a, "amount"));
    // From here on the loop deals with expenses only; each goes into exactly one of the two
    // groups, so no expense is missing from the net income or counted twice.
    if (a.type != "EXPENSE") continue;
    if (directCost(a)) {
      cogs.push_back(statementLine(a, "amount"));
      totalCogs += a.cents;
    } else {
      operating.push_back(statementLine(a, "amount"));
      totalOperating += a.cents;
    }
  }
  const long long totalRevenue = sumOf(demo, "REVENUE");
  const long long net = totalRevenue - totalCogs - totalOperating;
  // Without revenue the margin is reported as 0 to avoid a division by zero. For the seeded
  // figures it is 917500.00 of 1810000.00, about 50.69 percent.
  const double margin =
      totalRevenue == 0 ? 0 : 100.0 * static_cast<double>(net) / static_cast<double>(totalRevenue);
  // The dates are returned as text and filter nothing. The margin passes through ledgerFixed as
  // hundredths of a percent, so 5069 becomes "50.69".
  return {{"period", {{"start_date", start}, {"end_date", end}}},
          {"revenue_streams", revenue},
          {"total_revenue", ledgerFixed(totalRevenue)},
          {"cost_of_medical_services", cogs},
          {"total_cogs", ledgerFixed(totalCogs)},
          {"gross_profit", ledgerFixed(totalRevenue - totalCogs)},
          {"operating_expenses", operating},
          {"total_operating_expenses", ledgerFixed(totalOperating)},
          {"net_income", ledgerFixed(net)},
          {"net_profit_margin_percent", ledgerFixed(std::llround(margin * 100))}};
}

// Groups the balances into assets, liabilities and equity, then checks that they agree. With the
// seeded accounts, assets of 4312500.00 equal liabilities of 395000.00 plus equity of 3917500.00.
ServerJson balanceSheetJson(const LedgerDemoData& demo, const std::string& asOf) {
  ServerJson current = ServerJson::array(), fixed = ServerJson::array(),
             liabilities = ServerJson::array(), equity = ServerJson::array();
  for (const LedgerAccountRow& a : demo.accounts) {
    // The codes are compared as text, which gives the numeric order only because they all have
    // four digits. Cash, vault, bank and receivables are below 1500 and so current; equipment and
    // its depreciation, 1600 and 1690, are not.
    if (a.type == "ASSET")
      (a.code < "1500" ? current : fixed).push_back(statementLine(a, "balance"));
    if (a.type == "LIABILITY") liabilities.push_back(statementLine(a, "balance"));
    if (a.type == "EQUITY") equity.push_back(statementLine(a, "balance"));
  }
  // Computed the same way as the net income of the profit and loss, 917500.00 at the start, so the
  // two statements agree.
  const long long earnings = sumOf(demo, "REVENUE") - sumOf(demo, "EXPENSE");
  // A line of its own for earnings not yet moved into equity. 3900 is not an account in the chart,
  // so no voucher can post to it.
  equity.push_back({{"code", "3900"},
                    {"name_ar", "صافي ربح الفترة الجارية"},
                    {"name_en", "Current Period Earnings"},
                    {"balance", ledgerFixed(earnings)}});
  const long long assets = sumOf(demo, "ASSET");
  const long long totalLiabilities = sumOf(demo, "LIABILITY");
  // The earnings are added by hand because sumOf sees only the accounts of the chart. Without them
  // the sheet would be out by the whole profit.
  const long long totalEquity = sumOf(demo, "EQUITY") + earnings;
  // Exact in whole cents. A balanced voucher changes both sides equally, so the variance stays 0
  // however many are posted.
  const long long variance = assets - totalLiabilities - totalEquity;
  return {{"as_of_date", asOf},
          {"current_assets", current},
          {"non_current_assets", fixed},
          {"total_assets", ledgerFixed(assets)},
          {"current_liabilities", liabilities},
          {"total_liabilities", ledgerFixed(totalLiabilities)},
          {"equity", equity},
          {"total_equity", ledgerFixed(totalEquity)},
          {"total_liabilities_and_equity", ledgerFixed(totalLiabilities + totalEquity)},
          {"is_in_equilibrium", variance == 0},
          {"variance", ledgerFixed(variance)}};
}

// Each department earns one revenue account and spends a fixed share of it.
ServerJson departmentsJson(LedgerDemoData& demo) {
  // The revenue account is named by its id, not by its code.
  struct Department {
    long long id;
    const char* name;
    const char* code;
    long long revenueAccount;
    int expensePercent;
    int doctors;
  };
  // Ids 10, 11 and 9 are the surgical, laboratory and consultation revenue accounts of the seeded
  // chart, so renumbering that chart means changing this table too.
  static const Department departments[] = {
      {1, "General Surgery", "SURG", 10, 55, 4},
      {2, "Laboratory & Blood Bank", "LAB", 11, 40, 2},
      {3, "Outpatient Clinics", "OPD", 9, 35, 7},
  };
  ServerJson rows = ServerJson::array();
  for (const Department& d : departments) {
    // Read from the live balances, so a voucher posted to a revenue account shows up here at once.
    // An account that is not found counts as no revenue.
    const LedgerAccountRow* account = ledgerAccount(demo, d.revenueAccount);
    const long long gross = account ? account->cents : 0;
    // Integer division drops a fraction of a cent. The margin is then found by subtraction, so
    // expenses and margin always add up to the gross: surgery with 1150000.00 at 55 percent has
    // 632500.00 in expenses and 517500.00 left.
    const long long expenses = gross * d.expensePercent / 100;
    const long long margin = gross - expenses;
    // The percentage is worked out in hundredths: 51750000 * 10000 / 115000000 is 4500, shown as
    // "45.00". Without revenue it is 0, which also avoids dividing by zero.
    rows.push_back(
        {{"department_id", d.id},
         {"department_name", d.name},
         {"department_code", d.code},
         {"gross_revenue", ledgerFixed(gross)},
         {"direct_expenses", ledgerFixed(expenses)},
         {"contribution_margin", ledgerFixed(margin)},
         {"contribution_margin_percent", ledgerFixed(gross == 0 ? 0 : margin * 10000 / gross)},
         {"active_doctors_count", d.doctors}});
  }
  return rows;
}

// Builds an entry without storing it or moving a balance; postVoucher and seedLedgerDemo do the
// rest. It takes over the lines, which must already be in the form journalLineJson gives them.
ServerJson journalEntryJson(long long id, const std::string& date, const std::string& memo,
                            const std::string& author, ServerJson lines,
                            const std::string& offlineId) {
  // Adding 100000 and dropping the first digit pads the id to five digits: 4 becomes 100004 and
  // then "00004". The year is the current one, whatever date the entry carries.
  const std::string number = "JV-" + std::to_string(QDate::currentDate().year()) + "-" +
                             std::to_string(100000 + id).substr(1);
  // The client's offline id is kept as the source document id, and that is where postVoucher looks
  // for repeats.
  ServerJson entry{
      {"id", id},
      {"entry_number", number},
      {"date", date},
      {"memo", memo},
      {"source_document_type", "ManualEntry"},
      {"source_document_id", offlineId},
      {"created_by_name", author},
      {"is_posted", true},
      {"is_voided", false},
      {"lines", std::move(lines)},
      {"created_at", QDateTime::currentDateTime().toString(Qt::ISODate).toStdString()}};
  // The right side is evaluated first, so the hash covers the entry without its own hash field.
  // Recomputing it means removing this field before the dump. "created_at" is part of the text, so
  // equal vouchers posted at different times have different hashes.
  entry["integrity_hash"] =
      QCryptographicHash::hash(QByteArray::fromStdString(entry.dump()), QCryptographicHash::Sha256)
          .toHex()
          .toStdString();
  return entry;
}

// Takes cents and writes text. Code and name are copied from the account, so the line can be shown
// without looking the account up.
ServerJson journalLineJson(long long id, const LedgerAccountRow& a, long long debit,
                           long long credit, const std::string& description) {
  return {{"id", id},
          {"account", a.id},
          {"account_code", a.code},
          {"account_name", a.name},
          {"debit_amount", ledgerFixed(debit)},
          {"credit_amount", ledgerFixed(credit)},
          {"description", description}};
}

// Gives an empty string for a body that is no object, a missing key or a value that is not text,
// so callers can test for emptiness alone.
std::string ledgerText(const ServerJson& body, const char* key) {
  return body.is_object() && body.contains(key) && body[key].is_string()
             ? body[key].get<std::string>()
             : std::string();
}

// Posts a voucher: {"memo", "date", "lines": [{"account_id", "debit_amount",
// "credit_amount", "description"}], "offline_id"}.
Reply postVoucher(LedgerDemoData& demo, const ServerJson& body, const std::string& author) {
  // Works in two passes: the first checks every line and collects the postings, the second changes
  // the balances. No return lies between the first change and the stored entry, so a refused
  // voucher leaves the ledger as it was.
  const std::string offlineId = ledgerText(body, "offline_id");
  // Seeded entries, and vouchers sent without an offline id, store an empty one, so an empty id
  // must not match. The early return keeps a resent voucher from moving the accounts twice.
  for (const ServerJson& entry : demo.journal)  // a repeat of a write whose reply was lost
    if (!offlineId.empty() && entry["source_document_id"] == offlineId)
      return Reply::success(entry);
  // A body that is no object gives null, which the array test then refuses, as it does "lines" of
  // any other type.
  const ServerJson lines =
      body.is_object() ? body.value("lines", ServerJson::array()) : ServerJson();
  if (!lines.is_array() || lines.size() < 2)
    return Reply::error(422, QStringLiteral("A voucher needs at least two lines."));
  // A checked line waiting for the second pass. It points to the account itself, which is sound
  // because no account is added in the meantime.
  struct Posting {
    LedgerAccountRow* account;
    long long debit, credit;
    std::string description;
  };
  std::vector<Posting> postings;
  long long debits = 0, credits = 0;
  for (const ServerJson& line : lines) {
    if (!line.is_object()) return Reply::error(400, QStringLiteral("Malformed voucher line."));
    // The id may be sent as a number or as text. A missing one becomes null, gives no number and
    // is refused as an unknown account.
    const auto id = ledgerWholeNumber(line.value("account_id", ServerJson()));
    LedgerAccountRow* account = id ? ledgerAccount(demo, *id) : nullptr;
    if (!account) return Reply::error(400, QStringLiteral("Unknown ledger account in a line."));
    // A missing side counts as 0, so {"account_id": 1, "debit_amount": "100"} is a complete line.
    // One line may also carry both sides, and then only the difference moves its account.
    const auto debit = ledgerCents(line.value("debit_amount", ServerJson()));
    const auto credit = ledgerCents(line.value("credit_amount", ServerJson()));
    // Negative amounts are refused; a correction is posted on the opposite side instead.
    if (!debit || !credit || *debit < 0 || *credit < 0)
      return Reply::error(400, QStringLiteral("Line amounts must be numbers of 0 or more."));
    postings.push_back({account, *debit, *credit, ledgerText(line, "description")});
    debits += *debit;
    credits += *credit;
  }
  // Exact because the amounts are whole cents. With floating-point sums, 0.10 + 0.20 against 0.30
  // could fail here.
  if (debits != credits)
    return Reply::error(400, QStringLiteral("Unbalanced voucher: debits and credits differ."));
  // Debits and credits are equal by now, so testing one of them is enough to catch a voucher made
  // of zeros.
  if (debits == 0) return Reply::error(422, QStringLiteral("A voucher must move an amount."));

  ServerJson lineMaps = ServerJson::array();
  for (const Posting& p : postings) {
    // A debit raises assets and expenses and lowers the other types, and a credit does the
    // reverse. Moving 50000.00 from the till to the vault debits 1015, which rises, and credits
    // 1010, which falls. Lines that name the same account simply add up.
    p.account->cents += debitSide(*p.account) ? p.debit - p.credit : p.credit - p.debit;
    lineMaps.push_back(
        journalLineJson(demo.nextLineId++, *p.account, p.debit, p.credit, p.description));
  }
  const std::string memo = ledgerText(body, "memo");
  std::string date = ledgerText(body, "date");
  // Only a missing date is replaced by today's. One that was sent is stored as it is, without
  // being parsed.
  if (date.empty()) date = QDate::currentDate().toString(Qt::ISODate).toStdString();
  ServerJson entry =
      journalEntryJson(demo.nextEntryId++, date, memo.empty() ? "Manual Voucher" : memo, author,
                       std::move(lineMaps), offlineId);
  // The front insertion keeps the journal newest first by time of posting, even when the voucher
  // is dated earlier.
  demo.journal.insert(demo.journal.begin(), entry);
  return Reply::success(entry, QStringLiteral("Journal entry posted."));
}

std::string ledgerDay(int daysAgo) {
  return QDate::currentDate().addDays(-daysAgo).toString(Qt::ISODate).toStdString();
}

// Fills an empty LedgerDemoData. The accounts must be set before the journal, because the
// journal's lines look their accounts up.
void seedLedgerDemo(LedgerDemoData& demo) {
  // Balances in cents, chosen so that assets equal liabilities plus equity plus earnings. Changing
  // one figure alone makes the balance sheet report a variance. Account 1010 holds 17500.00, the
  // same as the cash expected in the seeded shift of finance.cpp.
  demo.accounts = {
      {1, "1010", "Cash Till", "النقدية بالصندوق", "ASSET", 1750000},
      {2, "1015", "Main Vault", "الخزينة الرئيسية", "ASSET", 25000000},
      {3, "1020", "Bank Account", "الحساب البنكي", "ASSET", 120000000},
      {4, "1200", "Insurance Receivables", "ذمم شركات التأمين", "ASSET", 38000000},
      {5, "1600", "Medical Equipment", "المعدات الطبية", "ASSET", 250000000},
      {6, "2010", "Supplier Payables", "ذمم الموردين", "LIABILITY", 27500000},
      {7, "2200", "Patient Liabilities (Advance Deposits)", "التزامات المرضى (العربون المقدم)",
       "LIABILITY", 12000000},
      {8, "3010", "Owner's Capital", "رأس المال", "EQUITY", 300000000},
      {9, "4010", "Consultation Revenue", "إيرادات الاستشارات", "REVENUE", 45000000},
      {10, "4020", "Surgical Revenue", "إيرادات العمليات الجراحية", "REVENUE", 115000000},
      {11, "4030", "Laboratory Revenue", "إيرادات المختبر", "REVENUE", 21000000},
      {12, "5010", "Inventory Write-off", "شطب المخزون", "EXPENSE", 1200000},
      {13, "5020", "Salaries and Wages", "الرواتب والأجور", "EXPENSE", 65000000},
      {14, "5030", "Utilities", "المرافق والخدمات", "EXPENSE", 14850000},
      {15, "5040", "Medical Supplies", "المستلزمات الطبية", "EXPENSE", 4700000},
      // A contra account below zero, named in English only, and the expense
      // that balances it.
      {16, "1690", "Accumulated Depreciation", "", "ASSET", -3500000},
      {17, "5050", "Depreciation Expense", "مصروف الإهلاك", "EXPENSE", 3500000},
  };
  // Entries already in the balances above.
  const auto line = [&demo](long long id, long long account, long long debit, long long credit) {
    // The lookup is dereferenced without a test, so each account id used below has to exist in the
    // list above.
    return journalLineJson(id, *ledgerAccount(demo, account), debit, credit, "");
  };
  // Built directly and not through postVoucher, so the balances are not moved a second time. Each
  // entry balances by itself, the newest with 50000.00 on both sides.
  demo.journal = {
      journalEntryJson(3, ledgerDay(0), "Till to main safe transfer", "Demo Cashier",
                       {line(5, 2, 5000000, 0), line(6, 1, 0, 5000000)}, ""),
      journalEntryJson(2, ledgerDay(1), "Surgical revenue, appendectomy (insurance)",
                       "Demo Accountant", {line(3, 4, 30000000, 0), line(4, 10, 0, 30000000)}, ""),
      journalEntryJson(1, ledgerDay(3), "Generator diesel", "Demo Accountant",
                       {line(1, 14, 1200000, 0), line(2, 1, 0, 1200000)}, ""),
  };
}

// A parameter that is missing or empty takes the fallback. Any other text is passed on as it is
// and appears in the report unchecked.
std::string queryDate(const ReceivedRequest& r, const char* name, const std::string& fallback) {
  const QString value = r.queryItem(QString::fromLatin1(name));
  return value.isEmpty() ? fallback : value.toStdString();
}

// The default start of the profit and loss, whose default end is today, so the period shown runs
// from the first of the month.
std::string monthStart() {
  const QDate today = QDate::currentDate();
  return QDate(today.year(), today.month(), 1).toString(Qt::ISODate).toStdString();
}

// The insurance claims: one in every status, one of them still sent as
// "PENDING" the way older claim services name a claim in review.
struct TpaClaimDemoData {
  // Filled once by the seeding; later requests change rows in place but add and remove none, so
  // pointers from tpaDemoClaim stay valid.
  std::vector<ServerJson> claims;
  std::vector<std::string> appealIds;  // "offline_id"s of the appeals taken
};

// Several fields follow from the id: claim 3 gets patient "9003", invoice 7003 and a submission
// date six days ago. "adjudication_date" starts as null for every row, including those already
// decided.
ServerJson tpaClaimRow(long long id, const char* reference, const char* patient,
                       const char* company, long long policy, const char* billed,
                       const char* approved, const char* status, const char* display,
                       const char* denialCode, const char* denialReason) {
  return {{"id", id},
          {"claim_reference", reference},
          {"patient", std::to_string(9000 + id)},
          {"patient_name", patient},
          {"insurance_policy", policy},
          {"company_name", company},
          {"master_invoice", 7000 + id},
          {"total_billed_amount", billed},
          {"approved_amount", approved},
          {"co_payment_deductible", "0.00"},
          {"currency", "YER"},
          {"status", status},
          {"status_display", display},
          {"submission_date", ledgerDay(static_cast<int>(id) * 2)},
          {"adjudication_date", ServerJson()},
          {"denial_code", denialCode},
          {"denial_reason", denialReason},
          {"icd10_diagnosis_codes", ServerJson::array({"K35.80"})},
          {"itemized_services_json", ServerJson::array()}};
}

void seedTpaClaimDemo(TpaClaimDemoData& demo) {
  // Claims 5 and 8 are denied and so are the two that can be appealed at the start. Claim 4 is
  // paid in part, 48000.00 of 64000.00, and claim 6 is already under appeal.
  demo.claims = {
      tpaClaimRow(1, "CLM-2026-0101", "Ahmed Saleh Al-Hakimi", "Yemen General Insurance", 4401,
                  "18500.00", "0.00", "SUBMITTED", "Submitted", "", ""),
      tpaClaimRow(2, "CLM-2026-0102", "Fatima Ali Nasser", "Saba Takaful", 4402, "42000.00", "0.00",
                  "PENDING", "In Review", "", ""),
      tpaClaimRow(3, "CLM-2026-0103", "Mohammed Abdullah Qasem", "Yemen General Insurance", 4403,
                  "125000.00", "125000.00", "APPROVED", "Approved", "", ""),
      tpaClaimRow(4, "CLM-2026-0104", "Huda Yahya Al-Ansi", "Trust Yemen Insurance", 4404,
                  "64000.00", "48000.00", "PARTIAL", "Partially Paid", "CO-45",
                  "Charge exceeds the contracted fee schedule."),
      tpaClaimRow(5, "CLM-2026-0105", "Omar Hassan Ba-Wazir", "Saba Takaful", 4405, "31500.00",
                  "0.00", "DENIED", "Denied", "CO-50",
                  "Not deemed a medical necessity by the payer."),
      tpaClaimRow(6, "CLM-2026-0106", "Amal Saeed Al-Maqtari", "Trust Yemen Insurance", 4406,
                  "22750.00", "0.00", "APPEALED", "Under Appeal", "CO-16",
                  "Claim lacks information needed for adjudication."),
      tpaClaimRow(7, "CLM-2026-0107", "Khaled Mansour Al-Sharabi", "Yemen General Insurance", 4407,
                  "9800.00", "0.00", "DRAFT", "Draft", "", ""),
      tpaClaimRow(8, "CLM-2026-0108", "Samira Ahmed Al-Eryani", "Saba Takaful", 4408, "56300.00",
                  "0.00", "DENIED", "Denied", "CO-97",
                  "Service included in another procedure already paid."),
  };
}

// Returns a pointer to the stored claim so that callers change it in place, or null when the
// number is unknown.
ServerJson* tpaDemoClaim(TpaClaimDemoData& demo, long long id) {
  for (ServerJson& claim : demo.claims)
    if (claim["id"] == id) return &claim;
  return nullptr;
}

std::optional<long long> tpaClaimId(const ServerJson& value) {
  return ledgerWholeNumber(value);
}

// GET: every claim, or those of the asked "status" (its server code).
Reply listTpaClaims(const TpaClaimDemoData& demo, const ReceivedRequest& r) {
  // Upper-cased, so "?status=denied" works as well as "DENIED". Without the parameter the text is
  // empty and no claim is left out.
  const std::string wanted = r.queryItem(QStringLiteral("status")).toUpper().toStdString();
  ServerJson rows = ServerJson::array();
  for (const ServerJson& claim : demo.claims) {
    // The status is copied before it is translated, so "IN_REVIEW" finds claim 2 while the row
    // that is sent still says "PENDING".
    std::string status = claim["status"].get<std::string>();
    if (status == "PENDING") status = "IN_REVIEW";
    if (wanted.empty() || status == wanted) rows.push_back(claim);
  }
  return Reply::success(rows);
}

// POST {"claim_id", "status", "approved_amount", "denial_code",
// "denial_reason"}: the payer's decision on a claim.
Reply adjudicateTpaClaim(TpaClaimDemoData& demo, const ServerJson& body) {
  // The claim's number comes in the body and not in the path. A body that is no object leads to
  // the 404 below, so the later lookups in the body can rely on an object.
  const auto id = body.is_object() ? tpaClaimId(body.value("claim_id", ServerJson()))
                                   : std::optional<long long>();
  ServerJson* claim = id ? tpaDemoClaim(demo, *id) : nullptr;
  if (!claim) return Reply::error(404, QStringLiteral("No such insurance claim."));
  const std::string status = ledgerText(body, "status");
  // These four are the accepted decisions, compared exactly and in upper case; others, such as
  // "SUBMITTED", are refused. The map also supplies the display text, so code and text cannot
  // drift apart.
  static const std::map<std::string, std::string> kDisplays{{"APPROVED", "Approved"},
                                                            {"PARTIAL", "Partially Paid"},
                                                            {"DENIED", "Denied"},
                                                            {"APPEALED", "Under Appeal"}};
  const auto display = kDisplays.find(status);
  if (display == kDisplays.end())
    return Reply::error(400, QStringLiteral("Unknown adjudication decision."));
  // A missing amount counts as 0 and is stored as "0.00". This is the last check, so no field has
  // been changed when a request is refused.
  const auto approved = ledgerCents(body.value("approved_amount", ServerJson()));
  if (!approved || *approved < 0)
    return Reply::error(400, QStringLiteral("The approved amount must be 0 or more."));
  (*claim)["status"] = status;
  (*claim)["status_display"] = display->second;
  (*claim)["approved_amount"] = ledgerFixed(*approved);
  (*claim)["adjudication_date"] = ledgerDay(0);
  // Only a full or partial refusal keeps a reason. For the other decisions both fields are
  // cleared, so approving claim 4 removes its CO-45 instead of leaving an old reason on an
  // approved claim.
  const bool refusal = status == "DENIED" || status == "PARTIAL";
  (*claim)["denial_code"] = refusal ? ledgerText(body, "denial_code") : "";
  (*claim)["denial_reason"] = refusal ? ledgerText(body, "denial_reason") : "";
  return Reply::success(*claim, QStringLiteral("Adjudication recorded."));
}

// POST {"appeal_justification", "offline_id"}: the appeal of a denied claim.
Reply appealTpaClaim(TpaClaimDemoData& demo, long long id, const ServerJson& body) {
  // Moves a denied claim to "APPEALED". The steps must stay in this order: find the claim,
  // recognise a repeat, then check the status.
  ServerJson* claim = tpaDemoClaim(demo, id);
  if (!claim) return Reply::error(404, QStringLiteral("No such insurance claim."));
  const std::string offlineId = ledgerText(body, "offline_id");
  // Has to come before the status check. After the first appeal the claim is no longer "DENIED",
  // so a resent request would otherwise get an error although its appeal was taken. An empty id is
  // never treated as a repeat.
  for (const std::string& taken : demo.appealIds)  // a repeat of an appeal already taken
    if (!offlineId.empty() && taken == offlineId) return Reply::success(*claim);
  if ((*claim)["status"] != "DENIED")
    return Reply::error(400, QStringLiteral("Only a denied claim can be appealed."));
  std::string justification = ledgerText(body, "appeal_justification");
  // Finding no character other than blanks covers an empty text as well as one of spaces and line
  // breaks.
  if (justification.find_first_not_of(" \t\r\n") == std::string::npos)
    return Reply::error(400, QStringLiteral("Give the clinical justification of the appeal."));
  (*claim)["status"] = "APPEALED";
  (*claim)["status_display"] = "Under Appeal";
  // Remembered only once the appeal has gone through, so an attempt refused for a missing
  // justification can be sent again under the same id.
  if (!offlineId.empty()) demo.appealIds.push_back(offlineId);
  return Reply::success(*claim, QStringLiteral("Appeal submitted."));
}
}  // namespace

// Registers the routes of the ledger and of the insurance claims. Each group has its own state,
// seeded before its routes are added and kept alive by the handlers that capture it.
void addFinanceLedgerDemo(DevServer& server) {
  auto demo = std::make_shared<LedgerDemoData>();
  seedLedgerDemo(*demo);
  using Params = DevServer::RouteParams;

  server.serveSignedIn("GET", QStringLiteral("/api/finance/coa/"),
                       [demo](const ReceivedRequest&, const Params&, const DemoUser&) {
                         ServerJson rows = ServerJson::array();
                         for (const LedgerAccountRow& a : demo->accounts)
                           rows.push_back(accountJson(a));
                         return Reply::success(rows);
                       });
  // Computed afresh for each request, like the statements below, so a posted voucher shows in the
  // next answer.
  server.serveSignedIn("GET", QStringLiteral("/api/finance/trial-balance/"),
                       [demo](const ReceivedRequest&, const Params&, const DemoUser&) {
                         return Reply::success(trialBalanceJson(*demo));
                       });
  server.serveSignedIn("GET", QStringLiteral("/api/finance/journal-entries/"),
                       [demo](const ReceivedRequest&, const Params&, const DemoUser&) {
                         ServerJson rows = ServerJson::array();
                         for (const ServerJson& entry : demo->journal) rows.push_back(entry);
                         return Reply::success(rows);
                       });
  server.serveSignedIn("POST", QStringLiteral("/api/finance/journal-entries/"),
                       [demo](const ReceivedRequest& r, const Params&, const DemoUser& user) {
                         return postVoucher(*demo, r.json(), user.profile.value("full_name", ""));
                       });
  // Without dates in the query the reply names the period from the first of this month until
  // today.
  server.serveSignedIn(
      "GET", QStringLiteral("/api/finance/reports/profit-and-loss/"),
      [demo](const ReceivedRequest& r, const Params&, const DemoUser&) {
        return Reply::success(profitAndLossJson(*demo, queryDate(r, "start_date", monthStart()),
                                                queryDate(r, "end_date", ledgerDay(0))));
      });
  server.serveSignedIn(
      "GET", QStringLiteral("/api/finance/reports/balance-sheet/"),
      [demo](const ReceivedRequest& r, const Params&, const DemoUser&) {
        return Reply::success(balanceSheetJson(*demo, queryDate(r, "as_of_date", ledgerDay(0))));
      });
  server.serveSignedIn("GET", QStringLiteral("/api/finance/reports/department-revenue/"),
                       [demo](const ReceivedRequest&, const Params&, const DemoUser&) {
                         return Reply::success(departmentsJson(*demo));
                       });

  // Separate from the ledger's state: a decision or an appeal changes only the claim and posts
  // nothing to the accounts.
  auto claims = std::make_shared<TpaClaimDemoData>();
  seedTpaClaimDemo(*claims);
  server.serveSignedIn("GET", QStringLiteral("/api/finance/tpa-claims/"),
                       [claims](const ReceivedRequest& r, const Params&, const DemoUser&) {
                         return listTpaClaims(*claims, r);
                       });
  server.serveSignedIn("POST", QStringLiteral("/api/finance/tpa-claims/"),
                       [claims](const ReceivedRequest& r, const Params&, const DemoUser&) {
                         return adjudicateTpaClaim(*claims, r.json());
                       });
  server.serveSignedIn("POST", QStringLiteral("/api/finance/tpa-claims/:id/appeal/"),
                       [claims](const ReceivedRequest& r, const Params& p, const DemoUser&) {
                         // The path gives text, which is wrapped as a JSON string so that it is
                         // read by the same rule as an id in a body. Anything that is not a whole
                         // number ends in the 404 below.
                         const auto id =
                             tpaClaimId(ServerJson(p.at(QStringLiteral("id")).toStdString()));
                         if (!id)
                           return Reply::error(404, QStringLiteral("No such insurance claim."));
                         return appealTpaClaim(*claims, *id, r.json());
                       });
}

}  // namespace hc::devserver
