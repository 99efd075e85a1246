// The role home's rules: role keys and groups, titles, greetings, width
// classes, the figures per group, the links each role sees, portal
// addresses, and the form rules it shares with the profile page.

#include "shell/home/home_links.h"
#include "shell/home/home_figures.h"
#include "shell/home/home_role.h"
#include "shell/profile/profile_settings_rules.h"

#include "core/errors.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Sets nothing but the role, so the full name of the returned user is empty; the display-name
// check for an empty name counts on that.
UserProfile withRole(const QString& role) {
  UserProfile user;
  user.role = role;
  return user;
}

// Keeps the order of the links, so comparing the result with a list checks order and count as well
// as the words.
QStringList titles(const std::vector<WebPortalLink>& links) {
  QStringList out;
  for (const auto& link : links) out << link.title;
  return out;
}

QStringList routes(const std::vector<HomeRouteLink>& links) {
  QStringList out;
  for (const auto& link : links) out << link.routePath;
  return out;
}

TEST(HomeRoleTest, RoleKeysGroupsAndTitles) {
  EXPECT_EQ(homeRoleKey(std::nullopt), u"GUEST"_s);
  EXPECT_EQ(homeRoleKey(withRole(u"surgeon"_s)), u"SURGEON"_s);
  // The shell's rule: blanks around the role do not change it.
  EXPECT_EQ(homeRoleKey(withRole(u"  DOCTOR "_s)), u"DOCTOR"_s);

  // One row ties a role key to its figure group and to its title in both languages.
  struct Case {
    const char* role;
    HomeRoleGroup group;
    QString english;
    QString arabic;
  };
  // Group and title are chosen apart from each other. GOV_MOH falls into the general group like
  // GUEST, yet has an Arabic title of its own, while HR_MANAGER and GUEST share one. The English
  // title is the key with its underscores turned into blanks: IPD_MANAGER gives "IPD MANAGER".
  const Case cases[] = {
      {"SURGEON", HomeRoleGroup::doctor, u"SURGEON"_s, u"طبيب / جراح ممارس"_s},
      {"CASHIER", HomeRoleGroup::frontDesk, u"CASHIER"_s, u"أمين الصندوق والمالية"_s},
      {"HOSPITAL_ADMIN", HomeRoleGroup::inpatient, u"HOSPITAL ADMIN"_s, u"مدير المنشأة الطبية"_s},
      {"IPD_MANAGER", HomeRoleGroup::inpatient, u"IPD MANAGER"_s, u"قسم التنويم والتمريض"_s},
      {"HR_MANAGER", HomeRoleGroup::general, u"HR MANAGER"_s, u"مستخدم المنظومة"_s},
      {"GOV_MOH", HomeRoleGroup::general, u"GOV MOH"_s,
       u"مسؤول مؤسسي - إدارة جودة وحماية البيانات"_s},
      {"GUEST", HomeRoleGroup::general, u"GUEST"_s, u"مستخدم المنظومة"_s},
  };
  for (const Case& c : cases) {
    const QString key = QString::fromLatin1(c.role);
    // The rows fail on the same statements, so the trace is what names the role in a failure
    // message.
    SCOPED_TRACE(c.role);
    EXPECT_EQ(homeRoleGroup(key), c.group);
    EXPECT_EQ(homeRoleTitle(key, u"en"), c.english);
    EXPECT_EQ(homeRoleTitle(key, u"ar"), c.arabic);
  }
}

TEST(HomeRoleTest, GreetingNameAndWidthBoundaries) {
  // The hours stand on both sides of each change: 11 is still morning, 12 to 16 are afternoon, 17
  // is evening. Midnight, hour 0, counts as morning.
  EXPECT_EQ(homeGreeting(11).en, u"Good Morning"_s);
  EXPECT_EQ(homeGreeting(12).en, u"Good Afternoon"_s);
  EXPECT_EQ(homeGreeting(16).en, u"Good Afternoon"_s);
  EXPECT_EQ(homeGreeting(17).en, u"Good Evening"_s);
  EXPECT_EQ(homeGreeting(0).ar, u"صباح الخير"_s);
  EXPECT_EQ(homeDisplayName(std::nullopt), u"Medical User"_s);
  EXPECT_EQ(homeDisplayName(withRole(u"DOCTOR"_s)), u"Medical User"_s) << "empty full name";
  // Each bound belongs to the class below it: 1100 is still medium and 700 still narrow, so medium
  // covers 701 to 1100.
  EXPECT_EQ(homeWidthClass(1101), HomeWidthClass::wide);
  EXPECT_EQ(homeWidthClass(1100), HomeWidthClass::medium);
  EXPECT_EQ(homeWidthClass(701), HomeWidthClass::medium);
  EXPECT_EQ(homeWidthClass(700), HomeWidthClass::narrow);
}

