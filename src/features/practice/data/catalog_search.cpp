/*
 * Holds the table of searchable catalogues and the ordering of their results. Sorting goes through
 * compareCatalogResults, which reads the raw JSON rows at each comparison.
 */
#include "features/practice/data/catalog_search.h"

#include <algorithm>

namespace hc {

namespace {

bool isPromotedRow(const Json& row) {
  const Json& flag = member(row, "is_promoted");
  return flag.is_boolean() && flag.get<bool>();
}

long long promotionScoreOf(const Json& row) {
  return readIntegerText(member(row, "promotion_score")).value_or(0);
}

QString catalogSortName(const Json& row) {
  if (std::optional<QString> name = optionalText(row, "name")) return *name;
  return textOr(row, "text");
}

}  // namespace

const std::vector<CatalogSearchKind>& catalogSearchKinds() {
  // Built once on the first call and not changed afterwards, so the pointers catalogSearchKind
  // hands out into it stay valid.
  static const std::vector<CatalogSearchKind> kinds{
      {"prescription", kMedicationCatalogPath, "catalog_meds", false},
      {"lab", kLabCatalogPath, "catalog_labs", false},
      {"radiology", kRadiologyCatalogPath, "catalog_rads", false},
      {"procedure", kProcedureCatalogPath, "catalog_procedures", true},
      {"device", kDeviceCatalogPath, "catalog_devices", false},
  };
  return kinds;
}

const CatalogSearchKind* catalogSearchKind(const QString& kind) {
  for (const CatalogSearchKind& entry : catalogSearchKinds()) {
    if (kind == QLatin1String(entry.kind)) return &entry;
  }
  return nullptr;
}

// Each step decides only when the two values differ, which keeps this a strict ordering as
// std::stable_sort requires. A promoted row with score 0 precedes an unpromoted one with 90;
// between two promoted rows, "12" precedes "5" because scores compare as numbers.
bool compareCatalogResults(const Json& a, const Json& b) {
  const bool promotedA = isPromotedRow(a);
  const bool promotedB = isPromotedRow(b);
  if (promotedA != promotedB) return promotedA;
  const long long scoreA = promotionScoreOf(a);
  const long long scoreB = promotionScoreOf(b);
  if (scoreA != scoreB) return scoreA > scoreB;
  return QString::compare(catalogSortName(a), catalogSortName(b), Qt::CaseSensitive) < 0;
}

void sortCatalogResults(std::vector<Json>& rows) {
  std::stable_sort(rows.begin(), rows.end(), &compareCatalogResults);
}

}  // namespace hc
