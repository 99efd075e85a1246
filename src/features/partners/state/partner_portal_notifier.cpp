/*
 * Runs the partner workspace's loads and writes as coroutines over one repository and publishes
 * each step as a new state through update(). A load fetches rows, turns them into records and
 * delivers them in the same update that ends isLoading. Most writes hand runWrite a repository
 * call, a success text and a reload; it waits for the outcome, reports it and then reloads.
 * addCatalogDrugToShelf and deployBranch carry out these steps themselves, because their answer or
 * their use of the reply differs. The notifier can be destroyed during a wait, so the coroutines
 * hold a QPointer to it and test that before touching its state.
 */
#include "features/partners/state/partner_portal_notifier.h"

#include "core/app_logger.h"
#include "core/async.h"
#include "core/error_reporter.h"
#include "core/errors.h"
#include "core/i18n/app_localizations.h"
#include "core/i18n/texts/partners_texts.h"
#include "core/network/error_kinds.h"
#include "core/offline/write_report.h"
#include "core/service_locator.h"

#include <QPointer>

#include <exception>
#include <utility>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// The rows that `Record` reads; a row it rejects is left out with a warning.
template <typename Record>
std::vector<Record> partnerRecordsOf(const JsonRows& rows, const QString& what) {
  std::vector<Record> records;
  records.reserve(rows.size());
  for (const Json& row : rows) {
    // The try sits inside the loop so that a bad row costs only itself: of three rows with the
    // second rejected, the first and third are returned in their order. What is thrown but does
    // not derive from std::exception leaves the function and fails the whole load.
    try {
      records.push_back(Record::fromJson(row));
    } catch (const std::exception& e) {
      logWarning(u"[PartnerPortalNotifier] A %1 row was left out"_s.arg(what),
                 QString::fromUtf8(e.what()));
    }
  }
  return records;
}

// The list under `key` of a dashboard map: an empty one when absent or (with
// a warning) when it is no list.
const Json& partnerDashboardList(const Json& dashboard, std::string_view key) {
  // Static because the function returns a reference; a local array would be gone before the caller
  // read it. When the list exists, the result refers to the caller's data instead, so the
  // dashboard must outlive it.
  static const Json empty = Json::array();
  const Json& value = member(dashboard, key);
  if (value.is_array()) return value;
  if (!value.is_null()) {
    logWarning(u"[PartnerPortalNotifier] \"%1\" of a dashboard is not a list"_s.arg(fromStd(key)));
  }
  return empty;
}

// Unlike partnerRecordsOf this drops unfit elements without a warning: a list of one map, a 5 and
// a null gives one row. The rows are copies and stay valid without the list.
JsonRows partnerMapRows(const Json& list) {
  JsonRows rows;
  for (const Json& element : list) {
    if (element.is_object()) rows.push_back(element);
  }
  return rows;
}

// Picks the language at the moment of the call; the string it returns does not follow a later
// switch of language.
QString partnerLocalText(const AppText& text) {
  return appLocalizations().text(text);
}

// Keeps both languages, since reportWrite is told separately which one to use.
Bilingual partnerTexts(const AppText& text) {
  return {text.ar.toString(), text.en.toString()};
}

}  // namespace

PartnerPortalNotifier::PartnerPortalNotifier(std::shared_ptr<PartnerRepository> repository,
                                             QObject* parent)
    : QObject(parent), repository_(std::move(repository)) {}

// The state is replaced before the signal goes out, so a slot that calls state() sees the same
// values as its argument. Directly connected slots run before this returns and may change the
// state again, so callers should not rely on state_ being what they just set.
void PartnerPortalNotifier::update(PartnerPortalState::Changes changes) {
  state_ = state_.copyWith(std::move(changes));
  Q_EMIT stateChanged(state_);
}

void PartnerPortalNotifier::clearError() {
  update({.clearError = true});
}

void PartnerPortalNotifier::clearSuccess() {
  update({.clearSuccess = true});
}

void PartnerPortalNotifier::clearCredentials() {
  update({.clearCredentials = true});
}

