#pragma once
// What quick admission asks of the front desk for a patient who is not
// registered yet: register the patient, search the local patients, and the
// desk's busy flag, search results and error text.
//
// In the application the front desk's own notifier answers them
// (ReceptionFrontDeskRegistration over receptionProvider(): the patient is
// stored on this machine first, then queued for the server). Tests pass a
// double.
//
// The desk never tells its caller which patient a registration created: a
// registration that worked puts the new patient at the head of
// searchResults(), and one that failed leaves searchResults() as it was and
// sets errorText(). Main thread only.

#include "core/json.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <vector>

namespace hc {

class ReceptionNotifier;

class FrontDeskRegistration : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // True while a registration runs.
  virtual bool isLoading() const = 0;
  // Patient maps ("id", "patient_id", "full_name", "phone", "gender" at least).
  virtual std::vector<Json> searchResults() const = 0;
  // The last failure's text; empty when the last operation worked.
  virtual QString errorText() const = 0;

  // Registers {"full_name", "phone", "gender" ("M" when missing), and
  // optionally "age", "national_id", "address", "governorate"}. Never throws.
  virtual QCoro::Task<> registerPatient(Json patient) = 0;
  // The local patients whose name, phone or national number contains the
  // trimmed query (ignoring case); none for a query under two characters.
  // Never throws.
  virtual QCoro::Task<> searchPatients(QString query) = 0;

 Q_SIGNALS:
  // Fires after every change of the busy flag, the results or the error.
  void changed();
};

// The registration of the front desk's notifier (reception's state).
class ReceptionFrontDeskRegistration final : public FrontDeskRegistration {
  Q_OBJECT
 public:
  explicit ReceptionFrontDeskRegistration(ReceptionNotifier& desk, QObject* parent = nullptr);

  bool isLoading() const override;
  std::vector<Json> searchResults() const override;
  QString errorText() const override { return error_; }
  QCoro::Task<> registerPatient(Json patient) override;
  QCoro::Task<> searchPatients(QString query) override;

 private:
  QPointer<ReceptionNotifier> desk_;
  // The message of the last registration the desk did not keep.
  QString error_;
};

// The front desk of the application (created on first use; lives until the
// application ends).
FrontDeskRegistration& frontDeskRegistration();

namespace testing {
// Tests only: deletes the application's front desk (it holds the reception
// notifier of the test that made it); the next call makes a new one.
void releaseFrontDeskRegistration();
}  // namespace testing

}  // namespace hc
