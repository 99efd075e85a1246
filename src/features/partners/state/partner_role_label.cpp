/*
 * Turns a partner role's code into a label, by replacing characters for English and by a table
 * lookup for Arabic.
 */
#include "features/partners/state/partner_role_label.h"

#include <QStringView>

#include <utility>

namespace hc {

using namespace Qt::StringLiterals;

QString partnerRoleLabel(const QString& roleCode, bool arabic) {
  // Works on a copy, since replace changes the text in place.
  if (!arabic) return QString(roleCode).replace(u'_', u' ');
  static const std::pair<QStringView, QStringView> kArabicLabels[] = {
      {u"PHARMACY", u"الصيدلية الشريكة"},       {u"LABORATORY", u"المختبر المرجعي الشريك"},
      {u"LAB_TECH", u"مختبر المستشفى الداخلي"}, {u"RADIOLOGY", u"مركز الأشعة التشخيصية"},
      {u"RAD_TECH", u"أشعة المستشفى الداخلية"}, {u"SUPPLIER", u"مورد الأدوية والمستلزمات B2B"},
      {u"AGGREGATOR", u"منصة حجز (شريك تقني)"},
  };
  // The table's codes are in upper case, so "lab_tech" also finds the LAB_TECH row.
  const QString code = roleCode.toUpper();
  for (const auto& [role, label] : kArabicLabels) {
    if (code == role) return label.toString();
  }
  return roleCode;
}

}  // namespace hc
