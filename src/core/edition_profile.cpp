/*
 * Holds the four product editions as constant profiles and picks the one this process shows. The
 * build supplies a flavour text, which profileForFlavorText() maps to a profile; the first use
 * stores a pointer to it and later calls reuse that pointer. Title and hospital checks read the
 * stored choice, and the testing functions replace or clear it.
 */
#include "core/edition_profile.h"

#include <array>

#ifndef HC_EDITION_FLAVOR
// Used when the build defines no flavour. A definition from the build must be a quoted string
// literal too, because buildFlavorText() hands it to QStringLiteral.
#define HC_EDITION_FLAVOR "telvalis"
#endif

namespace hc {

namespace {

// The values are positional, with each English text directly before its Arabic one, so a member
// added to or moved in EditionProfile must change at the same place in all four profiles. This
// profile is also the fallback for an unknown flavour.
const EditionProfile kLaboratory{
    AppFlavor::telvaLis,
    QStringLiteral("Telva LIS"),
    QStringLiteral("تِلفا لِـس"),
    QStringLiteral("Telva LIS — Smart Laboratory Information System"),
    QStringLiteral("تِلفا لِـس — المنظومة المخبرية الذكية"),
    QStringLiteral("Real-time specimen accessioning, tube barcode labeling, automated reference "
                   "ranges, and doctor review portals."),
    QStringLiteral("استلام وفحص العينات بالباركود، الربط المباشر مع أجهزة التحليل، وإشعار الأطباء "
                   "بالنتائج الحرجة."),
    QStringLiteral("health.telvalis.lab"),
    0xFF6D28D9,
    0xFF4C1D95,
    0xFF16C60C,
    0xFF38BDF8,
    QStringLiteral("lab"),
    QStringLiteral("assets/flavors/telvalis/logo.png"),
    QStringLiteral("assets/flavors/telvalis/icon.png"),
};

// Its short text "hospital" is also accepted by profileForFlavorText() and leads back to this
// profile.
const EditionProfile kHospital{
    AppFlavor::veltaris,
    QStringLiteral("Veltaris OS"),
    QStringLiteral("فلتاريس"),
    QStringLiteral("Veltaris — Hospital Information System"),
    QStringLiteral("فلتاريس — منظومة إدارة المستشفيات والعمليات"),
    QStringLiteral("Enterprise Inpatient Wards, ER Triage, Operating Theater Command, and RCM."),
    QStringLiteral("إدارة شاملة لأسرة التنويم، فرز الطوارئ، غرف العمليات الجراحية، ودورة الإيرادات."),
    QStringLiteral("health.veltaris.hospital"),
    0xFF0047AB,
    0xFF002B6B,
    0xFFD63B3B,
    0xFFE11D48,
    QStringLiteral("hospital"),
    QStringLiteral("assets/flavors/veltaris/logo.png"),
    QStringLiteral("assets/flavors/veltaris/icon.png"),
};

const EditionProfile kClinic{
    AppFlavor::sumaro,
    QStringLiteral("Sumaro"),
    QStringLiteral("سومارو"),
    QStringLiteral("Sumaro — Smart Clinic OS"),
    QStringLiteral("سومارو — المنظومة الذكية للعيادات والمراكز التخصصية"),
    QStringLiteral("Electronic Medical Records, Smart Prescriptions, Patient Queue, and Cashier "
                   "billing."),
    QStringLiteral("المنظومة السحابية المتكاملة للعيادات: سجلات طبية، وصفات إلكترونية، وإدارة "
                   "الطابور والصندوق."),
    QStringLiteral("health.sumaro.clinic"),
    0xFF0284C7,
    0xFF0047AB,
    0xFF059669,
    0xFF34D399,
    QStringLiteral("clinic"),
    QStringLiteral("assets/flavors/sumaro/logo.png"),
    QStringLiteral("assets/flavors/sumaro/icon.png"),
};

// A laboratory product by its texts, yet isHospitalEdition() counts it as a hospital edition.
const EditionProfile kHospitalLab{
    AppFlavor::orlendLabHospital,
    QStringLiteral("Orlend Lab Hospital"),
    QStringLiteral("أورليند لاب — مختبرات المستشفيات"),
    QStringLiteral("Orlend Lab Hospital Information System"),
    QStringLiteral("منظومة أورليند لإدارة مختبرات المستشفيات وأقسام التنويم"),
    QStringLiteral("Inpatient & Stat Lab workflow, blood bank, panic value alerts, and analyzer "
                   "integrations."),
    QStringLiteral("منظومة مخبرية متكاملة لربط أسرة التنويم، بنك الدم، أجهزة التحليل الآلية، "
                   "وتنبيهات القيم الحرجة."),
    QStringLiteral("health.orlendlab.hospital"),
    0xFF0284C7,
    0xFF0369A1,
    0xFF0EA5E9,
    0xFF38BDF8,
    QStringLiteral("orlendlab"),
    QStringLiteral("assets/flavors/orlendlab/logo.png"),
    QStringLiteral("assets/flavors/orlendlab/icon.png"),
};

// Null means not chosen yet. It points at one of the constants above and owns nothing.
const EditionProfile* g_current = nullptr;

}  // namespace

QString flavorName(AppFlavor flavor) {
  switch (flavor) {
    case AppFlavor::telvaLis: return QStringLiteral("telvaLis");
    case AppFlavor::orlendLabHospital: return QStringLiteral("orlendLabHospital");
    case AppFlavor::sumaro: return QStringLiteral("sumaro");
    case AppFlavor::veltaris: return QStringLiteral("veltaris");
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new flavour lacks a case.
  return QStringLiteral("telvaLis");
}

QString flavorText(AppFlavor flavor) { return QStringLiteral("AppFlavor.") + flavorName(flavor); }

// The reference is to a constant that lasts as long as the process, so callers may keep it.
const EditionProfile& profileFor(AppFlavor flavor) {
  switch (flavor) {
    case AppFlavor::telvaLis: return kLaboratory;
    case AppFlavor::orlendLabHospital: return kHospitalLab;
    case AppFlavor::sumaro: return kClinic;
    case AppFlavor::veltaris: return kHospital;
  }
  return kLaboratory;
}

const EditionProfile& profileForFlavorText(const QString& flavourText) {
  // Case and outer blanks do not matter, but the rest must match in full: " Hospital " gives
  // kHospital and "hospital_lab" gives kHospitalLab, while "hospitals" or an empty text falls
  // through to kLaboratory.
  const QString f = flavourText.toLower().trimmed();
  if (f == u"orlendlab" || f == u"orlend" || f == u"hospital_lab") return kHospitalLab;
  if (f == u"sumaro" || f == u"clinic") return kClinic;
  if (f == u"veltaris" || f == u"hospital") return kHospital;
  return kLaboratory;
}

QString buildFlavorText() { return QStringLiteral(HC_EDITION_FLAVOR); }

void selectEditionProfile() {
  // The first choice stays, so repeated calls are harmless and an override made by a test is not
  // undone.
  if (g_current) return;
  g_current = &profileForFlavorText(buildFlavorText());
}

const EditionProfile& EditionProfile::current() {
  // Selecting here means the pointer below is set even if start-up code never called
  // selectEditionProfile().
  selectEditionProfile();
  return *g_current;
}

QString editionTitleLine() {
  const auto& p = EditionProfile::current();
  // The Arabic name comes first: the clinic edition gives "سومارو | Sumaro".
  return p.nameAr + QStringLiteral(" | ") + p.nameEn;
}

bool isHospitalEdition() {
  const auto f = EditionProfile::current().flavor;
  return f == AppFlavor::veltaris || f == AppFlavor::orlendLabHospital;
}

namespace testing {
// Takes effect even after a profile was selected, but a reference fetched earlier still shows the
// old one.
void overrideEditionProfile(AppFlavor flavor) { g_current = &profileFor(flavor); }
// The next current() selects from the build's flavour again, so a test that overrides should reset
// afterwards.
void resetEditionProfile() { g_current = nullptr; }
}  // namespace testing

}  // namespace hc
