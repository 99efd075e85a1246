/*
 * Adapts the reception desk's notifier to the interface quick admission uses. The busy flag and
 * search results are read straight from the desk's state, while the error text is kept here, taken
 * from the outcome of the last registration. The desk is not owned: once it is destroyed,
 * isLoading() answers false, searchResults() is empty and the operations return at once.
 */
#include "features/inpatient/state/front_desk_registration.h"

#include "core/i18n/locale_notifier.h"
#include "core/notifier_holders.h"
#include "core/offline/write_outcome.h"
#include "features/reception/state/reception_notifier.h"
#include "features/reception/state/reception_provider.h"

#include <QPointer>

namespace hc {

ReceptionFrontDeskRegistration::ReceptionFrontDeskRegistration(ReceptionNotifier& desk,
                                                               QObject* parent)
    : FrontDeskRegistration(parent), desk_(&desk) {
  connect(&desk, &ReceptionNotifier::stateChanged, this, &FrontDeskRegistration::changed);
}

bool ReceptionFrontDeskRegistration::isLoading() const {
  return desk_ && desk_->state().isLoading;
}

std::vector<Json> ReceptionFrontDeskRegistration::searchResults() const {
  return desk_ ? desk_->state().searchResults : std::vector<Json>{};
}

QCoro::Task<> ReceptionFrontDeskRegistration::registerPatient(Json patient) {
  QPointer<ReceptionFrontDeskRegistration> self(this);
  if (!desk_) co_return;
  error_.clear();
  const WriteOutcome outcome = co_await desk_->registerPatient(std::move(patient));
  if (!self) co_return;
  error_ = outcome.message(isArabicUi());
  // error_ is set after the desk's call has finished, so the desk's relayed signals cannot
  // announce it; this extra one does.
  Q_EMIT changed();
}

QCoro::Task<> ReceptionFrontDeskRegistration::searchPatients(QString query) {
  if (!desk_) co_return;
  // No member is used after the await, so no QPointer to this object is needed.
  co_await desk_->searchPatients(std::move(query));
}

namespace {

LifelongNotifierHolder<FrontDeskRegistration>& frontDeskHolder() {
  static LifelongNotifierHolder<FrontDeskRegistration> holder(
      []() -> std::unique_ptr<FrontDeskRegistration> {
        return std::make_unique<ReceptionFrontDeskRegistration>(receptionProvider().notifier());
      });
  return holder;
}

}  // namespace

FrontDeskRegistration& frontDeskRegistration() {
  return frontDeskHolder().get();
}

namespace testing {

void releaseFrontDeskRegistration() {
  delete frontDeskHolder().peek();
}

}  // namespace testing

}  // namespace hc
