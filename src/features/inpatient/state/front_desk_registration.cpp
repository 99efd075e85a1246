#include "features/inpatient/state/front_desk_registration.h"

#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/notifier_holders.h"
#include "core/offline/patient_local_repository.h"
#include "core/service_locator.h"

#include <QPointer>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// The desk's row of a patient: the record's keys, with "id" beside
// "patient_id".
Json frontDeskRow(const PatientRecord& patient) {
  Json row = patientToJson(patient);
  row["id"] = toStd(patient.patientId);
  return row;
}

}  // namespace

LocalFrontDeskRegistration::LocalFrontDeskRegistration(
    std::shared_ptr<PatientLocalRepository> patients, QObject* parent)
    : FrontDeskRegistration(parent), patients_(std::move(patients)) {}

QCoro::Task<> LocalFrontDeskRegistration::registerPatient(Json patient) {
  QPointer<LocalFrontDeskRegistration> self(this);
  loading_ = true;
  error_.clear();
  Q_EMIT changed();

  PatientRecord draft;
  draft.fullName = textOr(patient, "full_name");
  draft.phone = textOr(patient, "phone");
  draft.gender = textOr(patient, "gender", u"M"_s);
  if (const auto age = readWholeNumber(member(patient, "age"))) draft.age = static_cast<int>(*age);
  draft.nationalId = optionalText(patient, "national_id");
  draft.address = optionalText(patient, "address");
  draft.governorate = optionalText(patient, "governorate");

  const std::shared_ptr<PatientLocalRepository> patients = patients_;
  std::exception_ptr failure;
  PatientRecord saved;
  try {
    saved = co_await patients->registerPatient(std::move(draft));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    error_ = netErrorMessage(failure, isArabicUi());
  } else {
    results_.insert(results_.begin(), frontDeskRow(saved));
  }
  loading_ = false;
  Q_EMIT changed();
}

QCoro::Task<> LocalFrontDeskRegistration::searchPatients(QString query) {
  const QString trimmed = query.trimmed();
  if (trimmed.size() < 2) {
    results_.clear();
    Q_EMIT changed();
    co_return;
  }
  try {
    std::vector<Json> rows;
    for (const PatientRecord& patient : patients_->searchLocal(trimmed)) {
      rows.push_back(frontDeskRow(patient));
    }
    results_ = std::move(rows);
    error_.clear();
  } catch (...) {
    // The results stay as they were.
  }
  Q_EMIT changed();
}

FrontDeskRegistration& frontDeskRegistration() {
  static LifelongNotifierHolder<FrontDeskRegistration> holder(
      []() -> std::unique_ptr<FrontDeskRegistration> {
        return std::make_unique<LocalFrontDeskRegistration>(
            serviceLocator().get<PatientLocalRepository>());
      });
  return holder.get();
}

}  // namespace hc
