#pragma once
// The seven public catalogues and what their list rows say.
//
//   | catalogue   | list path             | endpoint               | detail kind  |
//   |-------------|-----------------------|------------------------|--------------|
//   | medications | "/public/medications" | "catalog/medications/" | "medication" |
//   | diagnoses   | "/public/diagnoses"   | "catalog/diagnoses/"   | "diagnosis"  |
//   | procedures  | "/public/procedures"  | "catalog/procedures/"  | "procedure"  |
//   | labs        | "/public/labs"        | "catalog/labs/"        | "lab"        |
//   | radiology   | "/public/radiology"   | "catalog/radiology/"   | "radiology"  |
//   | instruments | "/public/instruments" | "catalog/instruments/" | "instrument" |
//   | devices     | "/public/devices"     | "catalog/devices/"     | "device"     |
//
// Row titles follow one of two rules: by language (medications, instruments,
// devices: "name_ar" in Arabic when it is not empty, else "name", else
// "Unknown") or English first (the others: "name", else "name_ar", else
// "Unknown", in both languages).

#include "core/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace hc {

enum class PublicCatalog {
  medications,
  diagnoses,
  procedures,
  labs,
  radiology,
  instruments,
  devices
};

struct PublicCatalogPaths {
  PublicCatalog catalog;
  QString segment;   // "labs": the list is "/public/labs", a row "/public/labs/<id>"
  QString endpoint;  // "catalog/labs/"
};

// The seven, in the order of the table above.
const std::vector<PublicCatalogPaths>& publicCatalogs();
const PublicCatalogPaths& publicCatalogPaths(PublicCatalog catalog);
// The catalogue of a list path ("/public/labs", also with a trailing "/"),
// nullopt for any other path.
std::optional<PublicCatalog> publicCatalogOfPath(const QString& path);

// A catalogue value as the server sent it: text as is, a number in its
// shortest form, true or false; nullopt when absent or null.
std::optional<QString> catalogValueText(const Json& value);

// The row's title by its catalogue's rule.
QString publicRowTitle(PublicCatalog catalog, const Json& row, bool arabic);
// The row's second line(s): what its catalogue shows under the title.
QString publicRowSubtitle(PublicCatalog catalog, const Json& row, bool arabic);
// "/public/<segment>/<the row's id as text>".
QString publicRowDetailPath(PublicCatalog catalog, const Json& row);

}  // namespace hc
