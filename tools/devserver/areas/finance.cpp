// The development server's endpoints and demo records of finance (the
// finance area): the cashier's shift with its close and reconciliation, the
// expense ledger with its decisions, and the surgery cases with their
// revenue splits; the general ledger and the statements are in
// finance_ledger.cpp.
//
// One shift is open when the server starts (float 5000.00, collections
// 12500.00), so the drawer screens have figures at once.

#include "areas/areas.h"
#include "dev_server.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace hc::devserver {

namespace {

using test::ReceivedRequest;
using test::Reply;

// The whole state of the finance endpoints, held in memory. One instance is filled by
// seedFinanceDemo and then shared by the route handlers, so what one request changes the next one
// sees. A new server starts from the seeded figures again.
struct FinanceDemoData {
  // Empty while no shift is open. There is room for one shift only, and a closed shift is not kept
  // anywhere after its reply.
  std::optional<ServerJson> openShift;
  // The seeded shift is 101, so the next one opened is 102.
  long long nextShiftId = 102;
  std::vector<ServerJson> expenses;  // newest first
  // The seeded expenses use the numbers 1 to 5. A new row must not reuse one of them, because
  // financeDecideExpense takes the first row whose id matches.
  long long nextExpenseId = 6;
  // The counters from here on feed the receipt and document numbers. Each is advanced inside a
  // success reply, so a refused request uses up no number.
  long long nextRevenueId = 5001;
  long long nextDepositId = 301;
  long long nextSettlementId = 901;
  long long nextCreditNoteId = 41;
  long long nextDiscountId = 71;
  // A JSON array, so that the GET route can answer with it as it is. Each row is both a surgery
  // case and one revenue split, which is why settling a split changes what the case list shows.
  ServerJson surgeryCases = ServerJson::array();
};

// Counts backwards from today, so a negative argument gives a coming day: financeDay(4) is four
// days ago and financeDay(-2) is the day after tomorrow.
std::string financeDay(int daysAgo) {
  return QDate::currentDate().addDays(-daysAgo).toString(Qt::ISODate).toStdString();
}

// Local time with milliseconds, used where the moment matters, while financeDay gives the bare
// date.
std::string financeNow() {
  return QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString();
}

// A number or a numeric text; nullopt otherwise.
std::optional<double> financeAmount(const ServerJson& body, const char* key) {
  // The body is whatever JSON the client sent, so it may be no object at all. The key has to be
  // tested before the lookup, because indexing a const JSON object with a missing key is
  // undefined.
  if (!body.is_object() || !body.contains(key)) return std::nullopt;
  const ServerJson& v = body[key];
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) {
    bool ok = false;
    // Clients may send money as text. " 12.50 " gives 12.5 after trimming; "12,50" or "abc" leaves
    // ok false and the function falls through to nullopt.
    const double d = QString::fromStdString(v.get<std::string>()).trimmed().toDouble(&ok);
    if (ok) return d;
  }
  return std::nullopt;
}

// Money is stored and sent as text with two decimals, so 5000 becomes "5000.00". financeAmount
// reads the same form back when a stored figure is needed for arithmetic.
std::string financeFixed(double amount) {
  return QString::number(amount, 'f', 2).toStdString();
}

// A body that is no object, a missing key and a value that is not text all give an empty string,
// so callers need only one test for "not given".
std::string financeText(const ServerJson& body, const char* key) {
  return body.is_object() && body.contains(key) && body[key].is_string()
             ? body[key].get<std::string>()
             : std::string();
}

// The cash the drawer should hold: the float plus the net collections. For the seeded shift that
// is 5000.00 + 12500.00 = 17500.00. Safe drops and refunds are already taken off "total_collected"
// by financeMoveDrawer and must not be subtracted again here.
double shiftExpected(const ServerJson& shift) {
  return financeAmount(shift, "starting_cash").value_or(0) +
         financeAmount(shift, "total_collected").value_or(0);
}

// Reads the ":id" part of the path and so belongs only in routes that have one. Text that is no
// whole number, such as "abc" or "1.5", gives nullopt, which the routes answer with 404.
std::optional<long long> financeId(const DevServer::RouteParams& params) {
  bool ok = false;
  const long long id = params.at(QStringLiteral("id")).toLongLong(&ok);
  return ok ? std::optional<long long>(id) : std::nullopt;
}

