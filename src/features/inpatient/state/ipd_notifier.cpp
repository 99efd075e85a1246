/*
 * Runs the board's loads and clinical writes as coroutines that change the shared state through
 * publish alone. A load gathers its result in locals and publishes after its last await, so a
 * failure midway leaves the old lists whole. A write hands its texts and a send function to
 * runWrite, which goes through confirmWrite, the send and finishWrite, or failWrite on an
 * exception; the public method then reloads what the write touched. The notifier's coroutines take
 * a QPointer to it first, since it can be deleted while they are suspended.
 */
#include "features/inpatient/state/ipd_notifier.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/error_reporter.h"
#include "core/errors.h"
#include "core/i18n/locale_notifier.h"
#include "core/network/error_kinds.h"
#include "core/notifier_holders.h"
#include "core/offline/write_report.h"
#include "core/security/device_authentication.h"
#include "core/service_locator.h"

#include <QPointer>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// The elements of a statistics list that are maps; others are logged and
// left out.
std::vector<Json> statisticsMaps(const Json& list, const char* what) {
  std::vector<Json> maps;
  maps.reserve(list.size());
  for (const Json& element : list) {
    // One bad entry does not cost the whole board: a list of a map, a number and a map gives the
    // two maps in their old order and one warning.
    if (element.is_object()) {
      maps.push_back(element);
    } else {
      logWarning(u"Hospital statistics: a %1 entry that is not a map was skipped"_s.arg(
          QLatin1String(what)));
    }
  }
  return maps;
}

}  // namespace

namespace ipd_texts {

// The texts here are function-local statics, built on the first call and alive until the program
// ends. WriteTexts keeps references to them across suspensions, so a text with a shorter life
// would leave those references dangling.
const Bilingual& cachedLayout() {
  static const Bilingual text{u"تعمل دون اتصال بمخطط الأجنحة المحفوظ."_s,
                              u"Operating offline with cached ward layout."_s};
  return text;
}
const Bilingual& admissionReason() {
  static const Bilingual text{
      u"بروتوكول الأمان: مطلوب التحقق الحيوي لتنويم المريض."_s,
      u"Security Protocol: Biometric verification required for patient admission."_s};
  return text;
}
const Bilingual& admissionRefused() {
  static const Bilingual text{u"مطلوب التحقق الحيوي لاعتماد التنويم."_s,
                              u"Biometric authentication required to authorize admission."_s};
  return text;
}
const Bilingual& admitted() {
  static const Bilingual text{u"تم تنويم المريض في السرير وجدولته للمزامنة."_s,
                              u"Patient admitted to bed and queued for sync."_s};
  return text;
}
const Bilingual& transferReason() {
  static const Bilingual text{
      u"بروتوكول الأمان: مطلوب التحقق الحيوي لنقل المريض بين الأسرة."_s,
      u"Security Protocol: Biometric verification required for bed transfer."_s};
  return text;
}
const Bilingual& transferRefused() {
  static const Bilingual text{u"مطلوب التحقق الحيوي لاعتماد النقل."_s,
                              u"Biometric authentication required to authorize transfer."_s};
  return text;
}
const Bilingual& transferred() {
  static const Bilingual text{u"تم طلب نقل المريض."_s, u"Patient transfer requested."_s};
  return text;
}
const Bilingual& vitalsReason() {
  static const Bilingual text{
      u"بروتوكول الأمان: مطلوب التحقق الحيوي لتسجيل العلامات الحيوية."_s,
      u"Security Protocol: Biometric verification required for logging bedside vitals."_s};
  return text;
}
const Bilingual& vitalsRefused() {
  static const Bilingual text{u"مطلوب التحقق الحيوي لتسجيل جولات الجناح."_s,
                              u"Biometric authentication required to log ward rounds."_s};
  return text;
}
const Bilingual& vitalsLogged() {
  static const Bilingual text{u"تم تسجيل العلامات الحيوية في ملف المريض."_s,
                              u"Vitals logged to patient chart."_s};
  return text;
}
const Bilingual& dischargeReason() {
  static const Bilingual text{
      u"بروتوكول الأمان: مطلوب التحقق الحيوي لخروج المريض."_s,
      u"Security Protocol: Biometric verification required for patient discharge."_s};
  return text;
}
const Bilingual& dischargeRefused() {
  static const Bilingual text{u"مطلوب التحقق الحيوي لاعتماد الخروج."_s,
                              u"Biometric authentication required to authorize discharge."_s};
  return text;
}
const Bilingual& discharged() {
  static const Bilingual text{u"تم طلب خروج المريض."_s, u"Patient discharge requested."_s};
  return text;
}

}  // namespace ipd_texts

