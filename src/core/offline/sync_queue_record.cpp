#include "core/offline/sync_queue_record.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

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

QString SyncQueueRecord::mutationKey() const {
  if (const auto& k = key()) return QString::fromStdString(k->toString());
  return id;
}

// --- adapters ----------------------------------------------------------------------

SyncStatus SyncStatusAdapter::read(store::ValueReader& reader) const {
  const std::uint8_t b = reader.readByte();
  return (b >= 1 && b <= 4) ? static_cast<SyncStatus>(b) : SyncStatus::pending;
}

void SyncStatusAdapter::write(store::ValueWriter& writer, const SyncStatus& status) const {
  writer.writeByte(static_cast<std::uint8_t>(status));
}

std::shared_ptr<SyncQueueRecord> SyncQueueRecordAdapter::read(store::ValueReader& reader) const {
  const store::RecordFields fields = store::RecordFields::read(reader);
  auto r = std::make_shared<SyncQueueRecord>();
  r->id = readText(fields, kId);
  r->endpoint = readText(fields, kEndpoint);
  r->method = readText(fields, kMethod);
  r->payload = readText(fields, kPayload);
  if (const store::Value* v = fields.find(kCreatedAt)) {
    if (const auto* t = v->getIf<store::DateTime>()) r->createdAtUs = t->microsecondsSinceEpoch;
  }
  r->retryCount = readInt(fields, kRetryCount, 0);
  r->maxRetries = readInt(fields, kMaxRetries, kDefaultMaxRetries);
  r->priority = readInt(fields, kPriority, 0);
  if (const store::Value* v = fields.find(kStatus)) {
    if (auto held = v->object<store::Held<SyncStatus>>()) r->status = held->value();
  }
  r->errorMessage = readOptionalText(fields, kErrorMessage);
  r->tenantId = readOptionalText(fields, kTenantId);
  r->userId = readOptionalText(fields, kUserId);
  r->offlineId = readOptionalText(fields, kOfflineId);
  return r;
}

void SyncQueueRecordAdapter::write(store::ValueWriter& writer, const SyncQueueRecord& r) const {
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
        if (word == needle || (word.size() == needle.size() + 1 && word.startsWith(needle) &&
                               word.endsWith(u's')))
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

QString pushedEntityName(const SyncQueueRecord& record) {
  return record.entityName.isEmpty() ? entityForEndpoint(record.endpoint) : record.entityName;
}

QString pushedRecordId(const SyncQueueRecord& record) {
  return record.recordId.isEmpty() ? record.id : record.recordId;
}

QString pushedEndpoint(const SyncQueueRecord& record) {
  QString endpoint = record.endpoint;
  while (endpoint.startsWith(u'/')) endpoint.remove(0, 1);
  return endpoint;
}

QString isoUtc(std::int64_t us) {
  std::int64_t ms = us / 1000;
  std::int64_t sub = us % 1000;
  if (sub < 0) {
    sub += 1000;
    --ms;
  }
  QString out = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc())
                    .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
  if (sub != 0) out += QStringLiteral("%1").arg(sub, 3, 10, QLatin1Char('0'));
  return out + u'Z';
}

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