// Opens the till's single shift. Both checks come before the assignment, so a refused request
// changes nothing.
Reply financeOpenShift(FinanceDemoData& demo, const ServerJson& body, const std::string& cashier) {
  const std::optional<double> starting = financeAmount(body, "starting_cash");
  // A float of 0 is allowed but a missing or unreadable one is not, so the optional is tested
  // before its value.
  if (!starting || *starting < 0)
    return Reply::error(400, QStringLiteral("Enter the starting float (0 or more)."));
  // Without this check the assignment below would replace the running shift, and its collections
  // would be lost.
  if (demo.openShift)
    return Reply::error(400,
                        QStringLiteral("A shift is already open on this till. Close it first."));
  // The fields and the two-decimal text match the seeded shift, because shiftExpected and
  // financeCloseShift read both alike.
  demo.openShift =
      ServerJson{{"id", demo.nextShiftId++},  {"cashier_name", cashier},
                 {"opened_at", financeNow()}, {"starting_cash", financeFixed(*starting)},
                 {"total_collected", "0.00"}, {"status", "open"}};
  return Reply::success(*demo.openShift, QStringLiteral("Shift opened."));
}

// Closes the open shift `id` (any open shift when none is given) with the
// counted cash under `countedKey`.
Reply financeCloseShift(FinanceDemoData& demo, std::optional<long long> id, const ServerJson& body,
                        const char* countedKey, bool reconcile) {
  // A number that differs from the open shift's is refused, and so is a second close of the same
  // shift, since the first one emptied openShift. The test for an open shift has to come first
  // because the comparison dereferences it.
  if (!demo.openShift || (id && (*demo.openShift)["id"] != *id))
    return Reply::error(404, QStringLiteral("No open shift with this number."));
  // A copy, not a reference: the reset below destroys the stored shift while its number is still
  // needed for the reply.
  const ServerJson shift = *demo.openShift;
  const double expected = shiftExpected(shift);
  // A count that is missing or unreadable is taken as 0, so the variance is then the whole
  // expected amount with a minus sign, -17500.00 for the seeded shift.
  const double counted = financeAmount(body, countedKey).value_or(0);
  // Negative when cash is short, positive when there is too much. Rounding to whole cents drops
  // the remainders of binary arithmetic: 17450.50 counted against 17500.00 expected gives -49.50.
  const double variance = std::round((counted - expected) * 100) / 100;
  // This frees the till for the next financeOpenShift. It happens for a plain close and for a
  // reconciliation alike, so one shift can go through only one of the two.
  demo.openShift.reset();
  const long long shiftId = shift["id"].get<long long>();
  // The two endpoints answer with different field names: "id" and "counted_cash" here, "shift_id"
  // and "actual_counted" below. A change to one reply does not carry over to the other.
  if (!reconcile) {
    return Reply::success({{"id", shiftId},
                           {"status", "closed"},
                           {"counted_cash", financeFixed(counted)},
                           {"expected_cash", financeFixed(expected)},
                           {"variance", financeFixed(variance)}},
                          QStringLiteral("Shift closed."));
  }
  // The variance is already in whole cents, so being under 0.01 in size means it is zero; a single
  // cent over or short makes "is_balanced" false. The journal number is derived from the shift,
  // JV-RECON-101 for the seeded one, and no ledger entry is posted for it here.
  return Reply::success({{"shift_id", shiftId},
                         {"expected_cash", financeFixed(expected)},
                         {"actual_counted", financeFixed(counted)},
                         {"variance", financeFixed(variance)},
                         {"is_balanced", std::fabs(variance) < 0.01},
                         {"journal_entry_number", "JV-RECON-" + std::to_string(shiftId)}},
                        QStringLiteral("Shift reconciled."));
}

