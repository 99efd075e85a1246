// Where notification links lead inside the application.

#include "core/notifications/notification_links.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

// Runs a table of links through routeForNotificationLink and compares each result with the
// expected route. A row without a route stands for a link that leads nowhere inside the
// application. The loop turns both columns into optional strings, so a missing value stays
// distinct from an empty one.
TEST(NotificationLinksTest, RouteTable) {
  const struct {
    std::optional<const char*> link;
    std::optional<const char*> route;
  } cases[] = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"null", std::nullopt},
      {"#", std::nullopt},
      {"/ar/clinic/doctor/workspace/12", "/doctor/workspace/12"},
      {"/en/clinic/doctor/workspace/12/", "/doctor/workspace/12"},
      {"/clinic/doctor/workspace/12?tab=labs", "/doctor/workspace/12"},
      {"/doctor/workspace/abc", std::nullopt},
      {"/doctor/workspace/", std::nullopt},
      {"/ar/clinic#/doctor/dashboard", std::nullopt},
      {"/doctor/dashboard#today", "/doctor/dashboard"},
      {"/reception/dashboard/anything/else", "/reception/queue"},
      {"/en/clinic/reception/dashboard", "/reception/queue"},
      {"/patient/dashboard", "/patient/dashboard"},
      {"/partners/pharmacy/orders/3", "/partner/pharmacy"},
      {"/gov/audit-logs", "/gov/audit-logs"},
      {"/hospital/interactive-map", "/hospital/interactive-map"},
      {"/doctor/surgeries/44/operative-report", "/doctor/surgeries/44/operative-report"},
      {"/doctor/surgeries/44", std::nullopt},
      {"/support/tickets/TK-2024-0012/", "/support/tickets/TK-2024-0012"},
      {"/AR/clinic/doctor/dashboard", std::nullopt},  // the prefix is matched case-sensitively
      {"https://portal.example/ar/clinic/doctor/dashboard", std::nullopt},
      {"/unknown/page", std::nullopt},
  };
  // A language and clinic prefix, a query, a fragment and a closing slash are dropped before
  // matching: "/en/clinic/doctor/workspace/12/" becomes "/doctor/workspace/12". In
  // "/ar/clinic#/doctor/dashboard" the page stands in the fragment, so nothing is left to match. A
  // workspace needs a number, hence no route for "abc".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link.value_or("(none)"));
    const std::optional<QString> link =
        c.link ? std::optional<QString>(QString::fromUtf8(*c.link)) : std::nullopt;
    const std::optional<QString> expected =
        c.route ? std::optional<QString>(QString::fromUtf8(*c.route)) : std::nullopt;
    EXPECT_EQ(routeForNotificationLink(link), expected);
  }
}

}  // namespace
}  // namespace hc
