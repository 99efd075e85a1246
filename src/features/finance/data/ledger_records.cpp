#include "features/finance/data/ledger_records.h"

#include "features/finance/data/finance_reading.h"

namespace hc {

using namespace Qt::StringLiterals;
using namespace finance_json;

QString LedgerAccount::displayName() const {
  return nameAr.isEmpty() ? name : nameAr;
}

LedgerAccount LedgerAccount::fromJson(const Json& row) {
  requireMap(row, "A ledger account");
  LedgerAccount a;
  a.id = integerOr(row, "id");
  a.code = textOr(row, "code");
  a.name = textOr(row, "name");
  a.nameAr = textOr(row, "name_ar");
  a.accountType = parseAccountType(textOr(row, "account_type"));
  a.accountTypeDisplay = textOr(row, "account_type_display");
  // Stays empty when no parent reads, so an account without one is not confused with an account
  // whose parent is 0; toJson writes that case as null.
  a.parent = integerOf(member(row, "parent"));
  a.currency = textOr(row, "currency", u"YER"_s);
  // The two flags lean opposite ways when the key is missing: an account counts as active, but not
  // as a reconciliation account.
  a.isReconciliation = onlyTrue(member(row, "is_reconciliation"));
  a.isActive = unlessFalse(member(row, "is_active"));
  a.currentBalance = amountOr0(member(row, "current_balance"));
  return a;
}

Json LedgerAccount::toJson() const {
  return Json{{"id", id},
              {"code", toStd(code)},
              {"name", toStd(name)},
              {"name_ar", toStd(nameAr)},
              {"account_type", toStd(serverCode(accountType))},
              {"account_type_display", toStd(accountTypeDisplay)},
              {"parent", parent ? Json(*parent) : Json()},
              {"currency", toStd(currency)},
              {"is_reconciliation", isReconciliation},
              {"is_active", isActive},
              {"current_balance", fixedAmount(currentBalance)}};
}

TrialBalanceRow TrialBalanceRow::fromJson(const Json& row) {
  requireMap(row, "A trial balance row");
  TrialBalanceRow r;
  r.code = textOr(row, "code");
  r.name = textOr(row, "name");
  // The second key serves only as the default of the first. toJson writes the result under "type",
  // so a stored row no longer needs the fallback.
  r.type = textOr(row, "type", textOr(row, "account_type_display"));
  r.debit = amountOr0(member(row, "debit"));
  r.credit = amountOr0(member(row, "credit"));
  r.netBalance = amountOr0(member(row, "net_balance"));
  return r;
}

Json TrialBalanceRow::toJson() const {
  return Json{{"code", toStd(code)},           {"name", toStd(name)},
              {"type", toStd(type)},           {"debit", fixedAmount(debit)},
              {"credit", fixedAmount(credit)}, {"net_balance", fixedAmount(netBalance)}};
}

JournalLine JournalLine::fromJson(const Json& line) {
  requireMap(line, "A journal line");
  JournalLine l;
  l.id = integerOr(line, "id");
  // Voucher lines composed on this client carry "account_id", and placeholderJournalEntry passes
  // them on unchanged. Without the second key their account would read 0.
  l.account = integerOf(eitherOf(line, "account", "account_id")).value_or(0);
  l.accountCode = textOr(line, "account_code");
  l.accountName = textOr(line, "account_name");
  l.debitAmount = amountOr0(member(line, "debit_amount"));
  l.creditAmount = amountOr0(member(line, "credit_amount"));
  l.description = textOr(line, "description");
  return l;
}

Json JournalLine::toJson() const {
  return Json{{"id", id},
              {"account", account},
              {"account_code", toStd(accountCode)},
              {"account_name", toStd(accountName)},
              {"debit_amount", fixedAmount(debitAmount)},
              {"credit_amount", fixedAmount(creditAmount)},
              {"description", toStd(description)}};
}

// Fails as a whole: one line that is not a map throws, and the entry is lost along with its good
// lines, so that no journal entry appears with part of its debits or credits missing.
JournalEntry JournalEntry::fromJson(const Json& row) {
  requireMap(row, "A journal entry");
  JournalEntry e;
  e.id = integerOr(row, "id");
  e.entryNumber = textOr(row, "entry_number");
  e.date = textOr(row, "date");
  e.memo = textOr(row, "memo");
  e.sourceDocumentType = textOr(row, "source_document_type");
  e.sourceDocumentId = textOr(row, "source_document_id");
  e.createdByName = textOr(row, "created_by_name", u"System"_s);
  e.isPosted = unlessFalse(member(row, "is_posted"));
  e.isVoided = onlyTrue(member(row, "is_voided"));
  for (const Json& line : listOfMaps(row, "lines")) e.lines.push_back(JournalLine::fromJson(line));
  e.createdAt = textOr(row, "created_at");
  // Kept optional so that toJson can leave the key out again; an entry received without a hash
  // does not gain an empty one when stored.
  e.integrityHash = optionalText(row, "integrity_hash");
  return e;
}

Json JournalEntry::toJson() const {
  Json lineMaps = Json::array();
  for (const JournalLine& line : lines) lineMaps.push_back(line.toJson());
  Json json{{"id", id},
            {"entry_number", toStd(entryNumber)},
            {"date", toStd(date)},
            {"memo", toStd(memo)},
            {"source_document_type", toStd(sourceDocumentType)},
            {"source_document_id", toStd(sourceDocumentId)},
            {"created_by_name", toStd(createdByName)},
            {"is_posted", isPosted},
            {"is_voided", isVoided},
            {"lines", std::move(lineMaps)},
            {"created_at", toStd(createdAt)}};
  if (integrityHash) json["integrity_hash"] = toStd(*integrityHash);
  return json;
}

ReadRows<LedgerAccount> readLedgerAccountRows(const Json& list, const QString& listName) {
  return readListRows<LedgerAccount>(list, listName, &LedgerAccount::fromJson);
}

ReadRows<TrialBalanceRow> readTrialBalanceRows(const Json& list, const QString& listName) {
  return readListRows<TrialBalanceRow>(list, listName, &TrialBalanceRow::fromJson);
}

ReadRows<JournalEntry> readJournalEntryRows(const Json& list, const QString& listName) {
  return readListRows<JournalEntry>(list, listName, &JournalEntry::fromJson);
}

// The result has no "is_voided" and no "integrity_hash"; JournalEntry::fromJson reads these as
// false and as no hash. Null counts as missing for the three voucher keys, while an empty memo is
// not null and stays empty.
Json placeholderJournalEntry(const Json& voucher, const QString& offlineId, const QDateTime& now) {
  const Json& date = member(voucher, "date");
  const Json& memo = member(voucher, "memo");
  const Json& lines = member(voucher, "lines");
  // The default date and "created_at" come from this one local time, so they name the same day
  // even around midnight. At 22:30 UTC on 3 March, a client at UTC+3 dates the entry 4 March.
  const QDateTime local = now.toLocalTime();
  // With the offline id "a1b2c3d4" the number is "JV-OFFLINE-A1B2C3". Ids that share six
  // characters share a number, so the full id in "source_document_id" is what tells entries apart.
  return Json{{"id", now.toMSecsSinceEpoch()},
              {"entry_number", toStd(u"JV-OFFLINE-"_s + offlineId.left(6).toUpper())},
              {"date", date.is_null() ? Json(toStd(local.date().toString(u"yyyy-MM-dd"_s))) : date},
              {"memo", memo.is_null() ? Json("Manual Voucher") : memo},
              {"source_document_type", "ManualEntry"},
              {"source_document_id", toStd(offlineId)},
              {"created_by_name", "Financial Terminal"},
              {"is_posted", true},
              {"lines", lines.is_null() ? Json::array() : lines},
              {"created_at", toStd(localIsoText(local))}};
}

}  // namespace hc