// Adds a pending expense to the top of the list. The search for a repeat runs before validation,
// so a resent write gets its stored row back whatever else the second body holds.
Reply financeLogExpense(FinanceDemoData& demo, const ServerJson& body,
                        const std::string& loggedBy) {
  const std::string offlineId = financeText(body, "offline_id");
  // Rows logged without an offline id store an empty one, so an empty id must never count as a
  // match, or two unrelated expenses would be taken for one. The seeded rows lack the key
  // altogether, hence the lookup with a default. The row comes back in its present state, which
  // may already be approved or rejected.
  for (const ServerJson& row : demo.expenses)  // a repeat of a write whose reply was lost
    if (!offlineId.empty() && row.value("offline_id", std::string()) == offlineId)
      return Reply::success(row);
  // An expense of 0 is refused here, while an opening float of 0 is accepted.
  const std::optional<double> amount = financeAmount(body, "amount");
  if (!amount || *amount <= 0)
    return Reply::error(422, QStringLiteral("Enter an expense amount above zero."));
  // Trimming serves this test only, so that a description of blanks is refused. The stored
  // description keeps the text as it was sent.
  if (QString::fromStdString(financeText(body, "description")).trimmed().isEmpty())
    return Reply::error(422, QStringLiteral("Describe the expense or give its invoice number."));
  const std::string currency = financeText(body, "currency");
  // The number is taken only now, after the checks. Each new row starts as "pending", the one
  // status financeDecideExpense accepts.
  ServerJson row{{"id", demo.nextExpenseId++},
                 {"category_id", 1},
                 {"category_name", "General Expense"},
                 {"amount", financeFixed(*amount)},
                 {"currency", currency.empty() ? "YER" : currency},
                 {"date", financeDay(0)},
                 {"description", financeText(body, "description")},
                 {"justification", financeText(body, "justification")},
                 {"status", "pending"},
                 {"logged_by_name", loggedBy},
                 {"offline_id", offlineId}};
  // Inserting at the front keeps the list newest first, the order in which the GET route sends it.
  demo.expenses.insert(demo.expenses.begin(), row);
  return Reply::success(row, QStringLiteral("Expense logged."));
}

// Approves or rejects one expense. The action is checked before the search, so a wrong action on
// an unknown number gives 400, not 404.
Reply financeDecideExpense(FinanceDemoData& demo, long long id, const ServerJson& body) {
  const std::string action = financeText(body, "action");
  if (action != "approve" && action != "reject")
    return Reply::error(400, QStringLiteral("The action must be approve or reject."));
  // The loop variable is a reference, so the new status is written into the stored row and not
  // into a copy.
  for (ServerJson& row : demo.expenses) {
    if (row["id"] != id) continue;
    // A decision is final: a second request for the same expense gets 400 even when it asks for
    // the same outcome.
    if (row["status"] != "pending")
      return Reply::error(400, QStringLiteral("This expense has already been decided."));
    // Only "approve" and "reject" get this far, so whatever is not "approve" is a rejection.
    row["status"] = action == "approve" ? "approved" : "rejected";
    return Reply::success(row);
  }
  return Reply::error(404, QStringLiteral("No expense with this number."));
}