// `role` is taken by value because the coroutine needs it after its waits, for the error report
// too.
QCoro::Task<> PartnerPortalNotifier::loadDashboard(QString role) {
  QPointer<PartnerPortalNotifier> self(this);
  // A share of its own keeps the repository alive if the notifier goes during a wait. That is why
  // the pharmacy branch can start its second read without a check in between: it touches only
  // locals.
  const std::shared_ptr<PartnerRepository> repository = repository_;
  update({.isLoading = true, .clearError = true, .clearSuccess = true});
  std::exception_ptr failure;
  try {
    if (role == u"PHARMACY") {
      // Publishes the branches by itself and swallows its own failure, so an unreadable branch
      // list does not stop the queue and shelf from loading.
      co_await loadBranches();
      if (!self) co_return;
      const JsonRows queue = co_await repository->getPharmacyQueue();
      const JsonRows shelf = co_await repository->getPharmacyInventory();
      if (!self) co_return;
      update({.isLoading = false,
              .pharmacyQueue = partnerRecordsOf<PharmacyPrescription>(queue, u"prescription"_s),
              .pharmacyShelf = partnerRecordsOf<PharmacyShelfItem>(shelf, u"shelf"_s)});
    } else if (role == u"LABORATORY" || role == u"LAB_TECH") {
      if (role == u"LABORATORY") co_await loadBranches();
      if (!self) co_return;
      JsonRows orders = co_await repository->fetchLabOrders();
      if (!self) co_return;
      // Laboratory and radiology share partnerOrders, so loading one replaces the rows of the
      // other.
      update({.isLoading = false, .partnerOrders = std::move(orders)});
    } else if (role == u"RADIOLOGY" || role == u"RAD_TECH") {
      if (role == u"RADIOLOGY") co_await loadBranches();
      if (!self) co_return;
      JsonRows orders = co_await repository->fetchRadiologyOrders();
      if (!self) co_return;
      update({.isLoading = false, .partnerOrders = std::move(orders)});
    } else if (role == u"SUPPLIER") {
      JsonRows catalog = co_await repository->fetchClaimableCatalog();
      Json dashboard = Json::object();
      // Only the dashboard read is guarded here. If it throws, `dashboard` is still the empty
      // object and the purchase orders come out empty; a failure of the catalogue read above goes
      // to the outer catch and ends the load.
      try {
        dashboard = co_await repository->fetchSupplierDashboard();
      } catch (...) {
        // The supplier still sees the catalogue.
        logWarning(u"[PartnerPortalNotifier] The supplier dashboard could not be read"_s,
                   std::current_exception());
      }
      if (!self) co_return;
      const Json& pending = partnerDashboardList(dashboard, "pending_purchase_orders");
      // Must be built before the update below: `pending` refers into `dashboard`, which is moved
      // away there.
      std::vector<PurchaseOrder> orders = partnerRecordsOf<PurchaseOrder>(
          JsonRows(pending.begin(), pending.end()), u"purchase order"_s);
      update({.isLoading = false,
              .claimableCatalog = std::move(catalog),
              .pendingPurchaseOrders = std::move(orders),
              .supplierDashboard = std::move(dashboard)});
    } else if (role == u"AGGREGATOR") {
      const Json dashboard = co_await repository->fetchAggregatorDashboard();
      if (!self) co_return;
      const auto whole = [&](std::string_view key) {
        return readIntegerText(member(dashboard, key)).value_or(0);
      };
      update({.isLoading = false,
              .recentBookings = partnerMapRows(partnerDashboardList(dashboard, "recent_bookings")),
              .commissionEarned =
                  partnerRealNumber(member(dashboard, "commission_earned")).value_or(0.0),
              .totalReferrals = whole("total_referrals"),
              .successfulVisits = whole("successful_visits"),
              .conversionRate = whole("conversion_rate")});
    } else {
      // isLoading was raised before the role was looked at, so it has to be lowered here or the
      // screen would stay busy. The comparisons are case-sensitive: "pharmacy" ends up here.
      update({.isLoading = false});
    }
  } catch (...) {
    // Held as a pointer because both the report and the message need the exception after this
    // handler has ended.
    failure = std::current_exception();
  }
  // A failure that arrives after the notifier is gone is dropped without a report, as there is no
  // state left to put it in.
  if (!failure || !self) co_return;
  fireAndForget(reportError(u"loadDashboard failed for role "_s + role, failure));
  update({.isLoading = false, .errorMessage = netErrorMessage(failure)});
}

QCoro::Task<> PartnerPortalNotifier::loadBranches() {
  QPointer<PartnerPortalNotifier> self(this);
  const std::shared_ptr<PartnerRepository> repository = repository_;
  // Tells a successful read of no branches from a failed one: both leave an empty list, but
  // hasBranchNetwork is true for the first and false for the second. A failure therefore also
  // replaces branches loaded earlier.
  bool read = false;
  JsonRows branches;
  try {
    branches = co_await repository->fetchBranches();
    read = true;
  } catch (...) {
    logWarning(u"[PartnerPortalNotifier] The branches could not be read"_s,
               std::current_exception());
  }
  if (!self) co_return;
  update({.hasBranchNetwork = read, .branches = read ? std::move(branches) : JsonRows{}});
}

