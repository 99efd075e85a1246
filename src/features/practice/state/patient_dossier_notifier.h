#pragma once
// The dossier of one patient: one notifier per patient id, shared by the
// dossier screen and the directory's preview.
//
//   PatientDossierNotifier& dossier = patientDossierProvider().watch(patientId, this);
//   connect(&dossier, &PatientDossierNotifier::stateChanged, this, &Screen::render);
//
// The holder creates the notifier on the first watch of an id and starts its
// one load at once; nothing else loads. It releases the notifier once no
// screen watches that id, so the next visit loads again (a failed load
// recovers then). States: loading (no dossier) -> loaded (the dossier) or
// failed (the error text). Main thread only.

#include "core/notifier_holders.h"
#include "features/practice/data/patient_dossier.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace hc {

class ApiClient;

struct PatientDossierState {
  bool isLoading = false;
  std::optional<PatientDossier> dossier;  // absent until a load succeeds
  std::optional<QString> error;           // absent unless the last load failed

  // The loading flag always; the dossier stays unless a new one is given;
  // the error text is dropped unless a new one is given.
  PatientDossierState copyWith(bool loading, std::optional<PatientDossier> newDossier = {},
                               std::optional<QString> newError = {}) const;

  bool operator==(const PatientDossierState&) const = default;
};

class PatientDossierNotifier : public QObject {
  Q_OBJECT
 public:
  // Starts loading (flag on, nothing loaded); call load().
  PatientDossierNotifier(QString patientId, std::shared_ptr<ApiClient> client,
                         QObject* parent = nullptr);

  const PatientDossierState& state() const { return state_; }
  const QString& patientId() const { return patientId_; }
  bool isResetting() const { return resetting_; }

  // GET "patients/<id>/" (fetchPatientDossier): a "data" map read with
  // PatientDossier::fromJson becomes the dossier, whatever the reply's
  // "status" says. Any failure (no connection, an error status, "data"
  // missing, null or unreadable) sets the error text, the shared failure
  // text in Arabic, and keeps the dossier. Never throws.
  QCoro::Task<> load();

  // Has the server draw new portal credentials (postPortalPasswordReset)
  // and opens the reply's "wa_url", the messaging link that carries them to
  // the patient, through openExternalUrl; the link is never logged. A
  // successful reply without "data" or without "wa_url" does nothing; a
  // reply whose "status" is not "success" is a failure told in the server's
  // words. Answers the floating message a failure calls for ("Error
  // resetting password: " and the server's message or the shared failure
  // text in Arabic), else none. One reset at a time: while one
  // runs (resettingChanged), another call answers none at once. Never
  // throws; the state is not touched.
  QCoro::Task<std::optional<QString>> resetPortalCredentials();

  static const QString& resetFailurePrefix();

 Q_SIGNALS:
  void stateChanged(const hc::PatientDossierState& state);
  void resettingChanged(bool resetting);

 private:
  void setState(PatientDossierState next);
  void setResetting(bool resetting);

  QString patientId_;
  std::shared_ptr<ApiClient> client_;
  PatientDossierState state_;
  bool resetting_ = false;
};

// One notifier per patient id text (the route parameter, the preview's
// "patient_id"), over the service locator's ApiClient; created with its load
// started, released on the turn after the last watcher went.
KeyedNotifierHolder<QString, PatientDossierNotifier>& patientDossierProvider();

}  // namespace hc