// Fills an empty FinanceDemoData and has to run before a request is served. Dates are counted from
// the day of seeding and then stay fixed while the server runs.
void seedFinanceDemo(FinanceDemoData& demo) {
  // The shift opened at 8:00 local time today, with 17500.00 expected in the drawer.
  demo.openShift =
      ServerJson{{"id", 101},
                 {"cashier_name", "Demo Cashier"},
                 {"opened_at",
                  QDateTime(QDate::currentDate(), QTime(8, 0)).toString(Qt::ISODate).toStdString()},
                 {"starting_cash", "5000.00"},
                 {"total_collected", "12500.00"},
                 {"status", "open"}};
  // The list covers pending, approved and rejected rows and two currencies. It is ordered by date,
  // not by number, so expense 5 stands last. These rows carry neither "justification" nor
  // "offline_id", so readers of a row must cope with both being absent.
  demo.expenses = {
      {{"id", 4},
       {"category_id", 1},
       {"category_name", "General Expense"},
       {"amount", "12000.00"},
       {"currency", "YER"},
       {"date", financeDay(0)},
       {"description", "Generator diesel"},
       {"status", "pending"},
       {"logged_by_name", "Demo Cashier"}},
      {{"id", 3},
       {"category_id", 3},
       {"category_name", "B2B Supplier Payables"},
       {"amount", "275000.00"},
       {"currency", "YER"},
       {"date", financeDay(1)},
       {"description", "Invoice SUP-2291, surgical consumables"},
       {"status", "pending"},
       {"logged_by_name", "Demo Hospital Admin"}},
      {{"id", 2},
       {"category_id", 2},
       {"category_name", "Utilities"},
       {"amount", "85.00"},
       {"currency", "USD"},
       {"date", financeDay(3)},
       {"description", "Internet subscription"},
       {"status", "rejected"},
       {"logged_by_name", "Demo Accountant"}},
      {{"id", 1},
       {"category_id", 1},
       {"category_name", "General Expense"},
       {"amount", "1500.00"},
       {"currency", "YER"},
       {"date", financeDay(5)},
       {"description", "Cleaning supplies"},
       {"status", "approved"},
       {"logged_by_name", "Demo Accountant"}},
      // A supplier's debt already paid.
      {{"id", 5},
       {"category_id", 3},
       {"category_name", "B2B Supplier Payables"},
       {"amount", "64000.00"},
       {"currency", "YER"},
       {"date", financeDay(8)},
       {"description", "Invoice SUP-2270, examination gloves"},
       {"status", "approved"},
       {"logged_by_name", "Demo Accountant"}},
  };
  // The short form of a patient inside a case. The facts passed in repeat the first two patients
  // of demo_patients.h, so a change of name, sex or age there has to be made here too.
  const auto patient = [](const char* id, const char* name, const char* gender, int age) {
    return ServerJson{{"patient_id", id}, {"full_name", name}, {"gender", gender}, {"age", age}};
  };
  // The order matters, since the loop at the end joins each case to the split at the same
  // position. Cases 1 and 3 lie ahead, in two and seven days, and the others are past. Case 3 has
  // no "status", so a client also meets a row without one.
  demo.surgeryCases = {
      {{"id", 1},
       {"patient", patient("demo-patient-1", "أحمد صالح", "M", 46)},
       {"surgeon_name", "Demo Surgeon"},
       {"hospital_name", "Demo Facility"},
       {"name", "Laparoscopic cholecystectomy"},
       {"date_of_surgery", financeDay(-2)},
       {"status", "planned"}},
      {{"id", 2},
       {"patient", patient("demo-patient-2", "Mona Hassan", "F", 31)},
       {"surgeon_name", "Demo Surgeon"},
       {"hospital_name", "Demo Facility"},
       {"name", "Appendectomy"},
       {"date_of_surgery", financeDay(4)},
       {"status", "completed"}},
      {{"id", 3},
       {"patient", patient("demo-patient-1", "أحمد صالح", "M", 46)},
       {"surgeon_name", "Demo Surgeon"},
       {"hospital_name", "Demo Facility"},
       {"name", "Inguinal hernia repair"},
       {"date_of_surgery", financeDay(-7)}},
      {{"id", 4},
       {"patient", patient("demo-patient-2", "Mona Hassan", "F", 31)},
       {"surgeon_name", "Demo Surgeon"},
       {"hospital_name", "Demo Facility"},
       {"name", "Caesarean section"},
       {"date_of_surgery", financeDay(9)},
       {"status", "completed"}},
      {{"id", 5},
       {"patient", patient("demo-patient-1", "أحمد صالح", "M", 46)},
       {"surgeon_name", "Demo Surgeon"},
       {"hospital_name", "Demo Facility"},
       {"name", "Knee arthroscopy"},
       {"date_of_surgery", financeDay(12)},
       {"status", "completed"}},
  };
  // The same rows are the revenue splits of the surgical waterfall: each
  // also carries one payee's share of its case.
  struct Split {
    // The role is the fixed code; the display text may be empty, as it is for the nursing pool.
    const char* role;
    const char* display;
    // JSON values rather than strings, so that they can be null. A split names a doctor, an
    // outside partner or neither: the surgeon's has a doctor, the laboratory's a partner, the
    // hospital's none.
    ServerJson doctor, doctorName, partner, partnerName;
    // Rate and amount are ready-made texts, and neither is computed from the other. The five rates
    // belong to five different cases, so their sum of 115 is no contradiction.
    const char* rate;
    const char* amount;
    bool settled;
  };
  // There must be one entry for each surgery case, in the same order.
  const Split splits[] = {
      {"PRIMARY_SURGEON", "Lead Primary Surgeon", 31, "Demo Surgeon", nullptr, nullptr, "40.00",
       "180000.00", false},
      {"ANESTHESIOLOGIST", "Anesthesiologist", 32, "Dr. Khaled Al-Sabri", nullptr, nullptr, "15.00",
       "45000.00", true},
      {"HOSPITAL", "Hospital Operations", nullptr, nullptr, nullptr, nullptr, "45.00", "135000.00",
       false},
      {"NURSING_POOL", "", nullptr, nullptr, nullptr, nullptr, "10.00", "30000.00", false},
      {"DIAGNOSTIC_LAB", "Pathology & Blood Bank", nullptr, nullptr, 3, "Central Pathology Lab",
       "5.00", "15000.00", true},
  };
  // The loop runs over the cases but also indexes splits, so a sixth case without a sixth split
  // would read past the end of the array.
  for (std::size_t i = 0; i < demo.surgeryCases.size(); ++i) {
    ServerJson& row = demo.surgeryCases[i];
    const Split& split = splits[i];
    // The split and its case share one number, so the id in the settle route is also the id of the
    // row in the case list.
    row["surgery_case"] = row["id"];
    row["surgery_name"] = row["name"];
    row["recipient_role"] = split.role;
    row["recipient_role_display"] = split.display;
    row["doctor"] = split.doctor;
    row["doctor_name"] = split.doctorName;
    row["partner"] = split.partner;
    row["partner_name"] = split.partnerName;
    row["percentage_rate"] = split.rate;
    row["allocated_amount"] = split.amount;
    row["currency"] = "YER";
    row["is_settled"] = split.settled;
    // An open split carries these two fields as null instead of leaving them out. The seeded
    // settlements have a bare date, whereas financeSettleSplit writes a full timestamp.
    row["settlement_date"] = split.settled ? ServerJson(financeDay(1)) : ServerJson();
    row["settled_by_name"] = split.settled ? ServerJson("Demo Accountant") : ServerJson();
  }
}

