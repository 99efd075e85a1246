#pragma once
// One billable item of the chargemaster (the facility's one price list), as a
// catalog read gives it, and the catalogs it comes from.
//
// The item types and the catalog each reads (GET, compared as exact text):
//
//   "procedure"  "catalog/procedures/"        "package"     "finance/surgery-packages/"
//   "lab"        "catalog/labs/"              "device"      "catalog/devices/"
//   "radiology"  "catalog/radiology/"         "instrument"  "catalog/instruments/"
//   "medication" "catalog/medications/"       anything else "catalog/procedures/"

#include "core/json.h"
#include "core/money.h"

#include <QString>

#include <array>
#include <optional>

namespace hc {

namespace charge_item_types {
inline const QString procedure = QStringLiteral("procedure");
inline const QString lab = QStringLiteral("lab");
inline const QString radiology = QStringLiteral("radiology");
inline const QString medication = QStringLiteral("medication");
inline const QString package = QStringLiteral("package");
inline const QString device = QStringLiteral("device");
inline const QString instrument = QStringLiteral("instrument");
}  // namespace charge_item_types

// The catalog path of an item type (see above).
QString chargeCatalogPath(const QString& itemType);

struct ChargeItem {
  qint64 id = 0;     // "id" read from its text form as a whole number; 0 when unreadable
  QString itemType;  // the type the catalog was read for, never the reply's
  QString name;
  QString nameAr;
  // The first present of "category", "modality" and "procedure_type";
  // "General" when none is.
  QString category = QStringLiteral("General");
  // The first present of "cost", "price" and "total_default_price" ("cost"
  // wins even when it is 0), read from a number or a numeric text; 0 when
  // unreadable.
  Money price;
  QString currency = QStringLiteral("YER");
  bool isActive = true;  // false only when "is_active" is false

  // The same item at another price.
  ChargeItem withPrice(Money newPrice) const;

  bool operator==(const ChargeItem&) const = default;
};

// Reads one catalog row (a map) of `itemType`. Lenient: a missing or odd
// value gives the field's default. Throws FormatError when `row` is not a map.
ChargeItem chargeItemFromJson(const Json& row, const QString& itemType);

// A price or a value typed into the grid or a sheet: trimmed, read as a
// decimal number ("1500", "1,500.50", "-5"); none when the text is not a
// number, so that a typo is never taken for a price of 0.
std::optional<Money> readPriceText(const QString& text);

}  // namespace hc
