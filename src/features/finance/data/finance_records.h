#pragma once
// The rows of the finance workspace: expenses, surgery cases and the
// cashier's shift map, with the local forms this client writes before the
// server has confirmed a write.
//
// Expense and surgery-case rows are read strictly: "id" must be a JSON
// integer and the text keys JSON texts (null counts as missing). A row that
// breaks this throws FormatError naming the key; list readers skip such a
// row and log it, so one bad row never hides the others.
//
// Rows and shifts that this client created and the server has not confirmed
// carry "_is_offline": true (isPendingSync). Their "id" is a local one, the
// creation time in milliseconds since the epoch, which the server never saw:
// nothing may be sent about such a record until a read brings the server's
// own copy.

#include "core/json.h"
#include "core/money.h"
#include "core/offline/patient_record.h"
#include "features/finance/data/finance_cache_lists.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <vector>

namespace hc {

// One expense of the expense ledger.
struct ExpenseRecord {
  qint64 id = 0;
  QString categoryName;
  Money amount;  // from a number or a numeric text; 0 when unreadable
  QString currency = QStringLiteral("YER");
  QString date;  // "yyyy-MM-dd"
  QString description;
  QString status = QStringLiteral("pending");  // "pending", "approved" or the server's word
  QString loggedByName;
  // Logged on this machine and not yet confirmed by the server.
  bool pendingSync = false;

  bool operator==(const ExpenseRecord&) const = default;
};

// One surgery case whose revenue the finance staff follow.
struct SurgeryCase {
  qint64 id = 0;
  PatientRecord patient;  // from "patient"; the record's defaults when missing
  QString surgeonName;
  QString name;  // the operation
  QString dateOfSurgery;
  QString status = QStringLiteral("planned");

  bool operator==(const SurgeryCase&) const = default;
};

// Reads "id", "category_id" (an integer, not kept), "category_name",
// "amount", "currency", "date", "description", "status", "logged_by_name"
// and the local marker. Throws FormatError (see above).
ExpenseRecord expenseFromJson(const Json& row);

// Reads "id", "patient", "surgeon_name", "hospital_name" (a text, not kept),
// "name", "date_of_surgery" and "status". Throws FormatError (see above).
SurgeryCase surgeryCaseFromJson(const Json& row);

// The rows of a list that read, and their maps as they came (what a cache
// keeps). Rows that do not read are logged under `listName` and left out.
ReadRows<ExpenseRecord> readExpenseRows(const Json& list, const QString& listName);
ReadRows<SurgeryCase> readSurgeryCaseRows(const Json& list, const QString& listName);

// Whether a row or shift map carries the local marker "_is_offline": true.
bool isPendingSync(const Json& row);

// The expense this client stores while its write is on the way: category 1
// "General Expense", "pending", logged by "Cashier", dated `today`, marked
// local. The justification is sent, not stored.
Json localExpenseRow(qint64 id, Money amount, const QString& currency, const QString& description,
                     QDate today);

// The shift this client stores while its open is on the way: "id", the
// float as a number, "opened_at" (local time, ISO-8601 without a zone),
// "status" "open" and the local marker.
Json localShift(qint64 id, Money startingCash, const QDateTime& openedAt);

// A shift map's "id" (its whole number, 0 when unreadable).
qint64 shiftIdOf(const Json& shift);

// An amount as the server reads it: a JSON number.
Json amountJson(Money amount);

// A typed amount: trimmed, read as a decimal number, 0 when unreadable.
Money amountFromText(const QString& text);

}  // namespace hc
