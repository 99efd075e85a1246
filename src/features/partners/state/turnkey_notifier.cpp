/*
 * Runs the turnkey reads and writes as coroutines and publishes each step as a new TurnkeyState. A
 * write marks itself as submitting, waits for its outcome, turns it into a report with texts,
 * publishes that and then reloads the network or facility. Deploys and hires share an extra stage
 * that takes the issued login out of the reply. Each coroutine holds a weak pointer to the
 * notifier and its own reference to the repository, because the notifier can be deleted during a
 * wait.
 */
#include "features/partners/state/turnkey_notifier.h"

#include "core/async.h"
#include "core/error_reporter.h"
#include "core/errors.h"
#include "core/i18n/app_localizations.h"
#include "core/i18n/texts/partners_texts.h"
#include "core/i18n/texts/turnkey_texts.h"
#include "core/network/error_kinds.h"
#include "core/offline/write_report.h"
#include "core/service_locator.h"

#include <QPointer>

#include <exception>
#include <functional>
#include <utility>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

Bilingual turnkeyTexts(const AppText& text) {
  return {text.ar.toString(), text.en.toString()};
}

QString turnkeyLocalText(const AppText& text) {
  return appLocalizations().text(text);
}

// A text member that is present and not blank.
bool turnkeyHasText(const Json& map, std::string_view key) {
  return !textOr(map, key).trimmed().isEmpty();
}

// The credentials of a posted deploy with the name and role filled in.
ProvisionedCredentials turnkeyDeployCredentials(const Json& data, const Json& body,
                                                bool isHospital) {
  // A copy, so that keys can be added without changing the reply. turnkeyAccountResult has already
  // checked that the credentials are an object.
  Json copy = member(data, "credentials");
  if (!turnkeyHasText(copy, "name")) {
    std::string name = "Admin";
    // Tried in order, and the first value that is not null wins: with no doctor_name and a
    // clinic_name of "Clinic A" the name is "Clinic A", and first_name is not read. "Admin" stays
    // only if all three are null.
    for (const auto& [source, key] :
         {std::pair{&data, "doctor_name"}, {&data, "clinic_name"}, {&body, "first_name"}}) {
      if (const Json& value = member(*source, key); !value.is_null()) {
        name = textForm(value);
        break;
      }
    }
    copy["name"] = name;
  }
  if (!turnkeyHasText(copy, "role"))
    copy["role"] = isHospital ? "Hospital Director" : "Doctor / Surgeon";
  return ProvisionedCredentials::fromJson(copy);
}

// The outcome of a deploy or hire as a report and the credentials to show.
struct TurnkeyAccountResult {
  WriteReport report;
  std::optional<ProvisionedCredentials> credentials;
};

// Sorts the outcome in a fixed order: queued, refused, posted without credentials, posted with
// them. Only the last case calls read, so read can rely on a credentials object in data.
TurnkeyAccountResult turnkeyAccountResult(
    const WriteOutcome& outcome, const AppText& done, const AppText& withoutCredentials,
    const std::function<ProvisionedCredentials(const Json& data)>& read) {
  const bool arabic = appLocalizations().isArabic();
  if (outcome.isQueued()) {
    // The server issues the login once the write arrives.
    return {{WriteStatus::queued, turnkeyLocalText(texts::partnerBranchQueued)}, std::nullopt};
  }
  if (outcome.isRefused()) return {reportWrite(outcome, turnkeyTexts(done), arabic), std::nullopt};
  const Json& data = member(outcome.reply, "data");
  if (!member(data, "credentials").is_object()) {
    // The write itself was posted, yet the report says refused so that an error text is shown;
    // hireStaff therefore looks at the outcome, not at this report, to decide on its reload.
    return {{WriteStatus::refused, turnkeyLocalText(withoutCredentials)}, std::nullopt};
  }
  // read parses server data and may throw. The exception becomes an error report here, so the
  // caller still reaches the update that ends isSubmitting.
  try {
    return {reportWrite(outcome, turnkeyTexts(done), arabic), read(data)};
  } catch (...) {
    return {{WriteStatus::refused, netErrorMessage(std::current_exception(), arabic)},
            std::nullopt};
  }
}

}  // namespace

TurnkeyNotifier::TurnkeyNotifier(std::shared_ptr<TurnkeyRepository> repository, QObject* parent)
    : QObject(parent), repository_(std::move(repository)) {}

// The one place where state_ changes. It is replaced before the signal fires, so a slot that calls
// state() sees the same values as its argument; the signal also fires when the values come out
// equal.
void TurnkeyNotifier::update(TurnkeyState::Changes changes) {
  state_ = state_.copyWith(std::move(changes));
  Q_EMIT stateChanged(state_);
}

void TurnkeyNotifier::clearMessages() {
  update({.clearMessages = true});
}

void TurnkeyNotifier::clearCredentials() {
  update({.clearCredentials = true});
}

