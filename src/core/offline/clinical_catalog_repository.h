#pragma once
// The master catalogues kept for offline ordering and search: one box per
// catalogue, six of them filled from the essential-formulary endpoint.
//
//   | box                   | formulary member | loader                  |
//   |-----------------------|------------------|-------------------------|
//   | "catalog_meds"        | "medications"    | loadMedicationCatalog   |
//   | "catalog_diagnoses"   | "diagnoses"      | loadDiagnosisCatalog    |
//   | "catalog_procedures"  | "procedures"     | loadProcedureCatalog    |
//   | "catalog_labs"        | "labs"           | loadLabCatalog          |
//   | "catalog_rads"        | "radiology"      | loadRadiologyCatalog    |
//   | "catalog_devices"     | "devices"        | loadDeviceCatalog       |
//   | "catalog_instruments" | (none)           | loadInstrumentCatalog   |
//
// A row is kept under its "id" as text, else its "code", else its "name"; a
// row with none of them is dropped. A sync adds and replaces rows, it never
// removes one the server stopped sending.
//
// The local searches read the boxes as they stand (the order composer falls
// back to them when the server cannot answer):
//  - searchLocalCatalog(box, query): rows whose "name" or else "name_ar"
//    contains the query (trimmed, any letter case), at most 30;
//  - searchLocalMedications(query): rows of "catalog_meds" whose "name",
//    "name_ar", "active_ingredient" and "strength" together contain every
//    word of the query, at most 40;
// both in key order, the first 25 rows for a blank query;
//  - searchLocalDiagnoses(query): rows of "catalog_diagnoses" whose "name",
//    "name_ar" and "icd_10_code" together contain every word of the query
//    (in any order, across the three), at most 40; none for a blank query.
//
// A service-locator singleton holding the shared HTTP client. Main thread only.

#include "core/json.h"
#include "core/storage/json_box.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace hc {

class ApiClient;

inline constexpr char kEssentialFormularyPath[] = "catalog/essential-formulary/";

struct CatalogBoxSource {
  const char* box;
  const char* member;  // of the formulary's "data"
};
// The six catalogue boxes the formulary fills, in the order of the table above.
const std::vector<CatalogBoxSource>& formularyCatalogBoxes();

// The key of a catalogue row: "id", else "code", else "name", as text; none
// for a row without them or a value that is not a map.
std::optional<QString> catalogRowKey(const Json& row);

// The local match rules, also applied to server rows where a request carries
// no query. `needle` is the query trimmed and lower-cased; an empty one
// matches every row.
bool catalogRowNameMatches(const Json& row, const QString& needle);
// The words of a medication query: trimmed, lower-cased, split at blanks.
QStringList medicationQueryWords(const QString& query);
// True when the row's name, Arabic name, active ingredient and strength,
// lower-cased and joined by spaces, contain every word.
bool medicationRowMatches(const Json& row, const QStringList& words);
// True when the row's name, Arabic name and ICD-10 code, lower-cased and
// joined by spaces, contain every word.
bool diagnosisRowMatches(const Json& row, const QStringList& words);

class ClinicalCatalogRepository {
 public:
  using BoxOpener = std::function<JsonBox(const QString& name)>;

  // `openBox` opens the catalogue boxes (openCacheBox of the application's
  // storage when empty).
  explicit ClinicalCatalogRepository(std::shared_ptr<ApiClient> client, BoxOpener openBox = {});

  // Fetches the formulary and stores its six lists; never fails: without the
  // server the boxes keep what they held.
  QCoro::Task<> syncEssentialFormulary();
  // Stores the map elements of `rows` under their keys in one batch.
  void storeCatalogRows(const QString& box, const Json& rows);
  // The rows of a box in key order; an empty list on any failure.
  std::vector<Json> readCatalogBox(const QString& box);

  // The local searches (see above); an empty list when the box cannot be read.
  std::vector<Json> searchLocalCatalog(const QString& box, const QString& query);
  std::vector<Json> searchLocalMedications(const QString& query);
  // Keeps one medication row of a server reply in "catalog_meds" under the
  // text of its "id" (nothing for a row without one). Never throws.
  void cacheMedicationRow(const Json& row);
  std::vector<Json> searchLocalDiagnoses(const QString& query);
  // Keeps one diagnosis row of a server reply in "catalog_diagnoses" under
  // the text of its "id", else of its "icd_10_code" (nothing for a row with
  // neither). Never throws.
  void cacheDiagnosis(const Json& row);

  std::vector<Json> loadMedicationCatalog();
  std::vector<Json> loadDiagnosisCatalog();
  std::vector<Json> loadProcedureCatalog();
  std::vector<Json> loadLabCatalog();
  std::vector<Json> loadRadiologyCatalog();
  std::vector<Json> loadDeviceCatalog();
  std::vector<Json> loadInstrumentCatalog();

 private:
  JsonBox open(const QString& name);

  std::shared_ptr<ApiClient> client_;
  BoxOpener openBox_;
};

}  // namespace hc
