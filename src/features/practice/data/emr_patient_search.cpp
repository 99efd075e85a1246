// The practice's patient search: the server first, the cached patient list
// of "emr_offline_cache" when the server cannot answer.

#include "core/app_logger.h"
#include "core/background_work.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "features/practice/data/offline_doctor_emr_repository.h"

#include <chrono>
#include <string>
#include <unordered_set>

namespace hc {

namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

const QString kPatientSearchPath = u"patients/search/"_s;
const QString kCachedPatientsKey = u"patients"_s;

// A patient's key: "patient_id", else "id" (null when neither).
const Json& searchKeyOf(const Json& patient) {
  const Json& id = member(patient, "patient_id");
  return id.is_null() ? member(patient, "id") : id;
}

Json cachedPatients(const JsonBox& box) {
  Json list = box.get(kCachedPatientsKey, Json::array());
  return list.is_array() ? list : Json::array();
}

// The rows of a search reply: "data" when a list, else its "results" list.
Json searchRowsOf(const Json& body) {
  const Json& data = member(body, "data");
  if (data.is_array()) return data;
  const Json& results = member(data, "results");
  return results.is_array() ? results : Json::array();
}

QString lowerTextOf(const Json& value) {
  return value.is_null() ? QString() : textFormQ(value).toLower();
}

void addSearchFilter(QueryParams& query, const char* name, const std::optional<QString>& value) {
  if (value && !value->isEmpty()) query.emplace_back(QString::fromLatin1(name), *value);
}

// The cached list searched as the server would have been.
std::vector<PatientRecord> searchCachedPatients(const Json& patients, const QString& query,
                                                const std::optional<QString>& gender) {
  const QString needle = query.trimmed().toLower();
  QString digits;
  for (const QChar c : needle) {
    if (c >= u'0' && c <= u'9') digits.append(c);
  }
  std::vector<PatientRecord> found;
  for (const Json& patient : patients) {
    if (!patient.is_object()) continue;
    const QString name = lowerTextOf(member(patient, "full_name"));
    const QString phone = lowerTextOf(member(patient, "phone"));
    const QString key = lowerTextOf(searchKeyOf(patient));
    const bool textMatch =
        needle.isEmpty() || name.contains(needle) || phone.contains(needle) || key.contains(needle);
    const bool digitMatch = !digits.isEmpty() && phone.contains(digits);
    if (!textMatch && !digitMatch) continue;
    if (gender && !gender->isEmpty() && textOr(patient, "gender") != *gender) continue;
    found.push_back(patientFromJson(patient));
  }
  return found;
}

// The patients of a search reply and the cached list with them: the reply's
// rows first, newest (last) first, each in place of the cached rows with its
// key; nothing to store when the reply holds no patient. Touches nothing but
// its arguments (it may run on a pool thread).
struct SearchAnswer {
  std::vector<PatientRecord> found;
  std::optional<Json> cache;
};

SearchAnswer answerOf(const Json& body, Json cached) {
  SearchAnswer answer;
  const Json rows = searchRowsOf(body);
  answer.found.reserve(rows.size());
  for (const Json& row : rows) {
    if (row.is_object()) answer.found.push_back(patientFromJson(row));
  }
  if (answer.found.empty()) return answer;
  // The reply's keys as text: one pass over the cached list, however long
  // both are.
  std::unordered_set<std::string> keys;
  Json merged = Json::array();
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    if (!row->is_object()) continue;
    const Json& key = searchKeyOf(*row);
    if (!key.is_null() && !keys.insert(key.dump()).second) continue;
    merged.push_back(*row);
  }
  for (Json& entry : cached) {
    const Json& key = searchKeyOf(entry);
    if (key.is_null() || !keys.contains(key.dump())) merged.push_back(std::move(entry));
  }
  answer.cache = std::move(merged);
  return answer;
}

std::size_t searchRowCount(const Json& body) {
  const Json& data = member(body, "data");
  if (data.is_array()) return data.size();
  const Json& results = member(data, "results");
  return results.is_array() ? results.size() : 0;
}

}  // namespace

QCoro::Task<std::vector<PatientRecord>> OfflineDoctorEmrRepository::searchPatients(
    QString query, PatientSearchFilters filters) {
  JsonBox box = cache();
  const quint64 search = ++patientSearches_;
  QueryParams params{{u"q"_s, query.trimmed()}};
  addSearchFilter(params, "gender", filters.gender);
  addSearchFilter(params, "governorate", filters.governorate);
  addSearchFilter(params, "has_chronic", filters.hasChronic);
  addSearchFilter(params, "visit_status", filters.visitStatus);

  try {
    RequestOptions options{.headers = {}, .sendTimeout = 2s, .receiveTimeout = 2s};
    const std::shared_ptr<ApiClient> client = deps_.channel.client;
    const ApiReply reply =
        co_await client->get(kPatientSearchPath, std::move(params), std::move(options));
    // A long reply is read on the thread pool, so the screen goes on painting.
    const std::size_t rows = searchRowCount(reply.body);
    Json cached = Json::array();
    if (rows > 0) cached = cachedPatients(box);
    SearchAnswer answer = co_await offMainThreadIf(
        rows >= kManyRows, [&reply, &cached] { return answerOf(reply.body, std::move(cached)); });
    // Only the newest search writes the list: an older answer is older news.
    if (answer.cache && search == patientSearches_) box.put(kCachedPatientsKey, *answer.cache);
    std::vector<PatientRecord> results = std::move(answer.found);
    co_return results;
  } catch (...) {
    logInfo(u"Patient search answered from the cached list: "_s +
            QString::fromStdString(errorText(std::current_exception())));
  }
  Json cached = cachedPatients(box);
  std::vector<PatientRecord> found = co_await offMainThreadIf(
      cached.size() >= kManyRows,
      [&cached, &query, &filters] { return searchCachedPatients(cached, query, filters.gender); });
  co_return found;
}

}  // namespace hc
