/*
 * Turns a notification link into an in-app route: it strips the portal prefix and the fragment,
 * then tries a fixed prefix table and after it the patterns that carry an identifier over. The
 * first match wins, and whatever follows the matched part is dropped.
 */
#include "core/notifications/notification_links.h"

#include "core/network/path_segment.h"

#include <QRegularExpression>

#include <array>

namespace hc {

namespace {

using namespace Qt::StringLiterals;

struct PrefixRoute {
  QStringView prefix;
  QStringView route;
};

constexpr std::array<PrefixRoute, 6> kPrefixRoutes{{
    {u"/patient/dashboard", u"/patient/dashboard"},
    {u"/doctor/dashboard", u"/doctor/dashboard"},
    {u"/reception/dashboard", u"/reception/queue"},
    {u"/partners/pharmacy", u"/partner/pharmacy"},
    {u"/gov/audit-logs", u"/gov/audit-logs"},
    {u"/hospital/interactive-map", u"/hospital/interactive-map"},
}};

}  // namespace

std::optional<QString> routeForNotificationLink(const std::optional<QString>& link) {
  if (!link || link->isEmpty() || *link == u"null" || *link == u"#") return std::nullopt;

  static const QRegularExpression portalPrefix(u"^/(ar|en)?/?clinic"_s);
  QString rest = *link;
  // The ^ anchor limits the removal to the start of the link:
  // "/en/clinic/support/tickets/A-7#reply" becomes "/support/tickets/A-7#reply".
  rest.remove(portalPrefix);
  if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0) rest.truncate(hash);

  for (const PrefixRoute& entry : kPrefixRoutes) {
    // The table's route replaces the whole link, so "/reception/dashboard/today" gives
    // "/reception/queue".
    if (rest.startsWith(entry.prefix)) return entry.route.toString();
  }

  static const QRegularExpression workspace(u"^/doctor/workspace/(\\d+)/?"_s);
  static const QRegularExpression operativeReport(
      u"^/doctor/surgeries/(\\d+)/operative-report/?"_s);
  static const QRegularExpression ticket(u"^/support/tickets/([a-zA-Z0-9-]+)/?"_s);
  // The patterns have no end anchor: "/doctor/workspace/12/notes" still gives
  // "/doctor/workspace/12".
  if (const auto m = workspace.match(rest); m.hasMatch())
    return u"/doctor/workspace/"_s + pathSegment(m.captured(1));
  if (const auto m = operativeReport.match(rest); m.hasMatch())
    return u"/doctor/surgeries/"_s + pathSegment(m.captured(1)) + u"/operative-report"_s;
  if (const auto m = ticket.match(rest); m.hasMatch())
    return u"/support/tickets/"_s + pathSegment(m.captured(1));
  return std::nullopt;
}

}  // namespace hc