QCoro::Task<> TurnkeyNotifier::loadNetwork() {
  QPointer<TurnkeyNotifier> self(this);
  const std::shared_ptr<TurnkeyRepository> repository = repository_;
  update({.isLoading = true, .clearMessages = true});
  std::exception_ptr failure;
  try {
    std::vector<ManagedFacility> network = co_await repository->fetchNetwork();
    if (!self) co_return;
    update({.isLoading = false, .network = std::move(network)});
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  // Reported before the check of self, so a failure is still recorded when the notifier went away
  // during the wait.
  fireAndForget(reportError(u"loadNetwork failed"_s, failure));
  if (!self) co_return;
  update({.isLoading = false, .errorMessage = netErrorMessage(failure)});
}

QCoro::Task<> TurnkeyNotifier::loadFacility(QString facilityId) {
  QPointer<TurnkeyNotifier> self(this);
  const std::shared_ptr<TurnkeyRepository> repository = repository_;
  update({.isLoading = true, .clearMessages = true});
  std::exception_ptr failure;
  try {
    ProxyDashboard dashboard = co_await repository->fetchFacilityDashboard(facilityId);
    if (!self) co_return;
    // The whole dashboard goes into one update, so listeners get a single signal and never see new
    // staff beside old wards.
    update({.isLoading = false,
            .facility = std::move(dashboard.facility),
            .staff = std::move(dashboard.staff),
            .departments = std::move(dashboard.departments),
            .wards = std::move(dashboard.wards),
            .totalPatients = dashboard.totalPatients});
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure || !self) co_return;
  update({.isLoading = false, .errorMessage = netErrorMessage(failure)});
}

QCoro::Task<bool> TurnkeyNotifier::deployFacility(bool isHospital, Json body) {
  QPointer<TurnkeyNotifier> self(this);
  const std::shared_ptr<TurnkeyRepository> repository = repository_;
  // The clearing matters for the update after the write: there an empty optional means keep, so
  // without it an old error or login would survive a deploy that brings none.
  update({.isSubmitting = true, .clearMessages = true, .clearCredentials = true});
  const WriteOutcome outcome = co_await settleWrite(repository->deployFacility(isHospital, body));
  // The notifier is gone, but the caller still learns whether the write was posted or queued.
  if (!self) co_return !outcome.isRefused();
  // The lambda captures body by reference; that holds because body is a by-value parameter living
  // in the coroutine frame.
  const TurnkeyAccountResult result = turnkeyAccountResult(
      outcome, texts::turnkeyDeployed, texts::turnkeyDeployNoCredentials,
      [&](const Json& data) { return turnkeyDeployCredentials(data, body, isHospital); });
  update({.isSubmitting = false,
          .issuedCredentials = result.credentials,
          .errorMessage = result.report.error(),
          .successMessage = result.report.success()});
  if (!result.report.kept()) co_return false;
  // The reload comes after the update above because it clears both texts as it starts; the issued
  // credentials are not cleared and stay in the state.
  co_await loadNetwork();
  co_return true;
}

QCoro::Task<bool> TurnkeyNotifier::addWard(QString facilityId, Json payload) {
  QPointer<TurnkeyNotifier> self(this);
  const std::shared_ptr<TurnkeyRepository> repository = repository_;
  update({.isSubmitting = true, .clearMessages = true});
  const WriteOutcome outcome = co_await settleWrite(repository->addWard(facilityId, payload));
  if (!self) co_return !outcome.isRefused();
  const WriteReport report =
      reportWrite(outcome, turnkeyTexts(texts::turnkeyWardAdded), appLocalizations().isArabic());
  update(
      {.isSubmitting = false, .errorMessage = report.error(), .successMessage = report.success()});
  if (!report.kept()) co_return false;
  co_await loadFacility(facilityId);
  co_return true;
}

QCoro::Task<bool> TurnkeyNotifier::addDepartment(QString facilityId, Json payload) {
  QPointer<TurnkeyNotifier> self(this);
  const std::shared_ptr<TurnkeyRepository> repository = repository_;
  update({.isSubmitting = true, .clearMessages = true});
  const WriteOutcome outcome = co_await settleWrite(repository->addDepartment(facilityId, payload));
  if (!self) co_return !outcome.isRefused();
  const WriteReport report = reportWrite(outcome, turnkeyTexts(texts::turnkeyDepartmentAdded),
                                         appLocalizations().isArabic());
  update(
      {.isSubmitting = false, .errorMessage = report.error(), .successMessage = report.success()});
  if (!report.kept()) co_return false;
  co_await loadFacility(facilityId);
  co_return true;
}

QCoro::Task<bool> TurnkeyNotifier::hireStaff(QString facilityId, Json payload) {
  QPointer<TurnkeyNotifier> self(this);
  const std::shared_ptr<TurnkeyRepository> repository = repository_;
  update({.isSubmitting = true, .clearMessages = true, .clearCredentials = true});
  const WriteOutcome outcome = co_await settleWrite(repository->hireStaff(facilityId, payload));
  if (!self) co_return !outcome.isRefused();
  const TurnkeyAccountResult result = turnkeyAccountResult(
      outcome, texts::turnkeyStaffHired, texts::turnkeyHireNoCredentials, [](const Json& data) {
        return ProvisionedCredentials::fromJson(member(data, "credentials"));
      });
  update({.isSubmitting = false,
          .issuedCredentials = result.credentials,
          .errorMessage = result.report.error(),
          .successMessage = result.report.success()});
  // Hired without a login to hand over is still hired: the staff list changed.
  if (outcome.isRefused()) co_return false;
  co_await loadFacility(facilityId);
  // For a hire posted without credentials this answers false, although the facility was reloaded.
  co_return result.report.kept();
}

NotifierHolder<TurnkeyNotifier>& turnkeyProvider() {
  // A function-local static, so it is built on the first call and all callers share one holder.
  static NotifierHolder<TurnkeyNotifier> holder(
      [] { return std::make_unique<TurnkeyNotifier>(serviceLocator().get<TurnkeyRepository>()); });
  return holder;
}

}  // namespace hc