IpdNotifier::IpdNotifier(std::shared_ptr<IpdRepository> repository, std::function<bool()> arabic,
                         QObject* parent)
    : QObject(parent), repository_(std::move(repository)), arabic_(std::move(arabic)) {}

bool IpdNotifier::arabic() const {
  // Calling an empty std::function throws std::bad_function_call, hence the test. The language is
  // asked for at each use and not stored, so a switch during a long wait is honoured by the next
  // message.
  return arabic_ ? arabic_() : isArabicUi();
}

// state_ is replaced before the signal, so a slot that reads state() sees what it was sent. The
// signal passes state_ by reference: if a directly connected slot publishes again, slots called
// after it in the outer round read the newer state.
void IpdNotifier::publish(IpdBoardState::Changes changes) {
  state_ = state_.copyWith(std::move(changes));
  Q_EMIT stateChanged(state_);
}

void IpdNotifier::clearMessages() {
  // Lets a screen call this from its stateChanged slot: the nested call finds both messages gone
  // and returns, where an unconditional publish would recurse without end.
  if (!state_.errorMessage && !state_.successMessage) return;
  publish({.clearError = true, .clearSuccess = true});
}

QCoro::Task<> IpdNotifier::loadHospitalStats() {
  QPointer<IpdNotifier> self(this);
  publish({.isLoading = true, .clearError = true});
  // This copy keeps the repository alive until the coroutine ends, even when the notifier is
  // deleted during the await.
  const std::shared_ptr<IpdRepository> repository = repository_;
  std::exception_ptr failure;
  std::vector<Bed> beds;
  std::vector<Json> wards;
  try {
    const Json fetched = co_await repository->fetchHospitalStats();
    const Json stats = hospitalStatsFrom(fetched);
    for (const Json& map : statisticsMaps(stats["beds"], "bed")) beds.push_back(bedFromJson(map));
    wards = statisticsMaps(stats["wards"], "ward");
  } catch (...) {
    failure = std::current_exception();
  }
  // Has to come before any use of a member, because `this` may be gone after the await. The
  // exception is stored in failure so that this one test covers success and failure alike.
  if (!self) co_return;
  if (failure) {
    fireAndForget(reportError(u"loadHospitalStats failed"_s, failure));
    publish({.isLoading = false, .errorMessage = ipd_texts::cachedLayout().pick(arabic())});
    co_return;
  }
  // Beds and wards go out in one change, so no listener sees new beds beside old wards. Empty
  // lists are answers too and replace the old ones.
  publish({.isLoading = false, .beds = std::move(beds), .wards = std::move(wards)});
}

QCoro::Task<> IpdNotifier::loadErTriage() {
  QPointer<IpdNotifier> self(this);
  const std::shared_ptr<IpdRepository> repository = repository_;
  std::exception_ptr failure;
  std::vector<ErCaseSummary> cases;
  try {
    const std::vector<Json> rows = co_await repository->fetchErTriage();
    // A row that fails to convert discards the whole answer, as the cases read so far are still in
    // a local; the failure then goes to the error reporter and not to the screen.
    for (const Json& row : rows) cases.push_back(erCaseSummaryFromJson(row));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    fireAndForget(reportError(u"loadErTriage failed"_s, failure));
    co_return;
  }
  publish({.erCases = std::move(cases)});
}

