/*
 * Turns the signed-in user, the hour and the window width into the values the home is drawn from.
 * homeRoleKey() comes first: homeRoleGroup() and homeRoleTitle() compare its result exactly, so
 * they expect an upper-case key. No function here keeps state between calls.
 */
#include "shell/home/home_role.h"

#include "shell/navigation/auth_redirect.h"

namespace hc {

using namespace Qt::StringLiterals;

QString homeRoleKey(const std::optional<UserProfile>& user) {
  if (!user) return u"GUEST"_s;
  return normalizeRole(user->role);
}

// The match is exact: "doctor" in lower case, like "GUEST", lands in general.
HomeRoleGroup homeRoleGroup(const QString& roleKey) {
  if (roleKey == u"SURGEON" || roleKey == u"DOCTOR") return HomeRoleGroup::doctor;
  if (roleKey == u"RECEPTIONIST" || roleKey == u"CASHIER") return HomeRoleGroup::frontDesk;
  if (roleKey == u"HOSPITAL_ADMIN" || roleKey == u"NURSE" || roleKey == u"IPD_MANAGER") {
    return HomeRoleGroup::inpatient;
  }
  return HomeRoleGroup::general;
}

QString homeRoleTitle(const QString& roleKey, QStringView languageCode) {
  // The copy is needed because replace() edits in place: "IPD_MANAGER" becomes "IPD MANAGER".
  if (!isArabicCode(languageCode)) return QString(roleKey).replace(u'_', u' ');
  struct Entry {
    std::initializer_list<QStringView> roles;
    QStringView title;
  };
  static const Entry kTitles[] = {
      {{u"SURGEON", u"DOCTOR"}, u"طبيب / جراح ممارس"},
      {{u"RECEPTIONIST"}, u"الاستقبال وخدمة المرضى"},
      {{u"CASHIER"}, u"أمين الصندوق والمالية"},
      {{u"HOSPITAL_ADMIN"}, u"مدير المنشأة الطبية"},
      {{u"NURSE", u"IPD_MANAGER"}, u"قسم التنويم والتمريض"},
      {{u"PHARMACY"}, u"صيدلي شريك"},
      {{u"SUPPLIER"}, u"مورد أدوية معتمد"},
      {{u"DISTRIBUTOR"}, u"شريك الامتياز"},
      {{u"SUPERVISOR_DISTRIBUTOR"}, u"مشرف إقليمي (Supervising Node)"},
      {{u"GOV_MOH"}, u"مسؤول مؤسسي - إدارة جودة وحماية البيانات"},
  };
  for (const Entry& entry : kTitles) {
    for (QStringView role : entry.roles) {
      if (roleKey == role) return entry.title.toString();
    }
  }
  return u"مستخدم المنظومة"_s;
}

const Bilingual& homeGreeting(int hour) {
  static const Bilingual morning{u"صباح الخير"_s, u"Good Morning"_s};
  static const Bilingual afternoon{u"مساء الخير"_s, u"Good Afternoon"_s};
  static const Bilingual evening{u"مساء النور"_s, u"Good Evening"_s};
  // Each bound belongs to the later greeting: 12 is afternoon, 17 is evening. The hour is not
  // range-checked.
  if (hour < 12) return morning;
  if (hour < 17) return afternoon;
  return evening;
}

QString homeDisplayName(const std::optional<UserProfile>& user) {
  // Only an empty name is replaced; one made of spaces is returned as it is.
  if (!user || user->fullName.isEmpty()) return u"Medical User"_s;
  return user->fullName;
}

HomeWidthClass homeWidthClass(int logicalWidth) {
  // The bounds are exclusive: 1100 is medium, 700 is narrow.
  if (logicalWidth > 1100) return HomeWidthClass::wide;
  if (logicalWidth > 700) return HomeWidthClass::medium;
  return HomeWidthClass::narrow;
}

}  // namespace hc
