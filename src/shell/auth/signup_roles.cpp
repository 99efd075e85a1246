/*
 * Supplies the fixed choices of the sign-up form: role cards, the roles and the default role of
 * each edition, labels, group headers and medical specialties. Whatever depends on the edition
 * goes through byEdition(), so the numeric order of AppFlavor decides the result. The functions
 * are tied together only by the role identifiers, which are plain texts; a new or renamed role has
 * to be spelled alike in the cards, the edition lists and the label functions. The two tables are
 * built on first use and returned by reference, so they stay valid for later callers.
 */
#include "shell/auth/signup_roles.h"

#include <algorithm>

namespace hc {

using namespace Qt::StringLiterals;

namespace {

// Picks by the edition's position: above 2 hospital, above 1 clinic, above 0
// hospital with laboratory, else laboratory.
template <typename T>
T byEdition(AppFlavor flavor, T hospital, T clinic, T hospitalLab, T laboratory) {
  // The enumerator's number matters, not its name. Position 2 fails the first test, passes the
  // second and yields the clinic value; a further edition appended at position 4 would silently be
  // treated as hospital, and reordering AppFlavor would change what each edition offers.
  const int position = static_cast<int>(flavor);
  if (position > 2) return hospital;
  if (position > 1) return clinic;
  if (position > 0) return hospitalLab;
  return laboratory;
}

}  // namespace

// The number in each card is the group that signupGroupHeader() turns into a heading, so SUPPLIER
// with 2 belongs under the partners and PATIENT with 3 under patients and students. Each role
// named in signupRolesForEdition() has a card here; a role added there needs one too.
const std::vector<SignupRoleCard>& signupRoleCards() {
  static const std::vector<SignupRoleCard> cards = {
      {u"LABORATORY"_s, 1, u"science"_s, {u"المختبر المرجعي"_s, u"المختبر المرجعي"_s}},
      {u"LAB_TECH"_s, 1, u"biotech"_s, {u"فني مختبر LIS"_s, u"فني مختبر LIS"_s}},
      {u"HOSPITAL_ADMIN"_s, 1, u"local_hospital"_s, {u"إدارة المستشفى"_s, u"Hospital Admin"_s}},
      {u"SURGEON"_s, 1, u"medical_services"_s, {u"طبيب"_s, u"Physician"_s}},
      {u"PHARMACY"_s, 2, u"local_pharmacy"_s, {u"صيدلية"_s, u"Pharmacy"_s}},
      {u"RADIOLOGY"_s, 2, u"document_scanner"_s, {u"مركز أشعة"_s, u"Radiology"_s}},
      {u"SUPPLIER"_s, 2, u"inventory_2"_s, {u"مورد طبي"_s, u"Supplier"_s}},
      {u"PATIENT"_s, 3, u"favorite"_s, {u"مريض"_s, u"Patient"_s}},
      {u"STUDENT"_s, 3, u"school"_s, {u"طالب طب"_s, u"Med Student"_s}},
  };
  return cards;
}

QStringList signupRolesForEdition(AppFlavor flavor) {
  // The lists follow byEdition()'s parameter order: hospital, clinic, hospital with laboratory,
  // laboratory. That is not the ascending order of the positions, and since the four share one
  // type, swapping two still compiles. The template argument is spelled out because T cannot be
  // deduced from a braced list.
  return byEdition<QStringList>(flavor,
                                {u"HOSPITAL_ADMIN"_s, u"SURGEON"_s, u"PHARMACY"_s, u"LABORATORY"_s,
                                 u"RADIOLOGY"_s, u"SUPPLIER"_s, u"PATIENT"_s, u"STUDENT"_s},
                                {u"SURGEON"_s, u"PHARMACY"_s, u"PATIENT"_s, u"STUDENT"_s},
                                {u"LABORATORY"_s, u"LAB_TECH"_s, u"HOSPITAL_ADMIN"_s, u"SURGEON"_s,
                                 u"PATIENT"_s, u"STUDENT"_s},
                                {u"LABORATORY"_s, u"LAB_TECH"_s, u"PATIENT"_s, u"STUDENT"_s});
}

// Each default also appears in the list signupRolesForEdition() gives for the same edition, and
// changes to either should keep it so. Position 1, for example, gives LAB_TECH, the second entry
// of its list.
QString defaultSignupRole(AppFlavor flavor) {
  return byEdition<QString>(flavor, u"HOSPITAL_ADMIN"_s, u"SURGEON"_s, u"LAB_TECH"_s,
                            u"LABORATORY"_s);
}

// Holds for the same six roles that organisationNameLabel() has a text for; the two must change
// together. LAB_TECH, PATIENT and STUDENT give false, and so does an unknown role or "surgeon" in
// lower case, as the comparison is case-sensitive.
bool needsWorkspaceDetails(const QString& role) {
  static const QStringList roles = {u"SURGEON"_s,    u"HOSPITAL_ADMIN"_s, u"PHARMACY"_s,
                                    u"LABORATORY"_s, u"RADIOLOGY"_s,      u"SUPPLIER"_s};
  return roles.contains(role);
}

// The asterisk is part of the returned text. A role without an organisation name, such as PATIENT,
// falls through to a default-constructed pair.
Bilingual organisationNameLabel(const QString& role) {
  if (role == u"LABORATORY")
    return {u"اسم المختبر / المركز الطبي *"_s, u"Laboratory / Diagnostic Center Name *"_s};
  if (role == u"HOSPITAL_ADMIN")
    return {u"اسم المستشفى / المجمع الطبي *"_s, u"Hospital / Medical Complex Name *"_s};
  if (role == u"SURGEON") return {u"اسم العيادة الطبية *"_s, u"Clinic Name *"_s};
  if (role == u"PHARMACY") return {u"اسم الصيدلية *"_s, u"Pharmacy Name *"_s};
  if (role == u"RADIOLOGY") return {u"اسم مركز الأشعة *"_s, u"Radiology Center Name *"_s};
  if (role == u"SUPPLIER")
    return {u"اسم شركة التوريد / الوكالة *"_s, u"Supply Company / Agency Name *"_s};
  return {};
}

// The edition flag affects group 1 only. Group 3 has no case of its own: it shares the default
// branch with unexpected numbers, so 0 or 7 also gives the patients and students heading.
Bilingual signupGroupHeader(int group, bool hospitalEdition) {
  switch (group) {
    case 1:
      if (hospitalEdition) return {u"الكوادر وإدارة المستشفيات"_s, u"Hospital Operations"_s};
      return {u"الأقسام الأساسية والكوادر"_s, u"الأقسام الأساسية والكوادر"_s};
    case 2: return {u"الشركاء الخارجيين"_s, u"B2B Partners"_s};
    default: return {u"المرضى والطلاب"_s, u"Patients & Students"_s};
  }
}

// Unlike the role cards, an entry carries both languages in a single text, English before the
// slash and Arabic after it, beside an identifier that does not depend on the language. The
// "other" entry closes the list as the catch-all.
const std::vector<MedicalSpecialty>& medicalSpecialties() {
  static const std::vector<MedicalSpecialty> specialties = {
      {u"family_medicine"_s, u"Family Medicine / طب الأسرة"_s},
      {u"internal_medicine"_s, u"Internal Medicine / طب باطني"_s},
      {u"pediatrics"_s, u"Pediatrics & Neonatology / طب الأطفال وحديثي الولادة"_s},
      {u"geriatrics"_s, u"Geriatric Medicine / طب الشيخوخة"_s},
      {u"allergy_immunology"_s, u"Allergy & Immunology / الحساسية والمناعة"_s},
      {u"cardiology"_s, u"Cardiology / أمراض القلب"_s},
      {u"dermatology"_s, u"Dermatology / الأمراض الجلدية"_s},
      {u"endocrinology"_s, u"Endocrinology / الغدد الصماء"_s},
      {u"gastroenterology"_s, u"Gastroenterology / الجهاز الهضمي"_s},
      {u"hematology"_s, u"Hematology / أمراض الدم"_s},
      {u"infectious_disease"_s, u"Infectious Diseases / الأمراض المعدية"_s},
      {u"nephrology"_s, u"Nephrology / أمراض الكلى"_s},
      {u"neurology"_s, u"Neurology / المخ والأعصاب"_s},
      {u"oncology"_s, u"Oncology / الأورام"_s},
      {u"pulmonology"_s, u"Pulmonology / الأمراض الصدرية"_s},
      {u"rheumatology"_s, u"Rheumatology / الروماتيزم"_s},
      {u"psychiatry"_s, u"Psychiatry / الطب النفسي"_s},
      {u"general_surgery"_s, u"General Surgery / جراحة عامة"_s},
      {u"orthopedics"_s, u"Orthopedics & Traumatology / جراحة العظام والإصابات"_s},
      {u"neurosurgery"_s, u"Neurosurgery / جراحة المخ والأعصاب"_s},
      {u"plastic_surgery"_s, u"Plastic Surgery / جراحة التجميل"_s},
      {u"cardiothoracic_surgery"_s, u"Cardiothoracic Surgery / جراحة القلب والصدر"_s},
      {u"vascular_surgery"_s, u"Vascular Surgery / جراحة الأوعية الدموية"_s},
      {u"pediatric_surgery"_s, u"Pediatric Surgery / جراحة الأطفال"_s},
      {u"bariatric_surgery"_s, u"Bariatric Surgery / جراحة السمنة"_s},
      {u"obgyn"_s, u"OB/GYN / النساء والتوليد"_s},
      {u"ophthalmology"_s, u"Ophthalmology / طب العيون"_s},
      {u"ent_otolaryngology"_s, u"ENT / الأنف والأذن والحنجرة"_s},
      {u"urology"_s, u"Urology / المسالك البولية"_s},
      {u"dentistry_orthodontics"_s, u"Dentistry / طب الأسنان"_s},
      {u"anesthesiology"_s, u"Anesthesiology / التخدير"_s},
      {u"emergency_medicine"_s, u"Emergency Medicine / طب الطوارئ"_s},
      {u"radiology"_s, u"Radiology / الأشعة"_s},
      {u"sports_medicine"_s, u"Sports Medicine / الطب الرياضي"_s},
      {u"physiotherapy_rehab"_s, u"Physiotherapy / العلاج الطبيعي"_s},
      {u"nutrition_dietetics"_s, u"Clinical Nutrition / التغذية العلاجية"_s},
      {u"other"_s, u"Other / أخرى"_s},
  };
  return specialties;
}

}  // namespace hc
