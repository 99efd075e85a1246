/*
 * Supplies the links of the role home: shortcuts to client routes chosen by role, web portals
 * filtered by role, and setup guides for everyone. Each list is a static table holding both
 * languages, and a build() overload turns its rows into links in the language asked for on every
 * call. Web links carry only a relative path; portalAddress() joins it to the server address when
 * a full one is needed. The tables never change after their first use, and callers get copies of
 * their own.
 */
#include "shell/home/home_links.h"

#include "core/app_settings.h"
#include "core/bilingual.h"

#include <QUrl>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// Route, icon and colour are plain char literals read as Latin-1, so they must stay ASCII; only
// the label can hold Arabic.
struct RouteRow {
  Bilingual label;
  const char* route;
  const char* icon;
  const char* colour;
};

// The path is relative to the portal's root and has no leading slash. The roles are compared as
// exact texts, and may be left empty in a table that isn't filtered.
struct PortalRow {
  Bilingual title;
  Bilingual subtitle;
  const char* webPath;
  QStringList roles;
  const char* icon;
  const char* colour;
};

// Keeps the order of the rows, which is the order of the resulting links. The language is fixed in
// the result, so a switch of language needs a new call.
std::vector<HomeRouteLink> build(const std::vector<RouteRow>& rows, QStringView code) {
  std::vector<HomeRouteLink> links;
  for (const RouteRow& row : rows) {
    links.push_back({row.label.pick(code), QString::fromLatin1(row.icon),
                     QColor::fromString(row.colour), QString::fromLatin1(row.route)});
  }
  return links;
}

std::vector<WebPortalLink> build(const std::vector<PortalRow>& rows, QStringView code) {
  std::vector<WebPortalLink> links;
  for (const PortalRow& row : rows) {
    // Filled by position, and the order differs from PortalRow: the roles come last. The title,
    // subtitle, path and icon are all texts, so swapping two of them would go unnoticed by the
    // compiler.
    links.push_back({row.title.pick(code), row.subtitle.pick(code),
                     QString::fromLatin1(row.webPath), QString::fromLatin1(row.icon),
                     QColor::fromString(row.colour), row.roles});
  }
  return links;
}

}  // namespace

// Picks one table by exact, case-sensitive comparison, so the role must arrive in its upper-case
// key form: "DOCTOR" gets the doctor's links, "doctor" the general ones.
std::vector<HomeRouteLink> homeRouteLinks(const QString& roleKey, QStringView languageCode) {
  static const std::vector<RouteRow> doctor{
      {{u"مساحة العمل"_s, u"EMR Workspace"_s}, "/doctor/dashboard", "medical_services", "#0088FE"},
      {{u"دليل المرضى"_s, u"Patient CRM"_s}, "/doctor/patients", "people", "#16C60C"},
      {{u"مراجعة التحاليل"_s, u"Lab Review"_s}, "/doctor/labs/review", "science", "#9C27B0"},
      {{u"مراجعة الأشعة"_s, u"Rad Review"_s}, "/doctor/rads/review", "document_scanner", "#FF9800"},
      {{u"العمليات"_s, u"Surgeries"_s}, "/doctor/surgeries", "masks", "#F44336"},
      {{u"فريق العمل"_s, u"My Staff"_s}, "/doctor/receptionists", "group_add", "#3F51B5"},
  };
  static const std::vector<RouteRow> frontDesk{
      {{u"طابور اليوم"_s, u"Queue Board"_s}, "/reception/queue", "list", "#FF9800"},
      {{u"الصندوق POS"_s, u"POS Terminal"_s}, "/reception/pos", "point_of_sale", "#16C60C"},
      {{u"دليل المرضى"_s, u"Directory"_s}, "/reception/patients", "folder_shared", "#0088FE"},
      {{u"الورديات"_s, u"Shift Ledger"_s}, "/finance/shifts", "receipt_long", "#9C27B0"},
      {{u"المصروفات"_s, u"Expenses"_s}, "/finance/expenses", "account_balance_wallet", "#16C60C"},
      {{u"شاشة TV"_s, u"Launch TV"_s}, "/reception/tv", "tv", "#38BDF8"},
  };
  static const std::vector<RouteRow> hospital{
      {{u"مركز القيادة"_s, u"Command Center"_s},
       "/hospital/master-dashboard",
       "analytics",
       "#3F51B5"},
      {{u"الكادر والموظفين"_s, u"Hospital Staff"_s}, "/hospital/staff", "groups", "#0088FE"},
      {{u"البنية التحتية"_s, u"Infrastructure"_s}, "/hospital/infrastructure", "domain", "#16C60C"},
      {{u"خريطة الأسرة"_s, u"Bed Map"_s}, "/hospital/interactive-map", "map", "#FFC107"},
      {{u"دورة الإيرادات"_s, u"RCM Claims"_s}, "/hospital/rcm", "health_and_safety", "#16C60C"},
      {{u"غرف العمليات"_s, u"OT Board"_s}, "/hospital/ot-board", "masks", "#F44336"},
  };
  // The fallback for every role not named below. It has five rows where the other tables have six,
  // so callers shouldn't count on a fixed number.
  static const std::vector<RouteRow> general{
      {{u"حجز موعد"_s, u"Book Visit"_s}, "/patient/book", "calendar_month", "#0088FE"},
      {{u"سجلي الطبي"_s, u"My Health"_s}, "/patient/dashboard", "favorite", "#F44336"},
      {{u"دليل الأطباء"_s, u"Find Doctors"_s}, "/public/doctors", "person_search", "#16C60C"},
      {{u"دليل الأدوية"_s, u"Meds Guide"_s}, "/public/medications", "medication", "#16C60C"},
      {{u"الدعم الفني"_s, u"Support"_s}, "/support/tickets", "headset_mic", "#FF9800"},
  };
  // Each role leads to a single table; the tables are not merged. "CASHIER" gets the front desk's
  // six links, and "PHARMACY" matches no test and falls through to the general five.
  if (roleKey == u"SURGEON" || roleKey == u"DOCTOR") return build(doctor, languageCode);
  if (roleKey == u"RECEPTIONIST" || roleKey == u"CASHIER") return build(frontDesk, languageCode);
  if (roleKey == u"HOSPITAL_ADMIN" || roleKey == u"HR_MANAGER") {
    return build(hospital, languageCode);
  }
  return build(general, languageCode);
}