QCoro::Task<> IpdNotifier::loadWardRounds(qint64 wardId) {
  QPointer<IpdNotifier> self(this);
  const std::shared_ptr<IpdRepository> repository = repository_;
  std::exception_ptr failure;
  std::vector<WardRound> rounds;
  try {
    rounds = co_await repository->fetchWardRounds(wardId);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    fireAndForget(reportError(u"loadWardRounds failed"_s, failure));
    co_return;
  }
  // The state has room for one list of rounds: loading ward 5 after ward 3 replaces the rounds of
  // ward 3.
  publish({.wardRounds = std::move(rounds)});
}

// `texts` refers into runWrite's frame, which stays suspended until this ends; a caller that did
// not wait would leave it dangling. If the notifier is deleted during the prompt, the answer is
// false even when the user confirmed, so nothing is sent.
QCoro::Task<bool> IpdNotifier::confirmWrite(const WriteTexts& texts) {
  QPointer<IpdNotifier> self(this);
  const QString reason = texts.reason.pick(arabic());
  const bool confirmed = co_await authenticateWithBiometrics(reason);
  if (!self) co_return false;
  if (!confirmed) {
    // The user declined, or the device cannot confirm anyone: nothing is
    // built, changed or queued.
    logWarning(texts.context + u": not confirmed by device authentication"_s);
    IpdBoardState::Changes changes{.errorMessage = texts.refused.pick(arabic())};
    // Lowered just for the writes that raised it. A transfer leaves the flag as it is, because a
    // load running at the same time may have raised it and lowers it itself.
    if (texts.showsLoading) changes.isLoading = false;
    publish(std::move(changes));
  }
  co_return confirmed;
}

bool IpdNotifier::finishWrite(const WriteTexts& texts, const WriteOutcome& outcome) {
  // The server's answer, not a fault of this application.
  if (outcome.isRefused())
    logWarning(texts.context + u": refused by the server"_s, outcome.failure);
  const WriteReport report = reportWrite(outcome, texts.success, arabic());
  IpdBoardState::Changes changes{.errorMessage = report.error(),
                                 .successMessage = report.success()};
  if (texts.showsLoading) changes.isLoading = false;
  publish(std::move(changes));
  return report.kept();
}

void IpdNotifier::failWrite(const WriteTexts& texts, const std::exception_ptr& failure) {
  fireAndForget(reportError(texts.context, failure));
  IpdBoardState::Changes changes{.errorMessage = netErrorMessage(failure, arabic())};
  if (texts.showsLoading) changes.isLoading = false;
  publish(std::move(changes));
}

