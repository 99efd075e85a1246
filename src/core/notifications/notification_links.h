#pragma once
// Where a notification's link leads inside the application.

#include <QString>

#include <optional>

namespace hc {

// The in-app route for a notification link, or nullopt when it leads nowhere
// the application knows:
//  1. no link, "", "null" and "#" lead nowhere;
//  2. a leading "/clinic", "/ar/clinic", "/en/clinic" (the web portal's
//     prefix; matched case-sensitively) is removed;
//  3. only the part before the first "#" is kept;
//  4. the rest is looked up by prefix, in order: "/patient/dashboard",
//     "/doctor/dashboard", "/reception/dashboard" (gives "/reception/queue"),
//     "/partners/pharmacy" (gives "/partner/pharmacy"), "/gov/audit-logs",
//     "/hospital/interactive-map", "/doctor/workspace/<digits>",
//     "/doctor/surgeries/<digits>/operative-report" and
//     "/support/tickets/<letters, digits and '-'>".
// So "/ar/clinic/doctor/workspace/12" gives "/doctor/workspace/12" and
// "/doctor/workspace/abc" gives nothing.
std::optional<QString> routeForNotificationLink(const std::optional<QString>& link);

}  // namespace hc