QCoro::Task<> PartnerPortalNotifier::loadContracts() {
  QPointer<PartnerPortalNotifier> self(this);
  const std::shared_ptr<PartnerRepository> repository = repository_;
  // Leaves successMessage alone, unlike loadDashboard, so the text of a contract write is still in
  // the state while this reload runs.
  update({.isLoading = true, .clearError = true});
  std::exception_ptr failure;
  try {
    const JsonRows rows = co_await repository->fetchContracts();
    if (!self) co_return;
    update({.isLoading = false, .contracts = partnerRecordsOf<B2bContract>(rows, u"contract"_s)});
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure || !self) co_return;
  update({.isLoading = false, .errorMessage = netErrorMessage(failure)});
}

// Not a coroutine: `done` is converted at once and passed on by value, so the reference is not
// needed during the wait.
QCoro::Task<WriteOutcome> PartnerPortalNotifier::runWrite(WriteCall call, const AppText& done,
                                                          Reload reload, bool showsLoading) {
  return runWrite(std::move(call), partnerTexts(done), std::move(reload), showsLoading);
}

QCoro::Task<WriteOutcome> PartnerPortalNotifier::runWrite(WriteCall call, Bilingual done,
                                                          Reload reload, bool showsLoading) {
  QPointer<PartnerPortalNotifier> self(this);
  const std::shared_ptr<PartnerRepository> repository = repository_;
  // Empty means that isLoading is left as it is. A plain false would switch off the busy sign of a
  // load running at the same time when this write never raised it.
  const std::optional<bool> loadingOff =
      showsLoading ? std::optional<bool>(false) : std::optional<bool>();
  if (showsLoading) update({.isLoading = true, .clearError = true});
  // `call` is a parameter and lives in this coroutine's frame, so the request captured in its
  // lambda stays valid for the whole wait.
  const WriteOutcome outcome = co_await settleWrite(call(*repository));
  if (!self) co_return outcome;
  const WriteReport report = reportWrite(outcome, done, appLocalizations().isArabic());
  update({.isLoading = loadingOff,
          .errorMessage = report.error(),
          .successMessage = report.success()});
  // A write that was not kept at all (the outbox failed) changed nothing to reload.
  if (outcome.isRefused() && !isServerRefusal(outcome.failure)) co_return outcome;
  // A server refusal gets here as well as a posted or queued write. No check of `self` follows,
  // because only the local outcome is used afterwards.
  co_await reload(*this);
  co_return outcome;
}

// The request moves into a lambda stored in a std::function, which requires the captured value to
// be copyable.
QCoro::Task<WriteOutcome> PartnerPortalNotifier::createDirectBooking(DirectBookingRequest booking) {
  return runWrite([booking = std::move(booking)](
                      PartnerRepository& r) { return r.submitDirectBooking(booking); },
                  texts::partnerBookingCreated,
                  [](PartnerPortalNotifier& n) { return n.loadDashboard(u"AGGREGATOR"_s); });
}

QCoro::Task<> PartnerPortalNotifier::toggleContract(long long contractId) {
  co_await runWrite(
      [contractId](PartnerRepository& r) { return r.toggleContractPricing(contractId); },
      texts::partnerContractToggled, [](PartnerPortalNotifier& n) { return n.loadContracts(); });
}

// With the final true, isLoading goes on for the write, off with its report, on again when
// loadContracts starts and off when that ends. A write that was not kept stops after the first
// pair.
QCoro::Task<WriteOutcome> PartnerPortalNotifier::addContract(ContractPriceRequest contract) {
  return runWrite([contract = std::move(contract)](
                      PartnerRepository& r) { return r.addContractPrice(contract); },
                  texts::partnerContractRegistered,
                  [](PartnerPortalNotifier& n) { return n.loadContracts(); }, true);
}

QCoro::Task<> PartnerPortalNotifier::claimCatalogProduct(Json productId) {
  const long long id = readIntegerText(productId).value_or(0);
  co_await runWrite([id](PartnerRepository& r) { return r.claimCatalogDrug(id); },
                    texts::partnerClaimSubmitted,
                    [](PartnerPortalNotifier& n) { return n.loadDashboard(u"SUPPLIER"_s); });
}

