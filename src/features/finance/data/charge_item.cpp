/*
 * Turns catalog rows into ChargeItem values and picks the endpoint they are read from. The item
 * type is chosen by the caller and serves twice: it selects the path, then is stamped on each item
 * read from the reply. Apart from a row that is not a map, bad input falls back to defaults
 * instead of failing.
 */
#include "features/finance/data/charge_item.h"

#include "core/errors.h"

#include <initializer_list>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// The first of `keys` that `row` holds with a value other than null.
const Json* firstPresent(const Json& row, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    const Json& value = member(row, key);
    if (!value.is_null()) return &value;
  }
  // A returned pointer refers into `row` and must not outlive it; null leaves the caller's default
  // in place.
  return nullptr;
}

}  // namespace

QString chargeCatalogPath(const QString& itemType) {
  struct Catalog {
    const QString& type;
    QStringView path;
  };
  static const Catalog kCatalogs[] = {
      {charge_item_types::procedure, u"catalog/procedures/"},
      {charge_item_types::lab, u"catalog/labs/"},
      {charge_item_types::radiology, u"catalog/radiology/"},
      {charge_item_types::medication, u"catalog/medications/"},
      {charge_item_types::package, u"finance/surgery-packages/"},
      {charge_item_types::device, u"catalog/devices/"},
      {charge_item_types::instrument, u"catalog/instruments/"},
  };
  for (const Catalog& catalog : kCatalogs) {
    if (catalog.type == itemType) return catalog.path.toString();
  }
  return u"catalog/procedures/"_s;
}

ChargeItem ChargeItem::withPrice(Money newPrice) const {
  ChargeItem copy = *this;
  copy.price = newPrice;
  return copy;
}

ChargeItem chargeItemFromJson(const Json& row, const QString& itemType) {
  if (!row.is_object()) throw FormatError("A catalog row must be a JSON object");
  ChargeItem item;
  // Rows with unreadable ids all get 0, so 0 does not identify an item.
  item.id = readIntegerText(member(row, "id")).value_or(0);
  item.itemType = itemType;
  item.name = textOr(row, "name");
  item.nameAr = textOr(row, "name_ar");
  // For example, a null "category" beside "modality" "CT" gives "CT". An empty text is not null,
  // so it counts as present and replaces "General".
  if (const Json* category = firstPresent(row, {"category", "modality", "procedure_type"})) {
    item.category = textFormQ(*category);
  }
  if (const Json* price = firstPresent(row, {"cost", "price", "total_default_price"})) {
    item.price = Money::fromJsonOrZero(*price);
  }
  item.currency = textOr(row, "currency", item.currency);
  // Compared with JSON false itself, so a missing value or the text "false" leaves the item
  // active.
  item.isActive = member(row, "is_active") != Json(false);
  return item;
}

std::optional<Money> readPriceText(const QString& text) {
  return Money::parse(toStd(text.trimmed()));
}

}  // namespace hc
