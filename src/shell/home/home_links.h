#pragma once
// The links of the role home: the route matrix of in-app shortcuts chosen by
// role, the pages of the server's clinic web portal open to the role, and the
// setup guides shown to everyone.

#include <QColor>
#include <QString>
#include <QStringList>

#include <vector>

namespace hc {

// One tile of the route matrix.
struct HomeRouteLink {
  QString label;  // in the language the table was built for
  QString icon;   // material icon name
  QColor colour;
  QString routePath;  // pushed on tap

  bool operator==(const HomeRouteLink&) const = default;
};

// One tile of the web-portal links or of the guides.
struct WebPortalLink {
  QString title;
  QString subtitle;
  QString webPath;  // under the portal's clinic pages, with a trailing "/"
  QString icon;
  QColor colour;
  QStringList allowedRoles;  // empty for the guides (not filtered)

  bool operator==(const WebPortalLink&) const = default;
};

// The tiles of the role key's group (doctor, front desk, hospital
// management, else the general tiles), in table order.
std::vector<HomeRouteLink> homeRouteLinks(const QString& roleKey, QStringView languageCode);

// Every portal link, in table order.
std::vector<WebPortalLink> webPortalLinks(QStringView languageCode);
// The links the role key may see: all of them for "SUPERUSER", else those
// whose allowed roles contain the key.
std::vector<WebPortalLink> visiblePortalLinks(const QString& roleKey, QStringView languageCode);

// The four setup guides.
std::vector<WebPortalLink> setupGuides(QStringView languageCode);

// The portal address of `webPath`: the scheme and host of `baseAddress`,
// then "/clinic/", then `webPath` with one leading "/" removed.
QString portalAddress(const QString& webPath, const QString& baseAddress);
// The same over the server base address setting.
QString portalAddress(const QString& webPath);

}  // namespace hc