// Returns every portal whatever the role; each link carries its allowed roles, and
// visiblePortalLinks() does the filtering.
std::vector<WebPortalLink> webPortalLinks(QStringView languageCode) {
  static const std::vector<PortalRow> rows{
      {{u"دليل التسعير الموحد (Chargemaster)"_s, u"Unified Chargemaster"_s},
       {u"إدارة وتعديل تسعيرة الخدمات والأدوية"_s, u"Manage master prices and service tariffs"_s},
       "management/chargemaster/",
       {u"HOSPITAL_ADMIN"_s, u"SUPERUSER"_s, u"CASHIER"_s},
       "price_change",
       "#16C60C"},
      {{u"إدارة المستخدمين المتقدمة"_s, u"Advanced User Management"_s},
       {u"التحكم بالصلاحيات والمجموعات وتعيين الفروع"_s,
        u"Control user roles, passwords, and permissions"_s},
       "management/users/",
       {u"HOSPITAL_ADMIN"_s, u"SUPERUSER"_s, u"HR_MANAGER"_s},
       "admin_panel_settings",
       "#0088FE"},
      {{u"لوحة التحكم الإدارية 360"_s, u"360 Executive Dashboard"_s},
       {u"مؤشرات الأداء الشاملة والعمليات"_s, u"Enterprise overview & operational KPIs"_s},
       "management/360-dashboard/",
       {u"HOSPITAL_ADMIN"_s, u"SUPERUSER"_s},
       "dashboard_customize",
       "#0088FE"},
      {{u"شبكة الفروع والامتياز HQ"_s, u"Franchise Branch Console"_s},
       {u"تأسيس فروع جديدة وإدارتها مركزياً"_s, u"Deploy and manage branch locations from HQ"_s},
       "management/branches/",
       {u"HOSPITAL_ADMIN"_s, u"DISTRIBUTOR"_s, u"SUPERVISOR_DISTRIBUTOR"_s, u"SUPERUSER"_s},
       "apartment",
       "#8B5CF6"},
      {{u"عارض التشريح ثلاثي الأبعاد 3D"_s, u"3D Anatomy Web Viewer"_s},
       {u"أطلس التشريح السريري التفاعلي"_s, u"Interactive 3D anatomical model viewer"_s},
       "doctor/anatomy/web/1/",
       {u"SURGEON"_s, u"DOCTOR"_s, u"STUDENT"_s, u"HOSPITAL_ADMIN"_s, u"SUPERUSER"_s},
       "view_in_ar",
       "#EC4899"},
      {{u"جدول مناوبات ومواعيد الأطباء"_s, u"Doctor Schedule Generator"_s},
       {u"توليد المواعيد والورديات الأسبوعية"_s,
        u"Manage weekly clinic shifts and slot generators"_s},
       "dashboard/schedules/",
       {u"SURGEON"_s, u"DOCTOR"_s, u"HOSPITAL_ADMIN"_s, u"RECEPTIONIST"_s, u"SUPERUSER"_s},
       "schedule",
       "#F59E0B"},
      {{u"تحليلات علاقات المرضى CRM"_s, u"Doctor CRM Analytics"_s},
       {u"متابعة استبقاء المرضى ومعدلات العودة"_s,
        u"Track retention rates, new cases, and follow-ups"_s},
       "doctor/patients/crm/",
       {u"SURGEON"_s, u"DOCTOR"_s, u"HOSPITAL_ADMIN"_s, u"SUPERUSER"_s},
       "query_stats",
       "#16C60C"},
      {{u"بوابة التوريد B2B Turnkey"_s, u"B2B Turnkey Deployment"_s},
       {u"نشر وتهيئة العيادات السحابية للمناديب"_s,
        u"MedRep turnkey clinic and hospital builder"_s},
       "partners/supplier/network/",
       {u"SUPPLIER"_s, u"DISTRIBUTOR"_s, u"SUPERVISOR_DISTRIBUTOR"_s, u"SUPERUSER"_s},
       "rocket_launch",
       "#EF4444"},
      {{u"عقود التسعير والتوريد B2B"_s, u"B2B Contract Pricing Sheets"_s},
       {u"العقود المشفرة للتوريد المخفض"_s, u"Encrypted B2B supply pricing agreements"_s},
       "management/contract-pricing/",
       {u"SUPPLIER"_s, u"PHARMACY"_s, u"HOSPITAL_ADMIN"_s, u"SUPERUSER"_s},
       "receipt_long",
       "#14B8A6"},
      {{u"بوابة الرقابة والترصد الوبائي"_s, u"National Quality Assurance Command Center"_s},
       {u"الرصد المؤسسي للأوبئة وتعميمات الوزارة"_s,
        u"National epidemic radar & regulatory overwatch"_s},
       "gov/Quality Assurance/dashboard/",
       {u"GOV_MOH"_s, u"GOV_SBDMA"_s, u"GOV_QUALITY ASSURANCE"_s, u"SUPERUSER"_s,
        u"HOSPITAL_ADMIN"_s},
       "shield",
       "#16C60C"},
  };
  return build(rows, languageCode);
}

