/*
 * Stores queued server writes and reads them back, tells which entity and policy a write belongs
 * to, and works out the order in which a batch may be pushed. For the order, records are first
 * sorted by priority and age; pushEdges then derives which write must precede which, and
 * inPushOrder walks those edges. recordsWaitingBehind follows the same edges to find what a
 * held-back write blocks. Edges are indexes into the sorted list, so the sort comes first and the
 * list must not change while they are in use.
 */
#include "core/offline/sync_queue_record.h"

#include "core/offline/push_order.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <queue>
#include <vector>

namespace hc {

namespace {

// Field numbers of the stored record. They reach the disk: never renumber.
enum Field : std::uint8_t {
  kId = 0,
  kEndpoint = 1,
  kMethod = 2,
  kPayload = 3,
  kCreatedAt = 4,
  kRetryCount = 5,
  kMaxRetries = 6,
  kPriority = 7,
  kStatus = 8,
  kReserved9 = 9,  // never set; always stored empty
  kErrorMessage = 10,
  kReserved11 = 11,  // never set; always stored empty
  kTenantId = 12,
  kUserId = 13,
  kOfflineId = 14,
};
constexpr std::uint8_t kFieldCount = 15;

store::Value text(const QString& s) {
  return store::Value(s.toStdString());
}

// Null stands for an absent value, so no text and an empty text stay distinct when
// readOptionalText reads them back.
store::Value optionalText(const std::optional<QString>& s) {
  return s ? text(*s) : store::Value(nullptr);
}

// Lenient field reads: absent or of another type gives the default.
QString readText(const store::RecordFields& fields, std::uint8_t number) {
  const store::Value* v = fields.find(number);
  const auto* s = v ? v->getIf<std::string>() : nullptr;
  return s ? QString::fromStdString(*s) : QString();
}

std::optional<QString> readOptionalText(const store::RecordFields& fields, std::uint8_t number) {
  const store::Value* v = fields.find(number);
  const auto* s = v ? v->getIf<std::string>() : nullptr;
  if (!s) return std::nullopt;
  return QString::fromStdString(*s);
}

std::int64_t readInt(const store::RecordFields& fields, std::uint8_t number,
                     std::int64_t fallback) {
  const store::Value* v = fields.find(number);
  const auto* n = v ? v->getIf<std::int64_t>() : nullptr;
  return n ? *n : fallback;
}

}  // namespace

// id stands in for a record without a box key. recordsWaitingBehind compares its notPushed set
// with this key, so callers must fill that set with the same form.
QString SyncQueueRecord::mutationKey() const {
  if (const auto& k = key()) return QString::fromStdString(k->toString());
  return id;
}

// --- adapters ----------------------------------------------------------------------

SyncStatus SyncStatusAdapter::read(store::ValueReader& reader) const {
  const std::uint8_t b = reader.readByte();
  // Checked before the cast, so that no value outside the enumerators gets in: 3 becomes failed,
  // while 0 and 9 both become pending.
  return (b >= 1 && b <= 4) ? static_cast<SyncStatus>(b) : SyncStatus::pending;
}

void SyncStatusAdapter::write(store::ValueWriter& writer, const SyncStatus& status) const {
  writer.writeByte(static_cast<std::uint8_t>(status));
}

// Takes the whole record off the reader, then picks fields by number. entityName and recordId stay
// empty, which makes pushedEntityName and pushedRecordId fall back to the endpoint and the id.
std::shared_ptr<SyncQueueRecord> SyncQueueRecordAdapter::read(store::ValueReader& reader) const {
  const store::RecordFields fields = store::RecordFields::read(reader);
  auto r = std::make_shared<SyncQueueRecord>();
  r->id = readText(fields, kId);
  r->endpoint = readText(fields, kEndpoint);
  r->method = readText(fields, kMethod);
  r->payload = readText(fields, kPayload);
  if (const store::Value* v = fields.find(kCreatedAt)) {
    // Without a usable time createdAtUs stays 0, so the record counts as older than any write of
    // its priority made after 1970.
    if (const auto* t = v->getIf<store::DateTime>()) r->createdAtUs = t->microsecondsSinceEpoch;
  }
  r->retryCount = readInt(fields, kRetryCount, 0);
  r->maxRetries = readInt(fields, kMaxRetries, kDefaultMaxRetries);
  r->priority = readInt(fields, kPriority, 0);
  if (const store::Value* v = fields.find(kStatus)) {
    // The status is stored as an object with its own adapter, not as a plain number; in any other
    // form the record keeps pending.
    if (auto held = v->object<store::Held<SyncStatus>>()) r->status = held->value();
  }
  r->errorMessage = readOptionalText(fields, kErrorMessage);
  r->tenantId = readOptionalText(fields, kTenantId);
  r->userId = readOptionalText(fields, kUserId);
  r->offlineId = readOptionalText(fields, kOfflineId);
  return r;
}

void SyncQueueRecordAdapter::write(store::ValueWriter& writer, const SyncQueueRecord& r) const {
  // Stops the build when kFieldCount and the highest number drift apart (15 == 14 + 1). It does
  // not look at the list below, so a new field must be added there by hand.
  static_assert(kFieldCount == kOfflineId + 1);
  store::writeRecord(writer, {
                                 {kId, text(r.id)},
                                 {kEndpoint, text(r.endpoint)},
                                 {kMethod, text(r.method)},
                                 {kPayload, text(r.payload)},
                                 {kCreatedAt, store::DateTime{r.createdAtUs, true, false}},
                                 {kRetryCount, r.retryCount},
                                 {kMaxRetries, r.maxRetries},
                                 {kPriority, r.priority},
                                 {kStatus, store::Value::held(r.status)},
                                 {kReserved9, nullptr},
                                 {kErrorMessage, optionalText(r.errorMessage)},
                                 {kReserved11, nullptr},
                                 {kTenantId, optionalText(r.tenantId)},
                                 {kUserId, optionalText(r.userId)},
                                 {kOfflineId, optionalText(r.offlineId)},
                             });
}

// --- shared tables -------------------------------------------------------------------

namespace {

// The path segments of an endpoint (the query left out) and the words of
// each segment ("adhoc-charge" -> "adhoc", "charge"; "lab_orders" -> "lab",
// "orders").
struct EndpointWords {
  QStringList segments;
  std::vector<QStringList> words;  // per segment

