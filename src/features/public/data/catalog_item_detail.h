#pragma once
// The public page of one catalogue entry: where it is read from, and what its
// page says.
//
// loadCatalogItemDetail asks the server for "public/<kinds>/<id>/" and, when
// the server cannot answer, looks the entry up in the local master
// catalogues (a row whose "id", as text, is the id as text):
//  - a reply that says "success": its "data" map (none when absent);
//  - a reply that says anything else: none, without the local lookup (the
//    server said there is no such entry);
//  - offline, no answer, an error status, a reply of the wrong shape, or a
//    kind without a server page: logged as "API fetch failed, falling back
//    to EMR Offline Engine", then the local row or none.
// Devices have no server page: their page is always the local row of
// "catalog_devices" (nothing is asked). It never throws.

#include "core/json.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace hc {

class ApiClient;

// The detail kinds: "medication", "diagnosis", "procedure", "lab",
// "radiology", "instrument", "device".
struct CatalogDetailSources {
  ApiClient* client = nullptr;  // the shared client (the locator's when null)
  // The connectivity check (isOffline() when empty).
  std::function<bool()> offline;
  // The rows of a kind's local catalogue (the locator's
  // ClinicalCatalogRepository when empty); may throw.
  std::function<std::vector<Json>(const QString& kind)> localRows;
};

QCoro::Task<std::optional<Json>> loadCatalogItemDetail(QString kind, long long id,
                                                       CatalogDetailSources sources = {});

// "public/medications/<id>/" ...; nullopt for a kind without a server page
// (devices included).
std::optional<QString> catalogDetailPath(const QString& kind, long long id);

// The page's title: "name_ar" in Arabic when it is not empty, else "name",
// else "Unknown".
QString catalogItemTitle(const Json& item, bool arabic);
// The upper-cased "category_display", else "category"; nullopt when neither.
std::optional<QString> catalogItemCategory(const Json& item);

// One line of the specifics card.
struct CatalogSpecific {
  QString label;  // the same English words in both languages
  QString icon;   // a Material icon name
  QString value;  // the value; money rows carry their currency
};
// The kind's lines whose value is present and neither empty nor "null".
std::vector<CatalogSpecific> catalogSpecifics(const QString& kind, const Json& item, bool arabic);

// "/public/radiology/<id>" for "radiology", "/public/diagnoses/<id>" for
// "diagnosis", else "/public/<type>s/<id>".
QString relatedElementRoute(const QString& type, const Json& id);
// A related link's chip text: "name_ar" in Arabic when present, else "name".
QString relatedElementName(const Json& link, bool arabic);

}  // namespace hc
