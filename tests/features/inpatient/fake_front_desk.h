#pragma once
// A front desk over an in-memory patient list, for quick admission.
//
//   test::FakeFrontDesk desk;
//   desk.store.push_back(patientRow("p-1", "Ahmed", "777"));   // already registered
//   desk.gate.close();            // registrations wait until gate.open()
//   desk.failRegistration = true; // the next registrations fail

#include "features/inpatient/state/front_desk_registration.h"

#include "support/gate.h"

#include <QStringList>

namespace hc::test {

class FakeFrontDesk final : public FrontDeskRegistration {
 public:
  static Json patientRow(const QString& id, const QString& name, const QString& phone) {
    return Json{{"id", toStd(id)},
                {"patient_id", toStd(id)},
                {"full_name", toStd(name)},
                {"phone", toStd(phone)},
                {"gender", "M"}};
  }

  bool isLoading() const override { return loading; }
  std::vector<Json> searchResults() const override { return results; }
  QString errorText() const override { return error; }

  QCoro::Task<> registerPatient(Json patient) override {
    registered.push_back(patient);
    loading = true;
    error.clear();
    Q_EMIT changed();
    co_await gate.wait();
    if (failRegistration) {
      error = QStringLiteral("Phone already in use");
    } else {
      const QString id = QStringLiteral("new-%1").arg(registered.size());
      Json row = patientRow(id, textOr(patient, "full_name"), textOr(patient, "phone"));
      row["gender"] = patient.value("gender", "M");
      store.push_back(row);
      results.insert(results.begin(), row);
    }
    loading = false;
    Q_EMIT changed();
  }

  QCoro::Task<> searchPatients(QString query) override {
    searches << query;
    results.clear();
    for (const Json& patient : store) {
      if (textOr(patient, "phone").contains(query.trimmed())) results.push_back(patient);
    }
    Q_EMIT changed();
    co_return;
  }

  // Local patients, in the store's order.
  std::vector<Json> store;
  std::vector<Json> results;
  QString error;
  bool loading = false;
  bool failRegistration = false;
  Gate gate;
  // What registerPatient was given, and the queries asked.
  std::vector<Json> registered;
  QStringList searches;
};

}  // namespace hc::test
