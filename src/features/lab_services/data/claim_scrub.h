#pragma once
// The server's pre-billing check of one laboratory requisition: each billed
// test against the requisition's diagnosis, and the verdict on the claim.
//
// The verdict is the server's alone: the claim is clean only when it says
// so, whatever its items say.

#include "core/json.h"

#include <QString>

#include <vector>

namespace hc {

struct ClaimScrubItem {
  QString analyte;
  QString cpt;
  QString scrubStatus = QStringLiteral("CLEAN");
  QString reason;

  // A status of "CLEAN" in any letter case; every other status is a risk.
  bool isClean() const;

  bool operator==(const ClaimScrubItem&) const = default;
};

struct ClaimScrubResult {
  QString requisitionNumber;
  QString primaryDx = QStringLiteral("N/A");
  bool cleanClaim = false;
  std::vector<ClaimScrubItem> items;

  // The texts in their text form with the defaults above (null counts as
  // missing), "clean_claim" true only for the JSON true, "scrub_items" in
  // the server's order (none when missing or null). Throws FormatError when
  // `json` is no object, "scrub_items" is no list or one of its elements is
  // no object.
  static ClaimScrubResult fromJson(const Json& json);

  bool operator==(const ClaimScrubResult&) const = default;
};

// "lis/rcm/scrub/<requisition>/", the requisition through pathSegment.
QString claimScrubPath(const QString& requisition);

}  // namespace hc
