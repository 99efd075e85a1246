/*
 * Reads the reply to a claim check into a ClaimScrubResult, the claim's own fields first and then
 * its items, and builds the request path that asks for it.
 */
#include "features/lab_services/data/claim_scrub.h"

#include "core/errors.h"
#include "core/network/path_segment.h"
#include "features/lab/data/specimen_tube.h"

namespace hc {

using namespace Qt::StringLiterals;

bool ClaimScrubItem::isClean() const {
  // Upper-casing lets "clean" match, but nothing is trimmed, so "CLEAN " with a trailing blank
  // counts as a risk.
  return scrubStatus.toUpper() == u"CLEAN"_s;
}

ClaimScrubResult ClaimScrubResult::fromJson(const Json& json) {
  if (!json.is_object()) throw FormatError("a claim scrub reply is not a JSON object");
  ClaimScrubResult result;
  result.requisitionNumber = textOr(json, "requisition_number");
  result.primaryDx = textOr(json, "primary_dx", result.primaryDx);
  result.cleanClaim = labFlag(json, "clean_claim");
  const Json& items = member(json, "scrub_items");
  // Must come before the list test, which would throw for null: a reply without items is valid and
  // keeps the claim fields read so far.
  if (items.is_null()) return result;
  if (!items.is_array()) throw FormatError("scrub_items is not a list");
  for (const Json& item : items) {
    if (!item.is_object()) throw FormatError("a scrub item is not a JSON object");
    ClaimScrubItem scrub;
    scrub.analyte = textOr(item, "analyte");
    scrub.cpt = textOr(item, "cpt");
    scrub.scrubStatus = textOr(item, "scrub_status", scrub.scrubStatus);
    scrub.reason = textOr(item, "reason");
    result.items.push_back(std::move(scrub));
  }
  return result;
}

QString claimScrubPath(const QString& requisition) {
  return u"lis/rcm/scrub/"_s + pathSegment(requisition) + u'/';
}

}  // namespace hc
