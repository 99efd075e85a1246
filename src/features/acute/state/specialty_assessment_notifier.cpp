/*
 * Reads and saves one record's specialty assessment, publishing each step by replacing the state
 * and emitting stateChanged. load and save hold the repository in a local shared pointer and watch
 * the notifier through a QPointer, because it can be destroyed while they wait. A save that is
 * kept starts a load, so the data shown afterwards comes from the repository and not from the
 * submitted body.
 */
#include "features/acute/state/specialty_assessment_notifier.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/network/error_kinds.h"
#include "core/offline/write_report.h"
#include "features/acute/data/specialty_clinical_repository.h"

#include <QPointer>

#include <exception>
#include <utility>

namespace hc {

using namespace Qt::StringLiterals;

const Bilingual& specialtyAssessmentSynchronized() {
  static const Bilingual text{u"تمت مزامنة التقييم التخصصي."_s,
                              u"Specialty assessment synchronized."_s};
  return text;
}

SpecialtyAssessmentNotifier::SpecialtyAssessmentNotifier(
    std::shared_ptr<SpecialtyClinicalRepository> repository, qint64 recordId, QObject* parent)
    : QObject(parent), repository_(std::move(repository)), recordId_(recordId) {}

SpecialtyAssessmentNotifier::~SpecialtyAssessmentNotifier() = default;

void SpecialtyAssessmentNotifier::setState(SpecialtyAssessmentState state) {
  state_ = std::move(state);
  Q_EMIT stateChanged(state_);
}

QCoro::Task<void> SpecialtyAssessmentNotifier::load(std::optional<QString> specialty) {
  QPointer<SpecialtyAssessmentNotifier> self(this);
  setState(state_.copyWith({.loading = true, .clearMessages = true}));
  const std::shared_ptr<SpecialtyClinicalRepository> repository = repository_;
  std::exception_ptr failure;
  Json result;
  try {
    result = co_await repository->fetchAssessment(recordId_, specialty);
  } catch (...) {
    // The exception is only stored here, so that the check of self comes before either outcome
    // touches a member.
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    logWarning(u"The specialty assessment could not be loaded"_s, failure);
    setState(state_.copyWith({.loading = false, .errorText = netErrorMessage(failure)}));
    co_return;
  }
  // An "assessment" that is not an object, such as null, is stored as an empty object, so data
  // stays a map.
  const Json& assessment = member(result, "assessment");
  setState(state_.copyWith({.loading = false,
                            .specialty = textOr(result, "specialty_key", u"cardiology"_s),
                            .data = assessment.is_object() ? assessment : Json::object()}));
}

QCoro::Task<WriteReport> SpecialtyAssessmentNotifier::save(Json body, bool arabic) {
  // saving is set before the first wait, so a second call on the main thread already finds it true
  // here.
  if (state_.saving) co_return WriteReport{};
  QPointer<SpecialtyAssessmentNotifier> self(this);
  // Taken before the wait, since a load running meanwhile may replace state_.specialty. The write
  // and its reload then use the same value.
  const QString specialty = state_.specialty;
  setState(state_.copyWith({.saving = true, .clearMessages = true}));
  const std::shared_ptr<SpecialtyClinicalRepository> repository = repository_;
  const WriteOutcome outcome =
      co_await settleWrite(repository->saveAssessment(recordId_, std::move(body), specialty));
  const WriteReport report = reportWrite(outcome, specialtyAssessmentSynchronized(), arabic);
  if (!self) co_return report;
  if (!report.kept()) {
    setState(state_.copyWith({.saving = false, .errorText = report.error()}));
    co_return report;
  }
  setState(state_.copyWith({.saving = false, .successText = report.success()}));
  // load clears the messages before its first wait. Listeners get successText from the
  // stateChanged just above, and it is no longer in the state when save returns.
  fireAndForget(load(specialty));
  co_return report;
}

KeyedNotifierHolder<qint64, SpecialtyAssessmentNotifier>& specialtyAssessmentProvider() {
  static KeyedNotifierHolder<qint64, SpecialtyAssessmentNotifier> holder([](qint64 recordId) {
    auto notifier = std::make_unique<SpecialtyAssessmentNotifier>(
        specialtyClinicalRepositoryProvider(), recordId);
    // The first stateChanged, with loading set, is emitted before a watcher can connect, so a
    // watcher has to read state() once itself.
    fireAndForget(notifier->load());
    return notifier;
  });
  return holder;
}

}  // namespace hc
