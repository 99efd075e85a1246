/*
 * Runs the emergency board's loads and writes over one state, which is replaced through publish. A
 * write first shows its effect in the list and the cache, then awaits the repository, handing it a
 * rollback that undoes the effect. After a posted write the list is loaded again before the result
 * message is published. A coroutine may outlive the notifier, so it keeps its own hold on the
 * repository and checks a QPointer after each wait.
 */
#include "features/acute/state/er_triage_notifier.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/error_reporter.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/notifier_holders.h"
#include "core/offline/write_report.h"
#include "core/service_locator.h"
#include "shell/widgets/haptics.h"

#include <QPointer>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// Must stay the word that isAdmitted tests for, or an admitted case would not change tabs.
const QString kAdmittedStatus = u"admitted"_s;

QString arabicLevelName(TriageAcuityLevel level) {
  switch (level) {
    case TriageAcuityLevel::red: return u"أحمر"_s;
    case TriageAcuityLevel::orange: return u"برتقالي"_s;
    case TriageAcuityLevel::yellow: return u"أصفر"_s;
    case TriageAcuityLevel::green: return u"أخضر"_s;
    // Blue leaves the switch for the last return, which also gives the function a value on every
    // path.
    case TriageAcuityLevel::blue: break;
  }
  return u"أزرق"_s;
}

}  // namespace

Bilingual er_texts::registered(TriageAcuityLevel level) {
  const QString word = triageLevelWord(level).toUpper();
  return {u"تم تسجيل الحالة بدرجة الخطورة ["_s + arabicLevelName(level) + u"] بنجاح."_s,
          u"Triage Acuity ["_s + word + u"] registered successfully."_s};
}

const Bilingual& er_texts::admitted() {
  static const Bilingual text{u"تم تنويم المريض من الطوارئ وجدولة نقله إلى القسم الداخلي."_s,
                              u"Patient admitted from ER and queued for IPD transfer."_s};
  return text;
}

ErTriageNotifier::ErTriageNotifier(std::shared_ptr<ErTriageRepository> repository,
                                   std::function<bool()> arabic, QObject* parent)
    : QObject(parent), repository_(std::move(repository)), arabic_(std::move(arabic)) {}

bool ErTriageNotifier::arabic() const {
  // Asked anew at each call, so a language change shows in the next message.
  return arabic_ ? arabic_() : isArabicUi();
}

void ErTriageNotifier::publish(ErBoardState::Changes changes) {
  // Stored before the signal, so a slot that calls state() sees the same values as its argument.
  state_ = state_.copyWith(std::move(changes));
  Q_EMIT stateChanged(state_);
}

void ErTriageNotifier::setTab(ERFilterTab tab) {
  if (tab != state_.tab) publish({.tab = tab});
}

void ErTriageNotifier::setLevelFilter(std::optional<TriageAcuityLevel> level) {
  if (level == state_.levelFilter) return;
  // An absent levelFilter in Changes means "keep", so dropping the filter needs its own flag.
  if (level) {
    publish({.levelFilter = level});
  } else {
    publish({.clearLevelFilter = true});
  }
}

void ErTriageNotifier::setSearchQuery(const QString& query) {
  const QString trimmed = query.trimmed();
  // Compared after trimming: going from "ali" to "ali " publishes nothing.
  if (trimmed != state_.searchQuery) publish({.searchQuery = trimmed});
}

void ErTriageNotifier::clearMessages() {
  // The test also ends a loop: when a slot of stateChanged calls this, the signal it causes finds
  // no message left.
  if (state_.errorMessage || state_.successMessage) publish({.clearMessages = true});
}

void ErTriageNotifier::changeCase(const std::optional<QString>& tenant, qint64 caseId,
                                  const std::function<bool(TriageCase&)>& change) {
  std::vector<TriageCase> cases = state_.cases;
  for (auto it = cases.begin(); it != cases.end(); ++it) {
    if (it->id != caseId) continue;
    if (!change(*it)) cases.erase(it);
    publish({.cases = std::move(cases)});
    // Needed after the erase and the move, which leave the iterator and the list unfit for another
    // step.
    break;
  }
  // Outside the loop, so the cache is updated even when the list no longer holds the case, say
  // after a reload. The change may therefore run once for the list and again for the cache, and
  // must not count on a single call.
  repository_->updateCachedCase(tenant, caseId, change);
}

// For a repository call that threw; a refusal comes back as an outcome instead. It leaves the list
// alone, since undoing the local change belongs to the rollback given to the repository.
void ErTriageNotifier::failWrite(const QString& context, const std::exception_ptr& failure) {
  fireAndForget(reportError(context, failure));
  publish({.isSubmitting = false, .errorMessage = netErrorMessage(failure, arabic())});
}