// Pays out the split `id` of the waterfall.
Reply financeSettleSplit(FinanceDemoData& demo, long long id, const std::string& settledBy) {
  // Works on the stored row by reference, so the case list shows the settlement from the next
  // request on.
  for (ServerJson& row : demo.surgeryCases) {
    if (row["id"] != id) continue;
    // A split is paid once. Splits 2 and 5 are seeded as settled and are refused from the start.
    if (row["is_settled"] == true)
      return Reply::error(400, QStringLiteral("This allocation has already been settled."));
    // The drawer is not touched by a payout, so this works with no shift open and leaves
    // "total_collected" as it was.
    row["is_settled"] = true;
    row["settlement_date"] = financeNow();
    row["settled_by_name"] = settledBy;
    return Reply::success(row, QStringLiteral("Allocation settled."));
  }
  return Reply::error(404, QStringLiteral("No allocation with this number."));
}

// Moves `delta` through the open shift's drawer ("total_collected"); false
// when no shift is open.
bool financeMoveDrawer(FinanceDemoData& demo, double delta) {
  // Nothing has been changed when this returns false, so callers can answer with
  // financeNoOpenShift and have nothing to undo.
  if (!demo.openShift) return false;
  ServerJson& shift = *demo.openShift;
  // The stored text is parsed, changed and written back: 12500.00 with a delta of -2000 becomes
  // "10500.00". The float stays in "starting_cash", so the figure can fall below zero. Dropping
  // all 17500.00 of the seeded shift leaves "-5000.00" here and an expected 0.00.
  shift["total_collected"] =
      financeFixed(financeAmount(shift, "total_collected").value_or(0) + delta);
  return true;
}

// One wording for the operations that need an open till.
Reply financeNoOpenShift() {
  return Reply::error(400, QStringLiteral("No shift is open on this till. Open a shift first."));
}

