#pragma once
// The general ledger's records: the accounts of the chart, the rows of the
// trial balance, and the journal entries with their lines.
//
// All are read leniently (finance_reading.h): a missing or unreadable field
// takes its default. Only a wrong shape makes a record unreadable
// (FormatError): a row that is not a map, or a journal entry whose "lines"
// is neither a list of maps nor missing. List readers skip such rows.
//
// Amounts are Money (read from numbers or numeric texts) and are written back
// as texts with two decimals.

#include "core/json.h"
#include "core/money.h"
#include "features/finance/data/finance_cache_lists.h"
#include "features/finance/data/finance_enums.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace hc {

// One account of the chart of accounts.
struct LedgerAccount {
  qint64 id = 0;
  QString code;
  QString name;    // English
  QString nameAr;  // Arabic
  AccountType accountType = AccountType::asset;
  QString accountTypeDisplay;
  std::optional<qint64> parent;
  QString currency = QStringLiteral("YER");
  bool isReconciliation = false;  // true only when sent as true
  bool isActive = true;           // false only when sent as false
  Money currentBalance;

  // "name_ar" when it is not empty, else "name", in both languages.
  QString displayName() const;

  // "id", "code", "name", "name_ar", "account_type" (parseAccountType),
  // "account_type_display", "parent", "currency", "is_reconciliation",
  // "is_active", "current_balance".
  static LedgerAccount fromJson(const Json& row);
  // The same keys in the same order; the type as its server code, "parent"
  // as a number or null.
  Json toJson() const;

  bool operator==(const LedgerAccount&) const = default;
};

// One row of the trial balance.
struct TrialBalanceRow {
  QString code;
  QString name;
  QString type;  // "type", else "account_type_display"
  Money debit;
  Money credit;
  Money netBalance;

  static TrialBalanceRow fromJson(const Json& row);
  // "code", "name", "type", "debit", "credit", "net_balance".
  Json toJson() const;

  bool operator==(const TrialBalanceRow&) const = default;
};

// One line of a journal entry.
struct JournalLine {
  qint64 id = 0;
  qint64 account = 0;  // "account", else "account_id"
  QString accountCode;
  QString accountName;
  Money debitAmount;
  Money creditAmount;
  QString description;

  static JournalLine fromJson(const Json& line);
  // "id", "account", "account_code", "account_name", "debit_amount",
  // "credit_amount", "description".
  Json toJson() const;

  bool operator==(const JournalLine&) const = default;
};

// One journal entry (a posted voucher) of the general journal.
struct JournalEntry {
  qint64 id = 0;
  QString entryNumber;
  QString date;  // "yyyy-MM-dd"
  QString memo;
  QString sourceDocumentType;
  QString sourceDocumentId;
  QString createdByName = QStringLiteral("System");
  bool isPosted = true;   // false only when sent as false
  bool isVoided = false;  // true only when sent as true
  std::vector<JournalLine> lines;
  QString createdAt;
  std::optional<QString> integrityHash;  // kept as received

  // Throws FormatError when the row is not a map or "lines" is not a list of
  // maps.
  static JournalEntry fromJson(const Json& row);
  // The same keys in the same order; "integrity_hash" only when present.
  Json toJson() const;

  bool operator==(const JournalEntry&) const = default;
};

// The list readers of the three lists. A value that is not a list throws
// FormatError (a cache that holds something else cannot be shown); rows that
// do not read are skipped.
ReadRows<LedgerAccount> readLedgerAccountRows(const Json& list, const QString& listName);
ReadRows<TrialBalanceRow> readTrialBalanceRows(const Json& list, const QString& listName);
ReadRows<JournalEntry> readJournalEntryRows(const Json& list, const QString& listName);

// The entry this client shows and caches while a voucher is on its way: the
// creation time in milliseconds as "id", "JV-OFFLINE-" and the first six
// characters of `offlineId` upper-cased as its number, the voucher's "date"
// (else today), "memo" (else "Manual Voucher") and "lines" (else none),
// "ManualEntry" with `offlineId` as its source, "Financial Terminal" as its
// author, posted, and `now` as its local creation time.
Json placeholderJournalEntry(const Json& voucher, const QString& offlineId, const QDateTime& now);

}  // namespace hc
