/*
 * Builds expense and surgery-case records from JSON rows, and builds the provisional rows that
 * stand in for them before the server answers. Two strict readers check each key's type and throw
 * on a mismatch, while amounts go through Money and fall back to 0. Local rows use the same keys
 * and types as server rows, so one reader serves both.
 */
#include "features/finance/data/finance_records.h"

#include "core/app_logger.h"
#include "core/errors.h"

#include <string>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

void requireRowObject(const Json& row) {
  if (!row.is_object()) throw FormatError("A finance row must be a JSON object");
}

// The integer under `key`; `fallback` when missing or null.
qint64 strictInt(const Json& row, const char* key, qint64 fallback = 0) {
  const Json& value = member(row, key);
  if (value.is_null()) return fallback;
  // Tests the JSON type, not the value: 7 passes, while 7.0 and "7" throw. Unlike integerOr, no
  // text is converted.
  if (!value.is_number_integer()) {
    throw FormatError("Expected an integer under \"" + std::string(key) + "\"");
  }
  return value.get<qint64>();
}

// The text under `key`; `fallback` when missing or null.
QString strictText(const Json& row, const char* key, const QString& fallback = {}) {
  const Json& value = member(row, key);
  if (value.is_null()) return fallback;
  if (!value.is_string()) {
    throw FormatError("Expected a text under \"" + std::string(key) + "\"");
  }
  return fromStd(value.get_ref<const std::string&>());
}

}  // namespace

ExpenseRecord expenseFromJson(const Json& row) {
  requireRowObject(row);
  ExpenseRecord e;
  e.id = strictInt(row, "id");
  // The result is dropped, but the call still rejects a row whose category is not an integer.
  strictInt(row, "category_id");
  e.categoryName = strictText(row, "category_name");
  // The one lenient key of the row: an unreadable amount gives 0 and keeps the row.
  e.amount = Money::fromJsonOrZero(member(row, "amount"));
  e.currency = strictText(row, "currency", u"YER"_s);
  e.date = strictText(row, "date");
  e.description = strictText(row, "description");
  e.status = strictText(row, "status", u"pending"_s);
  e.loggedByName = strictText(row, "logged_by_name");
  e.pendingSync = isPendingSync(row);
  return e;
}

SurgeryCase surgeryCaseFromJson(const Json& row) {
  requireRowObject(row);
  SurgeryCase c;
  c.id = strictInt(row, "id");
  c.patient = patientFromJson(member(row, "patient"));
  c.surgeonName = strictText(row, "surgeon_name");
  // Checked for its type only; a hospital name that is not a text still rejects the row.
  strictText(row, "hospital_name");
  c.name = strictText(row, "name");
  c.dateOfSurgery = strictText(row, "date_of_surgery");
  c.status = strictText(row, "status", u"planned"_s);
  return c;
}

ReadRows<ExpenseRecord> readExpenseRows(const Json& list, const QString& listName) {
  return readRowsWith<ExpenseRecord>(list, listName, expenseFromJson);
}

ReadRows<SurgeryCase> readSurgeryCaseRows(const Json& list, const QString& listName) {
  return readRowsWith<SurgeryCase>(list, listName, surgeryCaseFromJson);
}

bool isPendingSync(const Json& row) {
  const Json& marker = member(row, "_is_offline");
  // The type test comes first because get<bool> throws on a value that is not a boolean. A missing
  // marker, 1 or "true" therefore counts as not pending.
  return marker.is_boolean() && marker.get<bool>();
}

// expenseFromJson must be able to read this row, since logExpense passes it straight back through.
// Keep "id" and "category_id" integers and the rest of the texts as texts.
Json localExpenseRow(qint64 id, Money amount, const QString& currency, const QString& description,
                     QDate today) {
  return Json{{"id", id},
              {"category_id", 1},
              {"category_name", "General Expense"},
              {"amount", amountJson(amount)},
              {"currency", toStd(currency)},
              {"date", toStd(today.toString(u"yyyy-MM-dd"_s))},
              {"description", toStd(description)},
              {"status", "pending"},
              {"logged_by_name", "Cashier"},
              {"_is_offline", true}};
}

Json localShift(qint64 id, Money startingCash, const QDateTime& openedAt) {
  return Json{{"id", id},
              {"starting_cash", amountJson(startingCash)},
              {"opened_at", toStd(openedAt.toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s))},
              {"status", "open"},
              {"_is_offline", true}};
}

qint64 shiftIdOf(const Json& shift) {
  return wholeNumberOr(shift, "id", 0);
}

Json amountJson(Money amount) {
  // A number, unlike fixedAmount, which writes a text: 12.5 goes out as 12.5 here and as "12.50"
  // there.
  return Json(amount.toDouble());
}

Money amountFromText(const QString& text) {
  // Trimming first lets " 12.5 " read as 12.5; an empty text or "abc" ends as 0, so a caller
  // cannot tell bad input from a typed zero.
  return Money::parse(toStd(text.trimmed())).value_or(Money());
}

}  // namespace hc
