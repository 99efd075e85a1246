/*
 * Runs the three set-up writes and mirrors their progress in one observable state. Each operation
 * takes the same path: turn away if one is already running, publish the busy flag with the
 * messages cleared, await the repository, then publish the outcome through fail() or a success
 * text. State changes go through publish(), so isLoading is both what listeners see and the lock
 * between the three operations.
 */
#include "features/inpatient/state/facility_setup_notifier.h"

#include "core/app_logger.h"
#include "core/errors.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/notifier_holders.h"
#include "core/service_locator.h"

#include <QPointer>

namespace hc {

using namespace Qt::StringLiterals;

// Works on a copy and overwrites just the fields that `changes` carries. An empty optional means
// "leave as it is", so a message can be removed only through `clear`.
FacilitySetupState FacilitySetupState::copyWith(Changes changes) const {
  FacilitySetupState next = *this;
  if (changes.isLoading) next.isLoading = *changes.isLoading;
  if (changes.clear) {
    next.errorMessage.reset();
    next.successMessage.reset();
  } else {
    if (changes.errorMessage) next.errorMessage = std::move(changes.errorMessage);
    if (changes.successMessage) next.successMessage = std::move(changes.successMessage);
  }
  return next;
}

const Bilingual& FacilitySetupNotifier::wardCreatedText() {
  static const Bilingual text{u"تم إنشاء الجناح وتوليد الأسرة بنجاح."_s,
                              u"Ward and Beds Generated Successfully."_s};
  return text;
}

const Bilingual& FacilitySetupNotifier::departmentCreatedText() {
  static const Bilingual text{u"تم إنشاء القسم بنجاح."_s, u"Department Created Successfully."_s};
  return text;
}

const Bilingual& FacilitySetupNotifier::doctorAssignedText() {
  static const Bilingual text{u"تم تعيين الطبيب بنجاح."_s, u"Doctor Assigned Successfully."_s};
  return text;
}

FacilitySetupNotifier::FacilitySetupNotifier(std::shared_ptr<FacilitySetupRepository> repository,
                                             QObject* parent)
    : QObject(parent), repository_(std::move(repository)) {}

void FacilitySetupNotifier::publish(FacilitySetupState::Changes changes) {
  // The new state is stored before the signal goes out, so a slot that calls state() reads the
  // same values it is handed.
  state_ = state_.copyWith(std::move(changes));
  Q_EMIT stateChanged(state_);
}

void FacilitySetupNotifier::fail(const std::exception_ptr& failure) {
  logWarning(u"[FacilitySetupNotifier] A set-up call failed"_s, failure);
  // Lowers isLoading together with the error; left raised, it would turn away every later
  // operation.
  publish({.isLoading = false, .errorMessage = netErrorMessage(failure, isArabicUi())});
}

void FacilitySetupNotifier::clearMessages() {
  // With no message to remove, listeners are spared a signal that changes nothing.
  if (!state_.errorMessage && !state_.successMessage) return;
  publish({.clear = true});
}

QCoro::Task<bool> FacilitySetupNotifier::createWardWithBeds(WardRequest ward) {
  // The flag is shared, so a ward cannot be created while a department or doctor call runs. The
  // call turned away answers false and leaves the state untouched.
  if (state_.isLoading) co_return false;
  // The notifier may be deleted while a call is awaited. `self` then turns null, and the local
  // shared_ptr keeps the repository alive although repository_ went with its owner.
  QPointer<FacilitySetupNotifier> self(this);
  const std::shared_ptr<FacilitySetupRepository> repository = repository_;
  publish({.isLoading = true, .clear = true});
  std::exception_ptr failure;
  try {
    Json wardBody{{"action", "create_ward"},
                  {"name", toStd(ward.name)},
                  {"ward_type", toStd(ward.wardType)},
                  {"floor", toStd(ward.floor)},
                  {"daily_rate", ward.dailyRate},
                  {"gender_restriction", toStd(ward.genderRestriction)},
                  {"total_capacity", ward.totalCapacity},
                  {"nurse_station_extension", toStd(ward.nurseStationExtension)}};
    const Json created = co_await repository->setupInfrastructure(std::move(wardBody));
    const Json& data = member(created, "data");
    // The beds request needs the new ward's id, so the two calls run in turn. A reply without an
    // object under "data" is thrown as an error and takes the same path as a failed call.
    if (!data.is_object()) throw FormatError("the created ward's reply carries no data");
    Json bedsBody{{"action", "create_beds"},
                  {"ward_id", member(data, "id")},
                  {"bed_count", ward.bedCount},
                  {"prefix", toStd(ward.bedPrefix)}};
    co_await repository->setupInfrastructure(std::move(bedsBody));
  } catch (...) {
    failure = std::current_exception();
  }
  // Tested before any member is touched, after success and failure alike; this is why the catch
  // block does no more than store the exception.
  if (!self) co_return false;
  if (failure) {
    fail(failure);
    co_return false;
  }
  publish({.isLoading = false, .successMessage = wardCreatedText().pick(isArabicUi())});
  co_return true;
}

QCoro::Task<bool> FacilitySetupNotifier::createDepartment(QString name, QString code) {
  if (state_.isLoading) co_return false;
  QPointer<FacilitySetupNotifier> self(this);
  const std::shared_ptr<FacilitySetupRepository> repository = repository_;
  publish({.isLoading = true, .clear = true});
  std::exception_ptr failure;
  try {
    Json body{{"action", "create_department"}, {"name", toStd(name)}, {"code", toStd(code)}};
    // Success means that the call did not throw; its reply is not looked at.
    co_await repository->setupInfrastructure(std::move(body));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return false;
  if (failure) {
    fail(failure);
    co_return false;
  }
  publish({.isLoading = false, .successMessage = departmentCreatedText().pick(isArabicUi())});
  co_return true;
}

QCoro::Task<bool> FacilitySetupNotifier::assignDoctorToDepartment(qint64 doctorId,
                                                                  qint64 departmentId,
                                                                  QString specialization) {
  if (state_.isLoading) co_return false;
  QPointer<FacilitySetupNotifier> self(this);
  const std::shared_ptr<FacilitySetupRepository> repository = repository_;
  publish({.isLoading = true, .clear = true});
  std::exception_ptr failure;
  try {
    Json body{{"department_id", departmentId}, {"specialization", toStd(specialization)}};
    // The doctor is named by the argument; the body carries the department and the specialty.
    co_await repository->assignDoctor(doctorId, std::move(body));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return false;
  if (failure) {
    fail(failure);
    co_return false;
  }
  // The error needs no reset here: it was cleared at the start, and the busy flag kept the other
  // operations from setting a new one.
  publish({.isLoading = false, .successMessage = doctorAssignedText().pick(isArabicUi())});
  co_return true;
}

NotifierHolder<FacilitySetupNotifier>& facilitySetupProvider() {
  // The repository is looked up when the factory runs, so it must be registered with the service
  // locator by then.
  static NotifierHolder<FacilitySetupNotifier> holder([] {
    return std::make_unique<FacilitySetupNotifier>(serviceLocator().get<FacilitySetupRepository>());
  });
  return holder;
}

}  // namespace hc
