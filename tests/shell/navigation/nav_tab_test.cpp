/*
 * Checks what the shell offers around a page: whether it shows bare, whether the role gets the
 * quick action hub, which bottom tabs and drawer sections it sees, and which tab is selected. Most
 * inputs are role strings, given in mixed case or with outer blanks in places to show that they
 * are normalised first. Small helpers flatten tabs and sections into string lists, so one
 * comparison covers content and order. The drawer's hospital context also depends on a
 * process-wide edition profile, which its test overrides and must reset.
 */
#include "shell/navigation/nav_tab.h"
#include "shell/navigation/drawer_sections.h"

#include "core/edition_profile.h"

#include <gtest/gtest.h>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

QStringList paths(const std::vector<NavTab>& tabs) {
  QStringList result;
  for (const NavTab& tab : tabs) result << tab.path;
  return result;
}

QStringList labels(const std::vector<NavTab>& tabs) {
  QStringList result;
  for (const NavTab& tab : tabs) result << tab.label;
  return result;
}

// The whole prefix has to match: "/radiology/viewer/9" is bare because it starts with
// "/radiology/viewer", but "/radiology" alone keeps the shell around it.
TEST(NavTabTest, BareRoutesAreTheFullScreenPrefixes) {
  struct Case {
    const char* location;
    bool bare;
  };
  for (const Case c :
       {Case{"/reception/tv", true}, Case{"/telemedicine/77", true}, Case{"/login", true},
        Case{"/signup", true}, Case{"/register/x", true}, Case{"/radiology/viewer", true},
        Case{"/radiology/viewer/9", true}, Case{"/lab/viewer", true},
        Case{"/reception/queue", false}, Case{"/lis/accession", false}, Case{"/home", false},
        Case{"/radiology", false}}) {
    EXPECT_EQ(isBareRoute(QString::fromLatin1(c.location)), c.bare) << c.location;
  }
}

// The first list has sixteen entries for fourteen roles, since " nurse " and "Doctor" repeat two
// of them in a form that needs trimming or upper-casing.
TEST(NavTabTest, FourteenRolesGetTheHubAfterNormalising) {
  for (const char* role :
       {"HOSPITAL_ADMIN", "CASHIER", "ACCOUNTANT", "RECEPTIONIST", "SURGEON", "DOCTOR", "NURSE",
        "IPD_MANAGER", "LAB_TECH", "LABORATORY", "PHARMACY", "SUPERUSER", "DISTRIBUTOR",
        "SUPERVISOR_DISTRIBUTOR", " nurse ", "Doctor"}) {
    EXPECT_TRUE(showsQuickActionHub(QString::fromLatin1(role))) << role;
  }
  for (const char* role : {"RADIOLOGY", "SUPPLIER", "PATIENT", "STUDENT", "GOV_MOH",
                           "GOV_QUALITY ASSURANCE", "", "DENTIST"}) {
    EXPECT_FALSE(showsQuickActionHub(QString::fromLatin1(role))) << role;
  }
}

// The boolean picks the label language, true for Arabic. Tab order is part of the expectation,
// because the selected tab is reported as an index into this list.
TEST(NavTabTest, TabsPerRoleGroupInBothLanguages) {
  EXPECT_EQ(paths(bottomNavTabsForRole(u"cashier "_s, false)),
            (QStringList{u"/reception/pos"_s, u"/finance/hub"_s, u"/finance/shifts"_s,
                         u"/finance/expenses"_s}));
  EXPECT_EQ(labels(bottomNavTabsForRole(u"ACCOUNTANT"_s, false)),
            (QStringList{u"POS Terminal"_s, u"Finance Hub"_s, u"Shifts"_s, u"Expenses"_s}));
  EXPECT_EQ(labels(bottomNavTabsForRole(u"ACCOUNTANT"_s, true)),
            (QStringList{u"نقطة البيع"_s, u"المركز المالي"_s, u"الورديات"_s, u"المصروفات"_s}));
  EXPECT_EQ(bottomNavTabsForRole(u"LAB_TECH"_s, false).size(), 5u);
  EXPECT_EQ(labels(bottomNavTabsForRole(u"DOCTOR"_s, false)),
            (QStringList{u"Dashboard"_s, u"Patients"_s, u"Radiology"_s, u"Lab Review"_s}));
  EXPECT_EQ(labels(bottomNavTabsForRole(u"HOSPITAL_ADMIN"_s, true)),
            (QStringList{u"القيادة"_s, u"المالية"_s, u"الأسرة"_s, u"الطوارئ ER"_s}));
  EXPECT_EQ(
      paths(bottomNavTabsForRole(u"GOV_QUALITY ASSURANCE"_s, false)),
      (QStringList{u"/gov/dashboard"_s, u"/public/diagnoses"_s, u"/public/market-insights"_s}));
  // Roles without a group of their own get the single Home tab.
  for (const char* role : {"RADIOLOGY", "SUPPLIER", "STUDENT", "SUPERUSER", "", "GOV_OTHER"}) {
    const auto tabs = bottomNavTabsForRole(QString::fromLatin1(role), false);
    // Stops the test on a wrong size, since reading tabs[0] of an empty vector would be undefined
    // behaviour.
    ASSERT_EQ(tabs.size(), 1u) << role;
    EXPECT_EQ(tabs[0].path, u"/home"_s);
    EXPECT_EQ(tabs[0].label, u"Home"_s);
    EXPECT_EQ(bottomNavTabsForRole(QString::fromLatin1(role), true)[0].label, u"الرئيسية"_s);
  }
}