  // Empty parts are dropped, so leading, trailing or doubled slashes leave no segment. words[i]
  // belongs to segments[i]: "reception/pos/adhoc-charge/" gives the words {reception}, {pos} and
  // {adhoc, charge}.
  explicit EndpointWords(const QString& endpoint) {
    const QString path = endpoint.section(u'?', 0, 0);
    segments = path.split(u'/', Qt::SkipEmptyParts);
    for (const QString& segment : segments) {
      QStringList parts;
      for (const QString& part : segment.split(u'-', Qt::SkipEmptyParts))
        parts += part.split(u'_', Qt::SkipEmptyParts);
      words.push_back(std::move(parts));
    }
  }

  // A needle of one word names a whole word, or its plural with "s" ("lab"
  // holds for "labs" and "lab_orders", not for "laboratory"); one with a "/"
  // names whole consecutive segments ("er/triage").
  bool has(QLatin1String needle) const {
    if (needle.contains(u'/')) {
      const QStringList wanted = QString(needle).split(u'/');
      for (qsizetype i = 0; i + wanted.size() <= segments.size(); ++i) {
        if (segments.mid(i, wanted.size()) == wanted) return true;
      }
      return false;
    }
    for (const QStringList& segmentWords : words) {
      for (const QString& word : segmentWords) {
        // For "lab", the word "labs" passes with 4 == 3 + 1 and "label" fails on its length. This
        // works one way: the needle "patients" does not hold for "patient".
        if (word == needle ||
            (word.size() == needle.size() + 1 && word.startsWith(needle) && word.endsWith(u's')))
          return true;
      }
    }
    return false;
  }
};

}  // namespace

QString entityForEndpoint(const QString& endpoint) {
  struct Rule {
    std::initializer_list<const char*> needles;
    const char* entity;
  };
  // Order matters: "chargemaster/update/procedure/" is a procedure.
  static const Rule rules[] = {
      {{"patients"}, "patient"},
      {{"appointments"}, "appointment"},
      {{"prescriptions", "prescription"}, "prescription"},
      {{"lab"}, "lab_order"},
      {{"radiology"}, "radiology_order"},
      {{"procedure"}, "treatment_procedure"},
      {{"er/triage", "triage"}, "emergency_triage"},
      {{"inpatient", "admit"}, "inpatient_admission"},
      {{"revenue", "charge", "pos"}, "revenue"},
      {{"expense"}, "expense"},
  };
  const EndpointWords words(endpoint);
  // The order of the rules outranks the order of words in the path: "lab/patients/5" is a patient,
  // because that rule is tried before the one for "lab".
  for (const Rule& rule : rules) {
    for (const char* needle : rule.needles) {
      if (words.has(QLatin1String(needle))) return QString::fromLatin1(rule.entity);
    }
  }
  return QStringLiteral("general");
}

QString operationForMethod(const QString& method) {
  const QString m = method.toUpper();
  if (m == u"PUT" || m == u"PATCH") return QStringLiteral("UPDATE");
  if (m == u"DELETE") return QStringLiteral("DELETE");
  return QStringLiteral("INSERT");
}

// entityForEndpoint yields neither "master_invoice" nor "invoice_item", so in conflictLogEntry
// those two count only when the record carries them as entityName. That name is not stored; after
// a restart the policy follows from the endpoint.
QString conflictPolicyFor(const QString& entityName) {
  const QString e = entityName.toLower();
  if (e == u"revenue" || e == u"expense" || e == u"master_invoice" || e == u"invoice_item")
    return QStringLiteral("APPEND_ONLY_IMMUTABLE_PRESERVE");
  if (e == u"lab_order" || e == u"radiology_order")
    return QStringLiteral("SERVER_POST_VERIFICATION_WINS");
  return QStringLiteral("CLIENT_LAST_WRITE_WINS");
}

bool compareOutboxRecords(const SyncQueueRecord& a, const SyncQueueRecord& b) {
  if (a.priority != b.priority) return a.priority > b.priority;
  return a.createdAtUs < b.createdAtUs;
}

namespace {

// The names other writes may use for the record `record` creates.
QStringList ownNames(const SyncQueueRecord& record, const Json& payload) {
  QStringList names;
  if (record.offlineId && !record.offlineId->isEmpty()) names << *record.offlineId;
  // recordId lives in memory only, so a record reloaded from disk is known by its offline id, or
  // by the patient id for a patient insert.
  if (!record.recordId.isEmpty() && record.recordId != record.id) names << record.recordId;
  // A patient insert ("sync/push/", the bare patient map) is named by its
  // patient id, which is not stored beside the record.
  if (pushedEndpoint(record) == u"sync/push/") {
    const QString patientId = textOr(payload, "patient_id");
    if (!patientId.isEmpty()) names << patientId;
  }
  names.removeDuplicates();
  return names;
}

// Goes through arrays and object values at any depth and passes over keys and numbers: {"a": ["x",
// {"b": "y"}], "n": 5} adds x and y.
void collectTexts(const Json& value, QSet<QString>& out) {
  if (value.is_string()) {
    out.insert(fromStd(value.get<std::string>()));
  } else if (value.is_structured()) {
    for (const Json& item : value) collectTexts(item, out);
  }
}

// The texts a write may name another record by: the text values of its
// payload and the segments of its endpoint.
QSet<QString> mentionedNames(const SyncQueueRecord& record, const Json& payload) {
  QSet<QString> names;
  collectTexts(payload, names);
  // Split before decoding, so an encoded slash stays inside its segment: "patients/a%2Fb" gives
  // "patients" and "a/b".
  for (const QString& segment : pushedEndpoint(record).split(u'/', Qt::SkipEmptyParts))
    names.insert(QUrl::fromPercentEncoding(segment.toUtf8()));
  return names;
}

// The rules of inPushOrder as edges over `records` (in compareOutboxRecords
// order): after[i] lists the records that go after record i.
struct PushEdges {
  std::vector<std::vector<std::size_t>> after;
  std::vector<int> waitsFor;  // how many records go before each
};

// Works in two passes: the first groups records by target and notes the names each one owns, the
// second looks up the names each write mentions. Expects the order of inRecordOrder, which settles
// ties in age.
PushEdges pushEdges(const std::vector<SyncQueueRecordPtr>& records) {
  const std::size_t n = records.size();
  std::vector<Json> payloads(n);
  // A payload that does not parse becomes null and holds no texts; the segments of its endpoint
  // still count as names.
  for (std::size_t i = 0; i < n; ++i)
    payloads[i] = tryParseJson(toStd(records[i]->payload)).value_or(Json());

  PushEdges edges{std::vector<std::vector<std::size_t>>(n), std::vector<int>(n, 0)};
  std::vector<QSet<std::size_t>> before(n);
  // Adds at most one edge per pair, so waitsFor[j] is the number of different records before j. A
  // record whose payload holds its own offline id names itself; that is skipped, or it would wait
  // for itself.
  const auto mustPrecede = [&](std::size_t i, std::size_t j) {
    if (i == j || before[j].contains(i)) return;
    before[j].insert(i);
    edges.after[i].push_back(j);
    ++edges.waitsFor[j];
  };

  // Writes to one endpoint, and writes of one offline id, by age.
  QHash<QString, std::vector<std::size_t>> sameTarget;
  QHash<QString, std::vector<std::size_t>> owners;
  for (std::size_t i = 0; i < n; ++i) {
    // The prefixes keep an endpoint and an offline id with the same text in separate groups.
    sameTarget[QStringLiteral("endpoint:") + pushedEndpoint(*records[i])].push_back(i);
    if (records[i]->offlineId && !records[i]->offlineId->isEmpty())
      sameTarget[QStringLiteral("offline:") + *records[i]->offlineId].push_back(i);
    for (const QString& name : ownNames(*records[i], payloads[i])) owners[name].push_back(i);
  }
  for (std::vector<std::size_t>& group : sameTarget) {
    // Age alone counts here. With priority 9 made at 200 (index 0) and priority 0 made at 100
    // (index 1), the group [0, 1] becomes [1, 0], and the edge makes the older write go first.
    std::stable_sort(group.begin(), group.end(), [&](std::size_t a, std::size_t b) {
      return records[a]->createdAtUs < records[b]->createdAtUs;
    });
    // Linking neighbours is enough, because the order carries through the chain: three writes need
    // two edges.
    for (std::size_t k = 1; k < group.size(); ++k) mustPrecede(group[k - 1], group[k]);
  }
  // A write after the records it names.
  for (std::size_t j = 0; j < n; ++j) {
    if (owners.isEmpty()) break;
    for (const QString& name : mentionedNames(*records[j], payloads[j])) {
      const auto it = owners.constFind(name);
      if (it == owners.cend()) continue;
      for (const std::size_t i : *it) mustPrecede(i, j);
    }
  }
  return edges;
}

std::vector<SyncQueueRecordPtr> inRecordOrder(std::vector<SyncQueueRecordPtr> records) {
  std::stable_sort(records.begin(), records.end(),
                   [](const SyncQueueRecordPtr& a, const SyncQueueRecordPtr& b) {
                     return compareOutboxRecords(*a, *b);
                   });
  return records;
}

}  // namespace

// Picks the smallest ready index at each step, which is the most urgent record because the list is
// sorted. Example: an admission of priority 5 (index 0) names a patient whose insert has priority
// 0 (index 1). waitsFor is [1, 0], so the insert goes first, and that brings the admission down to
// 0 and makes it ready.
std::vector<SyncQueueRecordPtr> inPushOrder(std::vector<SyncQueueRecordPtr> records) {
  records = inRecordOrder(std::move(records));
  const std::size_t n = records.size();
  PushEdges edges = pushEdges(records);
  std::vector<std::vector<std::size_t>>& after = edges.after;
  std::vector<int>& waitsFor = edges.waitsFor;

  // The first ready record in compareOutboxRecords order; when none is ready
  // (writes that name each other), the first one left.
  std::vector<SyncQueueRecordPtr> ordered;
  ordered.reserve(n);
  std::vector<bool> sent(n, false);
  // Smallest index on top. The order in which the hash containers gave the edges therefore does
  // not affect the result.
  std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> ready;
  for (std::size_t i = 0; i < n; ++i)
    if (waitsFor[i] == 0) ready.push(i);
  std::size_t firstLeft = 0;
  while (ordered.size() < n) {
    std::size_t next;
    if (!ready.empty()) {
      next = ready.top();
      ready.pop();
      if (sent[next]) continue;
    } else {
      while (sent[firstLeft]) ++firstLeft;
      next = firstLeft;
    }
    sent[next] = true;
    ordered.push_back(records[next]);
    for (const std::size_t j : after[next]) {
      // A record sent to break a cycle can still have edges leading to it; the check keeps it from
      // being queued again. When two writes name each other, waitsFor is [1, 1]: index 0 is
      // forced, index 1 becomes ready, and its edge back to 0 is ignored.
      if (!sent[j] && --waitsFor[j] == 0) ready.push(j);
    }
  }
  return ordered;
}

// Returns the notPushed keys found in the records, plus the keys of everything that must follow
// them, directly or through others. If B waits for A and C for B, holding back A gives A, B and C.
// Keys that match no record are ignored.
QSet<QString> recordsWaitingBehind(std::vector<SyncQueueRecordPtr> records,
                                   const QSet<QString>& notPushed) {
  QSet<QString> waiting;
  if (notPushed.isEmpty()) return waiting;
  records = inRecordOrder(std::move(records));
  const PushEdges edges = pushEdges(records);
  std::vector<std::size_t> next;
  std::vector<bool> seen(records.size(), false);
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (notPushed.contains(records[i]->mutationKey())) {
      seen[i] = true;
      next.push_back(i);
    }
  }
  while (!next.empty()) {
    const std::size_t i = next.back();
    next.pop_back();
    waiting.insert(records[i]->mutationKey());
    for (const std::size_t j : edges.after[i]) {
      // Marked when added, not when handled, so a record behind several others, or in a cycle, is
      // visited once.
      if (!seen[j]) {
        seen[j] = true;
        next.push_back(j);
      }
    }
  }
  return waiting;
}