TEST(HomeFiguresTest, ValuesPerGroupAndTheFixedGeneralFigures) {
  HomeFigureValues values;
  // Counts are matched by position: the fourth one, 2, comes back as the text of the figure at
  // index 3.
  values.counts = {12, 3, 9, 2};
  const auto doctor = homeFigures(HomeRoleGroup::doctor, values, u"en");
  EXPECT_EQ(doctor[0].label, u"Today's Worklist"_s);
  EXPECT_EQ(doctor[3].value, u"2"_s);

  // Empty values stand for zero counts and a closed drawer. The fourth front-desk figure tells the
  // state of the drawer and not a count: further down it reads OPEN although the count at that
  // place is 2.
  const auto closed = homeFigures(HomeRoleGroup::frontDesk, {}, u"ar");
  EXPECT_EQ(closed[0].value, u"0"_s);
  EXPECT_EQ(closed[3].value, u"مغلق"_s);
  values.cashDrawerOpen = true;
  EXPECT_EQ(homeFigures(HomeRoleGroup::frontDesk, values, u"en")[3].value, u"OPEN"_s);

  QStringList general;
  // The same filled-in values are passed here, and none of them shows up: the general group
  // ignores both the counts and the drawer.
  for (const auto& f : homeFigures(HomeRoleGroup::general, values, u"en")) general << f.value;
  EXPECT_EQ(general,
            (QStringList{u"ONLINE"_s, u"HIPAA / ISO-27001"_s, u"QUENOR-CORE"_s, u"v1.1.2"_s}));
}

TEST(HomeFiguresTest, RegistryRefusesDuplicatesAndTheGeneralGroup) {
  // Declared before the registry and so destroyed after it; the callbacks hold a reference to this
  // object.
  struct Source : HomeFigureSource {
    HomeFigureValues figures() const override { return {}; }
    void refresh() override {}
  } source;
  HomeFigureRegistry registry;
  // A group without a source is an ordinary case, answered with null and not with an exception.
  EXPECT_EQ(registry.find(HomeRoleGroup::doctor), nullptr);
  // The callback returns a reference, and find() must give back the address of that very object,
  // not of a copy.
  registry.add(HomeRoleGroup::doctor, [&source]() -> HomeFigureSource& { return source; });
  EXPECT_EQ(registry.find(HomeRoleGroup::doctor), &source);
  // A second entry is refused even when it leads to the same source, because the group alone
  // decides what counts as a duplicate.
  EXPECT_THROW(
      registry.add(HomeRoleGroup::doctor, [&source]() -> HomeFigureSource& { return source; }),
      StateError);
  // Nothing was added for the general group before, so this refusal is not about duplicates: the
  // group's figures are fixed and take no source.
  EXPECT_THROW(
      registry.add(HomeRoleGroup::general, [&source]() -> HomeFigureSource& { return source; }),
      StateError);
}

TEST(HomeLinksTest, RouteMatrixPerRoleGroup) {
  EXPECT_EQ(routes(homeRouteLinks(u"CASHIER"_s, u"en")).first(), u"/reception/queue"_s);
  // Links do not follow the figure group: HR_MANAGER has the general figures but starts with a
  // hospital route, whereas NURSE gets the same five general routes as a guest.
  EXPECT_EQ(routes(homeRouteLinks(u"HR_MANAGER"_s, u"en")).first(),
            u"/hospital/master-dashboard"_s);
  EXPECT_EQ(routes(homeRouteLinks(u"SURGEON"_s, u"en")).size(), 6);
  const QStringList general{u"/patient/book"_s, u"/patient/dashboard"_s, u"/public/doctors"_s,
                            u"/public/medications"_s, u"/support/tickets"_s};
  EXPECT_EQ(routes(homeRouteLinks(u"NURSE"_s, u"en")), general);
  EXPECT_EQ(routes(homeRouteLinks(u"GUEST"_s, u"en")), general);
  EXPECT_EQ(homeRouteLinks(u"DOCTOR"_s, u"ar").front().label, u"مساحة العمل"_s);
}

