/*
 * Loads one patient's dossier and resets that patient's portal credentials, with separate progress
 * for each. The load reports through the state and its signal, keeping the last good dossier when
 * a later load fails. The reset leaves that state alone: it raises a flag of its own and hands its
 * outcome to the caller, as a text when it failed. Both catch what is thrown, malformed replies
 * included, and deal with it after the try block.
 */
#include "features/practice/state/patient_dossier_notifier.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/errors.h"
#include "core/network/api_client.h"
#include "core/network/error_kinds.h"
#include "core/service_locator.h"
#include "shell/widgets/launchers.h"

#include <QPointer>

namespace hc {

using namespace Qt::StringLiterals;

PatientDossierState PatientDossierState::copyWith(bool loading,
                                                  std::optional<PatientDossier> newDossier,
                                                  std::optional<QString> newError) const {
  // Starts from a blank state, not a copy, so an earlier error disappears unless a new one is
  // passed, while the dossier is carried over. copyWith(true) thus shows loading over the old
  // dossier with no error.
  PatientDossierState next;
  next.isLoading = loading;
  next.dossier = newDossier ? std::move(newDossier) : dossier;
  next.error = std::move(newError);
  return next;
}

PatientDossierNotifier::PatientDossierNotifier(QString patientId, std::shared_ptr<ApiClient> client,
                                               QObject* parent)
    : QObject(parent), patientId_(std::move(patientId)), client_(std::move(client)) {
  // Set before load() is called, so a state read early says loading and not an empty dossier.
  state_.isLoading = true;
}

const QString& PatientDossierNotifier::resetFailurePrefix() {
  static const QString prefix = u"Error resetting password: "_s;
  return prefix;
}

void PatientDossierNotifier::setState(PatientDossierState next) {
  state_ = std::move(next);
  Q_EMIT stateChanged(state_);
}

void PatientDossierNotifier::setResetting(bool resetting) {
  // Signals real changes only; setting the same value again is silent.
  if (resetting_ == resetting) return;
  resetting_ = resetting;
  Q_EMIT resettingChanged(resetting_);
}

QCoro::Task<> PatientDossierNotifier::load() {
  QPointer<PatientDossierNotifier> self(this);
  setState(state_.copyWith(true));
  std::exception_ptr failure;
  try {
    const ApiResponse<Json> response = co_await fetchPatientDossier(client_, patientId_);
    // Tested before setState touches the object. The coroutine may end inside the try, as nothing
    // has failed yet.
    if (!self) co_return;
    // Thrown into the catch below, so a reply of the wrong shape ends like a failed request.
    if (!response.data.is_object()) throw FormatError("The dossier reply holds no patient map.");
    PatientDossier dossier = PatientDossier::fromJson(response.data);
    setState(state_.copyWith(false, std::move(dossier)));
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  logWarning(u"[PatientDossierNotifier] The dossier did not load"_s, failure);
  // Passing no dossier keeps the one loaded earlier beside the error text.
  setState(state_.copyWith(false, std::nullopt, netErrorMessage(failure)));
}

QCoro::Task<std::optional<QString>> PatientDossierNotifier::resetPortalCredentials() {
  // A second call during a reset posts nothing and answers none, just as a finished reset does;
  // resettingChanged is what shows that one is running.
  if (resetting_) co_return std::nullopt;
  QPointer<PatientDossierNotifier> self(this);
  setResetting(true);
  std::exception_ptr failure;
  // Held by the coroutine and not by the notifier, so it can still be opened after the notifier
  // has gone.
  QString link;
  try {
    const ApiResponse<Json> response = co_await postPortalPasswordReset(client_, patientId_);
    // A refusal is not a reset: it is told in the server's words.
    if (!response.isSuccess()) {
      // The throw puts a refusal on the same path as a network failure; a blank message is
      // replaced by a general text.
      throw ApiReplyError(response.message.trimmed().isEmpty() ? u"API Error"_s : response.message,
                          nullptr);
    }
    const Json& data = response.data;
    // Null data, or a null "wa_url", is a reset without a link: link stays empty and nothing is
    // opened. A value of the wrong type is a failure instead.
    if (!data.is_null()) {
      if (!data.is_object()) throw FormatError("The reset reply's data is not a map.");
      const Json& address = member(data, "wa_url");
      if (!address.is_null()) {
        if (!address.is_string()) throw FormatError("The reset reply's link is not a text.");
        link = textFormQ(address);
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // Lowered on success and failure alike, before either is handled, or further resets would be
  // turned away. The steps below run even when the notifier is gone, so the caller still gets an
  // answer.
  if (self) setResetting(false);
  if (failure) {
    logWarning(u"[PatientDossierNotifier] The portal credential reset failed"_s, failure);
    co_return resetFailurePrefix() + netErrorMessage(failure);
  }
  // The reset is already done by now; what openExternalUrl answers is not looked at.
  if (!link.isEmpty()) co_await openExternalUrl(link);
  co_return std::nullopt;
}

KeyedNotifierHolder<QString, PatientDossierNotifier>& patientDossierProvider() {
  // Runs for an id whose notifier has to be built, and returns it with its load already under way.
  static KeyedNotifierHolder<QString, PatientDossierNotifier> holder([](const QString& id) {
    auto notifier = std::make_unique<PatientDossierNotifier>(id, serviceLocator().get<ApiClient>());
    fireAndForget(notifier->load());
    return notifier;
  });
  return holder;
}

}  // namespace hc
