#pragma once
// The order catalogues the composer searches, one per order kind, and the
// order of their results.
//
//   | kind           | server request (GET)   | sends "q" | local box            |
//   |----------------|------------------------|-----------|----------------------|
//   | "prescription" | "catalog/medications/" | no        | "catalog_meds"       |
//   | "lab"          | "catalog/labs/"        | no        | "catalog_labs"       |
//   | "radiology"    | "catalog/radiology/"   | no        | "catalog_rads"       |
//   | "procedure"    | "catalog/procedures/"  | yes       | "catalog_procedures" |
//   | "device"       | "catalog/devices/"     | no        | "catalog_devices"    |
//
// A request without "q" answers the kind's whole catalogue: the search keeps
// the rows that match what was typed, by the local rule of the kind (every
// word for medications, the name otherwise; clinical_catalog_repository.h).

#include "core/json.h"

#include <QString>

#include <vector>

namespace hc {

inline constexpr char kMedicationCatalogPath[] = "catalog/medications/";
inline constexpr char kLabCatalogPath[] = "catalog/labs/";
inline constexpr char kRadiologyCatalogPath[] = "catalog/radiology/";
inline constexpr char kProcedureCatalogPath[] = "catalog/procedures/";
inline constexpr char kDeviceCatalogPath[] = "catalog/devices/";

struct CatalogSearchKind {
  const char* kind;
  const char* path;
  const char* box;
  bool sendsQuery;
};

// The five kinds in the order of the table above.
const std::vector<CatalogSearchKind>& catalogSearchKinds();
// The entry of `kind` (compared exactly), or nullptr.
const CatalogSearchKind* catalogSearchKind(const QString& kind);

// The order of every search's results, as a "less than": promoted rows
// ("is_promoted" the JSON value true; the text "true" does not count) first,
// then the higher "promotion_score" (its text read as a whole number, 0 when
// absent or unreadable), then "name" (else "text", else "") by character
// codes.
bool compareCatalogResults(const Json& a, const Json& b);
// Sorts `rows` by compareCatalogResults; equal rows keep their order.
void sortCatalogResults(std::vector<Json>& rows);

}  // namespace hc
