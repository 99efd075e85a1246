/*
 * Shapes the app shell from two inputs, the role and the location. The role picks a group of tabs
 * from a static table, and the tabs are turned into labelled NavTab values for one language;
 * selectedTabIndex then matches a location against that list. Whether the bars appear at all and
 * whether the role gets the hub are separate rules with lists of their own, so a new role or
 * full-screen page has to be entered in each list that concerns it.
 */
#include "shell/navigation/nav_tab.h"

#include "shell/navigation/auth_redirect.h"

#include <QSet>

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// Holds bare pointers, which is sound as long as they point to string literals, since those live
// for the whole program. Both languages are kept so that one table serves either.
struct TabSpec {
  const char16_t* path;
  const char16_t* ar;
  const char16_t* en;
  const char16_t* icon;
  // Repeats `icon` where a tab looks the same in both states; "people_outline" and "people" are a
  // pair that differs.
  const char16_t* selectedIcon;
};

struct TabGroup {
  // Keys must be written as normalizeRole returns them, in upper case and without outer white
  // space, or the lookup misses them. No role should stand in two groups, because only the first
  // would count.
  QSet<QString> roles;
  std::vector<TabSpec> tabs;
};

const std::vector<TabGroup>& tabGroups() {
  // Built on the first call and kept until the program ends, so pointers into the table stay
  // valid.
  static const std::vector<TabGroup> groups{
      {{u"CASHIER"_s, u"ACCOUNTANT"_s},
       {{u"/reception/pos", u"نقطة البيع", u"POS Terminal", u"point_of_sale", u"point_of_sale"},
        {u"/finance/hub", u"المركز المالي", u"Finance Hub", u"account_balance", u"account_balance"},
        {u"/finance/shifts", u"الورديات", u"Shifts", u"receipt_long", u"receipt_long"},
        {u"/finance/expenses", u"المصروفات", u"Expenses", u"account_balance_wallet",
         u"account_balance_wallet"}}},
      {{u"LABORATORY"_s, u"LAB_TECH"_s},
       {{u"/lis/accession", u"استلام العينات", u"Accession", u"qr_code_scanner",
         u"qr_code_scanner"},
        {u"/lis/analyzers", u"أجهزة ASTM", u"Analyzers", u"router", u"router"},
        {u"/lis/blood-bank", u"بنك الدم", u"Blood Bank", u"bloodtype", u"bloodtype"},
        {u"/lis/pathology", u"الأنسجة AP", u"Pathology", u"science", u"science"},
        {u"/lis/commissions", u"العمولات", u"Commissions", u"payments", u"payments"}}},
      {{u"SURGEON"_s, u"DOCTOR"_s},
       {{u"/doctor/dashboard", u"العيادة", u"Dashboard", u"grid_view", u"grid_view"},
        {u"/doctor/patients", u"المرضى", u"Patients", u"people_outline", u"people"},
        {u"/doctor/rads/review", u"الأشعة", u"Radiology", u"masks", u"masks"},
        {u"/doctor/labs/review", u"المختبر", u"Lab Review", u"science", u"science"}}},
      {{u"RECEPTIONIST"_s},
       {{u"/reception/queue", u"الطابور", u"Queue", u"list", u"list"},
        {u"/reception/pos", u"الصندوق", u"Cashier", u"point_of_sale", u"point_of_sale"},
        {u"/reception/patients", u"الدليل", u"Directory", u"folder_shared", u"folder_shared"}}},
      {{u"HOSPITAL_ADMIN"_s},
       {{u"/hospital/master-dashboard", u"القيادة", u"Command", u"analytics", u"analytics"},
        {u"/finance/hub", u"المالية", u"Finance Hub", u"account_balance", u"account_balance"},
        {u"/hospital/interactive-map", u"الأسرة", u"Bed Map", u"map", u"map"},
        {u"/hospital/er-triage", u"الطوارئ ER", u"ER Triage", u"emergency", u"emergency"}}},
      {{u"NURSE"_s, u"IPD_MANAGER"_s},
       {{u"/hospital/interactive-map", u"خريطة الأسرة", u"Bed Map", u"map", u"map"},
        {u"/ipd/nursing-station", u"محطة التمريض", u"Nursing Station", u"monitor_heart",
         u"monitor_heart"},
        {u"/hospital/er-triage", u"الطوارئ", u"ER Triage", u"emergency", u"emergency"},
        {u"/hospital/housekeeping", u"التعقيم", u"Sanitation", u"cleaning_services",
         u"cleaning_services"}}},
      {{u"PHARMACY"_s},
       {{u"/partner/pharmacy", u"الصرف والمخزن", u"Dispensing", u"local_pharmacy",
         u"local_pharmacy"},
        {u"/supplier/procurement", u"طلبات التوريد", u"Procurement", u"local_shipping",
         u"local_shipping"},
        {u"/public/medications", u"الدليل الدوائي", u"Catalog", u"medication", u"medication"}}},
      {{u"DISTRIBUTOR"_s, u"SUPERVISOR_DISTRIBUTOR"_s},
       {{u"/distributor/dashboard", u"لوحة الموزع", u"Distributor", u"workspace_premium",
         u"workspace_premium"},
        {u"/b2b/network", u"شبكة المنشآت", u"Network", u"hub", u"hub"},
        {u"/supplier/procurement", u"طلبات B2B", u"B2B Orders", u"local_shipping",
         u"local_shipping"}}},
      {{u"PATIENT"_s},
       {{u"/patient/dashboard", u"صحتي", u"My Health", u"favorite_border", u"favorite"},
        {u"/patient/book", u"حجز موعد", u"Book Visit", u"calendar_today", u"calendar_month"},
        {u"/public/doctors", u"الأطباء", u"Doctors", u"person_search", u"person_search"}}},
      {{u"GOV_MOH"_s, u"GOV_SBDMA"_s, u"GOV_QUALITY ASSURANCE"_s},
       {{u"/gov/dashboard", u"الترصد الوبائي", u"Surveillance", u"admin_panel_settings",
         u"admin_panel_settings"},
        {u"/public/diagnoses", u"الأمراض", u"Diseases", u"coronavirus", u"coronavirus"},
        {u"/public/market-insights", u"السوق الدوائي", u"Insights", u"trending_up",
         u"trending_up"}}},
  };
  return groups;
}