QString pushedEntityName(const SyncQueueRecord& record) {
  return record.entityName.isEmpty() ? entityForEndpoint(record.endpoint) : record.entityName;
}

QString pushedRecordId(const SyncQueueRecord& record) {
  return record.recordId.isEmpty() ? record.id : record.recordId;
}

// pushEdges groups writes by this form, so "/patients/" and "patients/" are one target, while a
// different trailing slash or query makes another.
QString pushedEndpoint(const SyncQueueRecord& record) {
  QString endpoint = record.endpoint;
  while (endpoint.startsWith(u'/')) endpoint.remove(0, 1);
  return endpoint;
}

QString isoUtc(std::int64_t us) {
  std::int64_t ms = us / 1000;
  std::int64_t sub = us % 1000;
  // Division rounds toward zero, so a time before the epoch leaves a negative rest. For -1 the
  // parts 0 and -1 become -1 ms and 999 us, giving "1969-12-31T23:59:59.999999Z".
  if (sub < 0) {
    sub += 1000;
    --ms;
  }
  QString out = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc())
                    .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
  if (sub != 0) out += QStringLiteral("%1").arg(sub, 3, 10, QLatin1Char('0'));
  return out + u'Z';
}

// The entity is worked out once, so the logged name and the policy agree. The client payload goes
// in as text, so one that is not valid JSON is still logged; the server's response stays a JSON
// value.
Json conflictLogEntry(const SyncQueueRecord& record, const Json& serverResponse,
                      std::int64_t resolvedAtUs) {
  const QString entity = pushedEntityName(record);
  Json entry = Json::object();
  entry["mutation_id"] = toStd(record.id);
  entry["entity_name"] = toStd(entity);
  entry["record_id"] = toStd(pushedRecordId(record));
  entry["operation"] = toStd(operationForMethod(record.method));
  entry["client_timestamp"] = toStd(isoUtc(record.createdAtUs));
  entry["client_payload"] = toStd(record.payload);
  entry["server_response"] = serverResponse;
  entry["resolved_at"] = toStd(isoUtc(resolvedAtUs));
  entry["resolution_policy"] = toStd(conflictPolicyFor(entity));
  return entry;
}

// Keeps endpoint and method as stored, leading slash included. "timestamp" is when the write was
// made, "quarantined_at" the moment the caller passes in.
Json deadLetterEntry(const SyncQueueRecord& record, const QString& reason,
                     std::int64_t quarantinedAtUs) {
  Json entry = Json::object();
  entry["id"] = toStd(record.id);
  entry["endpoint"] = toStd(record.endpoint);
  entry["method"] = toStd(record.method);
  entry["entity_name"] = toStd(pushedEntityName(record));
  entry["record_id"] = toStd(pushedRecordId(record));
  entry["payload"] = toStd(record.payload);
  entry["error_reason"] = toStd(reason);
  entry["timestamp"] = toStd(isoUtc(record.createdAtUs));
  entry["quarantined_at"] = toStd(isoUtc(quarantinedAtUs));
  entry["retry_count"] = record.retryCount;
  return entry;
}

}  // namespace hc