TEST(NavTabTest, SelectedTabIsTheFirstPrefixElseZero) {
  const auto doctor = bottomNavTabsForRole(u"DOCTOR"_s, false);
  EXPECT_EQ(selectedTabIndex(doctor, u"/doctor/workspace/5"_s), 0);
  EXPECT_EQ(selectedTabIndex(doctor, u"/doctor/labs/review"_s), 3);
  const auto cashier = bottomNavTabsForRole(u"CASHIER"_s, false);
  // The cashier paths are /reception/pos, /finance/hub, /finance/shifts and /finance/expenses;
  // only the third is a prefix of this location, hence index 2.
  EXPECT_EQ(selectedTabIndex(cashier, u"/finance/shifts/reconcile"_s), 2);
  EXPECT_EQ(cashier[2].label, u"Shifts"_s);
  EXPECT_EQ(selectedTabIndex(cashier, u"/elsewhere"_s), 0);
  // With no tabs the result is still 0, so a caller must check that the list is not empty before
  // using it as an index.
  EXPECT_EQ(selectedTabIndex({}, u"/x"_s), 0);
}

QStringList headersOf(const std::vector<DrawerSection>& sections) {
  QStringList result;
  for (const auto& s : sections) result << s.header.en;
  return result;
}

// Joins the items of all sections in drawer order, so its size is the total number of links and
// not the count for one section.
QStringList routesOf(const std::vector<DrawerSection>& sections) {
  QStringList result;
  for (const auto& s : sections) {
    for (const auto& i : s.items) result << i.route;
  }
  return result;
}

// The boolean is the hospital context. A doctor outside a hospital gets "Clinical Workspace" with
// 8 links, a surgeon inside one gets "Clinical Suite" with 7.
TEST(DrawerSectionsTest, SectionsPerRoleAndHospitalContext) {
  EXPECT_EQ(headersOf(drawerSectionsFor(u"doctor"_s, false)), QStringList{u"Clinical Workspace"_s});
  EXPECT_EQ(routesOf(drawerSectionsFor(u"DOCTOR"_s, false)).size(), 8);
  EXPECT_EQ(headersOf(drawerSectionsFor(u"SURGEON"_s, true)), QStringList{u"Clinical Suite"_s});
  EXPECT_EQ(routesOf(drawerSectionsFor(u"SURGEON"_s, true)).size(), 7);
  EXPECT_EQ(headersOf(drawerSectionsFor(u"HOSPITAL_ADMIN"_s, false)),
            (QStringList{u"Hospital Operations"_s, u"Finance & Tariffs"_s}));
  EXPECT_EQ(headersOf(drawerSectionsFor(u"GOV_QUALITY ASSURANCE"_s, false)),
            QStringList{u"Health Overwatch"_s});
  // The drawer accepts any suffix after "GOV_" here, unlike the bottom tabs, where GOV_OTHER gets
  // just the Home tab.
  EXPECT_EQ(headersOf(drawerSectionsFor(u"GOV_ANYTHING"_s, false)),
            QStringList{u"Health Overwatch"_s});
  EXPECT_EQ(routesOf(drawerSectionsFor(u"SUPPLIER"_s, false)),
            (QStringList{u"/partner/pharmacy"_s, u"/supplier/procurement"_s}));
  EXPECT_EQ(routesOf(drawerSectionsFor(u"SUPERVISOR_DISTRIBUTOR"_s, false)),
            (QStringList{u"/partner/pharmacy"_s, u"/distributor/dashboard"_s,
                         u"/supplier/procurement"_s}));
  EXPECT_TRUE(drawerSectionsFor(u"SUPERUSER"_s, true).empty());
  EXPECT_TRUE(drawerSectionsFor(u"JANITOR"_s, false).empty());
  EXPECT_TRUE(drawerSectionsFor(u""_s, false).empty());
}

// Three things can each switch the context on: the facility type, the role and the edition.
TEST(DrawerSectionsTest, HospitalContextFromUserOrEdition) {
  // Starts from an edition that does not imply a hospital; otherwise the two false results below
  // could not occur.
  hc::testing::overrideEditionProfile(AppFlavor::telvaLis);
  const ShellUser clinicDoctor{u"Dr. A"_s, u"DOCTOR"_s, u"1"_s, u"clinic"_s};
  EXPECT_FALSE(drawerHospitalContext(clinicDoctor));
  EXPECT_FALSE(drawerHospitalContext(std::nullopt));
  EXPECT_TRUE(drawerHospitalContext(ShellUser{u"Dr. A"_s, u"DOCTOR"_s, u"1"_s, u"hospital"_s}));
  // The facility is a clinic, so it is the nurse role, after trimming and upper-casing, that
  // decides.
  EXPECT_TRUE(drawerHospitalContext(ShellUser{u"N"_s, u" nurse"_s, {}, u"clinic"_s}));
  // The facility-type test is exact.
  EXPECT_FALSE(drawerHospitalContext(ShellUser{u"Dr. A"_s, u"DOCTOR"_s, u"1"_s, u"Hospital"_s}));
  // Under these editions the context is on for the clinic doctor and even without a user.
  for (AppFlavor hospital : {AppFlavor::orlendLabHospital, AppFlavor::veltaris}) {
    hc::testing::overrideEditionProfile(hospital);
    EXPECT_TRUE(drawerHospitalContext(clinicDoctor));
    EXPECT_TRUE(drawerHospitalContext(std::nullopt));
  }
  // The override outlives the test body, so it is undone for later tests. The checks above use
  // EXPECT, which carries on after a failure; a failed ASSERT would return early and skip this
  // reset.
  hc::testing::resetEditionProfile();
}

}  // namespace
}  // namespace hc