// The fallback for roles in no group, for example "SUPERUSER", "RADIOLOGY" and "SUPPLIER".
const std::vector<TabSpec> kHomeTabs{{u"/home", u"الرئيسية", u"Home", u"home", u"home"}};

}  // namespace

bool isBareRoute(const QString& location) {
  // The three sign-in prefixes are also listed in isSignInPage, so a new sign-in page has to be
  // added in both places. The test is on leading characters: "/lab/viewer/12" is bare, "/lab" is
  // not.
  for (const auto prefix : {u"/reception/tv", u"/telemedicine", u"/login", u"/signup", u"/register",
                            u"/radiology/viewer", u"/lab/viewer"}) {
    if (location.startsWith(QStringView(prefix))) return true;
  }
  return false;
}

bool showsQuickActionHub(const QString& role) {
  // This set cannot be derived from the tab groups: "SUPERUSER" has the hub but no group, while
  // "PATIENT" and the GOV_ roles have a group but no hub.
  static const QSet<QString> roles{u"HOSPITAL_ADMIN"_s, u"CASHIER"_s,
                                   u"ACCOUNTANT"_s,     u"RECEPTIONIST"_s,
                                   u"SURGEON"_s,        u"DOCTOR"_s,
                                   u"NURSE"_s,          u"IPD_MANAGER"_s,
                                   u"LAB_TECH"_s,       u"LABORATORY"_s,
                                   u"PHARMACY"_s,       u"SUPERUSER"_s,
                                   u"DISTRIBUTOR"_s,    u"SUPERVISOR_DISTRIBUTOR"_s};
  return roles.contains(normalizeRole(role));
}

std::vector<NavTab> bottomNavTabsForRole(const QString& role, bool arabic) {
  const QString key = normalizeRole(role);
  // Starts on the fallback and is redirected only when a group matches, so it is never null. It
  // points into static data, which spares a copy of the specs.
  const std::vector<TabSpec>* specs = &kHomeTabs;
  for (const TabGroup& group : tabGroups()) {
    if (group.roles.contains(key)) {
      specs = &group.tabs;
      break;
    }
  }
  std::vector<NavTab> tabs;
  tabs.reserve(specs->size());
  for (const TabSpec& spec : *specs) {
    // The language is fixed at this point: a list built with `arabic` true keeps its Arabic
    // labels, and a change of language needs a new list.
    tabs.push_back({QString::fromUtf16(spec.path), QString::fromUtf16(arabic ? spec.ar : spec.en),
                    QString::fromUtf16(spec.icon), QString::fromUtf16(spec.selectedIcon)});
  }
  return tabs;
}

int selectedTabIndex(const std::vector<NavTab>& tabs, const QString& location) {
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    // The first match wins, so a tab whose path begins with another tab's path has to come before
    // it. With the receptionist's tabs, "/reception/patients/7" fails on the queue and the POS and
    // gives 2.
    if (location.startsWith(tabs[i].path)) return static_cast<int>(i);
  }
  // Also the result for an empty list, where 0 is no valid index. Lists from bottomNavTabsForRole
  // hold at least one tab.
  return 0;
}

}  // namespace hc
