/*
 * Holds the fixed wording of the distributor's screens as constants, each built by pair() from an
 * Arabic and an English literal while the program's static data is set up. Both languages travel
 * together in one Bilingual, so the choice between them can wait until a text is shown. Some
 * entries are whole sentences, while others are fragments meant to stand next to a number or a
 * name, and their leading and trailing spaces are part of the text. Outcome texts come in separate
 * versions for a write the server accepted and one still waiting on the device.
 */
#pragma once
// Texts of the distributor's command board, its notifier and its forms, in
// Arabic and English.

#include "core/bilingual.h"

namespace hc::distributor_texts {

// Arabic goes first and English second. Both parameters have the same type, so swapped arguments
// still compile and would show each reader the other language. fromUtf16 gets no length and reads
// up to the terminating zero, which a u"" literal supplies. It also works at run time, which is
// why the constants below are inline const and not constexpr; inline gives the whole program one
// copy of each, however many sources include the header.
inline Bilingual pair(const char16_t* ar, const char16_t* en) {
  return {QString::fromUtf16(ar), QString::fromUtf16(en)};
}

// Outcomes of the notifier's operations.
inline const Bilingual agentUpdated =
    pair(u"تم تحديث الوكيل بنجاح.", u"Agent updated successfully.");
inline const Bilingual supplierOnboarded =
    pair(u"تم تسجيل المورد بنجاح.", u"Supplier onboarded successfully.");
inline const Bilingual clinicOnboarded =
    pair(u"تم تسجيل المنشأة بنجاح.", u"Clinic onboarded successfully.");
// A supplier onboarding kept in the outbox, offline or unanswered.
inline const Bilingual supplierQueued =
    pair(u"تم تسجيل المورد محلياً.", u"Supplier registered on this device.");
// A clinic onboarding kept in the outbox while offline ...
inline const Bilingual clinicQueuedOffline =
    pair(u"تم تسجيل المنشأة محلياً وسيتم اعتمادها سحابياً عند توفر الإنترنت.",
         u"Facility registered on this device; it will be approved in the cloud once the internet "
         u"is available.");
// ... and one the server did not answer.
inline const Bilingual clinicQueuedUnanswered =
    pair(u"تم تسجيل المنشأة محلياً وسيتم اعتمادها سحابياً.",
         u"Facility registered on this device; it will be approved in the cloud.");
// Says that HQ has the claim, so it fits only a claim the server accepted. For one still in the
// outbox use payoutQueued, or the distributor would wait for money nobody has been asked for.
inline const Bilingual payoutSubmitted =
    pair(u"تم إرسال طلب السحب إلى الإدارة بنجاح.", u"Payout claim submitted successfully to HQ.");
// A payout claim kept in the outbox: HQ has not received it yet.
inline const Bilingual payoutQueued =
    pair(u"حُفظ طلب السحب على هذا الجهاز ولم يُرسل إلى الإدارة بعد؛ سيُرسل عند عودة الاتصال.",
         u"Payout claim saved offline on this device; it has not reached HQ yet and will be sent "
         u"when the connection returns.");

// The forms' checks.
inline const Bilingual clinicFormIncomplete =
    pair(u"اسم المنشأة ورقم الهاتف مطلوبان.", u"Facility Name and Phone are required.");
inline const Bilingual invalidAmount = pair(u"مبلغ غير صالح.", u"Invalid amount.");

// The command board.
inline const Bilingual boardTitle =
    pair(u"لوحة قيادة الشريك التشغيلي", u"Distributor Command Board");
inline const Bilingual refresh = pair(u"تحديث", u"Refresh");
inline const Bilingual tabEarnings = pair(u"العمولات والمؤشرات", u"Earnings & KPIs");
// Labels the tab itself; clinicsTitle is the heading for its content and is worded differently, so
// a change of term has to be made in both.
inline const Bilingual tabClinics = pair(u"المستشفيات والعيادات", u"Onboarded Clinics");
inline const Bilingual tabSuppliers = pair(u"الشركات الطبية", u"Onboarded Suppliers");
inline const Bilingual tabDownline = pair(u"شبكة الوكلاء", u"My Downline");

// The earnings tab.
inline const Bilingual franchiseChip = pair(u"شريك تشغيلي وامتياز", u"Franchise Partner Node");
// The closing space is part of the text: a name can be appended directly, as in "Welcome, " and
// "Sara" giving "Welcome, Sara".
inline const Bilingual welcome = pair(u"مرحباً، ", u"Welcome, ");
inline const Bilingual saasCommission = pair(u"عمولة الاشتراكات", u"SaaS Commission");
inline const Bilingual supplierCommission = pair(u"عمولة (التوريد(الطلبيات ", u"B2B Supplier Comm");
inline const Bilingual posCommission = pair(u"عمولة الصناديق", u"POS Cashier Comm");
inline const Bilingual availableBalance = pair(u"رصيد السحب المتاح", u"Available Balance");
inline const Bilingual tapToWithdraw = pair(u"انقر لطلب سحب الأرباح", u"Tap to withdraw");
// The rate badge: the percentage, then these words.
inline const Bilingual rateSuffix = pair(u" نسبة", u" Rate");
// Starts with a space so that it can follow a figure directly: "1500" becomes "1500 YER". The
// Arabic side keeps the Latin code as well.
inline const Bilingual currency = pair(u" YER", u" YER");
inline const Bilingual networkTitle = pair(u"إدارة شبكة المستشفيات", u"My Onboarded Network");
inline const Bilingual networkSubtitle = pair(u"الوصول بنظام التحكّم الكامل للعيادات وتأسيس الفروع.",
                                              u"Proxy access to all deployed hospitals & clinics.");
inline const Bilingual ledgerHeading =
    pair(u"سجل السحوبات والمطالبات", u"Withdrawal Ledger History");
inline const Bilingual ledgerEmpty =
    pair(u"لا يوجد طلبات سحب سابقة.", u"No withdrawal records found.");

// The withdrawal payout dialog.
inline const Bilingual payoutTitle = pair(u"طلب سحب أرباح", u"Initiate Withdrawal Payout");
// Opens a line that an amount and payoutBalanceCurrency complete: "Available balance: ", "1500"
// and " YER" read "Available balance: 1500 YER". The spaces around the amount come from the two
// texts.
inline const Bilingual payoutBalance = pair(u"الرصيد المتاح: ", u"Available balance: ");
// Not interchangeable with currency: the English is the same, but the Arabic here spells out the
// word for rial where currency shows YER.
inline const Bilingual payoutBalanceCurrency = pair(u" ريال", u" YER");
// The two field labels read the same in both languages.
inline const Bilingual payoutAmountField =
    pair(u"Withdrawal Amount (YER) *", u"Withdrawal Amount (YER) *");
inline const Bilingual payoutNotesField =
    pair(u"Payout Notes / Bank Details", u"Payout Notes / Bank Details");
inline const Bilingual cancel = pair(u"إلغاء", u"Cancel");
inline const Bilingual submitClaim = pair(u"تأكيد الطلب", u"Submit Claim");

// The registration credentials dialog.
inline const Bilingual credentialsTitle = pair(u"✅ تم التسجيل بنجاح", u"✅ Registration Successful");
inline const Bilingual credentialsClose = pair(u"إغلاق ومتابعة", u"Acknowledge & Close");

// The onboarded clinics tab.
inline const Bilingual clinicsTitle =
    pair(u"المستشفيات والعيادات المستقطبة", u"Onboarded Facility Network");
inline const Bilingual onboardClinic = pair(u"تسجيل منشأة", u"Onboard Clinic");
inline const Bilingual clinicsEmpty =
    pair(u"لم تقم بتسجيل أي منشأة بعد.", u"No clinics registered yet.");
inline const Bilingual milestones = pair(u"تقدم مؤشرات الاعتماد:", u"Qualification Milestones:");
// After "<count>/100 " and "<days>/30 ".
inline const Bilingual patients = pair(u"مريض", u"Patients");
// Has no leading space, unlike currency, because the count before it already ends in one: "12/30 "
// and this text give "12/30 Active POS Days". A space added here would show twice.
inline const Bilingual activePosDays = pair(u"يوم عمل", u"Active POS Days");

// The onboarded suppliers tab.
inline const Bilingual suppliersTitle =
    pair(u"الموردين والشركات الطبية", u"Onboarded Suppliers Registry");
inline const Bilingual onboardSupplier = pair(u"تسجيل مورد", u"Onboard Supplier");
inline const Bilingual suppliersEmpty =
    pair(u"لم تقم بتسجيل أي مورد بعد.", u"No suppliers registered yet.");
// Before the contact person's name; the same word in both languages.
inline const Bilingual contactPrefix = pair(u"Contact: ", u"Contact: ");

// The supplier onboarding sheet; the field labels read the same in both
// languages.
inline const Bilingual supplierSheetTitle =
    pair(u"تسجيل شركة توريد أدوية", u"Onboard Supply Partner");
// The star marks a required field and is plain wording; nothing in this text enforces it. The
// phone label below has one too, while the representative's label has none.
inline const Bilingual supplierNameField =
    pair(u"Supplier Agency Name *", u"Supplier Agency Name *");
inline const Bilingual supplierContactField =
    pair(u"Primary Representative / Agent", u"Primary Representative / Agent");
inline const Bilingual supplierPhoneField =
    pair(u"Agency Phone Number *", u"Agency Phone Number *");
// The English is typed in capitals, so it looks the same whether or not the button's style changes
// case; Arabic has no letter case.
inline const Bilingual supplierSubmit =
    pair(u"تأكيد التسجيل وتفعيل البوابة", u"AUTHORIZE SUPPLIER GATEWAY");

// The clinic onboarding sheet; apart from the title, the phone label and the
// button, its labels, headings and choices read the same in both languages.
inline const Bilingual clinicSheetTitle = pair(u"تسجيل منشأة طبية جديدة", u"Onboard Clinic Node");
inline const Bilingual clinicNameField =
    pair(u"Clinic / Hospital Name *", u"Clinic / Hospital Name *");
// The stars here and on clinicNameField match clinicFormIncomplete, which names these same two
// fields. If the set of required fields changes, the labels and that message have to change
// together.
inline const Bilingual clinicPhoneField = pair(u"رقم الهاتف *", u"Phone Number *");
inline const Bilingual clinicSubdomainField = pair(u"Custom Subdomain", u"Custom Subdomain");
inline const Bilingual clinicTypeField = pair(u"Facility Type *", u"Facility Type *");
inline const Bilingual clinicTypeClinic =
    pair(u"Solo/Poly Clinic (OPD)", u"Solo/Poly Clinic (OPD)");
inline const Bilingual clinicTypeHospital =
    pair(u"Hospital / Surgical Complex", u"Hospital / Surgical Complex");
inline const Bilingual clinicAddressField = pair(u"Physical Address", u"Physical Address");
// The emoji is several code points joined into one picture and takes more than one UTF-16 unit, so
// cutting the heading by character count could split it.
inline const Bilingual doctorHeading =
    pair(u"👨‍⚕️ Doctor Profile Data", u"👨‍⚕️ Doctor Profile Data");
inline const Bilingual doctorFirstNameField = pair(u"First Name *", u"First Name *");
inline const Bilingual doctorLastNameField = pair(u"Last Name", u"Last Name");
inline const Bilingual specializationField = pair(u"Specialization *", u"Specialization *");
inline const Bilingual experienceField = pair(u"Experience (Years)", u"Experience (Years)");
inline const Bilingual feeField = pair(u"Fee (YER)", u"Fee (YER)");
inline const Bilingual bioField = pair(u"Professional Bio", u"Professional Bio");
inline const Bilingual receptionistHeading =
    pair(u"🖥️ Add Receptionist (Optional)", u"🖥️ Add Receptionist (Optional)");
// Kept apart from doctorFirstNameField because it carries no star: receptionistHeading calls this
// section optional, while the doctor's first name is marked as required.
inline const Bilingual receptionistFirstNameField = pair(u"First Name", u"First Name");
inline const Bilingual receptionistUsernameField = pair(u"Username", u"Username");
inline const Bilingual receptionistPasswordField = pair(u"Password", u"Password");
inline const Bilingual hospitalHeading =
    pair(u"🏥 Hospital Administrator", u"🏥 Hospital Administrator");
inline const Bilingual directorNameField = pair(u"Director Name", u"Director Name");
inline const Bilingual clinicSubmit =
    pair(u"تهيئة العقدة وإنشاء الصلاحيات", u"PROVISION CLOUD NODE");

}  // namespace hc::distributor_texts
