/*
 * Keeps fixed pairs of Arabic and English wording as constants, and turns a booking's status code
 * into the word to display. Each constant is built by pair() when the program starts and is one
 * object shared by the sources that include the header. Callers choose the language themselves:
 * the constants carry both sides, while bookingStatusWord() takes a flag and returns a single
 * string.
 */
#pragma once
// Texts of the aggregator's dashboard and of the supplier's contract,
// catalogue and product tabs, in Arabic and English.

#include "core/bilingual.h"

namespace hc::partner_workspace_texts {

// Arabic comes first, English second. Both parameters have the same type, so swapped arguments
// compile and show the wrong language. The strings are made at start-up, not at compile time; a
// global initialiser that reaches these constants through a function in another source file may
// find them still empty.
inline Bilingual pair(const char16_t* ar, const char16_t* en) {
  return {QString::fromUtf16(ar), QString::fromUtf16(en)};
}

// The aggregator.
inline const Bilingual aggregatorCommandCenter = pair(u"أداء المنصة والعمولات", u"Command Center");
inline const Bilingual aggregatorInstantBooking = pair(u"حجز فوري مباشر", u"Instant Booking");
inline const Bilingual aggregatorCommission = pair(u"العمولات المستحقة (ريال)", u"Commission YER");
inline const Bilingual aggregatorSuccessful = pair(u"الحجوزات الناجحة", u"Successful Bookings");
inline const Bilingual aggregatorReferrals = pair(u"إجمالي الإحالات الطبية", u"Total Referrals");
inline const Bilingual aggregatorConversion = pair(u"نسبة إكمال الحجوزات", u"Conversion %");
inline const Bilingual aggregatorRecent =
    pair(u"أحدث الإحالات والحجوزات المباشرة", u"Recent Direct Reservations");
inline const Bilingual aggregatorNoRecent =
    pair(u"لا توجد حجوزات حديثة.", u"No recent reservations.");
inline const Bilingual unnamedReferral = pair(u"مريض إحالة", u"Palvane Patient");
// The space at the end is part of the text in both languages: the name is meant to follow
// directly, and trimming the text would join the two.
inline const Bilingual bookingDoctor = pair(u"د. ", u"Dr. ");
// Matches what bookingStatusWord() gives for "pending" in either language, so a change of wording
// here belongs there as well.
inline const Bilingual bookingPending = pair(u"قيد الانتظار", u"PENDING");
inline const Bilingual bookingHeading =
    pair(u"إجراء حجز فوري للمريض بالعيادات", u"Direct Palvane Channel Booking");
// The star is plain text inside the label, as in the patient, phone and date labels below; the
// time and the notes have none. Nothing in this header enforces an entry.
inline const Bilingual bookingDoctorField =
    pair(u"الرقم المرجعي للطبيب مع المستشفى *", u"Physician ID *");
inline const Bilingual bookingPatientField = pair(u"اسم المريض الكامل *", u"Patient Full Name *");
inline const Bilingual bookingPhoneField =
    pair(u"رقم موبايل المريض (واتساب) *", u"Patient Mobile (+967...) *");
// The two sides are worded separately, not translated word for word: here the English one also
// carries the date pattern.
inline const Bilingual bookingDateField =
    pair(u"تاريخ الحجز المطلوب *", u"Appointment Date (YYYY-MM-DD) *");
inline const Bilingual bookingTimeField = pair(u"وقت الموعد", u"Appointment Time");
inline const Bilingual bookingNotesField =
    pair(u"الشكوى الطبية والملاحظات", u"Referral notes / chief complaint");
inline const Bilingual bookingConfirm = pair(u"تأكيد وحجز الموعد الآن", u"CONFIRM ALLOCATION");

// The supplier's contract prices.
inline const Bilingual contractsTitle =
    pair(u"عقود التسعير والتوريد الخاصة", u"B2B Contract Pricing Sheets");
inline const Bilingual contractsAdd = pair(u"إضافة عقد", u"Add Contract");
inline const Bilingual contractsNone =
    pair(u"لا توجد عقود تسعير مسجلة.", u"No B2B contracts registered.");
// Has no space at its end, unlike the minimum quantity's label below, so the gap before the buyer
// has to come from the layout or the caller.
inline const Bilingual contractBuyer = pair(u"المشتري:", u"Buyer:");
// Made to stand directly before a number: with 10 it reads "MOQ: 10".
inline const Bilingual contractMoq = pair(u"أقل كمية: ", u"MOQ: ");
// Made to stand directly after an amount, hence the space in front: 500 becomes "500 YER".
inline const Bilingual contractCurrency = pair(u" ريال", u" YER");
inline const Bilingual contractActive = pair(u"العقد مفعّل", u"Contract active");
inline const Bilingual contractSheetTitle =
    pair(u"إضافة عقد تسعير وتوريد (طلبيات) B2B", u"Add B2B Contract Price");
inline const Bilingual contractMedication =
    pair(u"معرف الدواء (Medication ID) *", u"Medication ID *");
inline const Bilingual contractPrice =
    pair(u"السعر المشفر المعتمد (ريال) *", u"Encrypted Unit Price (YER) *");
inline const Bilingual contractMinimum = pair(u"أقل كمية (MOQ)", u"Minimum Order Qty");
inline const Bilingual contractDiscount = pair(u"الخصم %", u"Discount %");
inline const Bilingual contractTerms = pair(u"شروط السداد", u"Payment Terms");
inline const Bilingual contractSeal = pair(u"اعتماد وتشفير العقد", u"SEAL CONTRACT");

// The supplier's catalogue.
inline const Bilingual claimsTitle = pair(u"سجل مطالبات الملكية بالكتالوج", u"Catalog Claims Log");
inline const Bilingual claimsBrowse = pair(u"تصفح الكتالوج", u"Browse Catalog");
inline const Bilingual claimsNone =
    pair(u"لا توجد مطالبات معلقة حالياً.", u"No claims submitted yet.");
inline const Bilingual claimAction = pair(u"طلب ملكية", u"CLAIM");
inline const Bilingual claimPending = pair(u"طلب معلق", u"PENDING AUDIT");
inline const Bilingual demandTitle =
    pair(u"الوصفات الطبية الصادرة لمنتجاتك", u"Market Prescriptions Feed");
inline const Bilingual demandNone =
    pair(u"لا توجد بيانات وصفات سابقة لمنتجاتك.", u"No live prescription telemetry indexed.");
inline const Bilingual productsTitle = pair(u"كتالوج أصول ومستلزمات المؤسسة", u"Catalog Products");
inline const Bilingual productsAdd = pair(u"إضافة صنف", u"Add Product");
inline const Bilingual productsNone = pair(u"لا توجد منتجات مسجلة.", u"No products listed.");
// From here to productSubmit run the texts of the detailed form, which asks for the product's name
// in each language.
inline const Bilingual productsRegister =
    pair(u"إضافة صنف جديد (نموذج تفصيلي)", u"Register Product Details");
inline const Bilingual productClassification =
    pair(u"تصنيف الصنف الطبي الجديد", u"Product Classification");
inline const Bilingual productDrug = pair(u"أدوية / مستحضرات", u"Medication / Pharmaceutical");
inline const Bilingual productDevice =
    pair(u"أجهزة تقويم وأطراف", u"Orthopedic Assisted Device / Braces");
inline const Bilingual productInstrument =
    pair(u"أدوات جراحية ومزروعات", u"Surgical Instrument / Implants");
inline const Bilingual productNameEnglish =
    pair(u"الاسم التجاري العلمي (بالإنجليزي) *", u"Product Name (English) *");
inline const Bilingual productNameArabic =
    pair(u"الاسم التجاري العلمي (بالعربية)", u"Product Name (Arabic)");
inline const Bilingual productStrength = pair(u"التركيز أو المعيار", u"Strength (e.g. 100mg)");
inline const Bilingual productPrice =
    pair(u"سعر التوريد (الطلبيات) الأساسي للوحدة *", u"Unit Base Price *");
inline const Bilingual productSubmit = pair(u"تأكيد التسجيل بالمستودع", u"SUBMIT TO CATALOG");
// The shorter sheet has its own labels with a single name field. They overlap in meaning with the
// detailed form's, so a change of term has to be made in both groups.
inline const Bilingual productSheetTitle =
    pair(u"إضافة منتج للكتالوج الموحد", u"Add Product to Catalog");
inline const Bilingual productSheetName = pair(u"اسم المنتج *", u"Product Name *");
inline const Bilingual productSheetStrength = pair(u"التركيز / المواصفات", u"Strength / Specs");
inline const Bilingual productSheetPrice = pair(u"سعر التوريد (ريال) *", u"Base Price (YER) *");
inline const Bilingual productSave = pair(u"حفظ المنتج", u"SAVE PRODUCT");

// A booking's status as the server sent it: the known ones in words, any
// other upper-cased as it is.
inline QString bookingStatusWord(const QString& status, bool arabic) {
  // Only the comparison uses the lower-case copy, so "Confirmed" and "CONFIRMED" find the same
  // word. Spaces are not trimmed: a status with a blank in front matches nothing below.
  const QString key = status.toLower();
  if (arabic) {
    if (key == u"confirmed") return QStringLiteral("مؤكد");
    if (key == u"pending") return QStringLiteral("قيد الانتظار");
    // Both the British and the American spelling are accepted.
    if (key == u"cancelled" || key == u"canceled") return QStringLiteral("ملغي");
    if (key == u"completed") return QStringLiteral("مكتمل");
    if (key == u"scheduled") return QStringLiteral("مجدول");
  }
  // English goes straight here, so "confirmed" becomes "CONFIRMED". In Arabic a code without a
  // word above also ends here and appears in its original letters, for instance "no_show" as
  // "NO_SHOW". An empty status stays empty; a caller that wants a default has to supply it.
  return status.toUpper();
}

}  // namespace hc::partner_workspace_texts
