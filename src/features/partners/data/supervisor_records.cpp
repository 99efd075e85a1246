/*
 * Reads a supervisor's matrix into typed records and writes them back to maps that the same
 * readers accept. SupervisorMatrix::fromJson() leads: it passes the team rows to
 * TeamPerformanceRow and the top of the tree to DownlineNode, which calls itself for the children.
 * Parts of the wrong shape are dropped without an error, so a damaged map gives a smaller matrix.
 */
#include "features/partners/data/supervisor_records.h"

namespace hc {

namespace {

// The result is a reference, so the fallback is a static that outlives the call, and the map
// passed in must stay alive while the list is used.
const Json& supervisorListOrEmpty(const Json& map, std::string_view key) {
  static const Json empty = Json::array();
  const Json& list = member(map, key);
  return list.is_array() ? list : empty;
}

}  // namespace

TeamPerformanceRow TeamPerformanceRow::fromJson(const Json& map) {
  TeamPerformanceRow r;
  r.id = wholeNumberOr(map, "id");
  r.name = textOr(map, "name", r.name);
  r.phone = textOr(map, "phone");
  r.territory = textOr(map, "territory", r.territory);
  r.isActive = flagOr(map, "is_active", true);
  // "commission_cut" wins whenever it is not null, even at 0: with 0 there and a "saas_cut" of 5
  // the result is 0. An unreadable "commission_cut" also gives 0 and does not fall back.
  r.commissionCut = member(map, "commission_cut").is_null() ? numberOr(map, "saas_cut")
                                                            : numberOr(map, "commission_cut");
  r.clinicsOnboarded = wholeNumberOr(map, "clinics_onboarded");
  r.partnersOnboarded = wholeNumberOr(map, "partners_onboarded");
  return r;
}

Json TeamPerformanceRow::toJson() const {
  // The cut is written under "saas_cut" alone; fromJson() still finds it, because the written map
  // has no "commission_cut".
  return Json{{"id", id},
              {"name", toStd(name)},
              {"phone", toStd(phone)},
              {"territory", toStd(territory)},
              {"is_active", isActive},
              {"saas_cut", commissionCut},
              {"clinics_onboarded", clinicsOnboarded},
              {"partners_onboarded", partnersOnboarded}};
}

DownlineNode DownlineNode::fromJson(const Json& map) {
  DownlineNode n;
  n.id = wholeNumberOr(map, "id");
  n.name = textOr(map, "name", n.name);
  n.phone = textOr(map, "phone");
  n.territory = textOr(map, "territory", n.territory);
  n.isActive = flagOr(map, "is_active", true);
  n.cutPercentage = numberOr(map, "cut_percentage");
  n.directSales = numberOr(map, "direct_sales");
  n.teamSales = numberOr(map, "team_sales");
  n.overrideEarnings = numberOr(map, "override_earnings");
  for (const Json& child : supervisorListOrEmpty(map, "children")) {
    // Skipped entries leave no gap: a map, a null and a map give two children, in the order
    // received.
    if (child.is_object()) n.children.push_back(fromJson(child));
  }
  return n;
}

Json DownlineNode::toJson() const {
  Json list = Json::array();
  // Recursion ends at an agent without children, which writes an empty list.
  for (const DownlineNode& child : children) list.push_back(child.toJson());
  return Json{{"id", id},
              {"name", toStd(name)},
              {"phone", toStd(phone)},
              {"territory", toStd(territory)},
              {"is_active", isActive},
              {"cut_percentage", cutPercentage},
              {"direct_sales", directSales},
              {"team_sales", teamSales},
              {"override_earnings", overrideEarnings},
              {"children", std::move(list)}};
}

SupervisorMatrix SupervisorMatrix::fromJson(const Json& map) {
  SupervisorMatrix m;
  if (const Json& kpis = member(map, "kpis"); kpis.is_object()) m.kpis = kpis;
  m.geography = supervisorListOrEmpty(map, "geography");
  for (const Json& row : supervisorListOrEmpty(map, "team_performance")) {
    if (row.is_object()) m.teamPerformance.push_back(TeamPerformanceRow::fromJson(row));
  }
  // An empty map still counts as a tree and gives a node of defaults; a value that is not a map
  // leaves rootTree empty.
  if (const Json& root = member(map, "root_tree"); root.is_object()) {
    m.rootTree = DownlineNode::fromJson(root);
  }
  return m;
}

Json SupervisorMatrix::toJson() const {
  Json rows = Json::array();
  for (const TeamPerformanceRow& row : teamPerformance) rows.push_back(row.toJson());
  Json map{{"kpis", kpis}, {"geography", geography}, {"team_performance", std::move(rows)}};
  // A missing tree is written as an explicit null, which fromJson() reads back as none.
  map["root_tree"] = rootTree ? rootTree->toJson() : Json();
  return map;
}

}  // namespace hc