// Keeps the portals the role may see, in table order. "CASHIER" appears only in the chargemaster
// row and so gets one link; "PATIENT" appears in none and gets an empty list.
std::vector<WebPortalLink> visiblePortalLinks(const QString& roleKey, QStringView languageCode) {
  std::vector<WebPortalLink> visible;
  for (WebPortalLink& link : webPortalLinks(languageCode)) {
    // The superuser passes without a look at the list, so a new row shows for that role even if
    // its list leaves it out.
    if (roleKey == u"SUPERUSER" || link.allowedRoles.contains(roleKey)) {
      // Moving is fine here: the loop runs over a fresh vector that lives until the loop ends, and
      // the static table is not touched.
      visible.push_back(std::move(link));
    }
  }
  return visible;
}

// The role lists are empty because guides are returned unfiltered. Put through the test in
// visiblePortalLinks(), an empty list would hide a guide from everyone but the superuser.
std::vector<WebPortalLink> setupGuides(QStringView languageCode) {
  static const std::vector<PortalRow> rows{
      {{u"دليل اليوم الأول (البدء السريع)"_s, u"Day-One Setup Guide"_s},
       {u"إعداد المنشأة والخدمات من الصفر"_s, u"Fast-track setup for new practices"_s},
       "guide/day-one/",
       {},
       "rocket",
       "#FF8F00"},
      {{u"دليل الطبيب ومساحة العمل"_s, u"Doctor & EMR Guide"_s},
       {u"إرشادات كتابة الوصفات والتقارير"_s, u"Clinical chart and operative workflows"_s},
       "guide/doctor/",
       {},
       "menu_book",
       "#0088FE"},
      {{u"دليل موظفي الاستقبال"_s, u"Receptionist Guide"_s},
       {u"إدارة الطابور والصندوق والتأمين"_s, u"Queue management & cashier workflows"_s},
       "guide/reception/",
       {},
       "support_agent",
       "#16C60C"},
      {{u"دليل الصيدليات والشركاء"_s, u"Pharmacy & Partners Guide"_s},
       {u"صرف الوصفات والربط الرقمي"_s, u"Dispensing & B2B digital shelves"_s},
       "guide/partners/",
       {},
       "local_pharmacy",
       "#9C27B0"},
  };
  return build(rows, languageCode);
}

// Joins the parts with exactly one slash at each seam. With a setting made of scheme, host, port
// 8443 and the path "/api/", the path is dropped and the port kept, so "guide/doctor/" ends up as
// "/clinic/guide/doctor/" directly after the port.
QString portalAddress(const QString& webPath, const QString& baseAddress) {
  // Scheme and host (and port) of the setting; a path such as "/api" that
  // the client's setting may carry is not part of the portal's address.
  QString base = baseAddress.trimmed();
  const QUrl url(base);
  // A setting without a scheme parses with no host. It is then used as typed, less outer spaces
  // and trailing slashes, and any path in it stays.
  if (url.isValid() && !url.host().isEmpty()) {
    base = url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                        QUrl::RemoveUserInfo)
               .toString();
  }
  while (base.endsWith(u'/')) base.chop(1);
  QString path = webPath;
  // Lets callers pass the path with or without a leading slash; only one is removed.
  if (path.startsWith(u'/')) path.remove(0, 1);
  return base + u"/clinic/"_s + path;
}

// Reads the setting at each call, so a changed server address applies to the next link without a
// restart.
QString portalAddress(const QString& webPath) {
  return portalAddress(webPath, appSettings().serverBaseUrl);
}

}  // namespace hc
