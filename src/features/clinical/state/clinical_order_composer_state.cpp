/*
 * Holds the rules of the composer's catalogue search: when a text is searched, what a tile shows
 * of a row, and what picking that row puts into the form. The functions keep no state and read
 * each row through the same fallback helpers, so tile and form agree on the Arabic name. The kind
 * matters for the search and for the extra fields of a pick, not for the tile texts.
 */
#include "features/clinical/state/clinical_order_composer_state.h"

#include "core/bilingual.h"

namespace hc {

namespace {

using namespace Qt::StringLiterals;

constexpr int kMinimumCatalogQuery = 2;

// The text of the first of `keys` the row holds (not null).
std::optional<QString> firstText(const Json& row, std::initializer_list<std::string_view> keys) {
  // Order decides, not content: a key that is present with an empty text can win over a later key
  // that has one.
  for (std::string_view key : keys) {
    if (std::optional<QString> text = optionalText(row, key)) return text;
  }
  return std::nullopt;
}

// Gives none for an empty Arabic name as well, so callers go on to their own fallbacks instead of
// showing a blank.
std::optional<QString> arabicName(const Json& row, bool arabic) {
  if (!arabic) return std::nullopt;
  std::optional<QString> name = optionalText(row, "name_ar");
  if (name && name->isEmpty()) return std::nullopt;
  return name;
}

QString languageCodeOf(bool arabic) {
  return arabic ? u"ar"_s : u"en"_s;
}

}  // namespace

QCoro::Task<std::vector<Json>> composerCatalogOptions(ComposerCatalogSearch search, QString kind,
                                                      QString text) {
  // Trimming serves the length test alone: " a " counts 1 and is not searched, while "ab " counts
  // 2 and is passed on with its space. An unset search function also ends here, before it could be
  // called.
  if (text.trimmed().size() < kMinimumCatalogQuery || !search) co_return std::vector<Json>{};
  co_return co_await search(std::move(kind), std::move(text));
}

bool catalogOptionPromoted(const Json& row) {
  const Json& flag = member(row, "is_promoted");
  if (flag.is_boolean() && flag.get<bool>()) return true;
  // A missing or unreadable score counts as 0, so it does not promote the row.
  return readIntegerText(member(row, "promotion_score")).value_or(0) > 0;
}

bool catalogOptionOutOfStock(const Json& row) {
  const Json& inStock = member(row, "is_in_stock");
  // Only a real boolean false counts here; a missing "is_in_stock" leaves the row in stock unless
  // "stock_status" says otherwise.
  return textOr(row, "stock_status") == u"out_of_stock"_s ||
         (inStock.is_boolean() && !inStock.get<bool>());
}

QString catalogOptionName(const Json& row, bool arabic) {
  if (std::optional<QString> name = arabicName(row, arabic)) return *name;
  return textOr(row, "name", u"Item"_s);
}

// An ingredient "Paracetamol" with strength "500 mg" gives "Paracetamol • 500 mg"; without the
// ingredient, form "Tablet" gives "Tablet 500 mg".
QString catalogOptionSecondLine(const Json& row) {
  const QString ingredient = textOr(row, "active_ingredient");
  if (!ingredient.isEmpty()) {
    return ingredient + u" • "_s + firstText(row, {"strength", "form"}).value_or(QString());
  }
  return textOr(row, "form") + u' ' + firstText(row, {"strength", "category"}).value_or(QString());
}

std::optional<QString> catalogOptionPrice(const Json& row) {
  std::optional<QString> price = optionalText(row, "price");
  if (price) *price += u" YER"_s;
  return price;
}

QString catalogPickFieldText(const Json& row, bool arabic) {
  const Json& flag = member(row, "is_promoted");
  // The star follows the flag alone: a row with "promotion_score" 3 and no flag is promoted in the
  // list but gets no star in the field.
  const QString star = flag.is_boolean() && flag.get<bool>() ? u"⭐ "_s : QString();
  if (std::optional<QString> name = arabicName(row, arabic)) return star + *name;
  return star + firstText(row, {"name", "text"}).value_or(u"Unknown"_s);
}

CatalogPick catalogPickOf(const Json& row, const QString& kind, bool arabic) {
  CatalogPick pick;
  const Json& id = member(row, "id");
  // Three outcomes: no id gives 0, "12" gives 12, and "A12" leaves itemId none, which keeps the
  // item selected before.
  if (id.is_null()) {
    pick.itemId = 0;
  } else if (std::optional<long long> whole = readIntegerText(id)) {
    pick.itemId = *whole;
  }
  pick.itemName = arabicName(row, arabic);
  if (!pick.itemName) pick.itemName = firstText(row, {"name", "text"});
  // The trim removes the joining space when one side is missing: no form and strength "500 mg"
  // gives "500 mg", and neither gives an empty text.
  pick.itemDetail =
      (textOr(row, "form") + u' ' + firstText(row, {"strength", "category"}).value_or(QString()))
          .trimmed();

  const QString code = languageCodeOf(arabic);
  // Splits only a text that is present, so a missing key stays none and the form field keeps what
  // it holds.
  const auto bilingual = [&row, &code](std::string_view key) -> std::optional<QString> {
    std::optional<QString> text = optionalText(row, key);
    if (text) *text = splitBilingualText(*text, code);
    return text;
  };
  if (kind == QLatin1String(order_kinds::prescription)) {
    // The 0 that stands for a missing id must not start a pharmacy lookup, hence the test for
    // above 0.
    if (pick.itemId && *pick.itemId > 0) pick.pharmacyLookupId = pick.itemId;
    pick.dose = optionalText(row, "strength");
    pick.notes = bilingual("notes");
  } else if (kind == QLatin1String(order_kinds::procedure)) {
    // A "cost" of 0 is still present, so it wins over "price".
    pick.procedureFee = firstText(row, {"cost", "price"});
    pick.notes = bilingual("details");
    pick.preOpPreparations = bilingual("preop_preparations");
    pick.recoveryProtocol = bilingual("recovery_protocol");
    pick.hospitalDays = optionalText(row, "expected_hospital_days");
  }
  return pick;
}

}  // namespace hc
