/*
 * Builds the drawer's entries from literals, anew on each call. The role is normalised once and
 * then tested against one group after another; the first branch that matches returns, so a role
 * never collects the entries of two groups. The hospital context, which drawerHospitalContext
 * works out from the user and the edition, is a plain argument here and matters to doctors alone.
 * The entries that do not depend on the role come from a separate function.
 */
#include "shell/navigation/drawer_sections.h"

#include "core/edition_profile.h"
#include "shell/navigation/auth_redirect.h"
#include "shell/quick_actions/hub_rules.h"

namespace hc {
namespace {

using namespace Qt::StringLiterals;

// The literals are read up to their terminating zero and copied into the item's strings. QColor
// ignores the alpha byte of a QRgb, so a six-digit accent such as 0x0088FE comes out opaque.
DrawerItem item(const char16_t* route, const char16_t* ar, const char16_t* en, const char16_t* icon,
                QRgb accent) {
  return {QString::fromUtf16(route), Bilingual{QString::fromUtf16(ar), QString::fromUtf16(en)},
          QString::fromUtf16(icon), QColor(accent)};
}

Bilingual header(const char16_t* ar, const char16_t* en) {
  return {QString::fromUtf16(ar), QString::fromUtf16(en)};
}

}  // namespace

bool drawerHospitalContext(const std::optional<ShellUser>& user) {
  // Either condition is enough: a user who is no hospital operator, like a missing user, still
  // gets the edition's answer. The optional is tested first because it must not be dereferenced
  // when empty.
  if (user && isHospitalOperator(*user)) return true;
  return isHospitalEdition();
}

std::vector<DrawerSection> drawerSectionsFor(const QString& role, bool hospitalContext) {
  const QString key = normalizeRole(role);
  // Worked out once because two branches below depend on it, one for each context.
  const bool doctor = key == u"SURGEON" || key == u"DOCTOR";
  // A doctor outside a hospital must be caught here, since the later doctor branch does not look
  // at the context. For example, "surgeon" with hospitalContext false gets these eight entries,
  // among them the queue and the receptionists; with true it passes on to the seven entries of the
  // clinical suite.
  if (doctor && !hospitalContext) {
    return {
        {header(u"العيادة السريرية", u"Clinical Workspace"),
         {item(u"/doctor/dashboard", u"لوحة الطبيب", u"Dashboard", u"dashboard", 0x0088FE),
          item(u"/doctor/patients", u"سجل المرضى", u"Patients", u"people", 0x16C60C),
          item(u"/reception/queue", u"طابور المواعيد", u"Queue", u"list_alt", 0xFF8F00),
          item(u"/doctor/labs/review", u"نتائج المختبر", u"Lab Review", u"science", 0x9C27B0),
          item(u"/doctor/rads/review", u"نتائج الأشعة", u"Radiology PACS", u"masks", 0x38BDF8),
          item(u"/doctor/procedures", u"دليل الإجراءات", u"Procedures", u"medical_services",
               0xEF6C00),
          item(u"/doctor/surgeries", u"العمليات الجراحية", u"Surgical Cases", u"masks", 0xF44336),
          item(u"/doctor/receptionists", u"فريق الاستقبال", u"Receptionists", u"groups",
               0x3F51B5)}}};
  }
  // Two sections are returned, operations first and finance second. The context is not consulted,
  // so an administrator sees the same drawer in any edition.
  if (key == u"HOSPITAL_ADMIN") {
    return {{header(u"إدارة المستشفى", u"Hospital Operations"),
             {item(u"/hospital/master-dashboard", u"لوحة القيادة", u"Command Center", u"analytics",
                   0x0088FE),
              item(u"/hospital/interactive-map", u"خريطة الأسرة", u"Bed Map", u"map", 0x16C60C),
              item(u"/hospital/patients", u"المرضى المنومين", u"Inpatients", u"hotel", 0x7B1FA2),
              item(u"/hospital/er-triage", u"الطوارئ والفرز", u"ER Triage", u"emergency", 0xFF5252),
              item(u"/hospital/ot-board", u"غرف العمليات", u"Operating Rooms", u"masks", 0xFF8F00),
              item(u"/hospital/staff", u"طاقم المنشأة", u"Staff & HR", u"badge", 0x3F51B5)}},
            {header(u"المالية والتعرفة", u"Finance & Tariffs"),
             {item(u"/finance/hub", u"المركز المالي", u"Finance Hub", u"account_balance", 0x16C60C),
              item(u"/hospital/chargemaster", u"دليل التسعير", u"Chargemaster", u"price_change",
                   0xEF6C00),
              item(u"/hospital/housekeeping", u"التنظيف والتعقيم", u"Housekeeping",
                   u"cleaning_services", 0x38BDF8),
              item(u"/hospital/onboarding/wizard", u"مرشد التهيئة", u"Setup Wizard",
                   u"auto_fix_high", 0x9C27B0)}}};
  }
  // Only doctors in a hospital context get this far, the others having returned above. Bed map,
  // inpatients and operating rooms take the place of the queue, procedures and receptionists, and
  // the patient entry leads to "/hospital/patients" instead of "/doctor/patients".
  if (doctor) {
    return {
        {header(u"المهام السريرية", u"Clinical Suite"),
         {item(u"/doctor/dashboard", u"لوحة الطبيب", u"Dashboard", u"dashboard", 0x0088FE),
          item(u"/hospital/interactive-map", u"خريطة الأسرة", u"Bed Map", u"map", 0x16C60C),
          item(u"/hospital/patients", u"المرضى المنومين", u"Inpatients", u"hotel", 0x7B1FA2),
          item(u"/hospital/ot-board", u"غرف العمليات", u"Operating Rooms", u"masks", 0xFF8F00),
          item(u"/doctor/surgeries", u"العمليات الجراحية", u"Surgical Cases", u"masks", 0xF44336),
          item(u"/doctor/labs/review", u"نتائج المختبر", u"Lab Review", u"science", 0x9C27B0),
          item(u"/doctor/rads/review", u"نتائج الأشعة", u"Radiology PACS", u"masks", 0x38BDF8)}}};
  }
  // The three roles share one list although homePathForRole starts them on different pages, the
  // receptionist on the queue and the other two on the POS. Both start pages are entries here, so
  // each role can get back to its own.
  if (key == u"RECEPTIONIST" || key == u"CASHIER" || key == u"ACCOUNTANT") {
    return {
        {header(u"الاستقبال والصندوق", u"Front Desk & POS"),
         {item(u"/reception/queue", u"طابور اليوم", u"Patient Queue", u"list_alt", 0x0088FE),
          item(u"/reception/pos", u"نقطة التحصيل", u"Cashier POS", u"point_of_sale", 0x16C60C),
          item(u"/finance/shifts", u"ورديات الصندوق", u"Shift Ledger", u"receipt_long", 0xEF6C00),
          item(u"/doctor/patients", u"سجل المرضى", u"Patients", u"people", 0x7B1FA2)}}};
  }
  if (key == u"NURSE" || key == u"IPD_MANAGER") {
    return {
        {header(u"التمريض والتنويم", u"Nursing & Wards"),
         {item(u"/hospital/interactive-map", u"خريطة الأسرة", u"Bed Map", u"map", 0x16C60C),
          item(u"/hospital/patients", u"المرضى المنومين", u"Inpatients", u"hotel", 0x7B1FA2),
          item(u"/ipd/nursing-station", u"محطة التمريض", u"Nursing Station", u"monitor_heart",
               0x0088FE),
          item(u"/hospital/er-triage", u"الطوارئ والفرز", u"ER Triage", u"emergency", 0xFF5252)}}};
  }
  if (key == u"LABORATORY" || key == u"LAB_TECH") {
    return {
        {header(u"المختبرات (LIS)", u"Laboratory LIS"),
         {item(u"/lis/accession", u"استلام العينات", u"Accessioning", u"qr_code_scanner", 0x0088FE),
          item(u"/lis/qc", u"ضبط الجودة QC", u"Quality Control", u"insights", 0x16C60C),
          item(u"/lis/panic-alerts", u"القيم الحرجة", u"Panic Alerts", u"notification_important",
               0xD63B3B),
          item(u"/lis/blood-bank", u"بنك الدم", u"Blood Bank", u"bloodtype", 0xC62828)}}};
  }
  // A student shares the patient's drawer but not the start page: homePathForRole has no row for
  // "STUDENT" and returns "/home".
  if (key == u"PATIENT" || key == u"STUDENT") {
    return {
        {header(u"بوابة المريض", u"Patient Portal"),
         {item(u"/patient/dashboard", u"سجلي الطبي", u"My Health", u"favorite", 0xEC4899),
          item(u"/patient/book", u"حجز موعد", u"Book Appointment", u"calendar_month", 0x0088FE)}}};
  }
  if (key == u"PHARMACY" || key == u"RADIOLOGY" || key == u"SUPPLIER" || key == u"DISTRIBUTOR" ||
      key == u"SUPERVISOR_DISTRIBUTOR") {
    // The list grows step by step because the distributor hub belongs between two entries the
    // whole group shares. "PHARMACY" ends up with the partner portal and purchase orders;
    // "DISTRIBUTOR" gets those two with the hub in the middle.
    std::vector<DrawerItem> items{
        item(u"/partner/pharmacy", u"بوابة الشركاء", u"Partner Portal", u"handshake", 0x0088FE)};
    if (key == u"DISTRIBUTOR" || key == u"SUPERVISOR_DISTRIBUTOR") {
      items.push_back(item(u"/distributor/dashboard", u"بوابة التوزيع", u"Distributor Hub",
                           u"workspace_premium", 0xFF8F00));
    }
    items.push_back(item(u"/supplier/procurement", u"أوامر التوريد", u"Purchase Orders",
                         u"local_shipping", 0x16C60C));
    return {{header(u"الشركاء والتوريد", u"Partners & Supply"), std::move(items)}};
  }
  // A prefix test, unlike the exact keys of homePathForRole and the tab groups. A role such as
  // "GOV_X" therefore gets the surveillance entry here while it still starts on "/home".
  if (key.startsWith(u"GOV_")) {
    return {{header(u"الرقابة الصحية", u"Health Overwatch"),
             {item(u"/gov/dashboard", u"الترصد الوبائي", u"Surveillance", u"admin_panel_settings",
                   0xD63B3B)}}};
  }
  // No section is a normal result, not an error; drawerCommonItems takes no role and so still has
  // entries for these users.
  return {};
}

std::vector<DrawerItem> drawerCommonItems() {
  // The role home first: its shortcuts (surgeries, the doctor's team, the
  // waiting-room display ...) are reached from here by roles that start on
  // a page of their own.
  return {item(u"/home", u"الرئيسية", u"Home", u"home", 0x0088FE),
          item(u"/profile/edit", u"الملف الشخصي", u"Profile", u"manage_accounts", 0x0088FE),
          item(u"/support/tickets", u"الدعم الفني", u"Support", u"headset_mic", 0x16C60C)};
}

}  // namespace hc