QCoro::Task<> ErTriageNotifier::loadTriageCases() {
  QPointer<ErTriageNotifier> self(this);
  publish({.isLoading = true, .clearMessages = true});
  const std::shared_ptr<ErTriageRepository> repository = repository_;
  // Read before the wait, so the fallback uses the cache of the tenant the load began with, even
  // if the active one changes meanwhile.
  const std::optional<QString> tenant = ErTriageRepository::activeTenant();
  // This path awaits nothing, so the cached list is published before the call returns.
  if (repository->offline()) {
    std::vector<TriageCase> cached = repository->cachedCases(tenant);
    publish({.isLoading = false,
             .cases = std::move(cached),
             .lastSyncedAt = repository->clock().now()});
    co_return;
  }
  std::exception_ptr failure;
  std::vector<TriageCase> cases;
  try {
    cases = co_await repository->fetchTriageCases();
  } catch (...) {
    // Kept for after the handler, so that the notifier is known to exist before its members are
    // used.
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    fireAndForget(reportError(u"loadTriageCases failed, loading offline cache"_s, failure));
    std::vector<TriageCase> cached = repository->cachedCases(tenant);
    publish({.isLoading = false,
             .cases = std::move(cached),
             .errorMessage = netErrorMessage(failure, arabic())});
    co_return;
  }
  publish(
      {.isLoading = false, .cases = std::move(cases), .lastSyncedAt = repository->clock().now()});
}