// A walk-in service billed on the spot; cash (1010) goes into the drawer.
Reply financeAdHocCharge(FinanceDemoData& demo, const ServerJson& body) {
  // All input is checked before the drawer moves, so a refused charge leaves the shift unchanged.
  const std::optional<double> amount = financeAmount(body, "amount");
  if (financeText(body, "patient_id").empty() || financeText(body, "service_name").empty() ||
      !amount || *amount <= 0)
    return Reply::error(400, QStringLiteral("Patient, service and an amount above 0 are needed."));
  const std::string code = financeText(body, "payment_method_code");
  // The code is compared as text, so a payment method sent as a JSON number reads as empty and is
  // refused.
  if (code != "1010" && code != "1020")
    return Reply::error(400, QStringLiteral("Unknown payment account."));
  // The order of the condition matters. For 1020 the drawer is never called, so such a payment
  // needs no open shift; for 1010 the call both moves the cash and reports whether a shift was
  // there to take it.
  if (code == "1010" && !financeMoveDrawer(demo, *amount)) return financeNoOpenShift();
  // Built with Reply::json so that "revenue_id" stands at the top level, beside "status" and
  // "message".
  Reply reply = Reply::json(200, {{"status", "success"},
                                  {"message", "Charge posted."},
                                  {"revenue_id", demo.nextRevenueId++}});
  return reply;
}

// An advance deposit into the patient liabilities (2200), cash in the drawer.
Reply financeAdvanceDeposit(FinanceDemoData& demo, const ServerJson& body) {
  const std::optional<double> amount = financeAmount(body, "amount");
  const std::string patient = financeText(body, "patient_id");
  if (patient.empty() || !amount || *amount <= 0)
    return Reply::error(400, QStringLiteral("Patient and an amount above 0 are needed."));
  // The drawer comes first: without a shift the function returns here, before a receipt number is
  // used.
  if (!financeMoveDrawer(demo, *amount)) return financeNoOpenShift();
  // The first receipt is DEP-301. The name is put together from the id that was sent, with no
  // patient lookup, so an unknown id is accepted as well.
  return Reply::success({{"receipt_number", "DEP-" + std::to_string(demo.nextDepositId++)},
                         {"patient_name", "Patient " + patient},
                         {"amount", financeFixed(*amount)},
                         {"liability_account", "2200"}},
                        QStringLiteral("Deposit received."));
}

// Cash from the drawer into the main vault (1015).
Reply financeSafeDrop(FinanceDemoData& demo, const ServerJson& body) {
  const std::optional<double> amount = financeAmount(body, "amount");
  if (!amount || *amount <= 0)
    return Reply::error(400, QStringLiteral("Enter an amount above 0."));
  // Has to precede the next test, which dereferences the open shift.
  if (!demo.openShift) return financeNoOpenShift();
  // The limit is the whole drawer, float included. Half a cent of tolerance absorbs binary
  // rounding: with 17500.00 expected, a drop of 17500.00 passes and one of 17500.01 is refused.
  if (*amount > shiftExpected(*demo.openShift) + 0.005)
    return Reply::error(400, QStringLiteral("The drawer holds less cash than this drop."));
  // The result can be ignored, since the shift was found open above and only a missing shift makes
  // the call fail.
  financeMoveDrawer(demo, -*amount);
  return Reply::success({{"vault_account", "1015"},
                         {"amount", financeFixed(*amount)},
                         {"witness_name", financeText(body, "witness_name")}},
                        QStringLiteral("Safe drop posted."));
}

// A discount on a visit's consultation fee, authorised by its doctor.
Reply financeAuthorizeDiscount(FinanceDemoData& demo, const ServerJson& body) {
  // Looking up a value with a default throws on JSON that is no object, so such a body is turned
  // into null, which the integer test below refuses.
  const ServerJson appointment =
      body.is_object() ? body.value("appointment_id", ServerJson()) : ServerJson();
  const std::optional<double> amount = financeAmount(body, "discount_amount");
  // Only a JSON integer of 1 or more is accepted here; the text "12" is refused, although amounts
  // may be sent as text. The type is tested first because the conversion after it relies on it.
  if (!appointment.is_number_integer() || appointment.get<long long>() < 1)
    return Reply::error(400, QStringLiteral("The discount needs the visit it applies to."));
  if (!amount || *amount <= 0)
    return Reply::error(400, QStringLiteral("Enter a discount above 0."));
  // Nothing but the counter changes. The discount is not stored and the visit is not looked up.
  return Reply::success({{"discount_id", demo.nextDiscountId++},
                         {"appointment_id", appointment},
                         {"discount_amount", financeFixed(*amount)},
                         {"reason", financeText(body, "reason")}},
                        QStringLiteral("Discount authorized."));
}

