#pragma once
// The cached lists of the finance repositories: the rows of a list that
// read, the list read that falls back to the cache box, and the edit of one
// cached row.
//
//   CachedListRead read{.client = client, .offline = offline, .box = box, .path = path,
//                       .key = key, .check = &checkLedgerReply};
//   const std::vector<LedgerAccount> accounts =
//       co_await readCachedList<LedgerAccount>(std::move(read), &readLedgerAccountRows);
//
// (Name the CachedListRead before the co_await: GCC 12 destroys a braced
// temporary in the arguments of an awaited call twice, which here frees the
// cache box under the store's feet.)
//
// A list read asks the server unless the device is offline. A reply that
// passes `check` gives its "data" (a missing "data" is an empty list; a
// "data" that is not a list fails the reply); the rows that read replace the
// cached list and are answered. Offline, or when the server fails in any
// way, the cached list is read with the same row reader, which decides what
// a cached value that is not a list means. A failure to store a good reply
// is logged and the reply answered all the same.

#include "core/app_logger.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/network/api_client.h"
#include "core/storage/json_box.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace hc {

// The rows of a list that read, and their maps as they came (what a cache
// keeps).
template <typename T>
struct ReadRows {
  std::vector<T> records;
  Json maps = Json::array();
};

// Reads each element of `list` with `read`; an element whose read throws
// FormatError is logged under `listName` and left out. Anything but a list
// gives no rows.
template <typename T, typename Read>
ReadRows<T> readRowsWith(const Json& list, const QString& listName, Read&& read) {
  ReadRows<T> rows;
  if (!list.is_array()) return rows;
  for (const Json& row : list) {
    try {
      rows.records.push_back(read(row));
      rows.maps.push_back(row);
    } catch (const FormatError&) {
      logWarning(QStringLiteral("[Finance] Skipped an unreadable row of ") + listName +
                     QStringLiteral(": ") + fromStd(dumpCompact(row)).left(200),
                 std::current_exception());
    }
  }
  return rows;
}

// As readRowsWith, for a value that must be a list: anything else throws
// FormatError (a cached list that cannot be shown).
template <typename T, typename Read>
ReadRows<T> readListRows(const Json& list, const QString& listName, Read&& read) {
  if (!list.is_array()) throw FormatError("The " + toStd(listName) + " is not a list");
  return readRowsWith<T>(list, listName, std::forward<Read>(read));
}

// Where a list read goes and what it checks.
struct CachedListRead {
  ApiClient& client;
  bool offline = false;
  JsonBox box;
  QString path;
  QueryParams query = {};
  QString key;
  // The repository's reply check: throws unless the reply says "success".
  void (*check)(const Json& reply) = nullptr;
};

template <typename T>
QCoro::Task<std::vector<T>> readCachedList(CachedListRead read,
                                           ReadRows<T> (*rows)(const Json&, const QString&)) {
  if (!read.offline) {
    std::optional<ReadRows<T>> fresh;
    try {
      const ApiReply reply = co_await read.client.get(read.path, read.query);
      if (read.check) read.check(reply.body);
      const Json& data = member(reply.body, "data");
      if (!data.is_null() && !data.is_array()) {
        throw FormatError("Expected a list as the reply's data");
      }
      fresh = rows(data.is_null() ? Json::array() : data, read.key);
    } catch (...) {
      logWarning(QStringLiteral("[Finance] ") + read.path +
                     QStringLiteral(" failed; showing the cached ") + read.key,
                 std::current_exception());
    }
    if (fresh) {
      try {
        read.box.put(read.key, fresh->maps);
      } catch (...) {
        logWarning(QStringLiteral("[Finance] Could not cache ") + read.key,
                   std::current_exception());
      }
      co_return std::move(fresh->records);
    }
  }
  co_return rows(read.box.get(read.key, Json::array()), read.key).records;
}

// Replaces the first row equal to `row` in the list under `key`, or takes it
// out when there is no replacement. Never throws: a failure is logged.
void replaceListRow(JsonBox box, const QString& key, const Json& row,
                    const std::optional<Json>& replacement);

}  // namespace hc
