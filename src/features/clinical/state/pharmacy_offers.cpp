/*
 * Ranks the pharmacy offers for a medication and turns one of them into a choice. Small readers
 * take the flags, score, price and id out of an offer's JSON, and compareOffers ranks two offers
 * with them. automaticPharmacyChoice looks at the front offer only, so the list has to go through
 * sortPharmacyOffers first. Taps are settled by comparing pharmacy ids.
 */
#include "features/clinical/state/pharmacy_offers.h"

#include <algorithm>

namespace hc {

using namespace Qt::StringLiterals;

long long offerPromotionScore(const Json& offer) {
  const Json& score = member(offer, "promotion_score");
  if (score.is_null()) return 0;
  // Going through the text form lets the number 3 and the text "3" give the same score; text that
  // is no whole number counts as 0.
  return readIntegerText(Json(textForm(score))).value_or(0);
}

bool offerPromoted(const Json& offer) {
  return member(offer, "is_promoted") == true || offerPromotionScore(offer) >= 1;
}

bool offerInStock(const Json& offer) {
  return member(offer, "is_in_stock") == true;
}

bool offerDelivers(const Json& offer) {
  return member(offer, "offers_home_delivery") == true;
}

Money offerPrice(const Json& offer) {
  return Money::fromJsonOrZero(member(offer, "price"));
}

QString offerPriceText(const Json& offer) {
  const Json& price = member(offer, "price");
  return (price.is_null() ? u"--"_s : textFormQ(price)) + u" YER"_s;
}

std::optional<qint64> offerPharmacyId(const Json& offer) {
  const Json& id = member(offer, "pharmacy_id");
  if (!id.is_number_integer()) return std::nullopt;
  return id.get<qint64>();
}

int compareOffers(const Json& a, const Json& b) {
  // Promotion by flag and by score share one group: a flagged offer with score 0 and an unflagged
  // one with score 5 are both promoted, so the score decides and the second comes first.
  const bool promotedA = offerPromoted(a);
  if (promotedA != offerPromoted(b)) return promotedA ? -1 : 1;
  const long long scoreA = offerPromotionScore(a);
  const long long scoreB = offerPromotionScore(b);
  if (scoreA != scoreB) return scoreA > scoreB ? -1 : 1;
  const bool stockA = offerInStock(a);
  if (stockA != offerInStock(b)) return stockA ? -1 : 1;
  const Money priceA = offerPrice(a);
  const Money priceB = offerPrice(b);
  if (priceA != priceB) return priceA < priceB ? -1 : 1;
  return 0;
}

void sortPharmacyOffers(std::vector<Json>& offers) {
  std::stable_sort(offers.begin(), offers.end(),
                   [](const Json& a, const Json& b) { return compareOffers(a, b) < 0; });
}

std::optional<PharmacyChoice> automaticPharmacyChoice(const std::vector<Json>& sortedOffers) {
  if (sortedOffers.empty()) return std::nullopt;
  const Json& first = sortedOffers.front();
  // Reads the raw flag, not offerPromoted: an offer that leads through its score alone makes no
  // automatic choice unless it is on demand.
  if (member(first, "is_promoted") != true && member(first, "on_demand") != true)
    return std::nullopt;
  const Json& id = member(first, "pharmacy_id");
  const Json& name = member(first, "pharmacy_name");
  if (!id.is_null() && !id.is_number_integer()) return std::nullopt;
  if (!name.is_null() && !name.is_string()) return std::nullopt;
  PharmacyChoice choice;
  if (!id.is_null()) choice.id = id.get<qint64>();
  if (!name.is_null()) choice.name = fromStd(name.get<std::string>());
  return choice;
}

bool offerChosen(const PharmacyChoice& current, const Json& offer) {
  // Without the test of current.id, two absent ids would compare equal and an offer lacking an id
  // would look chosen while nothing is.
  return current.id && offerPharmacyId(offer) == current.id;
}

PharmacyChoice toggledPharmacyChoice(const PharmacyChoice& current, const Json& offer) {
  if (offerChosen(current, offer)) return {};
  PharmacyChoice choice;
  choice.id = offerPharmacyId(offer);
  const Json& name = member(offer, "pharmacy_name");
  if (!name.is_null()) choice.name = textFormQ(name);
  return choice;
}

}  // namespace hc
