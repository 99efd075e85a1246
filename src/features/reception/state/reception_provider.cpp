/*
 * Keeps the application's one front-desk notifier, building it through a factory on demand and
 * handing it to the application object as its parent. The QPointer turns null when that parent
 * deletes it first.
 */
#include "features/reception/state/reception_provider.h"

#include "core/errors.h"
#include "core/offline/patient_local_repository.h"
#include "core/service_locator.h"
#include "core/session_manager.h"
#include "features/reception/data/reception_repository.h"
#include "features/reception/state/reception_notifier.h"

#include <QCoreApplication>

namespace hc {

ReceptionProvider::ReceptionProvider(Factory factory) : factory_(std::move(factory)) {}

ReceptionProvider::~ReceptionProvider() {
  // Null when the application object has already deleted the notifier, and deleting null does
  // nothing.
  delete notifier_.data();
}

ReceptionNotifier& ReceptionProvider::notifier() {
  if (!notifier_) {
    std::unique_ptr<ReceptionNotifier> made = factory_();
    if (!made) throw StateError("the front desk's factory gave no notifier");
    replace(std::move(made));
  }
  return *notifier_;
}

void ReceptionProvider::replace(std::unique_ptr<ReceptionNotifier> notifier) {
  // The old notifier goes first, so its destructor stops the hub it started before the new one is
  // in place.
  delete notifier_.data();
  if (notifier && !notifier->parent() && QCoreApplication::instance()) {
    notifier->setParent(QCoreApplication::instance());
  }
  notifier_ = notifier.release();
}

ReceptionProvider& receptionProvider() {
  static ReceptionProvider provider([] {
    // The services and the session are looked up when a notifier is built, not when the provider
    // is.
    return std::make_unique<ReceptionNotifier>(ReceptionNotifier::Dependencies{
        .repository = serviceLocator().get<ReceptionRepository>(),
        .patients = serviceLocator().get<PatientLocalRepository>(),
        .session = SessionManager::isInitialized() ? &SessionManager::instance() : nullptr,
    });
  });
  return provider;
}

}  // namespace hc