// The one-step payout of a waterfall split ("distribution_id").
Reply financeQuickPayout(FinanceDemoData& demo, const ServerJson& body,
                         const std::string& settledBy) {
  // Null stands for a body that is no object and for a missing key, and the integer test refuses
  // both.
  const ServerJson id =
      body.is_object() ? body.value("distribution_id", ServerJson()) : ServerJson();
  if (!id.is_number_integer())
    return Reply::error(400, QStringLiteral("Name the distribution to pay out."));
  // Shares the settling code with the waterfall route, so a split paid through one of them is
  // refused by the other.
  return financeSettleSplit(demo, id.get<long long>(), settledBy);
}

// Everything a patient owes, settled in cash; the receipt number is the
// server's.
Reply financeSettleUnbilled(FinanceDemoData& demo, const ServerJson& body) {
  // The comparison is exact, so "Cash" or a missing method is refused.
  if (financeText(body, "payment_method") != "cash")
    return Reply::error(400, QStringLiteral("Settlements are taken in cash."));
  if (!demo.openShift) return financeNoOpenShift();
  return Reply::success({{"receipt_number", "SETTLE-" + std::to_string(demo.nextSettlementId++)},
                         {"payment_method", "cash"}},
                        QStringLiteral("Charges settled."));
}

// Cash back to a patient out of the drawer, with a credit note.
Reply financeQuickRefund(FinanceDemoData& demo, const ServerJson& body) {
  const std::optional<double> amount = financeAmount(body, "amount");
  // The reason is required along with the amount, although it is not repeated in the reply.
  if (!amount || *amount <= 0 || financeText(body, "reason").empty())
    return Reply::error(400, QStringLiteral("A refund needs an amount above 0 and a reason."));
  if (!demo.openShift) return financeNoOpenShift();
  // The same limit and half-cent tolerance as in financeSafeDrop.
  if (*amount > shiftExpected(*demo.openShift) + 0.005)
    return Reply::error(400, QStringLiteral("The drawer holds less cash than this refund."));
  // Reached only after the checks. A refund of 500 on the seeded shift lowers "total_collected" to
  // 12000.00, and the first credit note is CN-41.
  financeMoveDrawer(demo, -*amount);
  return Reply::success({{"credit_note", "CN-" + std::to_string(demo.nextCreditNoteId++)},
                         {"amount", financeFixed(*amount)}},
                        QStringLiteral("Refund approved."));
}

}  // namespace

