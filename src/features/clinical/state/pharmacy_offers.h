#pragma once
// The offers of the network's partner pharmacies for one medication, as the
// prescription composer lists them: which pharmacy, at what price, in stock
// or delivered on demand, promoted or not.
//
// An offer is a map of the server's reply ("pharmacy/discover-pricing/"):
//   "pharmacy_id"           integer: what a choice stores
//   "pharmacy_name"         text
//   "price"                 number or text, shown as it comes; read through
//                           Money (0 when absent or unreadable)
//   "is_in_stock", "offers_home_delivery", "is_promoted", "on_demand"
//                           flags, set only by the JSON value true
//   "promotion_score"       its text as a whole number, else 0
//
//   std::vector<Json> offers = replyData;
//   sortPharmacyOffers(offers);
//   const std::optional<PharmacyChoice> chosen = automaticPharmacyChoice(offers);

#include "core/json.h"
#include "core/money.h"

#include <QString>

#include <optional>
#include <vector>

namespace hc {

// The pharmacy a prescription is sent to.
struct PharmacyChoice {
  std::optional<qint64> id;
  std::optional<QString> name;

  bool operator==(const PharmacyChoice&) const = default;
};

long long offerPromotionScore(const Json& offer);
// "is_promoted" true, or a promotion score of at least 1.
bool offerPromoted(const Json& offer);
bool offerInStock(const Json& offer);
bool offerDelivers(const Json& offer);
Money offerPrice(const Json& offer);
// "price" as it comes, else "--", then " YER".
QString offerPriceText(const Json& offer);
// "pharmacy_id" when it is a JSON integer.
std::optional<qint64> offerPharmacyId(const Json& offer);

// The order of the list, first difference wins: promoted first, higher
// promotion score first, in stock first, cheaper first. Negative when `a`
// comes first, positive when `b` does, 0 when they tie.
int compareOffers(const Json& a, const Json& b);
// Sorts with compareOffers; ties keep their order.
void sortPharmacyOffers(std::vector<Json>& offers);

// The choice a sorted list makes by itself: its first offer, when that has
// "is_promoted" true or else "on_demand" true. None otherwise, and none when
// that offer's "pharmacy_id" is present but no integer or its
// "pharmacy_name" present but no text.
std::optional<PharmacyChoice> automaticPharmacyChoice(const std::vector<Json>& sortedOffers);

// What a tap on `offer` leaves: no choice when it is the chosen one (same
// "pharmacy_id"), else it ("pharmacy_name" as text, none when absent).
PharmacyChoice toggledPharmacyChoice(const PharmacyChoice& current, const Json& offer);
// True when `offer` is the chosen pharmacy.
bool offerChosen(const PharmacyChoice& current, const Json& offer);

}  // namespace hc