// Does not use runWrite, because here a server refusal must also skip the reload: loadDashboard
// clears errorMessage as it starts, which would take the reason off the state. The answer tells
// whether the write was kept, not whether the reload worked.
QCoro::Task<bool> PartnerPortalNotifier::addCatalogDrugToShelf(Json itemId) {
  QPointer<PartnerPortalNotifier> self(this);
  const std::shared_ptr<PartnerRepository> repository = repository_;
  const long long id = readIntegerText(itemId).value_or(0);
  const WriteOutcome outcome = co_await settleWrite(repository->addToPharmacyInventory(id));
  if (!self) co_return !outcome.isRefused();
  const WriteReport report =
      reportWrite(outcome, partnerTexts(texts::partnerDrugShelved), appLocalizations().isArabic());
  update({.errorMessage = report.error(), .successMessage = report.success()});
  if (outcome.isRefused()) co_return false;
  co_await loadDashboard(u"PHARMACY"_s);
  co_return true;
}

QCoro::Task<WriteOutcome> PartnerPortalNotifier::submitCatalogProduct(QString type, Json product) {
  return runWrite([type = std::move(type), product = std::move(product)](
                      PartnerRepository& r) { return r.addCatalogProduct(type, product); },
                  texts::partnerProductSubmitted,
                  [](PartnerPortalNotifier& n) { return n.loadDashboard(u"SUPPLIER"_s); });
}

QCoro::Task<WriteOutcome> PartnerPortalNotifier::fulfillPurchaseOrder(long long orderId) {
  return runWrite([orderId](PartnerRepository& r) { return r.fulfillPurchaseOrder(orderId); },
                  texts::partnerOrderFulfilled,
                  [](PartnerPortalNotifier& n) { return n.loadDashboard(u"SUPPLIER"_s); });
}

// Reloads as "RADIOLOGY" even when a "RAD_TECH" user submitted, so the branches are read again
// too. submitLabResult does the same with "LABORATORY".
QCoro::Task<WriteOutcome> PartnerPortalNotifier::submitRadiologyReport(
    RadiologyReportUpload report) {
  return runWrite([report = std::move(report)](
                      PartnerRepository& r) { return r.uploadRadiologyReport(report); },
                  texts::partnerRadiologyReportSubmitted,
                  [](PartnerPortalNotifier& n) { return n.loadDashboard(u"RADIOLOGY"_s); });
}

QCoro::Task<WriteOutcome> PartnerPortalNotifier::submitLabResult(LabResultUpload result) {
  return runWrite(
      [result = std::move(result)](PartnerRepository& r) { return r.uploadLabResult(result); },
      texts::partnerLabResultSubmitted,
      [](PartnerPortalNotifier& n) { return n.loadDashboard(u"LABORATORY"_s); });
}

QCoro::Task<WriteOutcome> PartnerPortalNotifier::deployBranch(BranchDeployRequest branch) {
  QPointer<PartnerPortalNotifier> self(this);
  const std::shared_ptr<PartnerRepository> repository = repository_;
  update({.isLoading = true, .clearError = true});
  WriteOutcome outcome = co_await settleWrite(repository->deployBranch(std::move(branch)));
  std::optional<Json> credentials;
  if (outcome.isPosted()) {
    // Refers into outcome.reply, so the map is copied into `credentials` and `issued` must not be
    // read once `outcome` is replaced in the other branch.
    const Json& issued = member(member(outcome.reply, "data"), "credentials");
    if (issued.is_object()) {
      credentials = issued;
    } else {
      // Made on the server, but the login cannot be handed over: never shown as done.
      outcome = failedWrite(std::make_exception_ptr(
          FormatError("The branch was deployed, but the reply holds no login credentials.")));
    }
  }
  if (!self) co_return outcome;
  // Queued: the server issues the login only once the write arrives; its
  // own queued text says so.
  const WriteReport report =
      outcome.isQueued()
          ? WriteReport{WriteStatus::queued, partnerLocalText(texts::partnerBranchQueued)}
          : reportWrite(outcome, partnerTexts(texts::partnerBranchDeployed),
                        appLocalizations().isArabic());
  // The login and the success text arrive in one update, so a screen reacting to the text finds
  // the credentials already there.
  update({.isLoading = false,
          .errorMessage = report.error(),
          .successMessage = report.success(),
          .deployedCredentials = std::move(credentials)});
  // The same rule as in runWrite, turned round: posted, queued and server-refused deployments
  // reload. loadBranches leaves isLoading alone, so the busy sign is already off while it runs.
  if (!outcome.isRefused() || isServerRefusal(outcome.failure)) co_await loadBranches();
  co_return outcome;
}

// The holder is created on the first call and then shared. The lambda runs when the holder needs a
// notifier, so PartnerRepository has to be registered with the locator by then.
NotifierHolder<PartnerPortalNotifier>& partnerPortal() {
  static NotifierHolder<PartnerPortalNotifier> holder([] {
    return std::make_unique<PartnerPortalNotifier>(serviceLocator().get<PartnerRepository>());
  });
  return holder;
}

}  // namespace hc