TEST(HomeLinksTest, PortalLinksVisiblePerRole) {
  EXPECT_EQ(visiblePortalLinks(u"SUPERUSER"_s, u"en").size(), 10u);
  // One link fewer than the superuser's ten, and the deployment link is not among them.
  const QStringList admin = titles(visiblePortalLinks(u"HOSPITAL_ADMIN"_s, u"en"));
  EXPECT_EQ(admin.size(), 9);
  EXPECT_FALSE(admin.contains(u"B2B Turnkey Deployment"_s));
  EXPECT_EQ(titles(visiblePortalLinks(u"CASHIER"_s, u"en")),
            QStringList{u"Unified Chargemaster"_s});
  EXPECT_EQ(titles(visiblePortalLinks(u"RECEPTIONIST"_s, u"en")),
            QStringList{u"Doctor Schedule Generator"_s});
  EXPECT_EQ(titles(visiblePortalLinks(u"STUDENT"_s, u"en")),
            QStringList{u"3D Anatomy Web Viewer"_s});
  EXPECT_TRUE(visiblePortalLinks(u"PATIENT"_s, u"en").empty());
  EXPECT_TRUE(visiblePortalLinks(u"GUEST"_s, u"en").empty());
  // The stored role is in lower case and has a blank inside. It passes through homeRoleKey first,
  // because visiblePortalLinks is given role keys and not roles as stored.
  EXPECT_EQ(titles(visiblePortalLinks(homeRoleKey(withRole(u"gov_quality assurance"_s)), u"en")),
            QStringList{u"National Quality Assurance Command Center"_s});
  // The guides take a language and no role, so they are the same for whoever is signed in.
  EXPECT_EQ(setupGuides(u"en").size(), 4u);
}

TEST(HomeLinksTest, PortalAddresses) {
  // The base ends in the API path, which must not survive: "/api/" gives way to "/clinic/" before
  // the link's own path is added.
  const QString base = u"https://hc.example.org/api/"_s;
  EXPECT_EQ(portalAddress(u"guide/day-one/"_s, base),
            u"https://hc.example.org/clinic/guide/day-one/"_s);
  EXPECT_EQ(portalAddress(u"/guide/day-one/"_s, base), portalAddress(u"guide/day-one/"_s, base));
  // One leading slash is dropped and no more, so "//x/" keeps its second one and gives
  // "/clinic//x/". A base without an API path keeps its host and port.
  EXPECT_EQ(portalAddress(u"//x/"_s, u"http://127.0.0.1:8000"_s),
            u"http://127.0.0.1:8000/clinic//x/"_s);
}

TEST(ProfileRulesTest, ColoursAvatarsNamesAndRoleGroups) {
  EXPECT_EQ(parseHexColour(u"#10B981"_s), QColor(0x10, 0xB9, 0x81));
  // Six digits, with or without the hash sign, give an opaque colour.
  EXPECT_EQ(parseHexColour(u"10B981"_s).alpha(), 255);
  // Text that is no colour yields the fallback 0x0088FE and not an invalid QColor.
  EXPECT_EQ(parseHexColour(u"zz"_s), QColor(0x00, 0x88, 0xFE));
  // With eight digits the first pair is the alpha: 80 here, followed by 0A5C8E for the colour.
  EXPECT_EQ(parseHexColour(u"#800A5C8E"_s).alpha(), 0x80);

  UserProfile user;
  EXPECT_FALSE(resolveAvatarUrl(user, u"https://hc.example.org/"_s));
  user.profilePicture.emplace(u"/media/avatars/7.png"_s);
  // A path from the server is joined to the base with a single slash, although the base ends in
  // one and the path begins with one.
  EXPECT_EQ(resolveAvatarUrl(user, u"https://hc.example.org/"_s),
            u"https://hc.example.org/media/avatars/7.png"_s);
  user.profilePicture.emplace(u"https://cdn.example.org/a.png"_s);
  // A full address comes back unchanged; the base plays no part.
  EXPECT_EQ(resolveAvatarUrl(user, u"https://hc.example.org"_s),
            u"https://cdn.example.org/a.png"_s);

  EXPECT_EQ(splitFullName(u"Huda"_s).first, u"Huda"_s);
  EXPECT_EQ(splitFullName(u"Huda"_s).last, u""_s);
  // The first word is the first name and the rest the last name. Outer blanks go and inner runs
  // shrink to one, so a single word leaves the last name empty.
  EXPECT_EQ(splitFullName(u" Huda  Saleh  Omar "_s).last, u"Saleh Omar"_s);

  EXPECT_TRUE(profileRoleGroups(withRole(u"doctor"_s)).facilityManager);
  EXPECT_FALSE(profileRoleGroups(std::nullopt).hasWorkspace());
  EXPECT_TRUE(profileRoleGroups(withRole(u"PHARMACY"_s)).partner);
  EXPECT_EQ(profileRoleChip(withRole(u"HOSPITAL_ADMIN"_s)), u"HOSPITAL ADMIN"_s);
  EXPECT_EQ(profileSpecialties().size(), 37u);
  EXPECT_TRUE(isProfileSpecialty(u"orthopedics"_s));
}

}  // namespace
}  // namespace hc