QCoro::Task<bool> IpdNotifier::runWrite(WriteTexts texts, SendWrite send) {
  QPointer<IpdNotifier> self(this);
  // The flag goes up before the prompt and has to come down on each way out: confirmWrite lowers
  // it on a decline, finishWrite on an outcome and failWrite on an exception. A new way out must
  // do the same.
  if (texts.showsLoading) publish({.isLoading = true, .clearError = true});
  const std::shared_ptr<IpdRepository> repository = repository_;
  std::exception_ptr failure;
  bool done = false;
  try {
    if (co_await confirmWrite(texts)) {
      const WriteOutcome outcome = co_await send(repository);
      // With the notifier gone the outcome is dropped unread, as there is no state left to publish
      // it in.
      if (!self) co_return false;
      done = finishWrite(texts, outcome);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return false;
  if (failure) failWrite(texts, failure);
  co_return done;
}

namespace {

// Adapts recordWardRound, whose answer wraps the outcome, to the task type SendWrite asks for.
// Both parameters are taken by value and so live in this coroutine's frame while it waits.
QCoro::Task<WriteOutcome> sendWardRound(std::shared_ptr<IpdRepository> repository,
                                        BedsideVitals vitals) {
  RoundWrite written = co_await repository->recordWardRound(std::move(vitals));
  co_return std::move(written.outcome);
}

}  // namespace

QCoro::Task<bool> IpdNotifier::admitPatient(QString patientId, qint64 bedId, QString reason) {
  QPointer<IpdNotifier> self(this);
  const WriteTexts texts{ipd_texts::admissionReason(), ipd_texts::admissionRefused(),
                         ipd_texts::admitted(), u"admitPatient failed"_s, true};
  SendWrite send = [patientId, bedId, reason](const std::shared_ptr<IpdRepository>& repository) {
    return repository->admitPatient(patientId, bedId, reason);
  };
  const bool done = co_await runWrite(texts, std::move(send));
  if (!done || !self) co_return false;
  // The reload clears errorMessage alone, so the success text stays. If the reload fails the
  // answer is still true, and the state then holds the success text and the offline notice
  // together.
  co_await loadHospitalStats();
  co_return true;
}

QCoro::Task<bool> IpdNotifier::transferPatient(qint64 admissionId, qint64 targetBedId) {
  QPointer<IpdNotifier> self(this);
  const WriteTexts texts{ipd_texts::transferReason(), ipd_texts::transferRefused(),
                         ipd_texts::transferred(), u"transferPatient failed"_s, false};
  SendWrite send = [admissionId, targetBedId](const std::shared_ptr<IpdRepository>& repository) {
    return repository->requestBedTransfer(admissionId, targetBedId);
  };
  const bool done = co_await runWrite(texts, std::move(send));
  if (!done || !self) co_return false;
  co_await loadHospitalStats();
  co_return true;
}

QCoro::Task<bool> IpdNotifier::logBedsideVitals(BedsideVitals vitals) {
  QPointer<IpdNotifier> self(this);
  const qint64 wardId = vitals.wardId;
  const WriteTexts texts{ipd_texts::vitalsReason(), ipd_texts::vitalsRefused(),
                         ipd_texts::vitalsLogged(), u"logBedsideVitals failed"_s, true};
  SendWrite send = [vitals](const std::shared_ptr<IpdRepository>& repository) {
    return sendWardRound(repository, vitals);
  };
  const bool done = co_await runWrite(texts, std::move(send));
  if (!done || !self) co_return false;
  // Reloads the rounds of the ward named in the vitals, not the board.
  co_await loadWardRounds(wardId);
  co_return true;
}

QCoro::Task<bool> IpdNotifier::dischargePatient(qint64 admissionId, QString notes) {
  QPointer<IpdNotifier> self(this);
  const WriteTexts texts{ipd_texts::dischargeReason(), ipd_texts::dischargeRefused(),
                         ipd_texts::discharged(), u"dischargePatient failed"_s, false};
  SendWrite send = [admissionId, notes](const std::shared_ptr<IpdRepository>& repository) {
    return repository->requestDischarge(admissionId, notes);
  };
  const bool done = co_await runWrite(texts, std::move(send));
  // A decline, a refusal and an exception all end here as false; the board is not reloaded, and
  // the reason is already in errorMessage.
  if (!done || !self) co_return false;
  co_await loadHospitalStats();
  co_return true;
}

namespace {

LifelongNotifierHolder<IpdNotifier>& ipdHolder() {
  static LifelongNotifierHolder<IpdNotifier> holder([] {
    auto notifier = std::make_unique<IpdNotifier>(serviceLocator().get<IpdRepository>());
    // The load starts inside the factory, before anyone can have connected to the new notifier. A
    // screen therefore has to render state() once itself and not wait for the first signal.
    fireAndForget(notifier->loadHospitalStats());
    return notifier;
  });
  return holder;
}

}  // namespace

IpdNotifier& ipdProvider() {
  return ipdHolder().get();
}

namespace testing {

// A load still waiting when this runs finds its QPointer null and ends without publishing.
void releaseIpdProvider() {
  delete ipdHolder().peek();
}

}  // namespace testing

}  // namespace hc