QCoro::Task<bool> ErTriageNotifier::calculateAndSubmitTriage(TriageIntake intake) {
  QPointer<ErTriageNotifier> self(this);
  publish({.isSubmitting = true, .clearMessages = true});
  const std::shared_ptr<ErTriageRepository> repository = repository_;
  const TriageVitals vitals{.heartRate = intake.heartRate,
                            .respiratoryRate = intake.respiratoryRate,
                            .spo2 = intake.spo2,
                            .temperature = intake.temperature};
  // With SpO2 97, temperature 37.0 and heart rate 105 no red or orange test holds, and 105 > 100
  // gives yellow.
  const TriageAcuityLevel level = triageAcuityFor(vitals);
  if (level == TriageAcuityLevel::red) playHaptic(HapticKind::heavyImpact);

  const QString offlineId = repository->newOfflineId();
  // A reading that is none goes out as JSON null, so its key stays in the body.
  const auto number = [](const auto& value) { return value ? Json(*value) : Json(nullptr); };
  Json body{{"patient_mode", "new"},
            {"patient", nullptr},
            {"new_patient_name", toStd(intake.name)},
            {"new_patient_phone", toStd(intake.phone)},
            {"new_patient_gender", toStd(intake.gender)},
            {"new_patient_age", toStd(intake.age)},
            {"chief_complaint", toStd(intake.chiefComplaint)},
            {"triage_level", toStd(triageLevelWord(level))},
            {"vitals_bp", toStd(intake.bloodPressure)},
            {"vitals_hr", number(intake.heartRate)},
            {"vitals_temp", number(intake.temperature)},
            {"vitals_spo2", number(intake.spo2)},
            {"vitals_resp_rate", number(intake.respiratoryRate)},
            {"vitals_blood_glucose", nullptr},
            {"gcs_score", number(intake.gcsScore)},
            {"attending_doctor", nullptr},
            {"icd10_code", nullptr},
            {"offline_id", toStd(offlineId)}};

  const QDateTime now = repository->clock().now();
  TriageCase local;
  // There is no server number yet, so the time in milliseconds serves as the id by which the
  // rollback finds the case.
  local.id = now.toMSecsSinceEpoch();
  local.patientId = offlineId;
  local.patientName = intake.name;
  local.patientPhone = intake.phone;
  local.level = level;
  local.chiefComplaint = intake.chiefComplaint;
  local.bloodPressure = intake.bloodPressure;
  local.heartRate = intake.heartRate;
  local.temperature = intake.temperature;
  local.spo2 = intake.spo2;
  local.respiratoryRate = intake.respiratoryRate;
  local.gcsScore = intake.gcsScore;
  local.arrivalTime = now;
  local.isOfflineMock = true;

  const std::optional<QString> tenant = ErTriageRepository::activeTenant();
  std::vector<TriageCase> cases = state_.cases;
  cases.insert(cases.begin(), local);
  // Must come before the publish below, which moves the list away.
  repository->storeCases(tenant, cases);
  publish({.cases = std::move(cases)});

  // A write that is not kept takes the new case out of the list and the cache.
  std::function<void()> rollback = [self, repository, tenant, id = local.id] {
    const auto drop = [](TriageCase&) { return false; };
    // The rollback may run after the notifier is gone. Then there is no list to mend, but the
    // cache would still hold the case, so it is changed directly.
    if (self) {
      self->changeCase(tenant, id, drop);
    } else {
      repository->updateCachedCase(tenant, id, drop);
    }
  };
  // SpO2 88 gives red and 100; heart rate 105 alone gives yellow and 90.
  const int priority = level == TriageAcuityLevel::red ? 100 : 90;
  std::exception_ptr failure;
  WriteOutcome outcome;
  try {
    outcome = co_await repository->submitTriage(std::move(body), priority, std::move(rollback));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return false;
  if (failure) {
    failWrite(u"calculateAndSubmitTriage failed"_s, failure);
    co_return false;
  }
  if (outcome.isRefused())
    logWarning(u"calculateAndSubmitTriage: refused by the server"_s, outcome.failure);
  // The reload brings the server's list in place of the local case. Its first publish clears both
  // messages, so the result message has to be published after it.
  if (outcome.isPosted()) {
    co_await loadTriageCases();
    if (!self) co_return true;
  }
  const WriteReport report = reportWrite(outcome, er_texts::registered(level), arabic());
  publish(
      {.isSubmitting = false, .errorMessage = report.error(), .successMessage = report.success()});
  co_return report.kept();
}

QCoro::Task<bool> ErTriageNotifier::admitPatientToIPD(QString diagnosis, qint64 bedId,
                                                      qint64 caseId) {
  QPointer<ErTriageNotifier> self(this);
  publish({.isSubmitting = true, .clearMessages = true});
  const std::shared_ptr<ErTriageRepository> repository = repository_;
  Json body{{"bed_id", bedId},
            {"admitting_diagnosis", toStd(diagnosis)},
            {"admitting_doctor_id", nullptr},
            {"offline_id", toStd(repository->newOfflineId())}};

  const std::optional<QString> tenant = ErTriageRepository::activeTenant();
  // Stays empty when no case in the list has the number; the write then goes out without a
  // rollback.
  std::optional<QString> previous;
  std::vector<TriageCase> cases = state_.cases;
  for (TriageCase& c : cases) {
    if (c.id != caseId) continue;
    previous = c.status;
    c.status = kAdmittedStatus;
  }
  repository->storeCases(tenant, cases);
  publish({.cases = std::move(cases)});

  // A write that is not kept gives the case its previous status again.
  std::function<void()> rollback;
  if (previous) {
    rollback = [self, repository, tenant, caseId, status = *previous] {
      // Puts back the status alone, so other fields changed since then keep their values. It
      // returns true because false would remove the case.
      const auto restore = [status](TriageCase& c) {
        c.status = status;
        return true;
      };
      if (self) {
        self->changeCase(tenant, caseId, restore);
      } else {
        repository->updateCachedCase(tenant, caseId, restore);
      }
    };
  }
  std::exception_ptr failure;
  WriteOutcome outcome;
  try {
    outcome = co_await repository->admitToIpd(caseId, std::move(body), std::move(rollback));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return false;
  if (failure) {
    failWrite(u"admitPatientToIPD failed"_s, failure);
    co_return false;
  }
  if (outcome.isRefused())
    logWarning(u"admitPatientToIPD: refused by the server"_s, outcome.failure);
  // The same order as for a registration: reload first, as it clears the messages, then the result
  // text.
  if (outcome.isPosted()) {
    co_await loadTriageCases();
    if (!self) co_return true;
  }
  const WriteReport report = reportWrite(outcome, er_texts::admitted(), arabic());
  publish(
      {.isSubmitting = false, .errorMessage = report.error(), .successMessage = report.success()});
  co_return report.kept();
}

namespace {

LifelongNotifierHolder<ErTriageNotifier>& erTriageHolder() {
  static LifelongNotifierHolder<ErTriageNotifier> holder([] {
    auto notifier = std::make_unique<ErTriageNotifier>(serviceLocator().get<ErTriageRepository>());
    // Not awaited, so the caller gets the notifier at once. Signals sent while this call runs come
    // before a new listener can connect, so the listener should also read state().
    fireAndForget(notifier->loadTriageCases());
    return notifier;
  });
  return holder;
}

}  // namespace

ErTriageNotifier& erTriageProvider() {
  return erTriageHolder().get();
}

namespace testing {

void releaseErTriageProvider() {
  delete erTriageHolder().peek();
}

}  // namespace testing

}  // namespace hc
