/*
 * Holds the pharmacy interface's wording as pairs of Arabic and English strings, which the screens
 * turn into one string with inUiLanguage when they build a widget. Each pair is an inline
 * constant, so the program shares a single object per text. Texts with %1, %2 and so on are
 * patterns to be filled with QString::arg, and both languages must keep the same numbers. Several
 * texts serve more than one dialog, so a change of wording can show in more than one place.
 */
#pragma once
// Texts of the partner pharmacy's screens and dialogs, in Arabic and English.

#include "core/bilingual.h"

namespace hc::pharmacy_ui_texts {

// Arabic comes first. Both parameters have the same type, so swapped arguments would compile and
// show the wrong language. The strings must end in a null character, as u"" literals do, because
// fromUtf16 gets no length.
inline Bilingual text(const char16_t* ar, const char16_t* en) {
  return {QString::fromUtf16(ar), QString::fromUtf16(en)};
}

// The dashboard.
inline const Bilingual tabPrescriptions = text(u"الوصفات الطبية", u"Prescriptions");
inline const Bilingual tabShelf = text(u"الرف الرقمي", u"Shelf Inventory");
inline const Bilingual noOrders = text(u"لا يوجد طلبات.", u"No orders recorded.");
inline const Bilingual searchShelf = text(u"البحث في الرف المتاح...", u"Search shelf...");
inline const Bilingual bulkImport = text(u"استيراد إكسل", u"Bulk Import");
inline const Bilingual addDrug = text(u"إضافة", u"Add Drug");
// One text for two cases: a shelf without rows and a search that matches none.
inline const Bilingual shelfEmpty =
    text(u"الرف فارغ أو لا توجد نتائج مطابقة.", u"Shelf is empty or no matches found.");
inline const Bilingual controlled = text(u"دواء خاضع للرقابة المشددة", u"HIGH-SECURITY CONTROLLED");
// %1 is the patient and %2 the doctor. The title "Dr." is part of the pattern.
inline const Bilingual patientLine = text(u"المريض: %1 • د. %2", u"Patient: %1 • Dr. %2");
inline const Bilingual noSubstitution =
    text(u"يمنع الصيدلي من صرف بدائل تجارية.",
         u"Strictly lock prescription. Pharmacy cannot substitute.");
inline const Bilingual queryLine = text(u"استفسار: %1", u"Query: %1");
inline const Bilingual clinicalQuery = text(u"إرسال استفسار دوائي للطبيب", u"Clinical Query");
inline const Bilingual generatingLabel = text(u"جاري إنشاء الملصق...", u"Generating Label...");
inline const Bilingual dispense = text(u"صرف", u"DISPENSE");
inline const Bilingual dispensed = text(u"تم الصرف", u"Dispensed");
inline const Bilingual lowStock = text(u"مخزون منخفض", u"LOW STOCK");
inline const Bilingual priceLine = text(u"السعر: %1 ريال", u"Price: %1 YER");
// %1 is the quantity and %2 the safety level: 4 and 5 give "Stock: 4 (Min: 5)", a row that also
// counts as low.
inline const Bilingual stockLine = text(u"الكمية: %1 (حد الأمان: %2)", u"Stock: %1 (Min: %2)");
inline const Bilingual setPrice = text(u"تحديد السعر", u"Set Price");
// Same English as stockTitle but different Arabic, so the two cannot be merged.
inline const Bilingual adjustStock = text(u"تعديل المخزون", u"Adjust Stock Levels");
inline const Bilingual inStock = text(u"متوفر على الرف", u"In stock");
inline const Bilingual connectPrinter =
    text(u"يرجى الاتصال بطابعة بلوتوث أولاً من القائمة الجانبية.",
         u"Please connect to a Bluetooth printer first from the side menu.");
inline const Bilingual printFailed = text(u"فشل الطباعة", u"Print failed");

// The shelf's dialogs.
inline const Bilingual stockTitle = text(u"تعديل مستويات المخزون", u"Adjust Stock Levels");
inline const Bilingual stockQuantity =
    text(u"الكمية الحالية في المخزن", u"Current Quantity in Stock");
inline const Bilingual stockLevel = text(u"حد الأمان لإعادة الطلب", u"Safety Stock Level (Min)");
// Used by shelfDialogActions, hence on each dialog it completes.
inline const Bilingual cancel = text(u"إلغاء", u"Cancel");
// The action of both the stock and the price dialog.
inline const Bilingual update = text(u"تحديث", u"Update");
inline const Bilingual priceTitle = text(u"تعديل سعر الصيدلية للرف", u"Set Shelf Price");
// Labels the field in ShelfPriceDialog and in AddDrugSheet alike.
inline const Bilingual priceField = text(u"سعر البيع الافتراضي", u"Price (YER)");
inline const Bilingual queryTitle = text(u"إرسال استفسار دوائي للطبيب", u"Clinical Query");
inline const Bilingual queryHint =
    text(u"اكتب ملاحظتك وتنبيهك للطبيب هنا", u"Describe issue to the doctor");
inline const Bilingual send = text(u"إرسال", u"Send");
inline const Bilingual addDrugTitle = text(u"إدخل شحنة وتسجيل دواء بالرف", u"Add Drug to Shelf");
inline const Bilingual englishName = text(u"الاسم الإنجليزي *", u"English Name *");
inline const Bilingual arabicName = text(u"الاسم التجاري بالعربية *", u"Arabic Brand Name *");
inline const Bilingual strength = text(u"التركيز (مثال: 500mg)", u"Strength (e.g. 500mg)");
inline const Bilingual dosageForm = text(u"الشكل الدوائي", u"Dosage Form");
inline const Bilingual category = text(u"تصنيف الدواء الرئيسي", u"Category");
inline const Bilingual addAndStock = text(u"إضافة وتخزين", u"ADD & STOCK");
// Shown only after addCatalogDrugToShelf has reported success.
inline const Bilingual addedToShelf =
    text(u"تمت الإضافة للرف بنجاح!", u"Added to Shelf successfully!");

// The spreadsheet import.
inline const Bilingual importTitle =
    text(u"استيراد المخزون عبر الإكسل", u"Bulk Pharmacy Inventory Import");
inline const Bilingual importTip =
    text(u"المنظومة تتعرف تلقائياً على الأسماء والتركيزات. حمّل القالب المرجعي لضمان أفضل نتيجة.",
         u"The AI engine auto-detects formulas and strengths. Download the template for best "
         u"results.");
inline const Bilingual importTemplate = text(u"القالب", u"Template");
inline const Bilingual importPick =
    text(u"اضغط لاختيار ملف الإكسل", u"Click to select Excel file (.xls, .xlsx)");
inline const Bilingual importPickTitle = text(u"اختر ملف الإكسل", u"Choose the Excel file");
// Written as a Qt file dialog filter: the patterns in the brackets select the files, so they must
// stay unchanged in both languages while the words before them may differ.
inline const Bilingual importSpreadsheets =
    text(u"جداول إكسل (*.xls *.xlsx)", u"Excel spreadsheets (*.xls *.xlsx)");
inline const Bilingual importAnalyse = text(u"تحليل ومعاينة البيانات", u"ANALYZE & PREVIEW");
// %1 takes the number of rows.
inline const Bilingual importPreviewHeading =
    text(u"مراجعة عينة من البيانات المقروءة (%1 صفوف)", u"Data Analysis Preview (%1 rows)");
inline const Bilingual importBack = text(u"إعادة الرفع", u"Back / Re-upload");
inline const Bilingual importConfirm = text(u"اعتماد واستيراد كافة الأصناف", u"CONFIRM & IMPORT");
inline const Bilingual importUnknown = text(u"غير معروف", u"Unknown");
// %1 quantity, %2 price; then %3 form, %4 strength on the next line.
inline const Bilingual importRowDetail =
    text(u"الكمية: %1 • السعر: %2 ريال\nالشكل: %3 • التركيز: %4",
         u"Qty: %1 • Price: %2 YER\nForm: %3 • Str: %4");

// The stock write-off.
inline const Bilingual writeOffTitle =
    text(u"إتلاف وشطب مخزون منتهي/تالف", u"Scrap & Write-Off Damaged Stock");
inline const Bilingual writeOffQuantity = text(u"الكمية المتلفة", u"Quantity Scrapped");
inline const Bilingual writeOffCost = text(u"تكلفة الوحدة (ريال)", u"Unit Cost (YER)");
inline const Bilingual writeOffReason =
    text(u"مبرر الخسارة / سبب الدفعة", u"Loss Justification / Batch Reason");
// The account number is plain text here and in writeOffDone; changing it does not affect any
// posting.
inline const Bilingual writeOffConfirm =
    text(u"تسجيل الخسارة وشطب الكمية", u"CONFIRM WRITE-OFF (GL 5010)");
inline const Bilingual writeOffDone =
    text(u"✅ تم شطب المخزون وترحيل الخسارة إلى حساب الأستاذ العام 5010!",
         u"✅ Inventory written off & loss posted to GL Account 5010!");
// A prefix, not a pattern: the reason is appended, so the space at the end matters.
inline const Bilingual writeOffFailed = text(u"فشل: ", u"Failed: ");
// The lower limit is 1 here but 0 for the unit cost below, so a free item can be written off while
// a quantity of none cannot.
inline const Bilingual writeOffBadQuantity =
    text(u"أدخل كمية صحيحة لا تقل عن 1.", u"Enter a whole quantity of at least 1.");
inline const Bilingual writeOffBadCost =
    text(u"أدخل تكلفة وحدة رقمية لا تقل عن 0.", u"Enter a unit cost of 0 or more.");

}  // namespace hc::pharmacy_ui_texts
