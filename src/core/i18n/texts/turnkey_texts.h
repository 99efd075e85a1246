/*
 * Holds the English and Arabic wording for deploying a facility, adding wards, departments and
 * staff to it, and listing what has been deployed. Each constant gives a key, the English text and
 * the Arabic text, in that order, and the key repeats the constant's own name. The table at the
 * end gathers the addresses of the constants, so code can walk the whole set without naming its
 * members. A new text therefore takes two edits: the constant and its row in the table.
 */
#pragma once
// Texts of turnkey provisioning: the outcomes of its writes, the deploy
// wizard, the specialty picker, the deployment credentials dialog and the
// deployed network.

#include "core/i18n/app_text.h"

namespace hc::texts {

// Outcomes of the turnkey writes.
inline constexpr AppText turnkeyDeployed{u"turnkeyDeployed", u"Facility deployed successfully.",
                                         u"تم نشر المنشأة بنجاح."};
// Words a write that succeeded but brought no login back. It says first that the facility exists,
// so that the reader does not take the message for a failure and deploy a second time.
inline constexpr AppText turnkeyDeployNoCredentials{
    u"turnkeyDeployNoCredentials",
    u"The facility was deployed, but the server returned no login credentials.",
    u"نُشرت المنشأة، لكن الخادم لم يُرجع بيانات الدخول."};
inline constexpr AppText turnkeyWardAdded{u"turnkeyWardAdded", u"Ward & Beds generated.",
                                          u"تم إنشاء الجناح والأسرّة."};
inline constexpr AppText turnkeyDepartmentAdded{u"turnkeyDepartmentAdded", u"Department added.",
                                                u"تمت إضافة القسم."};
inline constexpr AppText turnkeyStaffHired{u"turnkeyStaffHired",
                                           u"Staff Deployed & Hired Successfully!",
                                           u"تم توظيف الموظف وتفعيل حسابه بنجاح!"};
// The hiring counterpart of turnkeyDeployNoCredentials: the hire stands, and only the login
// details are absent. Keep both halves of the sentence when rewording.
inline constexpr AppText turnkeyHireNoCredentials{
    u"turnkeyHireNoCredentials",
    u"The staff member was hired, but the server returned no login credentials.",
    u"تم توظيف الموظف، لكن الخادم لم يُرجع بيانات الدخول."};

// The deploy wizard.
inline constexpr AppText deployHospitalTitle{
    u"deployHospitalTitle", u"Deploy Hospital Infrastructure", u"نشر بنية مستشفى متكامل"};
inline constexpr AppText deployClinicTitle{u"deployClinicTitle", u"Deploy Solo Doctor Clinic",
                                           u"نشر عيادة طبيب مستقلة"};
// The "1." is typed into both texts and pairs with the "2." of deploySectionOwner. Moving or
// adding a section means renumbering the texts by hand.
inline constexpr AppText deploySectionBranding{
    u"deploySectionBranding", u"1. Facility Branding & Details", u"1. تفاصيل وهوية المنشأة"};
// The asterisk is part of the wording in both languages, as in the other labels that carry one.
// Nothing here enforces it, so a field that becomes optional needs both texts changed.
inline constexpr AppText deployBrandName{u"deployBrandName", u"Facility Brand Name *",
                                         u"اسم المنشأة *"};
inline constexpr AppText deploySubdomain{u"deploySubdomain", u"Subdomain (Optional)",
                                         u"النطاق الفرعي (اختياري)"};
inline constexpr AppText deployAddress{u"deployAddress", u"Physical Address", u"العنوان الجغرافي"};
inline constexpr AppText deployBrandColour{u"deployBrandColour", u"Primary Brand Color:",
                                           u"اللون الأساسي للعلامة التجارية:"};
inline constexpr AppText deploySectionOwner{
    u"deploySectionOwner", u"2. Administrator / Owner Credentials", u"2. بيانات المالك والإدارة"};
// Worded for a hospital, while deployFirstName and deployLastName speak of a doctor, so these
// labels are not interchangeable between the two kinds of facility.
inline constexpr AppText deployDirectorName{u"deployDirectorName", u"Hospital Director Name *",
                                            u"اسم مدير المستشفى *"};
inline constexpr AppText deployEmail{u"deployEmail", u"Official Email", u"البريد الإلكتروني"};
// "(EN)" stays in Latin letters in the Arabic text too, because it tells the reader which script
// to type. The Arabic form of the name has its own label, deployArabicName.
inline constexpr AppText deployFirstName{u"deployFirstName", u"Doctor First Name (EN) *",
                                         u"الاسم الأول للطبيب (EN) *"};
inline constexpr AppText deployLastName{u"deployLastName", u"Doctor Last Name (EN) *",
                                        u"اللقب / العائلة (EN) *"};
inline constexpr AppText deployArabicName{u"deployArabicName", u"Full Arabic Name",
                                          u"الاسم الكامل بالعربية"};
inline constexpr AppText deploySpecialty{u"deploySpecialty", u"Primary Medical Specialty *",
                                         u"التخصص الطبي الرئيسي *"};
// The currency code is fixed inside both texts and is not filled in at run time. Another currency
// needs another wording here.
inline constexpr AppText deployFee{u"deployFee", u"Consultation Fee (YER)", u"سعر الكشفية (YER)"};
inline constexpr AppText deploySubSpecialties{u"deploySubSpecialties", u"Sub-Specialties",
                                              u"التخصصات الدقيقة"};
inline constexpr AppText deployBio{u"deployBio", u"Professional Biography", u"النبذة المهنية"};
// Both texts tell the reader that the phone number doubles as the login name.
// deployCredentialsUsername says the same when the login is handed over, so the two must stay in
// step.
inline constexpr AppText deployPhone{u"deployPhone", u"Phone Number (Username) *",
                                     u"رقم الجوال (سيكون اسم الدخول) *"};
inline constexpr AppText deploySubmit{u"deploySubmit", u"Provision & Deploy Facility",
                                      u"تجهيز ونشر المنشأة"};
// Names no field, so the same text fits under whichever input was left blank.
inline constexpr AppText deployRequired{u"deployRequired", u"Required field", u"حقل مطلوب"};

// The specialty picker.
inline constexpr AppText specialtySearch{u"specialtySearch", u"Search specialties...",
                                         u"البحث في التخصصات..."};

// The deployment credentials dialog.
inline constexpr AppText deployCredentialsTitle{u"deployCredentialsTitle", u"DEPLOYMENT SUCCESS 🚀",
                                                u"تم النشر وتجهيز المنشأة بنجاح 🚀"};
// Refers to copying and to WhatsApp, the actions worded in deployCredentialsCopy and
// deployCredentialsShare. If either action changes, this sentence has to follow. The two languages
// are not word for word the same.
inline constexpr AppText deployCredentialsInstruction{
    u"deployCredentialsInstruction",
    u"Action Required: Share credentials with the client securely via WhatsApp or Copy.",
    u"إجراء مطلوب: يمكنك نسخ إشعار الدخول أو إرساله مباشرة عبر الواتساب للعميل."};
inline constexpr AppText deployCredentialsOwner{u"deployCredentialsOwner", u"Owner / Admin:",
                                                u"المالك / المدير:"};
inline constexpr AppText deployCredentialsUsername{u"deployCredentialsUsername",
                                                   u"Username / Phone:", u"اسم المستخدم (الجوال):"};
inline constexpr AppText deployCredentialsPassword{u"deployCredentialsPassword",
                                                   u"Temporary Password:", u"كلمة المرور المؤقتة:"};
inline constexpr AppText deployCredentialsCopy{u"deployCredentialsCopy", u"Copy", u"نسخ"};
// The confirmation for deployCredentialsCopy, kept as a text of its own because it reports a
// finished action and does not offer one.
inline constexpr AppText deployCredentialsCopied{u"deployCredentialsCopied",
                                                 u"Copied to clipboard!", u"تم النسخ إلى الحافظة!"};
inline constexpr AppText deployCredentialsClose{u"deployCredentialsClose", u"Close", u"إغلاق"};
inline constexpr AppText deployCredentialsShare{u"deployCredentialsShare", u"Share via WhatsApp",
                                                u"مشاركة عبر واتساب"};

// The deployed network.
inline constexpr AppText networkTitle{u"networkTitle", u"My Deployed Network", u"شبكتي المنشورة"};
// A shorter wording than deployClinicTitle for the same kind of facility. The two have separate
// keys, so one can be reworded without touching the other.
inline constexpr AppText networkDeployClinic{u"networkDeployClinic", u"Deploy Solo Clinic",
                                             u"نشر عيادة مستقلة"};
inline constexpr AppText networkDeployHospital{u"networkDeployHospital", u"Deploy Hospital",
                                               u"نشر مستشفى"};
inline constexpr AppText networkEmpty{u"networkEmpty", u"You have not deployed any facilities yet.",
                                      u"لم تقم بنشر أي منشأة بعد."};
// The short label for a facility that has not synced; networkPendingNotice is the full explanation
// of the same state.
inline constexpr AppText networkPendingSync{u"networkPendingSync", u"Pending sync",
                                            u"بانتظار المزامنة"};
inline constexpr AppText networkPendingNotice{
    u"networkPendingNotice",
    u"This facility has not reached the server yet; it can be managed once it has synced.",
    u"لم تصل هذه المنشأة إلى الخادم بعد؛ يمكن إدارتها بعد اكتمال المزامنة."};

// Holds pointers, not copies, which a constexpr array may do because the constants have static
// storage. Being inline, each constant has one address across the program, so a pointer from this
// table equals the address taken in another source file. The rows follow the order of declaration.
// A constant left out still compiles and is simply absent for code that walks the table.
inline constexpr const AppText* turnkeyTable[] = {
    &turnkeyDeployed,
    &turnkeyDeployNoCredentials,
    &turnkeyWardAdded,
    &turnkeyDepartmentAdded,
    &turnkeyStaffHired,
    &turnkeyHireNoCredentials,
    &deployHospitalTitle,
    &deployClinicTitle,
    &deploySectionBranding,
    &deployBrandName,
    &deploySubdomain,
    &deployAddress,
    &deployBrandColour,
    &deploySectionOwner,
    &deployDirectorName,
    &deployEmail,
    &deployFirstName,
    &deployLastName,
    &deployArabicName,
    &deploySpecialty,
    &deployFee,
    &deploySubSpecialties,
    &deployBio,
    &deployPhone,
    &deploySubmit,
    &deployRequired,
    &specialtySearch,
    &deployCredentialsTitle,
    &deployCredentialsInstruction,
    &deployCredentialsOwner,
    &deployCredentialsUsername,
    &deployCredentialsPassword,
    &deployCredentialsCopy,
    &deployCredentialsCopied,
    &deployCredentialsClose,
    &deployCredentialsShare,
    &networkTitle,
    &networkDeployClinic,
    &networkDeployHospital,
    &networkEmpty,
    &networkPendingSync,
    &networkPendingNotice,
};

}  // namespace hc::texts
