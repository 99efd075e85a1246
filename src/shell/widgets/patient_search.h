#pragma once
// The server search behind the patient picker field, and the texts its rows
// show.
//
// PatientSearchSource is what PatientSearchField asks; ApiPatientSearchSource
// sends GET "patients/search/" with the query parameter "q" through the
// shared server client. Tests give the field their own source.

#include "core/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace hc {

class ApiClient;

class PatientSearchSource {
 public:
  virtual ~PatientSearchSource() = default;
  // The reply body of a search for `query`. Throws on failure.
  virtual QCoro::Task<Json> searchPatients(QString query) = 0;
};

// GET "patients/search/?q=<query>" on `client`, which must outlive every
// search started on it.
class ApiPatientSearchSource final : public PatientSearchSource {
 public:
  explicit ApiPatientSearchSource(std::shared_ptr<ApiClient> client);
  QCoro::Task<Json> searchPatients(QString query) override;

 private:
  std::shared_ptr<ApiClient> client_;
};

// The patients of a search reply body: "data" when it is a list, "data"."results"
// when that is a list, nothing otherwise. Elements that are not objects are
// left out.
std::vector<Json> patientSuggestionsFromReply(const Json& body);

// Row texts of a patient map.
// "full_name", or "Patient" when it is absent or empty.
QString patientTitle(const Json& patient);
// The first letter of "full_name" in capitals, "P" without a name.
QString patientInitial(const Json& patient);
// phone + " • " + gender ("gender_display", else "gender") + " " + "(<age> yrs)"
// when "age" is present and not empty.
QString patientSubtitle(const Json& patient);
// "patient_id", else "id", cut to its first 8 characters.
QString shortPatientId(const Json& patient);

}  // namespace hc
