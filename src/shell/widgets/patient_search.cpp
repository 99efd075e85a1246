/*
 * Asks the server for patients and turns the JSON reply into patient objects and display texts. A
 * search hands back the whole reply body; patientSuggestionsFromReply takes the patients out of
 * it, and each text function then works on one of them.
 */
#include "shell/widgets/patient_search.h"

#include "core/network/api_client.h"

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// The text of a present, non-null, non-empty member.
QString presentText(const Json& patient, std::string_view key) {
  // Trimming only decides whether there is any text; what is returned keeps its outer spaces, and
  // a text of spaces alone counts as absent.
  return textOr(patient, key).trimmed().isEmpty() ? QString() : textOr(patient, key);
}

}  // namespace

ApiPatientSearchSource::ApiPatientSearchSource(std::shared_ptr<ApiClient> client)
    : client_(std::move(client)) {}

QCoro::Task<Json> ApiPatientSearchSource::searchPatients(QString query) {
  // This share is held by the coroutine itself, so the client survives even if the source is
  // destroyed while the request is running.
  std::shared_ptr<ApiClient> client = client_;  // alive until the reply is in
  QueryParams params;
  params.emplace_back(u"q"_s, query);
  ApiReply reply = co_await client->get(u"patients/search/"_s, std::move(params));
  co_return std::move(reply.body);
}

std::vector<Json> patientSuggestionsFromReply(const Json& body) {
  const Json& data = member(body, "data");
  const Json* list = nullptr;
  if (data.is_array()) {
    list = &data;
  } else if (const Json& results = member(data, "results"); results.is_array()) {
    list = &results;
  }
  std::vector<Json> patients;
  if (!list) return patients;
  for (const Json& element : *list) {
    if (element.is_object()) patients.push_back(element);
  }
  return patients;
}

QString patientTitle(const Json& patient) {
  const QString name = presentText(patient, "full_name");
  return name.isEmpty() ? u"Patient"_s : name;
}

QString patientInitial(const Json& patient) {
  // Trimmed here because presentText keeps outer spaces: " sara" gives "S", not a space.
  const QString name = presentText(patient, "full_name").trimmed();
  return name.isEmpty() ? u"P"_s : name.left(1).toUpper();
}

QString patientSubtitle(const Json& patient) {
  QString gender = presentText(patient, "gender_display");
  if (gender.isEmpty()) gender = presentText(patient, "gender");
  // With phone "777", gender "Female" and age "30" the result is "777 • Female (30 yrs)".
  QString subtitle = textOr(patient, "phone") + u" • "_s + gender + u' ';
  const QString age = presentText(patient, "age");
  if (!age.isEmpty()) subtitle += u'(' + age + u" yrs)"_s;
  return subtitle;
}

QString shortPatientId(const Json& patient) {
  QString id = presentText(patient, "patient_id");
  if (id.isEmpty()) id = textOr(patient, "id");
  return id.left(8);
}

}  // namespace hc
