// The order composer's catalogue searches of DoctorDashboardNotifier: the
// server first, the local catalogue boxes when it cannot answer.

#include "features/practice/state/doctor_dashboard_notifier.h"

#include "core/app_logger.h"
#include "core/offline/clinical_catalog_repository.h"
#include "core/service_locator.h"
#include "features/practice/data/catalog_search.h"
#include "features/practice/data/doctor_emr_repository.h"

#include <algorithm>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

// The fetched rows that `keep` accepts, in their order.
template <typename Keep>
std::vector<Json> keptCatalogRows(std::vector<Json> rows, Keep keep) {
  // remove_if moves the accepted rows to the front without changing their order, and erase drops
  // the leftover tail.
  rows.erase(
      std::remove_if(rows.begin(), rows.end(), [&keep](const Json& row) { return !keep(row); }),
      rows.end());
  return rows;
}

// A null failure means that the server answered with an empty list; otherwise the log carries the
// error's text.
void logCatalogFallback(const QString& kind, const std::exception_ptr& failure) {
  logInfo(u"[DoctorDashboardNotifier] %1 catalogue search uses the local box: %2"_s.arg(
      kind, failure ? errorTextQ(failure) : u"the server sent no rows"_s));
}

}  // namespace

// A supplied factory takes precedence over the service locator. The searches call this inside
// their try block, so a failed lookup ends in an empty result and does not reach the caller.
std::shared_ptr<ClinicalCatalogRepository> DoctorDashboardNotifier::catalogRepository() const {
  return deps_.catalogs ? deps_.catalogs() : serviceLocator().get<ClinicalCatalogRepository>();
}

// Picks the search by kind and sorts whatever it returns, from the server or the local box. An
// unknown kind gives an empty list without a request. The separate searches below do not sort, so
// only callers of this method get the sorted order.
QCoro::Task<std::vector<Json>> DoctorDashboardNotifier::searchCatalog(QString kind, QString query) {
  std::vector<Json> rows;
  if (kind == u"prescription"_s) {
    rows = co_await searchMedicationCatalog(std::move(query));
  } else if (catalogSearchKind(kind)) {
    rows = co_await searchKindCatalog(std::move(kind), std::move(query));
  }
  sortCatalogResults(rows);
  co_return rows;
}

// Fetches the whole medication list and filters it here by the query's words. A failed or empty
// fetch falls back on the local box, but a list in which nothing matches is a valid answer and
// gives no rows.
QCoro::Task<std::vector<Json>> DoctorDashboardNotifier::searchMedicationCatalog(QString query) {
  std::vector<Json> rows;
  const QStringList words = medicationQueryWords(query);
  if (words.isEmpty()) co_return rows;
  // Taken before the first wait: the search then needs nothing of the
  // notifier, which may be gone when the reply comes.
  const std::shared_ptr<DoctorEmrRepository> repository = deps_.repository;
  std::shared_ptr<ClinicalCatalogRepository> catalogs;
  std::exception_ptr failure;
  try {
    // Looked up before the fetch: if this throws, no request is sent and the null pointer below
    // ends the search with no rows.
    catalogs = catalogRepository();
    rows = co_await repository->fetchMedicationCatalog();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!catalogs) co_return std::vector<Json>{};
  // The full list is cached before filtering, so later local searches are not limited to what
  // matched this query. After a failure the list is empty and nothing is cached.
  for (const Json& row : rows) catalogs->cacheMedicationRow(row);
  if (!failure && !rows.empty()) {
    co_return keptCatalogRows(
        std::move(rows), [&words](const Json& row) { return medicationRowMatches(row, words); });
  }
  logCatalogFallback(u"prescription"_s, failure);
  co_return catalogs->searchLocalMedications(query);
}

// Hands back the inner task without waiting; the query is moved into that task, so nothing here
// has to stay alive.
QCoro::Task<std::vector<Json>> DoctorDashboardNotifier::searchLabCatalog(QString query) {
  return searchKindCatalog(u"lab"_s, std::move(query));
}
QCoro::Task<std::vector<Json>> DoctorDashboardNotifier::searchRadiologyCatalog(QString query) {
  return searchKindCatalog(u"radiology"_s, std::move(query));
}
QCoro::Task<std::vector<Json>> DoctorDashboardNotifier::searchProcedureCatalog(QString query) {
  return searchKindCatalog(u"procedure"_s, std::move(query));
}
QCoro::Task<std::vector<Json>> DoctorDashboardNotifier::searchDeviceCatalog(QString query) {
  return searchKindCatalog(u"device"_s, std::move(query));
}

// Shared by the kinds that have a catalogue entry, which names the server path, the local box and
// whether the server does the filtering. The entry is used again after the wait, so it must
// outlive the search.
QCoro::Task<std::vector<Json>> DoctorDashboardNotifier::searchKindCatalog(QString kind,
                                                                          QString query) {
  std::vector<Json> rows;
  const CatalogSearchKind* entry = catalogSearchKind(kind);
  if (!entry) co_return rows;
  const std::shared_ptr<DoctorEmrRepository> repository = deps_.repository;
  std::shared_ptr<ClinicalCatalogRepository> catalogs;
  std::exception_ptr failure;
  try {
    catalogs = catalogRepository();
    QueryParams params;
    // The query is copied, not moved, because the filter or the local search still needs it after
    // the reply.
    if (entry->sendsQuery) params.emplace_back(u"q"_s, query);
    rows = co_await repository->fetchCatalog(QString::fromLatin1(entry->path), std::move(params));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure && !rows.empty()) {
    // The server has already filtered these rows; filtering again by name could drop rows it
    // matched in another way.
    if (entry->sendsQuery) co_return rows;
    // The needle is prepared once for all rows: " CBC " becomes "cbc".
    const QString needle = query.trimmed().toLower();
    co_return keptCatalogRows(
        std::move(rows), [&needle](const Json& row) { return catalogRowNameMatches(row, needle); });
  }
  // Without a local catalogue there is nothing to fall back on; the fetch was then skipped too, as
  // the lookup comes first.
  if (!catalogs) co_return std::vector<Json>{};
  logCatalogFallback(kind, failure);
  co_return catalogs->searchLocalCatalog(QString::fromLatin1(entry->box), query);
}

// --- diagnosis search ------------------------------------------------------------
QCoro::Task<std::vector<Json>> DoctorDashboardNotifier::searchDiagnoses(QString query) {
  // A blank query returns at once, with neither a request nor a local search.
  std::vector<Json> rows;
  if (query.trimmed().isEmpty()) co_return rows;
  const std::shared_ptr<DoctorEmrRepository> repository = deps_.repository;
  std::shared_ptr<ClinicalCatalogRepository> catalogs;
  std::exception_ptr failure;
  try {
    catalogs = catalogRepository();
    rows = co_await repository->searchDiagnosisCatalog(query);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!catalogs) co_return std::vector<Json>{};
  // Each diagnosis the server finds is kept locally, so the fallback below can draw on earlier
  // answers. The server's rows are returned unfiltered, since the query went with the request.
  for (const Json& row : rows) catalogs->cacheDiagnosis(row);
  if (!failure && !rows.empty()) co_return rows;
  logCatalogFallback(u"diagnosis"_s, failure);
  co_return catalogs->searchLocalDiagnoses(query);
}
// --- end of diagnosis search -----------------------------------------------------

}  // namespace hc
