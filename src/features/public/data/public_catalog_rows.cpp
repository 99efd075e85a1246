/*
 * Builds the title, the second lines and the link of a public catalogue row, and maps between
 * catalogues and their paths. Row values pass through catalogValueText, which gives nothing for
 * null, lists and maps, so these lead to the same fallback as an absent field. The fallbacks with
 * words in them are picked by language from the pairs below. One table, publicCatalogs, serves the
 * lookups in both directions, so list paths and row links share their segments.
 */
#include "features/public/data/public_catalog_rows.h"

#include "core/bilingual.h"
#include "core/errors.h"

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// In each pair the Arabic text comes first. The labels carry their own blanks (after the colon,
// before the currency) because the callers join them with a bare "+".
const Bilingual kUnknown{u"غير معروف"_s, u"Unknown"_s};
const Bilingual kGenericFormulation{u"تركيبة عامة"_s, u"Generic Formulation"_s};
const Bilingual kIcdCode{u"رمز ICD-10: "_s, u"ICD-10 Code: "_s};
const Bilingual kNotAvailable{u"غير متوفر"_s, u"N/A"_s};
const Bilingual kBaselineCost{u"التكلفة الأساسية: "_s, u"Baseline Cost: "_s};
const Bilingual kCurrency{u" ريال"_s, u" YER"_s};
const Bilingual kModality{u"نوع الفحص: "_s, u"Modality: "_s};
const Bilingual kSupplier{u"المورد: "_s, u"Supplier: "_s};
const Bilingual kGenericSupplier{u"عام"_s, u"Generic"_s};
const Bilingual kStandardMaterial{u"قياسي"_s, u"Standard"_s};

std::optional<QString> sentText(const Json& row, std::string_view key) {
  return catalogValueText(member(row, key));
}

// The fallback stands in for a missing value only: an empty text counts as sent and stays empty.
QString sentOr(const Json& row, std::string_view key, const QString& fallback) {
  return sentText(row, key).value_or(fallback);
}

QString supplierLine(const Json& row, bool arabic) {
  return kSupplier.pick(arabic) + sentOr(row, "supplier_name", kGenericSupplier.pick(arabic));
}

QString categoryText(const Json& row) {
  return sentText(row, "category_display").value_or(sentOr(row, "category", QString()));
}

}  // namespace

std::optional<QString> catalogValueText(const Json& value) {
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  // Integers must be tested before is_number, which is true for them too: as a double with 15
  // digits, 12345678901234567 would read "1.23456789012346e+16".
  if (value.is_number_integer()) return QString::number(value.get<long long>());
  if (value.is_number()) return QString::number(value.get<double>(), 'g', 15);
  if (value.is_boolean()) return value.get<bool>() ? u"true"_s : u"false"_s;
  return std::nullopt;
}

const std::vector<PublicCatalogPaths>& publicCatalogs() {
  // Built once on the first call and kept for the program's life, so the references handed out by
  // publicCatalogPaths stay valid.
  static const std::vector<PublicCatalogPaths> catalogs{
      {PublicCatalog::medications, u"medications"_s, u"catalog/medications/"_s},
      {PublicCatalog::diagnoses, u"diagnoses"_s, u"catalog/diagnoses/"_s},
      {PublicCatalog::procedures, u"procedures"_s, u"catalog/procedures/"_s},
      {PublicCatalog::labs, u"labs"_s, u"catalog/labs/"_s},
      {PublicCatalog::radiology, u"radiology"_s, u"catalog/radiology/"_s},
      {PublicCatalog::instruments, u"instruments"_s, u"catalog/instruments/"_s},
      {PublicCatalog::devices, u"devices"_s, u"catalog/devices/"_s},
  };
  return catalogs;
}

const PublicCatalogPaths& publicCatalogPaths(PublicCatalog catalog) {
  for (const PublicCatalogPaths& paths : publicCatalogs()) {
    if (paths.catalog == catalog) return paths;
  }
  // Reached only by a value without a row in the table, so a new catalogue needs its row there.
  throw StateError("Unknown public catalogue.");
}

std::optional<PublicCatalog> publicCatalogOfPath(const QString& path) {
  // "/public/labs//" is cut to "/public/labs" and matches; "/public/labs/7" equals no list path
  // and gives nullopt.
  QString trimmed = path;
  while (trimmed.endsWith(u'/')) trimmed.chop(1);
  for (const PublicCatalogPaths& paths : publicCatalogs()) {
    if (trimmed == u"/public/"_s + paths.segment) return paths.catalog;
  }
  return std::nullopt;
}

QString publicRowTitle(PublicCatalog catalog, const Json& row, bool arabic) {
  const std::optional<QString> name = sentText(row, "name");
  const std::optional<QString> nameAr = sentText(row, "name_ar");
  switch (catalog) {
    case PublicCatalog::medications:
    case PublicCatalog::instruments:
    case PublicCatalog::devices:
      if (arabic && nameAr && !nameAr->isEmpty()) return *nameAr;
      // In English "name_ar" is not tried: a medication that has only an Arabic name is titled
      // "Unknown".
      return name.value_or(kUnknown.pick(arabic));
    default:
      // Only absence is tested here, so an empty "name" is returned as it is, even when "name_ar"
      // has text.
      if (name) return *name;
      return nameAr.value_or(kUnknown.pick(arabic));
  }
}

QString publicRowSubtitle(PublicCatalog catalog, const Json& row, bool arabic) {
  switch (catalog) {
    case PublicCatalog::medications:
      // Two lines, such as "Paracetamol" above "Tablet • 500 mg"; the dot stays when form or
      // strength is missing.
      return sentOr(row, "active_ingredient", kGenericFormulation.pick(arabic)) + u'\n' +
             sentOr(row, "form", QString()) + u" • "_s + sentOr(row, "strength", QString());
    case PublicCatalog::diagnoses:
      return kIcdCode.pick(arabic) + sentOr(row, "icd_10_code", kNotAvailable.pick(arabic));
    case PublicCatalog::procedures:
      // The price is not rounded or padded: 1500 gives "Baseline Cost: 1500 YER" in English.
      return kBaselineCost.pick(arabic) + sentOr(row, "price", u"0.00"_s) + kCurrency.pick(arabic);
    case PublicCatalog::labs: return sentOr(row, "description", QString());
    case PublicCatalog::radiology:
      return kModality.pick(arabic) +
             sentText(row, "modality_display").value_or(sentOr(row, "modality", QString()));
    case PublicCatalog::instruments:
      return supplierLine(row, arabic) + u'\n' + categoryText(row) + u" • "_s +
             sentOr(row, "material", kStandardMaterial.pick(arabic));
    case PublicCatalog::devices: return supplierLine(row, arabic) + u'\n' + categoryText(row);
  }
  return {};
}

QString publicRowDetailPath(PublicCatalog catalog, const Json& row) {
  // Uses the plural segment, not the detail kind: lab 7 gives "/public/labs/7".
  return u"/public/"_s + publicCatalogPaths(catalog).segment + u'/' + sentOr(row, "id", QString());
}

}  // namespace hc