// Registers the finance routes on the server, together with those of pricing and of the general
// ledger.
void addFinanceDemo(DevServer& server) {
  addFinancePricingDemo(server);
  // Each handler captures the pointer by value. The state therefore outlives this function and
  // stays alive as long as a handler does, and all of them work on the same copy.
  auto demo = std::make_shared<FinanceDemoData>();
  seedFinanceDemo(*demo);
  using Params = DevServer::RouteParams;

  // No open shift is a normal answer here, a success that carries null, and not a 404.
  server.serveSignedIn("GET", QStringLiteral("/api/hospital/cashier/shifts/"),
                       [demo](const ReceivedRequest&, const Params&, const DemoUser&) {
                         return Reply::success(demo->openShift ? *demo->openShift : ServerJson());
                       });
  server.serveSignedIn("POST", QStringLiteral("/api/hospital/cashier/shifts/"),
                       [demo](const ReceivedRequest& r, const Params&, const DemoUser& user) {
                         return financeOpenShift(*demo, r.json(),
                                                 user.profile.value("full_name", ""));
                       });
  server.serveSignedIn("POST", QStringLiteral("/api/hospital/cashier/shifts/:id/close/"),
                       [demo](const ReceivedRequest& r, const Params& p, const DemoUser&) {
                         // The early return matters: financeCloseShift reads an absent id as "any
                         // open shift", so passing an unreadable number on would close whatever
                         // shift is open.
                         const auto id = financeId(p);
                         if (!id) return Reply::error(404, QStringLiteral("No such shift."));
                         return financeCloseShift(*demo, id, r.json(), "counted_cash", false);
                       });
  // The same closing code as the route above. Only the key of the counted cash and the shape of
  // the reply differ, and whichever route is called first ends the shift.
  server.serveSignedIn("POST", QStringLiteral("/api/finance/shifts/:id/reconcile/"),
                       [demo](const ReceivedRequest& r, const Params& p, const DemoUser&) {
                         const auto id = financeId(p);
                         if (!id) return Reply::error(404, QStringLiteral("No such shift."));
                         return financeCloseShift(*demo, id, r.json(), "actual_cash_counted", true);
                       });
  server.serveSignedIn("GET", QStringLiteral("/api/finance/expenses/"),
                       [demo](const ReceivedRequest&, const Params&, const DemoUser&) {
                         // The rows are kept in a vector and copied into a JSON array here, which
                         // preserves their order.
                         ServerJson rows = ServerJson::array();
                         for (const ServerJson& row : demo->expenses) rows.push_back(row);
                         return Reply::success(rows);
                       });
  server.serveSignedIn("POST", QStringLiteral("/api/finance/expenses/"),
                       [demo](const ReceivedRequest& r, const Params&, const DemoUser& user) {
                         return financeLogExpense(*demo, r.json(),
                                                  user.profile.value("full_name", ""));
                       });
  server.serveSignedIn("POST", QStringLiteral("/api/finance/expense/approve/:id/"),
                       [demo](const ReceivedRequest& r, const Params& p, const DemoUser&) {
                         const auto id = financeId(p);
                         if (!id) return Reply::error(404, QStringLiteral("No such expense."));
                         return financeDecideExpense(*demo, *id, r.json());
                       });
  server.serveSignedIn("GET", QStringLiteral("/api/finance/surgery-cases/"),
                       [demo](const ReceivedRequest&, const Params&, const DemoUser&) {
                         return Reply::success(demo->surgeryCases);
                       });

  // The name recorded as the payer comes from the signed-in user's profile, not from the request.
  server.serveSignedIn("POST", QStringLiteral("/api/finance/waterfall/:id/settle/"),
                       [demo](const ReceivedRequest&, const Params& p, const DemoUser& user) {
                         const auto id = financeId(p);
                         if (!id) return Reply::error(404, QStringLiteral("No such allocation."));
                         return financeSettleSplit(*demo, *id, user.profile.value("full_name", ""));
                       });
  server.serveSignedIn("POST", QStringLiteral("/api/reception/pos/adhoc-charge/"),
                       [demo](const ReceivedRequest& r, const Params&, const DemoUser&) {
                         return financeAdHocCharge(*demo, r.json());
                       });
  server.serveSignedIn("POST", QStringLiteral("/api/finance/quick-advance-deposit/"),
                       [demo](const ReceivedRequest& r, const Params&, const DemoUser&) {
                         return financeAdvanceDeposit(*demo, r.json());
                       });
  server.serveSignedIn("POST", QStringLiteral("/api/finance/cash-drawer-drop/"),
                       [demo](const ReceivedRequest& r, const Params&, const DemoUser&) {
                         return financeSafeDrop(*demo, r.json());
                       });
  server.serveSignedIn("POST", QStringLiteral("/api/finance/authorize-discount/"),
                       [demo](const ReceivedRequest& r, const Params&, const DemoUser&) {
                         return financeAuthorizeDiscount(*demo, r.json());
                       });
  server.serveSignedIn("POST", QStringLiteral("/api/finance/quick-commission-payout/"),
                       [demo](const ReceivedRequest& r, const Params&, const DemoUser& user) {
                         return financeQuickPayout(*demo, r.json(),
                                                   user.profile.value("full_name", ""));
                       });
  server.serveSignedIn("POST", QStringLiteral("/api/hospital/billing/patient/:id/settle-unbilled/"),
                       [demo](const ReceivedRequest& r, const Params&, const DemoUser&) {
                         return financeSettleUnbilled(*demo, r.json());
                       });
  server.serveSignedIn("POST", QStringLiteral("/api/finance/quick-refund/"),
                       [demo](const ReceivedRequest& r, const Params&, const DemoUser&) {
                         return financeQuickRefund(*demo, r.json());
                       });
  // The ledger keeps its own state. Charges, drops and refunds made through the routes above do
  // not move its accounts.
  addFinanceLedgerDemo(server);
}

}  // namespace hc::devserver
