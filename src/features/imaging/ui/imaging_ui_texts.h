#pragma once
// Texts of the imaging viewer, its reading assistant and the radiology
// partner's dashboard, in Arabic and English.

#include "core/bilingual.h"
#include "core/i18n/line_start.h"
#include "core/i18n/locale_notifier.h"

namespace hc::imaging_ui_texts {

inline Bilingual text(const char16_t* ar, const char16_t* en) {
  return {QString::fromUtf16(ar), QString::fromUtf16(en)};
}

inline QString pick(const Bilingual& text) {
  return text.pick(isArabicUi());
}

// Puts a label's text at the start of the line in the interface's
// direction, whatever the direction of the text itself (a Latin name in an
// Arabic screen, an Arabic name in an English one).
inline Qt::Alignment startAlignment() {
  return lineStartAlignment(isArabicUi()) | Qt::AlignVCenter;
}

// The viewer.
inline const Bilingual unknownPatient = text(u"مريض غير معروف", u"Unknown Patient");
inline const Bilingual studyOf = text(u"دراسة %1", u"%1 Study");
inline const Bilingual aiAssistant = text(u"المستشار الذكي", u"AI Assistant");
inline const Bilingual back = text(u"رجوع", u"Back");
inline const Bilingual cine = text(u"عرض متتابع", u"Cine");
inline const Bilingual panTool = text(u"تحريك وتكبير", u"Pan and zoom");
inline const Bilingual magnifyTool = text(u"مكبّر", u"Magnify");
inline const Bilingual laserTool = text(u"مؤشر ليزر", u"Laser pointer");
inline const Bilingual rotate = text(u"تدوير", u"Rotate");
inline const Bilingual flip = text(u"قلب أفقي", u"Flip");
inline const Bilingual invert = text(u"عكس الألوان", u"Invert");
inline const Bilingual windowPresets = text(u"نوافذ العرض", u"Window presets");
inline const Bilingual presetDefault = text(u"افتراضي", u"Default");
inline const Bilingual presetSoft = text(u"الأنسجة الرخوة", u"Soft Tissue");
inline const Bilingual presetBone = text(u"العظام", u"Bone");
inline const Bilingual presetLung = text(u"الرئة", u"Lung");
inline const Bilingual noImages = text(u"لا توجد صور متاحة", u"No images available");
inline const Bilingual imageFailed = text(u"تعذّر تحميل الصورة", u"The image could not be loaded");

// The reading assistant.
inline const Bilingual professor = text(u"البروفيسور التشخيصي", u"Diagnostic Professor");
inline const Bilingual analyzing =
    text(u"جارٍ تحليل الصور الطبية...", u"Analyzing Medical Imagery...");
inline const Bilingual synthesizing = text(u"جارٍ تجميع البيانات...", u"Synthesizing Data...");
inline const Bilingual askHint = text(u"اسأل المساعد الذكي...", u"Ask follow-up question...");
inline const Bilingual send = text(u"إرسال", u"Send");
inline const Bilingual closePanel = text(u"إغلاق المساعد", u"Close assistant");

// The radiology partner's dashboard.
inline const Bilingual lookupHint = text(u"البحث برقم طلب الأشعة...", u"Lookup Scan Request ID...");
inline const Bilingual lookup = text(u"بحث", u"LOOKUP");
inline const Bilingual noOrders = text(u"لا يوجد طلبات.", u"No orders recorded.");
inline const Bilingual inpatient = text(u"مريض منوم", u"Inpatient");
inline const Bilingual upload = text(u"رفع التقرير", u"UPLOAD");
inline const Bilingual reportTitle =
    text(u"رفع تقرير أشعة وتوثيق الفحص", u"Upload Radiology Report");
inline const Bilingual findings = text(u"التقرير الطبي التفصيلي للأشعة", u"Radiologist Findings");
inline const Bilingual viewerLink =
    text(u"رابط عارض الصور الرقمي PACS", u"DICOM Viewer / PACS Link");
inline const Bilingual submit = text(u"حفظ وتوثيق بالملف", u"SUBMIT");
// Named the same in both languages.
inline const QString reportPdf = QStringLiteral("Report PDF");
inline const QString dicomZip = QStringLiteral("DICOM ZIP");

}  // namespace hc::imaging_ui_texts
