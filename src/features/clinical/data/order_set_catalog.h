#pragma once
// The clinical bundles a doctor applies to a visit in one action, and the
// arithmetic of the order sets sheet.
//
// builtInOrderSets() is an ordered map slug -> bundle, in the order the sheet
// offers them. A bundle is a map: "slug", "title_en", "title_ar", "icon" (a
// material icon name), "color" ("#RRGGBB"), "summary_en", "summary_ar" and
// four lists of item maps, each possibly empty:
//   "labs"        {"name_en", "name_ar", "price", "code"}
//   "radiology"   {"name_en", "name_ar", "price", "modality"}
//   "medications" {"name", "dose", "freq", "duration", "price", "instructions_en"
//                 (the three texts as the English sheet shows them; not sent)}
//   "procedures"  {"name_en", "name_ar", "price"}
// Prices are YER, as reals.
//
// An item is ticked unless its key is in the excluded set; two items of one
// list with the same name share a key.

#include "core/json.h"
#include "core/money.h"

#include <QString>

#include <array>
#include <set>
#include <string_view>

namespace hc {

// The four item lists, in the order the sheet shows and counts them.
inline constexpr std::array<std::string_view, 4> kOrderSetLists{"labs", "radiology", "medications",
                                                                "procedures"};

const Json& builtInOrderSets();

// "lab_", "rad_", "med_" or "proc_" and the item's "name_en" ("name" for a
// medication). Empty for an unknown list.
QString orderSetItemKey(std::string_view list, const Json& item);

// The ticked items of `bundle` and the sum of their "price" (an item without
// one adds 0).
int countIncludedItems(const Json& bundle, const std::set<QString>& excluded);
Money sumIncludedPrices(const Json& bundle, const std::set<QString>& excluded);

// The body that applies the ticked items of `bundle` to the visit:
// "appointment_id", "bundle_type" (the bundle's "slug", else `fallbackSlug`),
// "labs" [{name, name_ar, price}], "radiology" [{name, name_ar, price,
// modality}], "medications" (as in the catalogue) and "procedures" [{name,
// name_ar, cost}]; prices as reals, every list present.
Json orderSetBody(qint64 appointmentId, const Json& bundle, const std::set<QString>& excluded,
                  const QString& fallbackSlug);

}  // namespace hc
