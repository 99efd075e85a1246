#pragma once
// The records of a supervising distributor's matrix: the matrix reply, one
// row per team member and the downline tree.
//
// Every record is read leniently from the server's map and never throws: a
// number or whole number that is missing or unreadable gives 0, a text its
// default, a flag its default, a list that is not a list nothing. Each writes
// itself back to a map with the same keys (a team row writes its cut under
// "saas_cut").

#include "core/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace hc {

// One member of the supervisor's team ("team_performance").
struct TeamPerformanceRow {
  long long id = 0;
  QString name = QStringLiteral("Agent");
  QString phone;
  QString territory = QStringLiteral("Global");
  bool isActive = true;
  double commissionCut = 0;  // "commission_cut", else "saas_cut", in percent
  long long clinicsOnboarded = 0;
  long long partnersOnboarded = 0;

  static TeamPerformanceRow fromJson(const Json& map);
  Json toJson() const;
  bool operator==(const TeamPerformanceRow&) const = default;
};

// One agent of a downline and, recursively, the agents it hired.
struct DownlineNode {
  long long id = 0;
  QString name = QStringLiteral("Unknown Agent");
  QString phone;
  QString territory = QStringLiteral("Global");
  bool isActive = true;
  double cutPercentage = 0;
  double directSales = 0;
  double teamSales = 0;
  double overrideEarnings = 0;
  std::vector<DownlineNode> children;  // non-map entries are skipped

  // Levels deeper than kMaxJsonDepth cannot arrive: replies are parsed with
  // the bounded parser.
  static DownlineNode fromJson(const Json& map);
  Json toJson() const;
  bool operator==(const DownlineNode&) const = default;
};

// The "data" map of "partners/supervisor/matrix/".
struct SupervisorMatrix {
  Json kpis = Json::object();      // key figures, as sent
  Json geography = Json::array();  // kept as received, not shown
  std::vector<TeamPerformanceRow> teamPerformance;
  std::optional<DownlineNode> rootTree;  // none when "root_tree" is absent or null

  static SupervisorMatrix fromJson(const Json& map);
  Json toJson() const;
  bool operator==(const SupervisorMatrix&) const = default;
};

}  // namespace hc
